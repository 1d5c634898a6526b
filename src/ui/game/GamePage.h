#pragma once

#include <QFont>
#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <string_view>

#include "engine/FactListener.h"
#include "engine/GameView.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class DisplayLabel;
class GameBoxes;
class HallMedia;
class PackPanel;
class QIODevice;
class PressOrderView;
namespace buzz {
namespace pack {
class SiqFile;
}
struct AppContext;
class Console;
class PresentationHooks;
class QuestionEngine;
class ScoreLogError;
class TeamTable;
class TimerHost;
}  // namespace buzz

// The four labels of one team row on the game page.
struct TeamRowLabels {
  QLabel* button = nullptr;
  QLabel* name = nullptr;
  QLabel* money = nullptr;
  QLabel* score = nullptr;
};

// The game page of "Брейнцион", "Своя Игра" and "Мультибрейн" (template 107):
// the big clock, the team rows, the status and answering-team lines and the
// quiz master's commands. It is a view: it follows the engine's display and
// hands the quiz master's clicks to the console. The game's timers
// (ConsoleTimers) and its boxes (GameBoxes) are not the page's.
//
// The controls exist from construction; OnInitDialog, which the main sheet
// runs when it is first shown, registers the page for keyboard emulation,
// sets up fonts and captions and starts the console's game on the timers and
// boxes it is given (box, 10 ms timers, reset).
class GamePage : public QWidget, public buzz::GameView, public buzz::FactListener {
  Q_OBJECT
 public:
  static constexpr int kRows = 8;
  // Below this a row's text is elided rather than drawn smaller.
  static constexpr int kMinRowPixels = 12;

  // console must outlive the page. Writes the template number to the
  // console's output, as the diagnostics expect.
  explicit GamePage(buzz::Console& console, QWidget* parent = nullptr);
  ~GamePage() override;

  // Starts the game on timers and boxes, which must outlive the game's run
  // (the sheet stops the timers before the page goes); a command's score-log
  // error is shown in boxes. Always true: the link accepts absent ports and
  // retries them.
  virtual bool OnInitDialog(buzz::TimerHost& timers, GameBoxes& boxes);
  // The page became the visible one: redraws the clock digits.
  bool OnSetActive();
  // Places the rows of named teams and sizes the row font (empty on the
  // Brain-Ring page). Called by every refresh of the team views.
  virtual void LayOutTeamRows();
  // The game-page half of refreshTeamViews: writes rows 0..teamCount-1.
  void writeRows(const buzz::TeamTable& table);
  // True once OnInitDialog has started: from then on refreshes reach the page.
  bool pageExists() const { return initStarted_; }

  buzz::Console& console() { return console_; }
  void setPresentationHooks(buzz::PresentationHooks* hooks);
  const TeamRowLabels& row(int i) const { return rows_[static_cast<std::size_t>(i)]; }
  int templateId() const { return templateId_; }
  // Cell height the row font was last built for (0 before the first layout).
  int rowFontCellHeight() const { return rowFontCell_; }

  // buzz::GameView
  void showText(buzz::PageLabel label, const std::string& text) override;
  void setTextColour(buzz::PageLabel label, buzz::Rgb colour) override;
  void setCharHeight(buzz::PageLabel label, int pixels) override;
  void bringStatusToTop() override;
  void showDigitText(buzz::ClockDigit digit, const std::string& text) override;
  void setDigitColour(buzz::ClockDigit digit, buzz::Rgb colour) override;
  void setSingleDigitVisible(bool visible) override;
  void setValueItems(const std::vector<std::string>& items) override;
  void selectValue(int position) override;
  void setDoubleChecked(bool checked) override;
  void focusStartButton() override;
  void focusRestartButton() override;
  void setRowEnabled(int row, bool enabled) override;

  // Reads the question pack at path and gives it to the console; the pack's
  // window shows it, a file that cannot be opened is told in a box.
  void openPackFile(const QString& path);
  // The open pack's picture `name` (a package's entry, or a file beside the
  // list), for the hall's board; a null image when there is none or it
  // cannot be read.
  QImage packPicture(const std::string& name) const;
  // The same's bytes, at most maxBytes; empty when there are none or more.
  QByteArray packBytes(const std::string& name, qint64 maxBytes) const;
  // A package's entry streamed to sink, at most maxBytes; false without a
  // package or when the entry could not be read whole.
  bool copyPackEntry(const std::string& entry, QIODevice& sink, qint64 maxBytes) const;
  // The hall's media, whose sound the pack's window tells; not owned, set
  // before the pack's window is first opened.
  void setHallMedia(HallMedia* media) { hallMedia_ = media; }

  // A score-log error a command let out, in the boxes' error box.
  void showLogError(const buzz::ScoreLogError& e);

  // buzz::FactListener: the press order of the question and what
  // "Отменить" and "Вернуть" can do.
  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

 protected:
  // For the Brain-Ring page, which builds its own template.
  GamePage(buzz::Console& console, QWidget* parent, int templateId);
  // Timers, commands and the display subscription, once the controls exist.
  void finishConstruction();
  void connectCommands();
  // Controls stack as in a dialog template: the first one on top.
  void stackInTemplateOrder(const QList<QWidget*>& controls);
  // Sets one font on the labels of rows 0..teamCount-1 (money only in "Брейнцион").
  void applyRowFont(const QFont& font);
  // The money column: only where the format keeps money.
  bool brainzion() const;
  DisplayLabel* pageLabel(buzz::PageLabel label) const;
  DisplayLabel* digit(buzz::ClockDigit d) const;

  buzz::Console& console_;
  int templateId_;

  std::array<TeamRowLabels, kRows> rows_{};
  std::array<bool, kRows> rowEnabled_{};
  QFont rowFont_;
  QFont valueBoxFont_;
  int rowFontCell_ = 0;

  QPushButton* start_ = nullptr;
  QPushButton* sold_ = nullptr;
  QPushButton* restart_ = nullptr;
  QPushButton* reset_ = nullptr;
  DisplayLabel* status_ = nullptr;
  DisplayLabel* answering_ = nullptr;
  DisplayLabel* clockTens_ = nullptr;
  DisplayLabel* clockOnes_ = nullptr;
  DisplayLabel* clockSingle_ = nullptr;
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
  // "Отменить", "Вернуть" and the press order, in the free space under "Сбросить".
  void buildUndoAndPressOrder();
  void showPressOrder(const buzz::GameSnapshot& now);
  // Runs a command; a score-log error it lets out is shown.
  template <typename Command>
  void runGuarded(Command command);

  // "Пакет вопросов…": a file chosen without a loop of its own, read and opened.
  void choosePack();

  QPushButton* openPack_ = nullptr;
  PackPanel* packPanel_ = nullptr;
  HallMedia* hallMedia_ = nullptr;
  std::shared_ptr<buzz::pack::SiqFile> packFile_;  // the open package's media
  QPushButton* undo_ = nullptr;
  QPushButton* redo_ = nullptr;
  PressOrderView* pressOrder_ = nullptr;
  GameBoxes* boxes_ = nullptr;  // from OnInitDialog on
  bool initStarted_ = false;
  bool applyingDisplay_ = false;  // the engine's display is being shown, not chosen
};
