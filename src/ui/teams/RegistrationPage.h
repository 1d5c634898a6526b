#pragma once

#include <QWidget>
#include <array>

#include "platform/Beeper.h"
#include "teams/PresentationHooks.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace buzz {
class Console;
class ScoreLogError;
}  // namespace buzz

// The registration page: team names, the button each team holds, the starting
// capital ("Брейнцион"), the score reset and the presentation of the teams.
// It keeps no team data: every entry goes straight to the console, which logs
// it, and the controls are filled back by refreshFromTable.
//
// The controls are built with the page but set up the first time it is shown
// (showEvent runs OnInitDialog); until then pageExists() is false and
// refreshFromTable does nothing. A score-log error raised by a handler is shown
// in the error box and ends that handler; the views are then refreshed from
// the table so none shows a value the table no longer holds.
//
// Names: the edits drop any character the score log could not give back ('|',
// control characters, characters outside Windows-1251), typed or pasted, and
// keep the rest; the information beep sounds and a tooltip at the edit says
// why ("Символ «|» нельзя использовать в названии") for kRefusalTipMs.
class RegistrationPage : public QWidget, public buzz::PresentationHooks {
  Q_OBJECT
 public:
  static constexpr int kRows = 8;
  // How long the tooltip that explains a refused name character stays.
  static constexpr int kRefusalTipMs = 3000;

  // console must outlive the page.
  explicit RegistrationPage(buzz::Console& console, QWidget* parent = nullptr);
  ~RegistrationPage() override;

  // The page's own beeps (rejected capital or name character, presentation
  // start and end). Default: QApplication::beep(). Not owned; null restores
  // the default.
  void setBeeper(buzz::Beeper* beeper);

  bool pageExists() const { return initialised_; }
  // The registration half of refreshTeamViews: name edits and button list
  // selections of the active rows; an unnamed row's list shows no selection.
  // The edit that holds the focus keeps what is being typed into it.
  void refreshFromTable();
  // The sheet's OK: always refused, so OK never closes the window once this
  // page has been shown.
  bool OnApply() { return false; }
  // The sheet is leaving the page: ends a running presentation. Always true.
  bool OnKillActive();

  // buzz::PresentationHooks
  int focusedButtonListRow() const override;
  void focusButtonList(int row) override;
  // Starts the presentation when none runs, ends it otherwise.
  void OnPresentation() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnInitDialog();
  void OnNameKillFocus();
  void OnNameRefused(QLineEdit* edit, const QString& why);
  void OnButtonSelChange();
  void OnResetScore();
  void OnCapitalChange();
  void OnCapitalKillFocus();
  void beep(buzz::BeepKind kind);
  bool listHoldsFocus(int row) const;
  // Shows the error box, then puts the table back on screen so no view shows
  // a value the table no longer holds.
  void reportLogError(const buzz::ScoreLogError& e);

  buzz::Console& console_;
  buzz::Beeper* beeper_ = nullptr;
  bool initialised_ = false;
  bool refreshing_ = false;

  std::array<QComboBox*, kRows> buttonLists_{};
  std::array<QLineEdit*, kRows> nameEdits_{};
  QPushButton* resetScore_ = nullptr;
  QLabel* capitalLabel_ = nullptr;
  QLineEdit* capitalEdit_ = nullptr;
  QLabel* buttonHeader_ = nullptr;
  QLabel* nameHeader_ = nullptr;
  QLabel* presentationCaption_ = nullptr;
  QPushButton* presentation_ = nullptr;
};
