#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMessageBox;
class QTimer;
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
// Looks at the source's messages every checkIntervalMs; the source reads them
// when it polls (the game's poll, or its starter's).
class DeviceAccessNotice : public QObject {
  Q_OBJECT
 public:
  static constexpr int kCheckIntervalMs = 1000;

  // source must outlive the notice; parent also parents the box.
  DeviceAccessNotice(buzz::InputDeviceSource& source, QWidget* parent);
  ~DeviceAccessNotice() override;

  // The box's text: what is wrong and what to do.
  static QString text();
  // The box while it is open; null before and after.
  QMessageBox* box() const;
  bool shown() const { return shown_; }
  // Looks now (what the timer does).
  void check();

 private:
  buzz::InputDeviceSource& source_;
  QWidget* parent_;
  QTimer* timer_ = nullptr;
  QPointer<QMessageBox> box_;
  bool shown_ = false;
};
