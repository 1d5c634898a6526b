#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace buzz::testing {

// A raw HTTP exchange on loopback, for requests a Qt client will not send (a
// foreign Host, a half head): the status line, headers and body as received,
// empty when nothing connected within 3 s. Waits up to 3 s for the close.
inline QByteArray httpExchange(quint16 port, const QByteArray& request) {
  QTcpSocket s;
  s.connectToHost(QHostAddress::LocalHost, port);
  if (!s.waitForConnected(3000)) return {};
  s.write(request);
  QByteArray all;
  (void)QTest::qWaitFor(
      [&] {
        all += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
      },
      3000);
  return all + s.readAll();
}

}  // namespace buzz::testing
