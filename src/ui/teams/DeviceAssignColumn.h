#pragma once

#include <QObject>
#include <array>

#include "engine/GameType.h"
#include "input/ButtonBinding.h"
#include "platform/Beeper.h"

class QPushButton;
class QTimer;
class QWidget;
class DeviceBindingStore;
namespace buzz {
class Console;
class InputDeviceSource;
class TeamTable;
}  // namespace buzz

// "Press to assign" on the registration page: beside each row's name a button
// ("Геймпад…"); a click makes the next press of any device's button (gamepad,
// arcade encoder, Buzz! handset) that row's. The row keeps a box button
// number, which the log writes as before: the device button is bound to the
// row's box button, or, when the row holds none, to the lowest free one of the
// format, which the row then takes (logged, as a choice in its list is). A box
// button has one device button at most, and a device button one box button:
// a new binding replaces both old ones. Every change of the bindings goes to
// the source and to the store at once.
//
// While it waits ("Нажмите кнопку…") the column reads the devices itself every
// 10 ms, as no question may be polling; a second click, or the page being
// hidden, stops the wait. No free button left: the warning beep, nothing
// changes. A score-log error is shown in the error box.
//
// The buttons sit right of the page's name edits (found by their object
// names), one per row; rows past the format's team count are disabled.
class DeviceAssignColumn : public QObject {
  Q_OBJECT
 public:
  static constexpr int kRows = 8;
  static constexpr int kCapturePollMs = 10;

  // page: the registration page (RegistrationPage), which parents the buttons; console,
  // source and store are not owned and must outlive the column. The source
  // gets the store's bindings now.
  DeviceAssignColumn(QWidget& page, buzz::Console& console, buzz::InputDeviceSource& source,
                     DeviceBindingStore& store);
  ~DeviceAssignColumn() override;

  // Default: QApplication::beep(). Not owned; null restores the default.
  void setBeeper(buzz::Beeper* beeper) { beeper_ = beeper; }
  // The buttons' texts and tooltips after the rows' box buttons changed.
  void refresh();
  // The row that waits for a press, or -1.
  int capturingRow() const { return capturingRow_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onClicked(int row);
  void startCapture(int row);
  void stopCapture();
  void onCaptured(int row, const buzz::CapturedButton& pressed);
  // The box button a press for row plays as: its own, or the lowest free one; 0: none free.
  int boxButtonFor(int row) const;
  void bind(const buzz::CapturedButton& pressed, int button);
  void beep(buzz::BeepKind kind);

  QWidget& page_;
  buzz::Console& console_;
  const buzz::TeamTable& teams_;  // the console's
  buzz::InputDeviceSource& source_;
  DeviceBindingStore& store_;
  buzz::Beeper* beeper_ = nullptr;
  int boxButtons_;  // how many the format's lists offer
  std::array<QPushButton*, kRows> buttons_{};
  QTimer* capturePoll_ = nullptr;
  int capturingRow_ = -1;
};
