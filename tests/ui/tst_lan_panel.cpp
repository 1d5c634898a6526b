// The LAN panel: what the quiz master reads off it with the server on and off.

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "LanAttachment.h"
#include "UiTestSupport.h"
#include "lan/LanPanel.h"
#include "lan/QrCodeWidget.h"
#include "support/ArrivalSource.h"

class LanPanelTest : public QObject {
  Q_OBJECT
 private slots:
  void showsAddressQrAndCodeWhileOn();
  void boundAddressIsTheOnlyOneShown();
  void remoteCodeOnlyWhenAsked();
  void farPhonesShowTheirHold();
};

namespace {

// Every text the panel shows now: its visible labels and buttons, and the QR code.
QString shownTexts(const LanPanel& panel) {
  QStringList out;
  for (const QLabel* l : panel.findChildren<QLabel*>()) {
    if (l->isVisibleTo(&panel)) out << l->text();
  }
  for (const QPushButton* b : panel.findChildren<QPushButton*>()) {
    if (b->isVisibleTo(&panel)) out << b->text();
  }
  out << panel.findChild<QrCodeWidget*>("lanQr")->text();
  return out.join('\n').remove(' ');
}

// Phones whose presses wait as long as the test says.
class FarPhones : public buzznet::testing::ArrivalSource {
 public:
  using ArrivalSource::ArrivalSource;
  std::optional<int> farHoldMs() const override { return hold; }
  std::optional<int> hold;
};

}  // namespace

void LanPanelTest::showsAddressQrAndCodeWhileOn() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  const buzznet::LanSettings settings = loopbackLan();
  LanPanel panel(server, settings);
  auto* url = panel.findChild<QLabel*>("lanUrl");
  auto* code = panel.findChild<QLabel*>("lanCode");
  auto* qr = panel.findChild<QrCodeWidget*>("lanQr");
  auto* toggle = panel.findChild<QPushButton*>("lanToggle");
  QVERIFY(url && code && qr && toggle);

  panel.turnOn();
  QVERIFY(server.running());
  QVERIFY(panel.isVisible());
  const QString expected = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
  QCOMPARE(url->text(), expected);
  QCOMPARE(qr->text(), expected);
  QVERIFY(qr->modules() >= 21);  // a version 1 code at least
  QCOMPARE(code->text().remove(' '), server.joinCode());
  QVERIFY(QRegularExpression("^[0-9]{6}$").match(server.joinCode()).hasMatch());
  // The code is for the console's screen only, never its diagnostic stream.
  QVERIFY(!QString::fromStdString(rig.out.str()).contains(server.joinCode()));

  toggle->click();
  QVERIFY(!server.running());
  QCOMPARE(url->text(), QStringLiteral("сервер выключен"));
  QCOMPARE(qr->modules(), 0);
  toggle->click();
  QVERIFY(server.running());
}

void LanPanelTest::boundAddressIsTheOnlyOneShown() {
  QCOMPARE(LanPanel::reachableAddresses(QHostAddress("10.1.2.3")), QStringList{"10.1.2.3"});
  const QStringList all = LanPanel::reachableAddresses(QHostAddress::Any);
  QVERIFY(!all.isEmpty());
  for (const QString& a : all) {
    QVERIFY2(QHostAddress(a).protocol() == QAbstractSocket::IPv4Protocol, qPrintable(a));
    QVERIFY(a != "127.0.0.1" || all.size() == 1);
  }
}

void LanPanelTest::remoteCodeOnlyWhenAsked() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  LanPanel panel(server, loopbackLan());
  auto* show = panel.findChild<QPushButton*>("lanShowRemoteCode");
  QVERIFY(show);
  panel.turnOn();
  const QString code = server.hostCode();
  QVERIFY(QRegularExpression("^[0-9]{8}$").match(code).hasMatch());
  // The players may be reading the panel: neither the code nor the remote's
  // address is in the QR code, and the code is not shown at first.
  auto* qr = panel.findChild<QrCodeWidget*>("lanQr");
  QVERIFY(!qr->text().contains("host") && !qr->text().contains(code));
  QVERIFY2(!shownTexts(panel).contains(code), qPrintable(shownTexts(panel)));
  QCOMPARE(show->text(), QStringLiteral("Показать код пульта"));

  show->click();
  QVERIFY(shownTexts(panel).contains(code));
  QCOMPARE(show->text(), QStringLiteral("Скрыть код пульта"));
  show->click();
  QVERIFY(!shownTexts(panel).contains(code));

  // Shown, then the panel closed: reopened, the code is hidden again.
  show->click();
  QVERIFY(shownTexts(panel).contains(code));
  panel.hide();
  panel.turnOn();
  QVERIFY(!shownTexts(panel).contains(code));
  // And with the server turned off and on again.
  show->click();
  panel.findChild<QPushButton*>("lanToggle")->click();
  QVERIFY(!show->isEnabled());
  panel.findChild<QPushButton*>("lanToggle")->click();
  QVERIFY(!shownTexts(panel).contains(code));
}

// While phones far away lengthen the hold, the panel says how long presses
// wait; with every phone near it says nothing of it.
void LanPanelTest::farPhonesShowTheirHold() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  auto source = std::make_unique<FarPhones>(rig.clock);
  FarPhones& phones = *source;
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  buzznet::LanAttachment lan = buzznet::attachLan(*rig.console, std::move(source), rig.out, attach);
  LanPanel panel(*lan.server, loopbackLan());
  panel.turnOn();
  QVERIFY(!shownTexts(panel).contains(QStringLiteral("посети")));
  phones.hold = 183;
  QTRY_VERIFY_WITH_TIMEOUT(shownTexts(panel).contains(QStringLiteral("посети:ждёмдо183мс")), 3000);
  phones.hold = std::nullopt;
  QTRY_VERIFY_WITH_TIMEOUT(!shownTexts(panel).contains(QStringLiteral("посети")), 3000);
  phones.hold = 240;
  panel.turnOff();
  QVERIFY(!shownTexts(panel).contains(QStringLiteral("посети")));
}

QTEST_MAIN(LanPanelTest)
#include "tst_lan_panel.moc"
