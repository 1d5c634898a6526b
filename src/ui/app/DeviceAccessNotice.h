#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;
namespace buzz {
class InputDeviceSource;
}

// Tells the quiz master, once per run, that a gamepad is plugged in but may
// not be read, and what to do about it, in the console's language. The
// source's messages (which device, which group or rule is missing) stand in
// the box's details; they also went to the diagnostic stream. The box does not
// wait for an answer, so the game goes on behind it.
//
// The source hears of such a device when it polls (the game's poll, or its
// starter's) and tells the notice; the box opens from the event loop right
// after. Messages the source had before the notice was made count too.
class DeviceAccessNotice : public QObject {
  Q_OBJECT
 public:
  // source must outlive the notice, which is its one message handler;
  // parent also parents the box.
  DeviceAccessNotice(buzz::InputDeviceSource& source, QWidget* parent);
  ~DeviceAccessNotice() override;

  // The box's text: what is wrong and what to do.
  static QString text();
  // The box while it is open; null before and after.
  QMessageBox* box() const;
  bool shown() const { return shown_; }
  // Shows the box if the source has messages and none was shown yet.
  void check();

 private:
  buzz::InputDeviceSource& source_;
  QWidget* parent_;
  QPointer<QMessageBox> box_;
  bool shown_ = false;
};
