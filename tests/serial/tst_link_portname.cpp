// Which device a port name opens on this platform.

#include <QtTest>

#include "QtPortOpener.h"

// Feeds a table of port names through QtPortOpener::deviceLocation and compares each result with
// the expected device; QtTest pairs location() with location_data() by name and runs it once per
// row, and the table differs between Windows and other platforms.
class LinkPortNameTest : public QObject {
  Q_OBJECT

 private slots:
  void location_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("device");
#ifdef Q_OS_WIN
    QTest::newRow("COM1") << "COM1"
                          << "COM1";
    QTest::newRow("COM7") << "COM7"
                          << "COM7";
#else
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0";
    // The lower-case prefix must be recognised just like the upper-case one.
    QTest::newRow("com2") << "com2"
                          << "/dev/ttyS1";
    // Device numbers start at zero, so COM10 becomes ttyS9; reading only the first digit would
    // give ttyS0.
    QTest::newRow("COM10") << "COM10"
                           << "/dev/ttyS9";
    QTest::newRow("usb") << "/dev/ttyUSB0"
                         << "/dev/ttyUSB0";
    QTest::newRow("acm") << "/dev/ttyACM0"
                         << "/dev/ttyACM0";
    QTest::newRow("pty") << "/dev/pts/3"
                         << "/dev/pts/3";
    // Not a COM number: used as it stands.
    QTest::newRow("COM0") << "COM0"
                          << "COM0";
    QTest::newRow("COMX") << "COMX"
                          << "COMX";
    // The bare prefix, with no digits to convert, must also come back unchanged.
    QTest::newRow("COM") << "COM"
                         << "COM";
#endif
  }
  void location() {
    QFETCH(QString, name);
    QFETCH(QString, device);
    QCOMPARE(QtPortOpener::deviceLocation(name.toStdString()), device);
  }
};

QTEST_GUILESS_MAIN(LinkPortNameTest)
#include "tst_link_portname.moc"
