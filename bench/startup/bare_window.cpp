// The baseline of the start-up and idle figures: a bare Qt Widgets window.
// With --timers it also runs two precise 10 ms timers that do nothing, as the
// game page's refresh and poll timers run.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(480, 360);
  window.show();
  QTimer refresh, poll;
  if (app.arguments().contains(QStringLiteral("--timers"))) {
    for (QTimer* t : {&refresh, &poll}) {
      t->setTimerType(Qt::PreciseTimer);
      QObject::connect(t, &QTimer::timeout, [] {});
      t->start(10);
    }
  }
  return app.exec();
}
