#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

// The game-selection dialog shown at start: the format by radio button, the
// port by list. exec() returns 0 when the quiz master leaves, else the GameType
// (1..4) of the chosen button; portName() then holds the chosen port.
class GameChoiceDialog : public QDialog {
  Q_OBJECT
 public:
  // preselectedPort: "com1", "com2", "con" in any case, or a device path, which
  // joins the list after the system's ports. extraPorts: the serial ports the
  // system reports, listed after "COM1", "COM2", "CON". preselectedGame 1..4
  // ticks that format's button, anything else "Брейнцион".
  GameChoiceDialog(const QString& preselectedPort, int preselectedGame,
                   const QStringList& extraPorts, QWidget* parent = nullptr);

  QString portName() const { return portName_; }

  // Control ids, for tests and the radio mapping: the ids, not the screen
  // order, decide the format.
  static constexpr int kBrainzionId = 1039;
  static constexpr int kBrainRingId = 1040;
  static constexpr int kOwnGameId = 1041;
  static constexpr int kMultiBrainId = 1042;

 private:
  void enter();

  QButtonGroup* radios_ = nullptr;
  QComboBox* portList_ = nullptr;
  QPushButton* enterButton_ = nullptr;
  QString portName_;
};
