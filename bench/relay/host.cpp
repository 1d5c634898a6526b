// bench-relay-host: a server for the relay bench, in a process of its own so
// its memory and CPU are its own: the relay (RelayServer as buzzpanel-relay
// runs it) or the bare WebSocket echo the relay's hop is compared with.
//
//   bench-relay-host relay [--nats URL] [--nodelay]|echo
//
// With --nats URL the relay is one of several replicas that meet through
// that NATS server, as `buzzpanel-relay --nats URL` runs it.
// Prints "listening on PORT" once it listens; runs until killed.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "EchoServer.h"
#include "RelayServer.h"
#include "support/OpenFileLimit.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  buzz::bench::raiseOpenFileLimit();
  prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the bench that started it
  const QStringList args = app.arguments();
  const QString mode = args.size() > 1 ? args[1] : QString();
  buzz::bench::EchoServer echo;
  buzzrelay::RelayServer relay(std::cerr);
  quint16 port = 0;
  if (mode == QLatin1String("echo")) {
    if (!echo.listen()) return 1;
    port = echo.port();
  } else if (mode == QLatin1String("relay")) {
    buzzrelay::RelaySettings settings;
    // Every client of the bench comes from 127.0.0.1: the bounds per address
    // and in all are lifted above its thousands of connections; the rest
    // (heads pending, frame rates, sizes) are the program's.
    settings.maxRooms = 20000;
    settings.roomsPerAddress = 20000;
    settings.maxConnections = 200000;
    settings.maxConnectionsPerAddress = 200000;
    const int nats = static_cast<int>(args.indexOf(QStringLiteral("--nats")));
    if (nats > 0 && nats + 1 < args.size()) settings.natsUrl = args[nats + 1];
    QString error;
    if (!relay.start(settings, &error)) {
      std::fprintf(stderr, "bench-relay-host: %s\n", error.toLocal8Bit().constData());
      return 1;
    }
    port = relay.port();
  } else {
    std::fprintf(stderr, "usage: bench-relay-host relay [--nats URL]|echo\n");
    return 2;
  }
  // --nodelay: every TCP socket of the process set to TCP_NODELAY, each
  // within 50 ms of its accept (the relay's own sockets leave Nagle on):
  // what the hop costs without Nagle's wait for an ACK.
  QTimer nodelay;
  if (args.contains(QStringLiteral("--nodelay"))) {
    QObject::connect(&nodelay, &QTimer::timeout, [] {
      for (const QString& fd :
           QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const int one = 1;
        setsockopt(fd.toInt(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      }
    });
    nodelay.start(50);
  }
  std::printf("listening on %u\n", port);
  std::fflush(stdout);
  return app.exec();
}
