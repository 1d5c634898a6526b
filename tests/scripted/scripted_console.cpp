// The console as shipped, plus a hand that answers its dialogs a moment after
// they open: "Войти" in the game selection, "Да" in verdict boxes, OK in the
// other message boxes. It also reads the join code off the LAN panel when it
// opens ("LAN code: 123456" on stdout), as a phone's owner would. For
// end-to-end tests, screenshots and benchmarks that run the real program
// without a person at it; never installed.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/ConsoleApp.h"

namespace {

// Long enough for a screenshot of the open box, short enough for a test.
constexpr int kAnswerAfterMs = 300;

class DialogAnswerer : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog != nullptr) {
      if (auto* code = dialog->findChild<QLabel*>("lanCode", Qt::FindDirectChildrenOnly)) {
        QTimer::singleShot(kAnswerAfterMs, code, [code] {
          std::printf("LAN code: %s\n", qPrintable(code->text().remove(' ')));
          std::fflush(stdout);
        });
        return false;
      }
    }
    // The main window is a dialog too: only the selection and the boxes are answered.
    if (dialog == nullptr ||
        (dialog->objectName() != "chooseGame" && qobject_cast<QMessageBox*>(dialog) == nullptr))
      return false;
    QTimer::singleShot(kAnswerAfterMs, dialog, [d = QPointer<QDialog>(dialog)] {
      if (d && d->isVisible()) answer(*d);
    });
    return false;
  }

 private:
  static void answer(QDialog& dialog) {
    for (const char* name : {"enter", "yes"}) {
      if (auto* b = dialog.findChild<QPushButton*>(name)) {
        b->click();
        return;
      }
    }
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
        return;
      }
    }
    dialog.accept();
  }
};

}  // namespace

int main(int argc, char** argv) {
  return consoleMain(argc, argv,
                     [](QApplication& app) { app.installEventFilter(new DialogAnswerer(&app)); });
}
