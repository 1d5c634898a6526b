#pragma once

#include <QObject>
#include <QPointer>
#include <optional>

class QKeyEvent;
namespace buzz {
class KeyboardSource;
}

// The application's key filter for the game page: key presses addressed to the
// page or to a control inside it become button presses in keyboard mode (1..9,
// A..C), and Esc is swallowed in both modes so it never closes the window.
// Keys for other pages, and keys while a modal box is up, pass untouched.
//
// Installs itself on the application when constructed and leaves with its
// destruction; the page owns it once it is initialised.
class KeyboardEmulation : public QObject {
  Q_OBJECT
 public:
  // keyboard: the console's keyboard source in keyboard mode, null with a box
  // (then only Esc is caught). page and keyboard must outlive the filter.
  KeyboardEmulation(QWidget* page, buzz::KeyboardSource* keyboard);
  ~KeyboardEmulation() override;

  // Windows virtual-key number of a key event: digit row 0x31..0x39, A..C
  // 0x41..0x43, Esc 0x1B; nullopt for any other key and for keypad digits.
  static std::optional<int> virtualKey(const QKeyEvent& event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> page_;
  buzz::KeyboardSource* keyboard_;
};
