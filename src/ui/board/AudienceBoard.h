#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ResultsTable.h"
#include "engine/FactListener.h"
#include "engine/GameSnapshot.h"
#include "widgets/DrawnText.h"

class QPainter;
class QScreen;
namespace buzz {
class FactStream;
}

// "Экран для зала": the game as the hall sees it on a projector or a TV —
// the question's state in words, the big clock in the game page's colours,
// the teams with their scores (and money in "Брейнцион"), the answering team
// highlighted, the teams that may no longer answer greyed, and the press order
// of the question with its gaps. Nothing of the quiz master's controls.
// With a question pack open: the round's grid (theme names wrapped whole,
// played cells dark) between questions, the question (its text fitted, its
// picture scaled to fit) while it is on play, the answer only once the quiz
// master shows it; the teams in a strip below.
//
// A view of the console's game facts, never a second source of truth: it draws
// from the snapshot alone, so it can open and close at any moment and shows
// the current state at once. Everything scales with the window; texts are
// fitted, never cut. It takes no keyboard focus (keyboard mode's keys stay
// the console's), and Esc on it never closes the console.
//
// "Итоги" (the console's F4) puts the results table where the game was, and
// back; it follows each change of the results while it is shown.
//
// Full screen: on the screen asked for; when that screen is unplugged the board
// becomes a window on the console's screen, and goes back to full screen when
// a screen comes back.
//
// Assistive technology finds a window named by its title, and in it, as a
// label, every text the board draws (drawnText).
class AudienceBoard : public QWidget, public buzz::FactListener, public DrawnText {
  Q_OBJECT
 public:
  // facts must outlive the board, which subscribes until it is destroyed.
  explicit AudienceBoard(buzz::FactStream& facts, QWidget* parent = nullptr);
  ~AudienceBoard() override;

  // Full screen on screen, or a window beside anchor's screen when screen is null.
  void showOn(QScreen* screen, QWidget* anchor);
  // The screen the hall should see: the one asked for by index (0-based) if
  // it exists, else the first that is not anchor's, else anchor's own.
  static QScreen* screenFor(int index, const QWidget* anchor);

  // What the board shows in words now, for tests and the browser's copy.
  QString stateText() const;
  // DrawnText: everything drawn, a line each in reading order. The game: the
  // state, the clock, each team ("Знатоки 3", with money before the score
  // where the game has money), the press order's lines that are drawn. The
  // results: their heading, the column headings, each row.
  QString drawnText() const override;

  // The results drawn while showingResults(); set whenever they change.
  void setResults(const buzznet::ResultsTable& table);
  void setShowingResults(bool on);
  bool showingResults() const { return showingResults_; }
  const buzznet::ResultsTable& results() const { return results_; }
  const buzz::GameSnapshot& snapshot() const { return snap_; }
  // When the last fact arrived and when the board last finished painting, in
  // the steady clock's nanoseconds: the benchmark's fact-to-repaint time.
  qint64 lastFactNs() const { return lastFactNs_; }
  qint64 lastPaintNs() const { return lastPaintNs_; }
  // The question's picture, from the pack's own file: entry (a package's) or
  // the list's relative file name; a null image when there is none. Set by
  // whoever opened the pack; none set: pictures are named, not drawn.
  void setPictureSource(std::function<QImage(const std::string& name)> source);

  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;

  // What it does when the platform reports a screen gone or come (connected
  // to QGuiApplication's screenRemoved and screenAdded).
  void onScreenRemoved(QScreen* screen);
  void onScreenAdded(QScreen* screen);

  // The colours of the board: the game page's clock colours, its black as the
  // board's foreground on the dark ground.
  static QColor clockColour(const buzz::GameSnapshot& s);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Full screen without asking to be the active window.
  void showFullScreenPassive();
  void paintGame(QPainter& p);
  // The question pack: the round's grid (no question on play), or the
  // question as the hall sees it; the teams in a strip below either.
  bool packOnBoard() const;
  void paintPackGrid(QPainter& p);
  void paintPackQuestion(QPainter& p);
  void paintTeamStrip(QPainter& p, const QRect& box);
  // What the hall reads of the pack's question: its texts, and the answer
  // when the quiz master showed it.
  QString packQuestionText() const;
  QString packAnswerText() const;
  void paintResults(QPainter& p);
  // The rows drawn (named teams) and the press order's lines drawn (the first few).
  std::vector<int> shownRows() const;
  std::vector<std::string> shownPressLines() const;

  buzz::FactStream& facts_;
  buzz::GameSnapshot snap_;
  QPointer<QWidget> anchor_;
  bool wantFullScreen_ = false;
  bool showingResults_ = false;
  buzznet::ResultsTable results_;
  std::function<QImage(const std::string&)> pictures_;
  QString pictureName_;
  QImage picture_;  // pictureName_'s, loaded once
  qint64 lastFactNs_ = 0;
  qint64 lastPaintNs_ = 0;
};
