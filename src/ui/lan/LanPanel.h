#pragma once

#include <QDialog>
#include <QStringList>

#include "LanServer.h"

namespace buzznet {
class RelayListener;
}

class OnlineChoice;
class QCheckBox;
class QHideEvent;
class QLineEdit;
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
//
// Given the relay listener, it also plays online ("Играть по сети"): the
// relay's address, the room's address for phones and its QR code, the state
// of the link; the server then serves the relay's peers beside the LAN's,
// with the same join code. The choice and the address are remembered.
class LanPanel : public QDialog {
  Q_OBJECT
 public:
  // server (and relay and choice, when given) must outlive the panel;
  // settings are used each time it is turned on. Without relay there is no
  // online part.
  LanPanel(buzznet::LanServer& server, const buzznet::LanSettings& settings,
           QWidget* parent = nullptr, buzznet::RelayListener* relay = nullptr,
           OnlineChoice* choice = nullptr);

  // Starts the server if it is off (and online play, when it was left on),
  // then shows and raises the panel.
  void turnOn();
  // Shows and raises the panel (beside the main window the first time).
  void present();
  // Stops the server and online play.
  void turnOff();
  // Online play through relayUrl, as the check box does; false (and a status
  // line) when the address is not one to dial. remembered: kept for the next start.
  bool playOnline(const QString& relayUrl);
  void stopOnline();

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
  void refreshOnline();
  bool serving() const;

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
  buzznet::RelayListener* relay_ = nullptr;
  OnlineChoice* choice_ = nullptr;
  QCheckBox* online_ = nullptr;
  QLineEdit* relayEdit_ = nullptr;
  QLabel* onlineState_ = nullptr;
  QLabel* onlineUrl_ = nullptr;
  QrCodeWidget* onlineQr_ = nullptr;
  QLabel* onlineOthers_ = nullptr;
  bool placed_ = false;
};
