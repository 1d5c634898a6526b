// relay_probe URL [CA.pem]: dials the relay at URL with the console's
// RelayListener and exits 0 once its room is open, 1 when none opened in
// 30 s. Prints Qt's TLS backend first, and the listener's status lines.

#include <QCoreApplication>
#include <QSslSocket>
#include <QTimer>
#include <iostream>

#include "RelayListener.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  std::cout << "tls backend: " << QSslSocket::activeBackend().toStdString() << std::endl;
  buzznet::RelayListener link(std::cout);
  buzznet::RelayOptions options;
  options.url = QUrl(QString::fromLocal8Bit(argv[1]));
  if (argc > 2) options.caCertificates = QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2]));
  QObject::connect(&link, &buzznet::RelayListener::changed, &app, [&] {
    if (link.state() == buzznet::RelayListener::State::Online) {
      std::cout << "room open" << std::endl;
      app.exit(0);
    }
  });
  QTimer::singleShot(30000, &app, [&] { app.exit(1); });
  if (!link.start(options)) return 2;
  return app.exec();
}
