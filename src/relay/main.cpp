// buzzpanel-relay: the server that carries online play (doc/relay-protocol.md).

#include <sys/signalfd.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "BuildInfo.h"
#include "RelayConfig.h"
#include "RelayServer.h"

namespace {

// Goes to stdout for --help and to stderr after a usage error. main sets a field only when its
// option is given, so the defaults quoted here must match those in RelaySettings.
const char kUsage[] =
    "usage: buzzpanel-relay [--config FILE] --listen ADDR:PORT\n"
    "                       [--tls-cert FILE --tls-key FILE]\n"
    "                       [--host NAME]... [--grace SECONDS] [--max-rooms N]\n"
    "                       [--rooms-per-address N] [--nats URL [--lease SECONDS]]\n"
    "       buzzpanel-relay --help | --version\n"
    "\n"
    "Carries online play: a console dials out to this relay over one WebSocket\n"
    "(/console) and gets a room; players' phones, boards and the quiz master's\n"
    "remote open this relay's pages with the room's code in the address, and reach\n"
    "the console through it. Rooms are kept in memory only, while their console is\n"
    "connected and a grace period after.\n"
    "\n"
    "  --config FILE          options as key = value lines (listen = 0.0.0.0:443);\n"
    "                         the command line wins over the file\n"
    "  --listen ADDR:PORT     where to listen, e.g. 0.0.0.0:443 or [::1]:8090\n"
    "  --tls-cert FILE        the certificate chain (PEM) for TLS\n"
    "  --tls-key FILE         its private key (PEM, RSA or EC)\n"
    "                         Without TLS the relay listens only on a loopback\n"
    "                         address (behind a proxy that speaks TLS).\n"
    "  --host NAME            a name the relay answers to in Host (repeatable);\n"
    "                         default: the listen address, and localhost on loopback\n"
    "  --grace SECONDS        how long a room waits for its console (default 120)\n"
    "  --max-rooms N          rooms at once (default 1000)\n"
    "  --rooms-per-address N  rooms opened from one address at once (default 4)\n"
    "  --nats URL             run as one of several replicas that meet through this\n"
    "                         NATS server (nats://127.0.0.1:4222, with JetStream):\n"
    "                         a phone on any replica reaches its console on another,\n"
    "                         and a console takes its room over on any replica\n"
    "  --lease SECONDS        with --nats: how long a replica that stopped renewing\n"
    "                         is still taken for its rooms' owner (default 15; the\n"
    "                         same on every replica, and --grace too)\n"
    "\n"
    "GET /healthz answers \"ok\"; GET /metrics the counters in Prometheus' format.\n"
    "Exit status: 0 after a stop by SIGINT or SIGTERM, 2 on a usage error, 1 when the\n"
    "port or the TLS files cannot be had.\n";

// Returns the exit status for a usage error, so main can print the reason and leave in one
// statement.
int usage(const std::string& why) {
  std::fprintf(stderr, "buzzpanel-relay: %s\n\n%s", why.c_str(), kUsage);
  return 2;
}

// "127.0.0.1:8090" or "[::1]:8090".
bool parseListen(const QString& text, QHostAddress& address, quint16& port) {
  // The last colon splits the text, since an IPv6 address has colons of its own: "[::1]:8090"
  // splits at index 5 into "[::1]" and "8090", and the brackets are then dropped. A missing colon
  // (-1) or an empty host (0) is refused.
  const int colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon <= 0) return false;
  QString host = text.left(colon);
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
    host = host.mid(1, host.size() - 2);
  bool ok = false;
  const uint p = text.mid(colon + 1).toUInt(&ok);
  // The port is checked before the address is touched, and port is written only when both are
  // good. Port 0 passes this check.
  if (!ok || p > 65535 || !address.setAddress(host)) return false;
  port = static_cast<quint16>(p);
  return true;
}

// toInt also fails on a number too large for int, so overflow is refused like any other bad text.
// out is overwritten even then, so use it only after a true result.
bool positive(const QString& text, int& out) {
  bool ok = false;
  out = text.toInt(&ok);
  return ok && out > 0;
}

// Fills tls only on success; on failure tls is left as it was and why holds the message main
// prints. Both files are read once, at start-up.
bool loadTls(const QString& certFile, const QString& keyFile, QSslConfiguration& tls,
             std::string& why) {
  const QList<QSslCertificate> chain = QSslCertificate::fromPath(certFile, QSsl::Pem);
  if (chain.isEmpty()) {
    why = "no PEM certificate in " + certFile.toStdString();
    return false;
  }
  QFile f(keyFile);
  if (!f.open(QIODevice::ReadOnly)) {
    why = "cannot read " + keyFile.toStdString();
    return false;
  }
  const QByteArray pem = f.readAll();
  // QSslKey must be told the algorithm and is null when the PEM does not fit it, so RSA is tried
  // first and EC second.
  QSslKey key(pem, QSsl::Rsa, QSsl::Pem);
  if (key.isNull()) key = QSslKey(pem, QSsl::Ec, QSsl::Pem);
  if (key.isNull()) {
    why = "no RSA or EC private key (PEM) in " + keyFile.toStdString();
    return false;
  }
  // Starts from Qt's defaults, so whatever is not set below keeps its usual value.
  tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificateChain(chain);
  tls.setPrivateKey(key);
  tls.setProtocol(QSsl::TlsV1_2OrLater);
  tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients show no certificate
  return true;
}

// SIGINT and SIGTERM end the loop: read from a signalfd, not in a handler.
bool quitOnSignals(QCoreApplication& app) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // The signals must be blocked before the descriptor can deliver them; otherwise their default
  // action would end the process without relay.stop(). Threads started later inherit this mask, so
  // call this before starting any.
  if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return false;
  // Non-blocking mode is what lets the draining loop below end.
  const int fd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fd < 0) return false;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
  // fd is captured by value because the local variable is gone by the time the notifier fires.
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd] {
    signalfd_siginfo info{};
    // Reads until nothing is pending, so several signals lead to one quit. On a blocking
    // descriptor the last read would hang the event loop.
    while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    QCoreApplication::quit();
  });
  return true;
}

}  // namespace

// Works in stages: switches that only print, the config file, the option loop, checks across
// options, then signals, TLS, listening and the event loop. Bad options and config errors return 2
// before anything is opened; later failures return 1.
int main(int argc, char** argv) {
  // First: Qt's TLS backend, loaded with the settings' configuration, wants it.
  QCoreApplication app(argc, argv);
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  // Looked for anywhere on the line and before the config file is expanded, so help and version
  // work even with a broken config.
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.contains(QStringLiteral("--version"))) {
    std::printf("buzzpanel-relay %s\n", buzz::kVersion);
    return 0;
  }
  QString configError;
  // Works on args itself, so the loop below sees a single list of options and needs no separate
  // path for the file.
  if (!buzzrelay::RelayConfig::expand(args, &configError)) {
    std::fprintf(stderr, "buzzpanel-relay: %s\n", configError.toLocal8Bit().constData());
    return 2;
  }
  buzzrelay::RelaySettings settings;
  bool listenGiven = false;
  QString certFile;
  QString keyFile;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (i + 1 >= args.size()) return usage(a.toStdString() + " needs a value, or is unknown");
    const QString v = args[++i];
    int n = 0;
    if (a == QLatin1String("--listen")) {
      if (!parseListen(v, settings.address, settings.port))
        return usage("--listen wants ADDR:PORT, not " + v.toStdString());
      listenGiven = true;
    } else if (a == QLatin1String("--tls-cert")) {
      certFile = v;
    } else if (a == QLatin1String("--tls-key")) {
      keyFile = v;
    } else if (a == QLatin1String("--host")) {
      // A colon is accepted only when the whole text is an IP address: "::1" passes, while
      // "relay:443" is refused.
      if (v.isEmpty() || (v.contains(QLatin1Char(':')) && QHostAddress(v).isNull()))
        return usage("--host wants a name without a port, not " + v.toStdString());
      // Hosts add up, while a repeated single-value option replaces the earlier value. Names are
      // stored in lower case.
      settings.hosts.append(v.toLower().toLatin1());
    } else if (a == QLatin1String("--grace")) {
      if (!positive(v, n)) return usage("--grace wants a number of seconds above 0");
      // Widened before multiplying: 3000000 seconds make 3000000000 ms, which does not fit in an
      // int.
      settings.graceMs = std::int64_t{n} * 1000;
    } else if (a == QLatin1String("--max-rooms")) {
      if (!positive(v, n)) return usage("--max-rooms wants a number above 0");
      settings.maxRooms = n;
    } else if (a == QLatin1String("--rooms-per-address")) {
      if (!positive(v, n)) return usage("--rooms-per-address wants a number above 0");
      settings.roomsPerAddress = n;
    } else if (a == QLatin1String("--nats")) {
      settings.natsUrl = v;
    } else if (a == QLatin1String("--lease")) {
      if (!positive(v, n)) return usage("--lease wants a number of seconds above 0");
      settings.leaseMs = std::int64_t{n} * 1000;
    } else {
      return usage("unknown option " + a.toStdString());
    }
  }
  if (!listenGiven) return usage("--listen ADDR:PORT is needed: the relay binds only where told");
  // The two must be both empty or both set; after this, testing certFile alone tells whether TLS
  // is on.
  if (certFile.isEmpty() != keyFile.isEmpty()) return usage("--tls-cert and --tls-key go together");
  settings.secure = !certFile.isEmpty();
  // Checked after the loop because it depends on several options, which may come in any order.
  if (!settings.secure && !settings.address.isLoopback())
    return usage("without --tls-cert and --tls-key the relay listens only on loopback");

  // Set up before listening: a signal that arrives during start-up waits in the descriptor and
  // ends the loop once exec runs.
  if (!quitOnSignals(app)) {
    std::fprintf(stderr, "buzzpanel-relay: cannot watch SIGINT and SIGTERM\n");
    return 1;
  }
  if (settings.secure) {
    // Asked first, so that a Qt without TLS is not reported as a bad certificate or key file.
    if (!QSslSocket::supportsSsl()) {
      std::fprintf(stderr, "buzzpanel-relay: this Qt has no TLS backend\n");
      return 1;
    }
    std::string why;
    if (!loadTls(certFile, keyFile, settings.tls, why)) {
      std::fprintf(stderr, "buzzpanel-relay: %s\n", why.c_str());
      return 1;
    }
  }
  // Declared after app, so it is destroyed while the application object still exists.
  buzzrelay::RelayServer relay(std::cerr);
  QString error;
  if (!relay.start(settings, &error)) {
    std::fprintf(stderr, "buzzpanel-relay: cannot listen: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  // IPv6 gets its brackets back, so the printed address has the form --listen takes: "::1" becomes
  // "[::1]:8090".
  const QString host = settings.address.protocol() == QAbstractSocket::IPv6Protocol
                           ? QLatin1Char('[') + settings.address.toString() + QLatin1Char(']')
                           : settings.address.toString();
  // The port is asked of the running relay, not copied from the settings.
  std::printf("listening on %s:%u\n", host.toLatin1().constData(), relay.port());
  // Into a pipe or file stdout is fully buffered; without the flush a waiting parent process would
  // not see the line while the relay runs.
  std::fflush(stdout);
  const int status = app.exec();
  // Runs after the loop has ended, whether by a signal or otherwise, and before the relay is
  // destroyed.
  relay.stop();
  return status;
}
