#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include "engine/GameFormat.h"

class QButtonGroup;
class QComboBox;
class QPushButton;
class QRadioButton;

// The game-selection dialog shown at start: the format by radio button, one
// for each format of the catalog, the port by list. exec() returns 0 when the
// quiz master leaves, else the number (GameType) of the chosen format;
// portName() then holds the chosen port.
class GameChoiceDialog : public QDialog {
  Q_OBJECT
 public:
  // preselectedPort: "com1", "com2", "con" in any case, or a device path, which
  // joins the list after the system's ports. extraPorts: the serial ports the
  // system reports, listed after "COM1", "COM2", "CON". preselectedGame: the
  // number of the format whose button is ticked; one the catalog lacks ticks
  // the top button. The built-in formats keep the template's places; any other
  // gets a button below them, and the dialog grows to hold it. The catalog is
  // not owned and must outlive the dialog.
  GameChoiceDialog(const QString& preselectedPort, int preselectedGame,
                   const QStringList& extraPorts, QWidget* parent = nullptr,
                   const buzz::FormatCatalog& catalog = buzz::FormatCatalog::builtIn());

  QString portName() const { return portName_; }

  // Control ids, for tests and the radio mapping: the ids, not the screen
  // order, decide the format.
  static constexpr int kBrainzionId = 1039;
  static constexpr int kBrainRingId = 1040;
  static constexpr int kOwnGameId = 1041;
  static constexpr int kMultiBrainId = 1042;
  // The first of the ids given to formats the template does not place.
  static constexpr int kOtherFormatIds = 1100;

 private:
  void enter();

  QButtonGroup* radios_ = nullptr;
  QHash<int, int> numberOfId_;  // radio id -> the format's number
  QComboBox* portList_ = nullptr;
  QPushButton* enterButton_ = nullptr;
  QString portName_;
};
