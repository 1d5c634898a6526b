// The relay's configuration file: what it reads, the errors a club meets
// (each naming the file and the line), and the program run with it, where
// the command line wins.

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "RelayConfig.h"

using buzzrelay::RelayConfig;

namespace {

QStringList described(const RelayConfig& config) {
  QStringList out;
  for (const RelayConfig::Entry& e : config.entries())
    out << QStringLiteral("%1=%2@%3").arg(e.key, e.value, QString::number(e.line));
  return out;
}

QString writeFile(const QTemporaryDir& dir, const QByteArray& text) {
  const QString path = dir.filePath(QStringLiteral("relay.conf"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(text);
  return path;
}

// The relay started with args; its "listening on ADDR:PORT" line waited for.
struct Running {
  QProcess process;
  quint16 port = 0;
  bool start(const QStringList& args) {
    process.start(QStringLiteral(BUZZ_RELAY_PROGRAM), args);
    if (!process.waitForStarted(5000)) return false;
    while (process.waitForReadyRead(5000)) {
      const QString out = QString::fromLatin1(process.readAllStandardOutput());
      const QRegularExpressionMatch m =
          QRegularExpression(QStringLiteral("listening on [^ ]+:(\\d+)")).match(out);
      if (m.hasMatch()) {
        port = static_cast<quint16>(m.captured(1).toUInt());
        return true;
      }
    }
    return false;
  }
  ~Running() {
    if (process.state() != QProcess::NotRunning) {
      process.terminate();
      process.waitForFinished(5000);
    }
  }
};

// The status line's code of GET path with this Host.
int statusOf(quint16 port, const QByteArray& host, const QByteArray& path) {
  QTcpSocket s;
  s.connectToHost(QStringLiteral("127.0.0.1"), port);
  if (!s.waitForConnected(5000)) return -1;
  s.write("GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
  QByteArray got;
  while (!got.contains("\r\n") && s.waitForReadyRead(5000)) got += s.readAll();
  const QList<QByteArray> words = got.split(' ');
  return words.size() > 1 ? words[1].toInt() : -1;
}

}  // namespace

class TestRelayConfig : public QObject {
  Q_OBJECT
 private slots:
  void readsLines_data();
  void readsLines();
  void errorsNameFileAndLine_data();
  void errorsNameFileAndLine();
  void commandLineWins_data();
  void commandLineWins();
  void configOptionItself_data();
  void configOptionItself();
  void everyOptionIsAKey();
  void programRejectsABadFile();
  void programRunsWithTheFile();
};

void TestRelayConfig::readsLines_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("entries");
  QTest::newRow("the shipped form")
      << QByteArray(
             "# buzzpanel-relay\n"
             "\n"
             "listen = 0.0.0.0:443\n"
             "  # tls-cert = /elsewhere\n"
             "tls-cert = /etc/buzzpanel-relay/tls/fullchain.pem\n"
             "tls-key=/etc/buzzpanel-relay/tls/privkey.pem\n"
             "host = relay.example.org\n"
             "host = www.relay.example.org\n"
             "grace = 300\n"
             "max-rooms = 50\n"
             "rooms-per-address = 2\n")
      << QStringList{"listen=0.0.0.0:443@3",
                     "tls-cert=/etc/buzzpanel-relay/tls/fullchain.pem@5",
                     "tls-key=/etc/buzzpanel-relay/tls/privkey.pem@6",
                     "host=relay.example.org@7",
                     "host=www.relay.example.org@8",
                     "grace=300@9",
                     "max-rooms=50@10",
                     "rooms-per-address=2@11"};
  QTest::newRow("CRLF, tabs, no last newline")
      << QByteArray("\tlisten\t=\t[::1]:8090 \r\n\r\nhost = localhost")
      << QStringList{"listen=[::1]:8090@1", "host=localhost@3"};
  QTest::newRow("a value holding '=' and '#'") << QByteArray("tls-key = /srv/keys/a=b#1.pem\n")
                                               << QStringList{"tls-key=/srv/keys/a=b#1.pem@1"};
  QTest::newRow("empty") << QByteArray("") << QStringList{};
}

void TestRelayConfig::readsLines() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, entries);
  QString error;
  const std::optional<RelayConfig> config = RelayConfig::parse(text, "relay.conf", &error);
  QVERIFY2(config.has_value(), qPrintable(error));
  QCOMPARE(described(*config), entries);
}

void TestRelayConfig::errorsNameFileAndLine_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("error");
  const QByteArray head("# relay\nlisten = 127.0.0.1:8090\n");
  QTest::newRow("no '='") << head + "grace 300\n"
                          << "/etc/r.conf:3: not key = value: grace 300";
  QTest::newRow("unknown key")
      << head + "port = 443\n"
      << "/etc/r.conf:3: unknown key \"port\" (known: listen, tls-cert, "
         "tls-key, host, grace, max-rooms, rooms-per-address, nats, lease)";
  QTest::newRow("an option's dashes") << head + "--grace = 300\n"
                                      << "/etc/r.conf:3: unknown key \"--grace\" (known: listen, "
                                         "tls-cert, tls-key, host, grace, max-rooms, "
                                         "rooms-per-address, nats, lease)";
  QTest::newRow("no nested config")
      << head + "config = /etc/other.conf\n"
      << "/etc/r.conf:3: unknown key \"config\" (known: listen, tls-cert, tls-key, host, grace, "
         "max-rooms, rooms-per-address, nats, lease)";
  QTest::newRow("no value") << head + "tls-cert =   \n"
                            << "/etc/r.conf:3: tls-cert has no value";
  QTest::newRow("given twice") << head + "\nlisten = 0.0.0.0:443\n"
                               << "/etc/r.conf:4: listen given again (first on line 2)";
  QTest::newRow("grace in minutes")
      << head + "grace = 2m\n"
      << "/etc/r.conf:3: grace wants a whole number above 0, not \"2m\"";
  QTest::newRow("no rooms") << head + "max-rooms = 0\n"
                            << "/etc/r.conf:3: max-rooms wants a whole number above 0, not \"0\"";
  QTest::newRow("a port alone") << QByteArray("listen = 443\n")
                                << "/etc/r.conf:1: listen wants ADDR:PORT, as 0.0.0.0:443 or "
                                   "[::1]:8090, not \"443\"";
  QTest::newRow("a name to listen on")
      << QByteArray("listen = relay.example.org:443\n")
      << "/etc/r.conf:1: listen wants ADDR:PORT, as 0.0.0.0:443 or [::1]:8090, not "
         "\"relay.example.org:443\"";
  QTest::newRow("a port past 65535")
      << QByteArray("listen = 0.0.0.0:70000\n")
      << "/etc/r.conf:1: listen wants ADDR:PORT, as 0.0.0.0:443 or [::1]:8090, not "
         "\"0.0.0.0:70000\"";
  QTest::newRow("a host with a port")
      << head + "host = relay.example.org:443\n"
      << "/etc/r.conf:3: host wants a name without a port, not \"relay.example.org:443\"";
  QTest::newRow("not UTF-8") << head + "host = r\xe9lais.example.org\n"
                             << "/etc/r.conf:3: not UTF-8";
}

void TestRelayConfig::errorsNameFileAndLine() {
  QFETCH(QByteArray, text);
  QFETCH(QString, error);
  QString got;
  QVERIFY(!RelayConfig::parse(text, "/etc/r.conf", &got).has_value());
  QCOMPARE(got, error);
}

void TestRelayConfig::commandLineWins_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("commandLine");
  QTest::addColumn<QStringList>("args");
  const QByteArray file(
      "listen = 0.0.0.0:443\nhost = a.example.org\nhost = b.example.org\ngrace = 300\n");
  QTest::newRow("the file alone") << file << QStringList{}
                                  << QStringList{"--listen",      "0.0.0.0:443", "--host",
                                                 "a.example.org", "--host",      "b.example.org",
                                                 "--grace",       "300"};
  QTest::newRow("another listen") << file << QStringList{"--listen", "127.0.0.1:8090"}
                                  << QStringList{"--host",        "a.example.org", "--host",
                                                 "b.example.org", "--grace",       "300",
                                                 "--listen",      "127.0.0.1:8090"};
  QTest::newRow("one host for all the file's")
      << file << QStringList{"--host", "c.example.org"}
      << QStringList{"--listen", "0.0.0.0:443", "--grace", "300", "--host", "c.example.org"};
  QTest::newRow("an option's value is not an option")
      << QByteArray("tls-cert = /a.pem\ntls-key = /a.key\n")
      << QStringList{"--tls-key", "--tls-cert"}
      << QStringList{"--tls-cert", "/a.pem", "--tls-key", "--tls-cert"};
}

void TestRelayConfig::commandLineWins() {
  QFETCH(QByteArray, file);
  QFETCH(QStringList, commandLine);
  QFETCH(QStringList, args);
  QTemporaryDir dir;
  const QString path = writeFile(dir, file);
  QStringList given = QStringList{"--config", path} + commandLine;
  QString error;
  QVERIFY2(RelayConfig::expand(given, &error), qPrintable(error));
  QCOMPARE(given, args);
}

void TestRelayConfig::configOptionItself_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("error");
  QTest::newRow("no file named") << QStringList{"--listen", "127.0.0.1:1", "--config"}
                                 << "--config needs a file";
  QTest::newRow("twice") << QStringList{"--config", "/a", "--config", "/b"}
                         << "--config given twice";
  QTest::newRow("no such file")
      << QStringList{"--config", "/nonexistent/relay.conf"}
      << "/nonexistent/relay.conf: cannot read: No such file or directory";
}

void TestRelayConfig::configOptionItself() {
  QFETCH(QStringList, args);
  QFETCH(QString, error);
  QString got;
  QVERIFY(!RelayConfig::expand(args, &got));
  QCOMPARE(got, error);
}

// Every option --help names can be set in the file, so the two cannot drift.
void TestRelayConfig::everyOptionIsAKey() {
  QProcess p;
  p.start(QStringLiteral(BUZZ_RELAY_PROGRAM), {QStringLiteral("--help")});
  QVERIFY(p.waitForFinished(10000));
  const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
  QStringList options;
  QRegularExpressionMatchIterator it =
      QRegularExpression(QStringLiteral("(?:^|[\\s\\[|])--([a-z][a-z-]*)")).globalMatch(help);
  while (it.hasNext()) {
    const QString name = it.next().captured(1);
    if (!options.contains(name)) options << name;
  }
  for (const char* own : {"help", "version", "config"}) {
    QVERIFY2(options.contains(QLatin1String(own)), own);
    options.removeAll(QLatin1String(own));
  }
  QStringList keys = RelayConfig::keys();
  options.sort();
  keys.sort();
  QCOMPARE(keys, options);
}

void TestRelayConfig::programRejectsABadFile() {
  QTemporaryDir dir;
  const QString path = writeFile(dir, "listen = 127.0.0.1:0\n\nrooms-per-address = many\n");
  QProcess p;
  p.start(QStringLiteral(BUZZ_RELAY_PROGRAM), {QStringLiteral("--config"), path});
  QVERIFY(p.waitForFinished(10000));
  QCOMPARE(p.exitCode(), 2);
  QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()),
           QStringLiteral("buzzpanel-relay: %1:3: rooms-per-address wants a whole number above "
                          "0, not \"many\"\n")
               .arg(path));
}

void TestRelayConfig::programRunsWithTheFile() {
  QTemporaryDir dir;
  // Without TLS this address is refused: the command line's must win.
  const QString path = writeFile(dir, "listen = 192.0.2.1:443\nhost = relay.test\n");
  {
    QProcess refused;
    refused.start(QStringLiteral(BUZZ_RELAY_PROGRAM), {QStringLiteral("--config"), path});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(refused.readAllStandardError().contains("listens only on loopback"));
  }
  Running relay;
  QVERIFY(
      relay.start({QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), "--config", path}));
  // The file's host is the one the relay answers to.
  QCOMPARE(statusOf(relay.port, "relay.test", "/healthz"), 200);
  QCOMPARE(statusOf(relay.port, "127.0.0.1", "/healthz"), 403);
}

QTEST_GUILESS_MAIN(TestRelayConfig)
#include "tst_relay_config.moc"
