#pragma once

class QMessageBox;
class QWidget;
namespace buzz {
class ScoreLogError;
}

// The file-error box of the score log: modal, caption "Error", critical icon,
// the text names the file (as given and as an absolute path) and the cause.
// Returns when the quiz master has closed it; timers keep firing meanwhile.
void showScoreLogError(QWidget* parent, const buzz::ScoreLogError& e);
// The same box, shown modal without waiting for it: returns the open box,
// which deletes itself once closed.
QMessageBox* openScoreLogError(QWidget* parent, const buzz::ScoreLogError& e);
