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
};

void LanPanelTest::showsAddressQrAndCodeWhileOn() {
  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachOptions attach;
  attach.clock = buzznet::LanServer::steadyMicros;
  buzznet::LanAttachment lan = buzznet::attachLan(
      *rig.console, std::make_unique<buzznet::testing::ArrivalSource>(rig.clock), rig.out, attach);
  buzznet::LanServer& server = *lan.server;
  buzznet::LanSettings settings;
  settings.port = 0;
  settings.address = QHostAddress::LocalHost;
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

QTEST_MAIN(LanPanelTest)
#include "tst_lan_panel.moc"
