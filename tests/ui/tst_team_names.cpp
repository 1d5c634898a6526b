// A Cyrillic team name on its way through the console: typed on the
// registration page it reaches the score log as Windows-1251 bytes, and read
// back from a log by a console started again it is shown whole on the hall's
// board and on a phone.

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QWebSocket>
#include <QtTest>
#include <memory>

#include "UiTestSupport.h"
#include "app/MainWindow.h"
#include "board/AudienceBoard.h"
#include "game/GamePage.h"
#include "link/KeyboardSource.h"
#include "pages_test_support.h"
#include "teams/RegistrationPage.h"

namespace {

// "Сова ёж №5": letters from both halves of the code page, and a sign of its
// own (0xB9).
const QString kName = QStringLiteral("Сова ёж №5");
const QByteArray kNameInTheLog("\xD1\xEE\xE2\xE0 \xB8\xE6 \xB9\x35");

QByteArray fileBytes(const ConsoleRig& rig) {
  QFile f(QString::fromStdString(rig.log->path()));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Key presses carrying the text, as a keyboard layout sends them.
void type(QWidget* w, const QString& text) {
  w->setFocus();
  for (char32_t cp : text.toUcs4())
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString::fromUcs4(&cp, 1),
                        Qt::NoModifier);
}

}  // namespace

class TeamNamesTest : public QObject {
  Q_OBJECT
 private slots:
  void typedNameReachesTheLogInItsCodePage();
  void replayedNameIsWholeOnTheBoardAndAPhone();
};

void TeamNamesTest::typedNameReachesTheLogInItsCodePage() {
  ConsoleRig rig(buzz::GameType::Brainzion);
  RegistrationPage page(*rig.console);
  QVERIFY(buzz::testing::showActive(page));
  auto* edit = page.findChild<QLineEdit*>("nameEdit0");
  QVERIFY(edit != nullptr);
  type(edit, kName);
  // The name goes into the table when the edit loses the focus.
  page.findChild<QPushButton*>("presentation")->setFocus(Qt::TabFocusReason);

  QCOMPARE(fileBytes(rig), "0|" + kNameInTheLog + "|0|200|0\r\n");
  QCOMPARE(QString::fromStdString(rig.console->facts().snapshot().teams[0].name), kName);
}

void TeamNamesTest::replayedNameIsWholeOnTheBoardAndAPhone() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  {
    QFile f(QString::fromStdString(rig.log->path()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0|" + kNameInTheLog + "|1|0|3\r\n1|B|2|0|1\r\n");
  }
  rig.restart();

  // A phone: the teams it may join, and the team it joined.
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  const buzznet::LanSettings settings = loopbackLan();
  QVERIFY(server.start(settings));
  QList<QJsonObject> got;
  QWebSocket phone;
  connect(&phone, &QWebSocket::textMessageReceived, this,
          [&got](const QString& t) { got.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
  phone.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(server.port())));
  auto next = [&got](const QString& type) {
    QJsonObject found;
    (void)QTest::qWaitFor(
        [&] {
          for (qsizetype i = 0; i < got.size(); ++i) {
            if (got[i].value("type").toString() == type) {
              found = got.takeAt(i);
              return true;
            }
          }
          return false;
        },
        3000);
    return found;
  };
  const QJsonArray teams = next("hello").value("teams").toArray();
  QVERIFY(!teams.isEmpty());
  QCOMPARE(teams[0].toObject().value("name").toString(), kName);
  phone.sendTextMessage(QString::fromUtf8(
      QJsonDocument(QJsonObject{{"type", "join"}, {"code", server.joinCode()}, {"row", 0}})
          .toJson(QJsonDocument::Compact)));
  QCOMPARE(next("joined").value("name").toString(), kName);

  // The hall's board while the team answers.
  MainWindow sheet("Мультибрейн", *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  sheet.openBoard();
  AudienceBoard* board = sheet.board();
  QVERIFY(board != nullptr);
  GamePage* page = sheet.gamePage();
  QTest::mouseClick(page->findChild<QPushButton*>("start"), Qt::LeftButton);
  QTest::mouseClick(page->findChild<QPushButton*>("restart"), Qt::LeftButton);
  rig.clock.now += 1100;
  QTest::qWait(40);
  BoxSeen box;
  QString shown;
  answerNextBox("Отмена", &box, [&] { shown = board->stateText(); });
  rig.console->keyboard()->injectPress(0);
  QTRY_VERIFY(box.seen);
  QCOMPARE(shown, "Отвечает: " + kName);
  // Nothing was written back: the log keeps its bytes.
  QCOMPARE(fileBytes(rig), "0|" + kNameInTheLog + "|1|0|3\r\n1|B|2|0|1\r\n");
}

QTEST_MAIN(TeamNamesTest)
#include "tst_team_names.moc"
