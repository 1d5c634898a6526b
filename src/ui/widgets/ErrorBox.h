#pragma once

class QMessageBox;
class QWidget;
namespace buzz {
class ScoreLogError;
}

// The file-error box of the score log: modal, caption "Error", critical icon,
// the text names the file (as given and as an absolute path) and the cause.
// Shown application-modal without waiting for it (no loop of its own, see
// OpenModal.h): returns the open box, which deletes itself once closed.
QMessageBox* openScoreLogError(QWidget* parent, const buzz::ScoreLogError& e);
