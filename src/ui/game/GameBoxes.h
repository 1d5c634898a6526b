#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <string>

#include "engine/GameDialogs.h"

class QWidget;
namespace buzz {
class Console;
class ScoreLogError;
}  // namespace buzz

// The game's modal boxes, apart from any page: the verdict box, the
// false-start box and the error boxes (the engine's and the score log's).
// Each opens application-modal over owner and returns at once (no loop of its
// own); its answer goes to the console when it closes.
class GameBoxes : public QObject, public buzz::GameDialogs {
  Q_OBJECT
 public:
  // console must outlive the boxes; owner is the widget they open over and
  // their parent, and must outlive this object.
  GameBoxes(buzz::Console& console, QWidget* owner);
  ~GameBoxes() override;

  // buzz::GameDialogs
  void openVerdict(const buzz::fact::VerdictRequested& request) override;
  void closeVerdict() override;
  void openFalseStart(const std::string& text, const std::string& caption) override;
  void closeFalseStart() override;
  void showError(const std::string& text, const std::string& caption) override;

  // A score-log error a command or a timer let out; one error box at a time,
  // as presses keep failing on the same file while it is open.
  void showLogError(const buzz::ScoreLogError& e);
  // The verdict box while it is open, else null.
  QMessageBox* verdictBox() const { return verdictBox_; }

 private:
  buzz::Console& console_;
  QWidget* owner_;
  QPointer<QMessageBox> verdictBox_;
  QPointer<QMessageBox> falseStartBox_;
  QPointer<QMessageBox> errorBox_;
};
