// Leaving the console: every way of closing the window asks first and only
// "Да" closes; Esc on the game page, in a question or in its verdict box,
// closes nothing; unsaved edits of the protocol are saved, dropped or kept as
// the quiz master answers, when another page is chosen and when the window closes.

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <functional>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "console/Console.h"
#include "game/GamePage.h"
#include "link/KeyboardSource.h"
#include "log/ProtocolPage.h"
#include "support/ConsoleInternals.h"
#include "teams/RegistrationPage.h"
#include "text/Cp1251.h"

namespace {

constexpr int kGameTab = 0;
constexpr int kTeamsTab = 1;
constexpr int kLogTab = 2;

// Every modal box that opened, in order, and how each was answered.
struct Boxes {
  struct Seen {
    QString name;
    QString text;
    QString defaultButton;
  };
  QList<Seen> seen;
};

// Answers the next modal message boxes in turn: each answer is a button's
// text, or "Enter" or "Esc" for that key. Polls, so a box opened inside a
// nested loop is found.
void answerNext(Boxes& boxes, QStringList answers, int triesLeft = 200) {
  if (answers.isEmpty()) return;
  QTimer::singleShot(10, [&boxes, answers, triesLeft] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
      if (triesLeft > 0) answerNext(boxes, answers, triesLeft - 1);
      return;
    }
    QAbstractButton* def = box->defaultButton();
    boxes.seen.append({box->objectName(), box->text(), def != nullptr ? def->text() : QString()});
    const QString answer = answers.first();
    // The next box opens only once this one is answered.
    answerNext(boxes, answers.mid(1));
    if (answer == "Enter") {
      QTest::keyClick(box, Qt::Key_Return);
      return;
    }
    if (answer == "Esc") {
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == answer) {
        b->click();
        return;
      }
    }
    qWarning("no button %s", qPrintable(answer));
    box->reject();
  });
}

// No modal box opens within a while.
bool noBoxFor(int ms) {
  return !QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, ms);
}

// A sheet on its own console and score log, two teams named.
struct Sheet {
  explicit Sheet(buzz::GameType type = buzz::GameType::MultiBrain,
                 const QString& caption = "Мультибрейн")
      : rig(type) {
    rig.nameTeam(0, "Эрудиты");
    rig.nameTeam(1, "Знатоки");
    sheet = std::make_unique<MainWindow>(caption, *rig.console);
    sheet->show();
    sheet->activateWindow();
  }
  bool ready() { return QTest::qWaitForWindowActive(sheet.get()); }
  QPlainTextEdit* editor() { return sheet->logPage()->findChild<QPlainTextEdit*>("logEditor"); }
  QByteArray file() const {
    QFile f(QString::fromStdString(rig.log->path()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  // Types a line at the end of the protocol, as the quiz master would.
  void editProtocol(const QString& line) {
    QPlainTextEdit* e = editor();
    e->setFocus();
    e->moveCursor(QTextCursor::End);
    for (char32_t cp : line.toUcs4())
      QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUcs4(&cp, 1),
                          Qt::NoModifier);
  }

  ConsoleRig rig;
  std::unique_ptr<MainWindow> sheet;
};

}  // namespace

class ClosingTest : public QObject {
  Q_OBJECT
 private slots:
  void everyWayOfClosingAsks_data();
  void everyWayOfClosingAsks();
  void escapeOnTheGamePageClosesNothingInAQuestion();
  void protocolEditsAreKeptOrConfirmed_data();
  void protocolEditsAreKeptOrConfirmed();
  void snapshotAsksBeforeItRebuildsTheEditor();
};

void ClosingTest::everyWayOfClosingAsks_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("closes");
  const QStringList ways{"Esc on the registration page", "Esc on the protocol page",
                         "close box or system menu Close", "Отмена",
                         "OK (registration never shown)"};
  for (const QString& way : ways) {
    QTest::addRow("%s, Да", qPrintable(way)) << way << "Да" << true;
    QTest::addRow("%s, Нет", qPrintable(way)) << way << "Нет" << false;
  }
  // "Нет" is the default, and Esc in the question answers it too.
  QTest::newRow("close box, Enter") << "close box or system menu Close"
                                    << "Enter" << false;
  QTest::newRow("Отмена, Esc") << "Отмена"
                               << "Esc" << false;
}

void ClosingTest::everyWayOfClosingAsks() {
  QFETCH(QString, way);
  QFETCH(QString, answer);
  QFETCH(bool, closes);
  Sheet s;
  QVERIFY(s.ready());
  MainWindow& sheet = *s.sheet;
  Boxes boxes;
  answerNext(boxes, {answer});
  if (way == "Esc on the registration page") {
    sheet.tabs()->setCurrentIndex(kTeamsTab);
    auto* edit = sheet.teamsPage()->findChild<QLineEdit*>("nameEdit0");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Escape);
  } else if (way == "Esc on the protocol page") {
    sheet.tabs()->setCurrentIndex(kLogTab);
    s.editor()->setFocus();
    QTest::keyClick(s.editor(), Qt::Key_Escape);
  } else if (way == "close box or system menu Close") {
    // Both reach the window as a close event.
    sheet.close();
  } else if (way == "Отмена") {
    QTest::mouseClick(sheet.findChild<QPushButton*>("cancel"), Qt::LeftButton);
  } else {
    QTest::mouseClick(sheet.findChild<QPushButton*>("ok"), Qt::LeftButton);
  }
  QTRY_COMPARE(boxes.seen.size(), 1);
  QCOMPARE(boxes.seen[0].name, QString("exitQuestion"));
  QCOMPARE(boxes.seen[0].text, QString("Вы уверены, что хотите выйти?"));
  QCOMPARE(boxes.seen[0].defaultButton, QString("Нет"));
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(!sheet.isVisible(), closes);
  if (closes) {
    const bool ok = way.startsWith("OK");
    QCOMPARE(sheet.result(), int(ok ? QDialog::Accepted : QDialog::Rejected));
  }
  // Asked once: nothing else came after the answer.
  QVERIFY(noBoxFor(100));
  QCOMPARE(boxes.seen.size(), 1);
}

void ClosingTest::escapeOnTheGamePageClosesNothingInAQuestion() {
  Sheet s(buzz::GameType::OwnGame, "Своя Игра");
  QVERIFY(s.ready());
  GamePage* page = s.sheet->gamePage();
  auto* start = page->findChild<QPushButton*>("start");
  QTest::mouseClick(start, Qt::LeftButton);  // "Время!": the five seconds run
  QTRY_COMPARE(buzz::ConsoleInternals::engine(page->console()).state().OwnGameState,
               buzz::OwnGameState::Window5);
  start->setFocus();
  QTest::keyClick(start, Qt::Key_Escape);
  QVERIFY(noBoxFor(200));
  QVERIFY(s.sheet->isVisible());

  // Esc in the verdict box is its Cancel; the window behind stays and asks nothing.
  Boxes boxes;
  answerNext(boxes, {"Esc"});
  QTest::keyClick(start, Qt::Key_1);  // "Эрудиты" answer
  QTRY_COMPARE(boxes.seen.size(), 1);
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QVERIFY(noBoxFor(200));
  QVERIFY(s.sheet->isVisible());
  QCOMPARE(boxes.seen[0].text, QString("Отвечает Эрудиты (кнопка 1). Ответ зачтен?"));
  QCOMPARE(s.rig.ctx->teams.row(0).score, 0);
}

void ClosingTest::protocolEditsAreKeptOrConfirmed_data() {
  QTest::addColumn<bool>("closing");  // else another tab is chosen
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("saved");
  QTest::addColumn<bool>("left");  // the window closed, or the other tab is in front
  for (bool closing : {false, true}) {
    const char* way = closing ? "window closes" : "tab change";
    QTest::addRow("%s, Сохранить", way) << closing << "Сохранить" << true << true;
    QTest::addRow("%s, Не сохранять", way) << closing << "Не сохранять" << false << true;
    QTest::addRow("%s, Отмена", way) << closing << "Отмена" << false << false;
  }
}

void ClosingTest::protocolEditsAreKeptOrConfirmed() {
  QFETCH(bool, closing);
  QFETCH(QString, answer);
  QFETCH(bool, saved);
  QFETCH(bool, left);
  Sheet s;
  QVERIFY(s.ready());
  MainWindow& sheet = *s.sheet;
  const QByteArray before = s.file();
  QTabWidget* tabs = sheet.tabs();

  // Without edits the page is left without a question.
  tabs->setCurrentIndex(kLogTab);
  tabs->setCurrentIndex(kGameTab);
  QVERIFY(noBoxFor(100));

  tabs->setCurrentIndex(kLogTab);
  s.editProtocol("1|Знатоки|2|200|5");
  Boxes boxes;
  answerNext(boxes, closing ? QStringList{"Да", answer} : QStringList{answer});
  if (closing)
    sheet.close();
  else
    tabs->setCurrentIndex(kTeamsTab);
  QTRY_COMPARE(boxes.seen.size(), closing ? 2 : 1);
  const Boxes::Seen& asked = boxes.seen.last();
  QCOMPARE(asked.name, QString("protocolQuestion"));
  QCOMPARE(asked.text, QString("Сохранить изменения протокола?"));
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

  const QByteArray edited =
      before + QByteArray::fromStdString(*buzz::utf8ToCp1251("1|Знатоки|2|200|5\r\n"));
  QCOMPARE(s.file(), saved ? edited : before);
  // A saved line is replayed at once.
  QCOMPARE(s.rig.ctx->teams.row(1).score, saved ? 5 : 0);
  if (closing) {
    QCOMPARE(sheet.isVisible(), !left);
  } else {
    QCOMPARE(tabs->currentIndex(), left ? kTeamsTab : kLogTab);
    QCOMPARE(tabs->currentWidget(), left ? static_cast<QWidget*>(sheet.teamsPage())
                                         : static_cast<QWidget*>(sheet.logPage()));
  }
  if (!left) {
    // "Отмена": the edits are still there to be saved.
    QVERIFY(s.editor()->toPlainText().endsWith("1|Знатоки|2|200|5"));
    QVERIFY(sheet.logPage()->hasUnsavedEdits());
    QVERIFY(sheet.isVisible());
  } else if (!closing) {
    // Coming back shows the file as it is, and leaving again asks nothing.
    tabs->setCurrentIndex(kLogTab);
    QCOMPARE(s.editor()->toPlainText().toUtf8().contains("|5"), saved);
    tabs->setCurrentIndex(kGameTab);
    QVERIFY(noBoxFor(100));
  }
}

void ClosingTest::snapshotAsksBeforeItRebuildsTheEditor() {
  Sheet s;
  QVERIFY(s.ready());
  s.sheet->tabs()->setCurrentIndex(kLogTab);
  s.editProtocol("0|Эрудиты|1|200|9");
  auto* snapshot = s.sheet->logPage()->findChild<QPushButton*>("currentScore");
  const QByteArray before = s.file();
  const QStringList beforeLines = s.rig.logLines();

  Boxes boxes;
  answerNext(boxes, {"Отмена"});
  QTest::mouseClick(snapshot, Qt::LeftButton);
  QTRY_COMPARE(boxes.seen.size(), 1);
  QCOMPARE(boxes.seen[0].name, QString("protocolQuestion"));
  QCOMPARE(s.file(), before);
  QVERIFY(s.editor()->toPlainText().endsWith("0|Эрудиты|1|200|9"));

  answerNext(boxes, {"Сохранить"});
  QTest::mouseClick(snapshot, Qt::LeftButton);
  QTRY_COMPARE(boxes.seen.size(), 2);
  // The edit was saved and replayed first, then the snapshot of every active row appended.
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(s.rig.ctx->teams.row(0).score, 9);
  const QStringList lines = s.rig.logLines();
  QCOMPARE(lines.size(), beforeLines.size() + 1 + buzz::TeamTable::kRows);
  QCOMPARE(lines.mid(beforeLines.size(), 3),
           (QStringList{"0|Эрудиты|1|200|9", "0|Эрудиты|1|200|9", "1|Знатоки|2|200|0"}));
}

QTEST_MAIN(ClosingTest)
#include "tst_closing.moc"
