#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;
namespace buzz {
class Console;
}  // namespace buzz

// The protocol page: the score log as editable text, a snapshot of every
// active row ("Текущий счет") and the save of the edited text ("Сохранить"),
// which replays it into the team table. The editor is rebuilt from the file
// each time the page is shown. Edits are never dropped without a word: before
// the page is left, the window closes or a snapshot rebuilds the editor, the
// quiz master is asked "Сохранить изменения протокола?" ("Сохранить",
// "Не сохранять", "Отмена").
//
// The file is Windows-1251 and the editor Unicode. A save whose text holds a
// character Windows-1251 cannot store is refused with a message; nothing is
// written. A score-log error is shown in the error box and ends the handler;
// after a failed save the replay and refresh do not run.
class ProtocolPage : public QWidget {
  Q_OBJECT
 public:
  // console must outlive the page.
  explicit ProtocolPage(buzz::Console& console, QWidget* parent = nullptr);
  ~ProtocolPage() override;

  // The page becomes the visible one: the editor shows the whole file with its
  // end in view. Always true.
  bool OnSetActive();
  // The sheet's OK is accepted.
  bool OnApply() { return true; }
  // The sheet is about to leave the page or to close. With unsaved edits
  // opens the question what to do with them and returns; once it is
  // answered, then gets whether the page may be left: "Сохранить" saves them
  // (as the page's own button does), "Не сохранять" drops them, "Отмена"
  // keeps the page and its edits. then(false) also when the save failed (the
  // quiz master is being told why). Without edits then(true) runs at once.
  void settleEdits(std::function<void(bool mayLeave)> then);
  // The editor holds text the file does not.
  bool hasUnsavedEdits() const;

 private:
  void showLog();
  void OnCurrentScore();
  void OnSaveLog();
  // Writes the editor's text and replays it; false when nothing was written.
  bool saveEdits();

  buzz::Console& console_;
  QPlainTextEdit* editor_ = nullptr;
  QPushButton* currentScore_ = nullptr;
  QPushButton* save_ = nullptr;
};
