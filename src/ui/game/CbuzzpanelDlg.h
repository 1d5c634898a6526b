#pragma once

#include <QFont>
#include <QWidget>
#include <array>
#include <memory>

#include "engine/GamePage.h"
#include "platform/TimerHost.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class CDisplayLabel;
struct ConsoleServices;
namespace buzz {
struct AppContext;
class Link;
class PresentationHooks;
class QuestionEngine;
class TeamTable;
}  // namespace buzz

// The four labels of one team row on the game page.
struct CTeamRow {
  QLabel* button = nullptr;
  QLabel* name = nullptr;
  QLabel* money = nullptr;
  QLabel* score = nullptr;
};

// The game page of "Брейнцион", "Своя Игра" and "Мультибрейн" (template 107):
// the big clock, the team rows, the status and answering-team lines and the
// quiz master's commands. It owns the link to the button box and the question
// engine, and is the engine's page and timer host.
//
// The controls exist from construction; OnInitDialog, which the main sheet
// runs when it is first shown, opens the link, starts the 10 ms timers,
// registers the page for keyboard emulation and resets the engine.
class CbuzzpanelDlg : public QWidget, public buzz::GamePage, public buzz::TimerHost {
  Q_OBJECT
 public:
  static constexpr int kRows = 8;

  // ctx and services must outlive the page. Writes the template number to the
  // services' output, as the diagnostics expect.
  CbuzzpanelDlg(buzz::AppContext& ctx, const ConsoleServices& services, QWidget* parent = nullptr);
  ~CbuzzpanelDlg() override;

  // Returns false only when the link could not be set up at all (never with
  // our link, which accepts absent ports and retries them).
  virtual bool OnInitDialog();
  // The page became the visible one: redraws the clock digits.
  bool OnSetActive();
  // Places the rows of named teams and sizes the row font (empty on the
  // Brain-Ring page). Called by every refresh of the team views.
  virtual void LayOutTeamRows();
  // The game-page half of refreshTeamViews: writes rows 0..teamCount-1.
  void writeRows(const buzz::TeamTable& table);
  // True once OnInitDialog has started: from then on refreshes reach the page.
  bool pageExists() const { return initStarted_; }

  buzz::QuestionEngine& engine() { return *engine_; }
  buzz::Link& link() { return *link_; }
  void setPresentationHooks(buzz::PresentationHooks* hooks);
  const CTeamRow& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
  int templateId() const { return templateId_; }
  // Cell height the row font was last built for (0 before the first layout).
  int rowFontCellHeight() const { return rowFontCell_; }

  // buzz::GamePage
  void showText(buzz::PageLabel label, const std::string& text) override;
  void setTextColour(buzz::PageLabel label, buzz::Rgb colour) override;
  void setCharHeight(buzz::PageLabel label, int pixels) override;
  void bringStatusToTop() override;
  void showDigitText(buzz::ClockDigit digit, const std::string& text) override;
  std::string digitText(buzz::ClockDigit digit) const override;
  void setDigitColour(buzz::ClockDigit digit, buzz::Rgb colour) override;
  void setSingleDigitVisible(bool visible) override;
  int valueSelection() const override;
  void selectValue(int position) override;
  void deleteFirstValue() override;
  void addValue(const std::string& text) override;
  bool doubleChecked() const override;
  void setDoubleChecked(bool checked) override;
  void focusStartButton() override;
  void focusRestartButton() override;
  void setRowEnabled(int row, bool enabled) override;
  buzz::Verdict askVerdict(const std::string& text, const std::string& caption) override;
  void showWarning(const std::string& text, const std::string& caption) override;
  void showError(const std::string& text, const std::string& caption) override;

  // buzz::TimerHost
  void setTimer(int id, int milliseconds) override;
  void killTimer(int id) override;

 protected:
  // For the Brain-Ring page, which builds its own template.
  CbuzzpanelDlg(buzz::AppContext& ctx, const ConsoleServices& services, QWidget* parent,
                int templateId);
  // Creates the link and the engine once the controls exist.
  void finishConstruction();
  void connectCommands();
  // Controls stack as in a dialog template: the first one on top.
  void stackInTemplateOrder(const QList<QWidget*>& controls);
  // Sets one font on the labels of rows 0..teamCount-1 (money only in "Брейнцион").
  void applyRowFont(const QFont& font);
  bool brainzion() const;
  CDisplayLabel* pageLabel(buzz::PageLabel label) const;
  CDisplayLabel* digit(buzz::ClockDigit d) const;

  buzz::AppContext& ctx_;
  const ConsoleServices& services_;
  int templateId_;

  std::array<CTeamRow, kRows> rows_{};
  std::array<bool, kRows> rowEnabled_{};
  QFont rowFont_;
  QFont valueBoxFont_;
  int rowFontCell_ = 0;

  QPushButton* start_ = nullptr;
  QPushButton* sold_ = nullptr;
  QPushButton* restart_ = nullptr;
  QPushButton* reset_ = nullptr;
  CDisplayLabel* status_ = nullptr;
  CDisplayLabel* answering_ = nullptr;
  CDisplayLabel* clockTens_ = nullptr;
  CDisplayLabel* clockOnes_ = nullptr;
  CDisplayLabel* clockSingle_ = nullptr;
  QLabel* moneyHeader_ = nullptr;
  QLabel* valueCaption_ = nullptr;
  QLabel* buttonHeader_ = nullptr;
  QLabel* nameHeader_ = nullptr;
  QLabel* scoreHeader_ = nullptr;
  QComboBox* valueBox_ = nullptr;
  QCheckBox* x2_ = nullptr;
  QCheckBox* picture_ = nullptr;

 private:
  void buildTemplate107();
  void OnPicture();
  void onTimerFired(int id);
  // Before a modal loop: lets the timer whose handler opens it fire inside it.
  void freeFiringTimer();
  void runBox(QMessageBox& box, QAbstractButton* autoButton);
  void runGuarded(void (buzz::QuestionEngine::*handler)());

  std::unique_ptr<buzz::Link> link_;
  std::unique_ptr<buzz::QuestionEngine> engine_;
  std::array<QTimer*, 4> timers_{};
  QTimer* firing_ = nullptr;  // the timer whose handler runs now, until freed
  bool initStarted_ = false;
};
