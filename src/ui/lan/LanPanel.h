#pragma once

#include <QDialog>
#include <QStringList>

#include "LanServer.h"

class QHideEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QrCodeWidget;

// The quiz master's window onto the LAN server: the address phones open, its
// QR code, the game's join code (shown here and nowhere else), the board's
// and the remote's addresses, how many phones and boards are connected, and
// the server's status lines, and while phones far away make presses wait
// longer than the hall's hold, how long ("по сети: ждём до N мс"). It turns the server on and off;
// it never changes the game.
//
// The players see this window too (it may be on the projector while they
// scan the QR code, which holds the players' address only): the remote's code
// stays hidden until the quiz master asks for it ("Показать код пульта"), and
// is hidden again when asked, when the panel closes and when the server stops.
class LanPanel : public QDialog {
  Q_OBJECT
 public:
  // server must outlive the panel; settings are used each time it is turned on.
  LanPanel(buzznet::LanServer& server, const buzznet::LanSettings& settings,
           QWidget* parent = nullptr);

  // Starts the server if it is off, then shows and raises the panel.
  void turnOn();
  void turnOff();

  // The addresses phones can reach: the one the quiz master named, or this
  // machine's IPv4 addresses on interfaces that are up (loopback when none).
  static QStringList reachableAddresses(const QHostAddress& bound);

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void refresh();
  void refreshFarHold();
  void addStatus(const QString& line);
  void showRemoteCode(bool shown);

  buzznet::LanServer& server_;
  buzznet::LanSettings settings_;
  QLabel* url_ = nullptr;
  QLabel* others_ = nullptr;
  QrCodeWidget* qr_ = nullptr;
  QLabel* code_ = nullptr;
  QLabel* board_ = nullptr;
  QLabel* remote_ = nullptr;
  QLabel* remoteCode_ = nullptr;
  QPushButton* showRemoteCode_ = nullptr;
  QLabel* counts_ = nullptr;
  QLabel* farHold_ = nullptr;  // shown while phones far away lengthen the hold
  QPlainTextEdit* status_ = nullptr;
  QPushButton* toggle_ = nullptr;
  bool placed_ = false;
};
