/*
 * Paints the hall's screen from its own copy of the game snapshot, which onFact replaces and
 * repaints from. paintEvent chooses between the results table and the game; the game view in turn
 * chooses between the pack's price grid, the pack's question and the plain clock-and-teams layout.
 * drawnText makes the same choice of view to give the words as plain text, so a change to the
 * conditions in one place needs the same change in the other. Boxes and font sizes are worked out
 * anew from the window's size on each paint. showOn and the two screen slots decide where the
 * window stands and whether it is full screen.
 */
#include "board/AudienceBoard.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <vector>

#include "HallFrame.h"
#include "engine/FactStream.h"
#include "engine/PressOrderText.h"
#include "game/QtGameTexts.h"
#include "widgets/DrawnTextAccessible.h"
#include "widgets/FitText.h"

namespace {

const QColor kGround(17, 17, 17);
const QColor kInk(245, 245, 245);
const QColor kGreyed(110, 110, 110);
const QColor kAnswering(0, 200, 0);
const QColor kFalseStart(255, 80, 60);
const QColor kHighlight(40, 70, 40);
// The floor given to fitText, and the first size drawWrapped tries; drawWrapped goes below it when
// a word is still too wide or the text too tall.
constexpr int kMinPixels = 12;
constexpr int kPressLines = 4;  // the press order's lines the board has room for

// Steady time, so a change of the system's wall clock cannot disturb the difference between two
// readings.
qint64 nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

QString utf(const std::string& s) {
  return QString::fromStdString(s);
}

// Draws text fitted into box: as big as base allows, smaller when it must.
void drawFitted(QPainter& p, const QRect& box, const QString& text, const QFont& base,
                Qt::Alignment align, const QColor& colour) {
  if (text.isEmpty() || box.isEmpty()) return;
  const buzzui::FittedText f = buzzui::fitText(base, text, box, align, kMinPixels);
  p.setFont(f.font);
  p.setPen(colour);
  p.drawText(box, static_cast<int>(align), f.text);
}

// Callers pass fractions of box heights, which can round down to zero when many rows share a small
// window; setPixelSize refuses such a size, hence the floor of 1.
QFont sized(int pixels, bool bold) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(pixels > 1 ? pixels : 1);
  f.setBold(bold);
  return f;
}

// Word-wrapped text whole in box: the largest size up to base's that fits,
// broken anywhere when even the smallest leaves a word too wide.
void drawWrapped(QPainter& p, const QRect& box, const QString& text, const QFont& base,
                 Qt::Alignment align, const QColor& colour) {
  if (text.isEmpty() || box.width() <= 0 || box.height() <= 0) return;
  // The fits lambda changes this font each time it is called, so afterwards it holds the size
  // tried last, not the size chosen.
  QFont f = base;
  int flags = static_cast<int>(align) | Qt::TextWordWrap;
  const auto fits = [&](int px, int how) {
    f.setPixelSize(px);
    // The measuring box has the real width, so the text wraps as it will when drawn, and a height
    // of about a million pixels, so the true height comes back for the comparison.
    const QRect r = QFontMetrics(f).boundingRect(QRect(0, 0, box.width(), 1 << 20), how, text);
    return r.width() <= box.width() && r.height() <= box.height();
  };
  // A base smaller than the minimum is its own lower bound: with base 8 both lo and hi are 8 and,
  // if that fits, the search below has nothing to do. A font without a pixel size reports -1,
  // which the inner max turns into 1.
  int lo = std::min(kMinPixels, std::max(1, base.pixelSize()));
  int hi = std::max(lo, base.pixelSize());
  // When even the lower bound fails with word wrapping, lines may break inside words and the
  // search restarts from 1 pixel. That size is taken without a test, so text is drawn even if
  // nothing fits.
  if (!fits(lo, flags)) {
    flags = static_cast<int>(align) | Qt::TextWrapAnywhere;
    lo = 1;
  }
  // Binary search for the largest size that fits; lo is a size known to fit (or the untested 1),
  // and sizes above hi are ruled out. Base 40 with 30 as the largest fit tries 26, 33, 29, 31 and
  // 30. The + 1 rounds mid up: with lo 12 and hi 13 it tries 13, where rounding down would try 12
  // again and never end.
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (fits(mid, flags)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // Sets the chosen size again, because the last size tried may have been one that did not fit.
  f.setPixelSize(lo);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(box, flags, text);
}

// The first picture the hall is shown: a package's entry or a list's file.
QString pictureOf(const buzz::PackView& pack) {
  // No name until the question is shown, so onFact neither loads a picture early nor keeps one
  // after its question has gone.
  if (!pack.question || !pack.question->shown) return {};
  for (const buzz::pack::ContentItem& item : pack.question->content)
    if (item.kind == buzz::pack::ContentItem::Kind::Image && !item.entry.empty())
      return QString::fromStdString(item.entry);
  // Reached when the content has no image with an entry; the result is empty if the question names
  // no picture either.
  return QString::fromStdString(pack.question->picture);
}

}  // namespace

// The snapshot is taken at construction, so a board opened in mid-game has a state to paint before
// the next fact arrives. The fact stream must outlive the board, since the destructor unsubscribes
// from it.
AudienceBoard::AudienceBoard(buzz::FactStream& facts, QWidget* parent)
    : QWidget(parent, Qt::Window), facts_(facts), snap_(facts.snapshot()) {
  setObjectName("audienceBoard");
  setWindowTitle(tr("Экран для зала"));
  // The hall's screen never takes the keys: in keyboard mode they press buttons.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
  // Qt no longer clears the background before painting, so paintEvent has to cover the whole
  // widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(320, 200);
  resize(960, 540);
  facts_.subscribe(*this);
  connect(qApp, &QGuiApplication::screenRemoved, this, &AudienceBoard::onScreenRemoved);
  connect(qApp, &QGuiApplication::screenAdded, this, &AudienceBoard::onScreenAdded);
  DrawnTextAccessible::install();
}

AudienceBoard::~AudienceBoard() {
  facts_.unsubscribe(*this);
}

// An index outside the list, -1 included, picks the first screen that is not the anchor's. With
// the console on screen 0 of two, both -1 and 5 give screen 1. With a single screen the result is
// the console's own, which showOn takes as the sign to use a plain window.
QScreen* AudienceBoard::screenFor(int index, const QWidget* anchor) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (index >= 0 && index < screens.size()) return screens[index];
  QScreen* own = anchor != nullptr ? anchor->screen() : QGuiApplication::primaryScreen();
  for (QScreen* s : screens) {
    if (s != own) return s;
  }
  return own;
}

void AudienceBoard::showOn(QScreen* screen, QWidget* anchor) {
  anchor_ = anchor;
  QScreen* own = anchor != nullptr ? anchor->screen() : nullptr;
  // Full screen is used just for a screen other than the anchor's, so the board does not cover the
  // console. The wish is kept in a member because onScreenAdded needs it later.
  wantFullScreen_ = screen != nullptr && screen != own;
  if (wantFullScreen_) {
    setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreenPassive();
    // The native window is certain to exist only after the show, so the screen and the geometry
    // are applied once more here.
    if (windowHandle() != nullptr) windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
  } else {
    // One screen only: a window beside the console, which the quiz master
    // can drag to wherever the hall looks.
    if (own != nullptr) {
      // Half the free area in each direction, centred: an area of 1920 by 1040 at the origin gives
      // a window of 960 by 520 at (480, 260).
      const QRect area = own->availableGeometry();
      setGeometry(area.x() + area.width() / 4, area.y() + area.height() / 4, area.width() / 2,
                  area.height() / 2);
    }
    showNormal();
  }
  raise();
}

void AudienceBoard::showFullScreenPassive() {
  // Not showFullScreen(): it activates the window, which the board refuses,
  // and the console's window must keep the keys.
  setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                 Qt::WindowFullScreen);
  setVisible(true);
}

// The loss of a screen the board is not on changes nothing. wantFullScreen_ is left as it was,
// which lets onScreenAdded go back to full screen when a screen returns.
void AudienceBoard::onScreenRemoved(QScreen* screen) {
  if (screen != this->screen() || anchor_.isNull()) return;
  // Its screen is gone: a window on the console's screen, until another comes.
  QScreen* own = anchor_->screen();
  showNormal();
  // If the console's own screen is the one being removed, there is no good place to move to, and
  // the board keeps the position it has.
  if (own != nullptr && own != screen) {
    setScreen(own);
    const QRect area = own->availableGeometry();
    setGeometry(area.x() + area.width() / 4, area.y() + area.height() / 4, area.width() / 2,
                area.height() / 2);
  }
}

void AudienceBoard::onScreenAdded(QScreen* screen) {
  // A board that is already full screen is not moved by a further screen, one that was meant as a
  // window stays a window, and a hidden one is not brought up.
  if (!wantFullScreen_ || isFullScreen() || anchor_.isNull() || !isVisible()) return;
  // The screen the console stands on is left alone even when it has just been added.
  if (screen == anchor_->screen()) return;
  setScreen(screen);
  setGeometry(screen->geometry());
  showFullScreenPassive();
  setGeometry(screen->geometry());
}

// The phase line of every screen of the hall: the LAN board's and the phones' too.
QString AudienceBoard::stateText() const {
  return buzznet::HallFrame::statusText(snap_);
}

// Black is replaced by the light ink, since it would be lost on the nearly black ground; other
// colours pass through unchanged.
QColor AudienceBoard::clockColour(const buzz::GameSnapshot& s) {
  const buzz::Rgb c = s.clockColour;
  if (c == buzz::kBlack) return kInk;
  return QColor(c.r, c.g, c.b);
}

void AudienceBoard::setPictureSource(std::function<QImage(const std::string& name)> source) {
  pictures_ = std::move(source);
  // Forgetting the name too makes the next fact that shows a picture ask the new source, even if
  // the name is the same as before.
  pictureName_.clear();
  picture_ = QImage();
}

void AudienceBoard::onFact(const buzz::GameFact&, const buzz::GameSnapshot& now) {
  snap_ = now;
  // The source is asked only when the name changes, so facts that leave the question alone cost no
  // loading. The name is stored before the load: a picture that comes back null is not asked for
  // again under the same name.
  if (const QString name = pictureOf(snap_.pack); name != pictureName_) {
    pictureName_ = name;
    picture_ = name.isEmpty() || !pictures_ ? QImage() : pictures_(name.toStdString());
  }
  lastFactNs_ = nowNs();
  update();
  // The words are painted rather than held in child widgets, so Qt cannot notice the change by
  // itself. This comes after snap_ is replaced, because drawnText reads it.
  DrawnTextAccessible::textChanged(this);
}

void AudienceBoard::keyPressEvent(QKeyEvent* event) {
  // Esc here closes nothing: neither the board nor, through it, the console.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AudienceBoard::setResults(const buzznet::ResultsTable& table) {
  if (table == results_) return;
  // The table is stored even while the game is on screen, so switching to the results later shows
  // the latest one. No repaint is needed until then.
  results_ = table;
  if (!showingResults_) return;
  update();
  DrawnTextAccessible::textChanged(this);
}

void AudienceBoard::setShowingResults(bool on) {
  if (on == showingResults_) return;
  showingResults_ = on;
  update();
  DrawnTextAccessible::textChanged(this);
}

// Gives indices into snap_.teams, not positions on screen, because phaseRow and the bits of
// mayAnswer count teams that way. Three teams of which the second has no name give 0 and 2. The
// loop is bounded by both teamCount and the vector's size, so a disagreement between them cannot
// read past the end.
std::vector<int> AudienceBoard::shownRows() const {
  std::vector<int> rows;
  for (int i = 0; i < snap_.teamCount && i < static_cast<int>(snap_.teams.size()); ++i) {
    if (!snap_.teams[static_cast<std::size_t>(i)].name.empty()) rows.push_back(i);
  }
  return rows;
}

// Both drawnText and paintGame take their lines from here, so the limit holds for the text and the
// painting alike.
std::vector<std::string> AudienceBoard::shownPressLines() const {
  std::vector<std::string> lines =
      buzz::describePressOrder(snap_.presses, snap_.teams, QtGameTexts());
  if (lines.size() > static_cast<std::size_t>(kPressLines)) lines.resize(kPressLines);
  return lines;
}

QString AudienceBoard::drawnText() const {
  QStringList lines;
  if (showingResults_) {
    lines << tr("Итоги");
    // Without columns the heading stands alone, just as paintResults stops after drawing it.
    if (!results_.columns.isEmpty()) {
      lines << results_.columns.join(' ');
      for (const QStringList& row : results_.rows) lines << row.join(' ');
    }
    return lines.join('\n');
  }
  if (const QString state = stateText(); !state.isEmpty()) lines << state;
  if (packOnBoard()) {
    const buzz::PackView& pk = snap_.pack;
    // This is the test paintGame uses to choose the grid over the question: no question yet, or
    // one that is over.
    if (pk.kind == buzz::PackView::Kind::Grid && (!pk.question || pk.question->over)) {
      lines << utf(pk.roundName);
      for (const buzz::PackTheme& t : pk.themes) {
        QStringList row{utf(t.name)};
        for (const buzz::PackCell& c : t.cells)
          if (!c.played) row << QString::number(c.price);
        // Played cells are left out of the row, as their prices are no longer painted; a fully
        // played theme keeps its name alone.
        lines << row.join(' ');
      }
    } else {
      if (const QString q = packQuestionText(); !q.isEmpty()) lines << q;
      if (const QString a = packAnswerText(); !a.isEmpty()) lines << a;
    }
  }
  // A negative value means there is no clock to show; zero is a real reading and is given.
  if (snap_.clockValue >= 0) lines << QString::number(snap_.clockValue);
  for (const int i : shownRows()) {
    const buzz::TeamLine& t = snap_.teams[static_cast<std::size_t>(i)];
    QStringList parts{utf(t.name)};
    if (snap_.game().money) parts << QString::number(t.money);
    parts << QString::number(t.score);
    lines << parts.join(' ');
  }
  for (const std::string& line : shownPressLines()) lines << utf(line);
  return lines.join('\n');
}

void AudienceBoard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Has to come first and fill everything: the widget is marked as painting itself opaquely, so
  // any part left out could show stale pixels.
  p.fillRect(rect(), kGround);
  if (showingResults_) {
    paintResults(p);
  } else {
    paintGame(p);
  }
  // Taken from the same steady clock as lastFactNs_, so the two can be subtracted from each other.
  lastPaintNs_ = nowNs();
}

void AudienceBoard::paintResults(QPainter& p) {
  const int w = width();
  const int h = height();
  const int pad = std::max(4, h / 60);
  const QRect top(pad, pad, w - 2 * pad, h * 12 / 100);
  drawFitted(p, top, tr("Итоги"), sized(top.height() * 8 / 10, true), Qt::AlignCenter, kInk);
  const buzznet::ResultsTable& t = results_;
  const int cols = static_cast<int>(t.columns.size());
  if (cols == 0) return;
  const QRect area(pad, top.bottom() + pad, w - 2 * pad, h - top.bottom() - 2 * pad);
  // One line is for the headings, and at least five are assumed so that a short table does not get
  // huge rows. Two teams need three lines but are laid out as five.
  const int lines = std::max<int>(static_cast<int>(t.rows.size()) + 1, 5);
  const int rowH = area.height() / lines;

  // Every text whole and the same size throughout: each column as wide as its
  // widest text at a trial size, then the one size that fits them all.
  constexpr int kTrial = 100;
  constexpr double kHeadScale = 0.55;  // headings beside the cells
  const QFontMetrics cellM(sized(kTrial, true));
  const QFontMetrics headM(sized(static_cast<int>(kTrial * kHeadScale), false));
  std::vector<int> trialW(static_cast<std::size_t>(cols), 0);
  for (int c = 0; c < cols; ++c) {
    // The heading starts the maximum, so a column whose cells are all short, or missing from a
    // row, still has room for its title.
    int widest = headM.horizontalAdvance(t.columns[c]);
    for (const QStringList& row : t.rows)
      if (c < static_cast<int>(row.size()))
        widest = std::max(widest, cellM.horizontalAdvance(row[c]));
    trialW[static_cast<std::size_t>(c)] = widest;
  }
  const int gap = std::max(pad, w / 80);
  int total = 0;
  for (const int tw : trialW) total += tw;
  // Gaps are taken off before scaling, as they do not grow with the text. With 1800 pixels, four
  // columns, gaps of 25 and a trial total of 2000, the width allows 0.85; rows of 100 pixels allow
  // 0.6, so 0.6 wins and cells are 60 pixels high, headings about 33. The max keeps a table of
  // empty texts from dividing by zero.
  const double byWidth = static_cast<double>(area.width() - gap * cols) / std::max(total, 1);
  const double byHeight = rowH * 0.6 / kTrial;
  // Gaps wider than the area would make the scale negative; it stops at zero and the sizes below
  // then stop at 1 pixel.
  const double scale = std::max(0.0, std::min(byWidth, byHeight));
  const int cellPx = std::max(1, static_cast<int>(kTrial * scale));
  const int headPx = std::max(1, static_cast<int>(kTrial * kHeadScale * scale));
  // What the widths leave goes to the name.
  std::vector<int> colW(static_cast<std::size_t>(cols));
  int used = 0;
  for (int c = 0; c < cols; ++c) {
    // Rounded up, so that the fraction lost in converting to whole pixels does not come off the
    // column's text.
    colW[static_cast<std::size_t>(c)] =
        static_cast<int>(std::ceil(trialW[static_cast<std::size_t>(c)] * scale)) + gap;
    used += colW[static_cast<std::size_t>(c)];
  }
  if (t.nameColumn >= 0 && t.nameColumn < cols)
    colW[static_cast<std::size_t>(t.nameColumn)] += std::max(0, area.width() - used);
  // Row 0 is the headings, so row r of the table is drawn at r + 1. Half the gap stays free on
  // each side of the text.
  const auto cellBox = [&](int row, int col) {
    int x = area.x();
    for (int c = 0; c < col; ++c) x += colW[static_cast<std::size_t>(c)];
    return QRect(x + gap / 2, area.y() + row * rowH, colW[static_cast<std::size_t>(col)] - gap,
                 rowH);
  };
  // The name reads from the left; the other columns are set to the right so that their figures
  // line up by the last digit.
  const auto alignOf = [&t](int c) {
    return (c == t.nameColumn ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
  };

  const QFont headFont = sized(headPx, false);
  const QFont cellFont = sized(cellPx, true);
  p.setFont(headFont);
  p.setPen(QColor(200, 200, 200));
  for (int c = 0; c < cols; ++c)
    p.drawText(cellBox(0, c), static_cast<int>(alignOf(c)), t.columns[c]);
  p.setFont(cellFont);
  // The leaders (the first place, shared or not) in the answering colour.
  const QString firstPlace = t.rows.isEmpty() || t.rows[0].isEmpty() ? QString() : t.rows[0][0];
  for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
    const QStringList& row = t.rows[r];
    if (r % 2 == 0)
      p.fillRect(QRect(area.x(), area.y() + (r + 1) * rowH, area.width(), rowH),
                 QColor(30, 30, 30));
    // Leaders are found by comparing the first column's text with that of the first row, which
    // relies on the first row being a leader. Places 1, 1, 3 colour the first two rows.
    p.setPen(!row.isEmpty() && row[0] == firstPlace ? kAnswering : kInk);
    for (int c = 0; c < cols && c < static_cast<int>(row.size()); ++c)
      p.drawText(cellBox(r + 1, c), static_cast<int>(alignOf(c)), row[c]);
  }
}

// A grid pack takes the board for as long as it is there. A list pack takes it only while its
// question or answer is open to the hall; in between, paintGame falls back to the clock and teams.
bool AudienceBoard::packOnBoard() const {
  const buzz::PackView& pk = snap_.pack;
  if (pk.kind == buzz::PackView::Kind::Grid) return true;
  return pk.kind == buzz::PackView::Kind::List && pk.question &&
         (pk.question->shown || pk.question->answerToHall);
}

QString AudienceBoard::packQuestionText() const {
  const buzz::PackView& pk = snap_.pack;
  if (!pk.question) return {};
  const buzz::PackQuestion& q = *pk.question;
  QStringList lines;
  QString head = pk.kind == buzz::PackView::Kind::Grid
                     ? utf(q.themeName) + " — " + QString::number(q.stake ? *q.stake : q.price)
                     : tr("Вопрос %1").arg(q.number);
  if (!q.mark.empty()) head += " — " + utf(q.mark);
  // The heading is the first line, and paintPackQuestion cuts the text at line breaks relying on
  // that. It is given even before the question is shown; the content follows only afterwards.
  lines << head;
  if (q.shown) {
    QStringList texts;
    for (const buzz::pack::ContentItem& item : q.content)
      if (item.kind == buzz::pack::ContentItem::Kind::Text && !item.text.empty())
        texts << utf(item.text);
    if (!texts.isEmpty()) lines << texts.join('\n');
    // What this screen cannot show is said, never dropped without a word.
    for (const buzz::pack::ContentItem& item : q.content) {
      if (item.kind == buzz::pack::ContentItem::Kind::Video)
        lines << tr("(видео на этом экране не показывается)");
      if (item.kind == buzz::pack::ContentItem::Kind::Html)
        lines << tr("(страница на этом экране не показывается)");
    }
  }
  return lines.join('\n');
}

QString AudienceBoard::packAnswerText() const {
  const buzz::PackView& pk = snap_.pack;
  // The answer has its own switch and does not depend on the question being shown. An empty result
  // also tells paintPackQuestion to reserve no room for it.
  if (!pk.question || !pk.question->answerToHall) return {};
  const buzz::PackQuestion& q = *pk.question;
  QStringList answers;
  for (const std::string& a : q.rightAnswers) answers << utf(a);
  QString text = tr("Ответ: %1").arg(answers.join("; "));
  if (!q.comment.empty()) text += "\n" + utf(q.comment);
  return text;
}

void AudienceBoard::paintTeamStrip(QPainter& p, const QRect& box) {
  const std::vector<int> rows = shownRows();
  if (rows.empty() || box.width() <= 0) return;
  const int n = static_cast<int>(rows.size());
  // Whole-pixel division leaves a few pixels unused on the right: 1000 pixels for three teams make
  // cells of 333 and leave 1.
  const int cellW = box.width() / n;
  const int pad = std::max(2, box.height() / 20);
  const bool someoneAnswers =
      snap_.phase == buzz::Phase::Answering || snap_.phase == buzz::Phase::FalseStart;
  for (int k = 0; k < n; ++k) {
    const int i = rows[static_cast<std::size_t>(k)];
    const buzz::TeamLine& t = snap_.teams[static_cast<std::size_t>(i)];
    const QRect cell(box.x() + k * cellW, box.y(), cellW, box.height());
    // phaseRow is looked at only while someone answers or has made a false start; in other phases
    // no team is highlighted, whatever it holds.
    const bool highlighted = someoneAnswers && i == snap_.phaseRow;
    if (highlighted) p.fillRect(cell.adjusted(pad, 0, -pad, 0), kHighlight);
    // mayAnswer holds one bit per index into the team table. A value of 5 (binary 101) leaves
    // teams 0 and 2 in full ink and greys team 1.
    const bool may = (snap_.mayAnswer >> i) & 1u;
    const QColor ink = highlighted ? kAnswering : (may ? kInk : kGreyed);
    const QRect name(cell.x() + pad, cell.y(), cell.width() - 2 * pad, cell.height() * 55 / 100);
    const QRect score(cell.x() + pad, name.bottom(), cell.width() - 2 * pad,
                      cell.height() - name.height());
    drawFitted(p, name, utf(t.name), sized(name.height() * 6 / 10, highlighted), Qt::AlignCenter,
               ink);
    drawFitted(p, score, QString::number(t.score), sized(score.height() * 8 / 10, true),
               Qt::AlignCenter, ink);
  }
}

void AudienceBoard::paintPackGrid(QPainter& p) {
  const buzz::PackView& pk = snap_.pack;
  const int w = width();
  const int h = height();
  const int pad = std::max(4, h / 60);
  const QRect top(pad, pad, w - 2 * pad, h * 10 / 100);
  QString title = utf(pk.roundName);
  // Rounds count from zero in the pack and from one for the hall.
  if (title.isEmpty()) title = tr("Раунд %1").arg(pk.round + 1);
  drawFitted(p, top, title, sized(top.height() * 8 / 10, true), Qt::AlignCenter, kInk);
  const QRect grid(pad, top.bottom() + pad, w - 2 * pad, h * 70 / 100);
  const int rowsN = std::max<int>(static_cast<int>(pk.themes.size()), 1);
  // The theme with the most cells sets the width for all, so prices line up in columns and shorter
  // themes leave blanks at the right. Starting from 1 keeps the division below valid when there
  // are no cells.
  int cols = 1;
  for (const buzz::PackTheme& t : pk.themes)
    cols = std::max<int>(cols, static_cast<int>(t.cells.size()));
  const int rowH = grid.height() / rowsN;
  const int themeW = grid.width() * 36 / 100;
  const int cellW = (grid.width() - themeW) / cols;
  const int gap = std::max(2, rowH / 14);
  // One size for every theme name: the size the longest fits at.
  int themePx = rowH * 4 / 10;
  for (const buzz::PackTheme& t : pk.themes) {
    const QRect box(0, 0, themeW - 3 * gap, rowH - 2 * gap);
    QFont f = sized(themePx, true);
    // themePx carries over from one name to the next and can only shrink, so after the loop it
    // suits the most demanding name or has reached the minimum. Only the wrapped height is tested
    // here.
    while (themePx > kMinPixels &&
           (QFontMetrics(f)
                .boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::TextWordWrap, utf(t.name))
                .height() > box.height())) {
      --themePx;
      f.setPixelSize(themePx);
    }
  }
  for (int r = 0; r < static_cast<int>(pk.themes.size()); ++r) {
    const buzz::PackTheme& t = pk.themes[static_cast<std::size_t>(r)];
    const int y = grid.y() + r * rowH;
    const QRect themeBox(grid.x(), y + gap, themeW - gap, rowH - 2 * gap);
    p.fillRect(themeBox, QColor(20, 40, 90));
    // drawWrapped can still make a single name smaller than the common size, which covers a word
    // too wide for the box.
    drawWrapped(p, themeBox.adjusted(2 * gap, 0, -gap, 0), utf(t.name), sized(themePx, true),
                Qt::AlignLeft | Qt::AlignVCenter, kInk);
    for (int c = 0; c < static_cast<int>(t.cells.size()); ++c) {
      const buzz::PackCell& cell = t.cells[static_cast<std::size_t>(c)];
      const QRect box(grid.x() + themeW + c * cellW, y + gap, cellW - gap, rowH - 2 * gap);
      if (cell.played) {
        // Played: dark, its price gone.
        p.fillRect(box, QColor(32, 32, 32));
        continue;
      }
      p.fillRect(box, QColor(20, 40, 90));
      drawFitted(p, box, QString::number(cell.price), sized(box.height() * 6 / 10, true),
                 Qt::AlignCenter, QColor(250, 210, 80));
    }
  }
  // The strip gets what is left below the grid. At a height of 1080 the grid ends at 898, and the
  // strip is 146 pixels high.
  paintTeamStrip(p, QRect(pad, grid.bottom() + pad, w - 2 * pad, h - grid.bottom() - 2 * pad));
}

void AudienceBoard::paintPackQuestion(QPainter& p) {
  const buzz::PackView& pk = snap_.pack;
  // Needs a question in the pack: paintGame comes here for a list only when packOnBoard has found
  // one, and for a grid only when one is open.
  const buzz::PackQuestion& q = *pk.question;
  const int w = width();
  const int h = height();
  const int pad = std::max(4, h / 60);
  const QRect top(pad, pad, w - 2 * pad, h * 9 / 100);
  QColor stateColour = kInk;
  if (snap_.phase == buzz::Phase::FalseStart) stateColour = kFalseStart;
  if (snap_.phase == buzz::Phase::Answering) stateColour = kAnswering;
  drawFitted(p, top, stateText(), sized(top.height() * 8 / 10, true), Qt::AlignCenter, stateColour);

  const QStringList parts = packQuestionText().split('\n');
  const QRect head(pad, top.bottom() + pad, w - 2 * pad, h * 8 / 100);
  drawFitted(p, head, parts.value(0), sized(head.height() * 8 / 10, false), Qt::AlignCenter,
             QColor(250, 210, 80));
  const QString answer = packAnswerText();
  // The answer's height is taken out of the question's: at a height of 1080 the body shrinks from
  // 561 to 410 pixels and the answer gets 151.
  const int answerH = answer.isEmpty() ? 0 : h * 14 / 100;
  QRect body(pad, head.bottom() + pad, w - 2 * pad, h * 52 / 100 - answerH);
  if (!picture_.isNull()) {
    // The picture scaled to fit, beside the text (or alone).
    const bool text = parts.size() > 1;
    const QRect room = text ? QRect(body.x() + body.width() / 2 + pad, body.y(),
                                    body.width() / 2 - pad, body.height())
                            : body;
    // Scaled to the largest size that keeps the proportions: a picture of 1600 by 1200 in a room
    // of 900 by 410 becomes 546 by 410, then is centred with 177 pixels on each side.
    QSize size = picture_.size();
    size.scale(room.size(), Qt::KeepAspectRatio);
    const QRect at(room.x() + (room.width() - size.width()) / 2,
                   room.y() + (room.height() - size.height()) / 2, size.width(), size.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(at, picture_);
    // The text keeps the left half. This must follow the picture's layout, which is worked out
    // from the body's full width.
    if (text) body.setWidth(body.width() / 2 - pad);
  }
  if (q.shown) {
    drawWrapped(p, body, QStringList(parts.mid(1)).join('\n'), sized(body.height() / 5, false),
                Qt::AlignCenter, kInk);
  }
  if (!answer.isEmpty()) {
    drawWrapped(p, QRect(pad, body.bottom() + pad, w - 2 * pad, answerH), answer,
                sized(answerH / 3, true), Qt::AlignCenter, kAnswering);
  }
  // Counted from the full 52 percent rather than from the body's bottom, so the clock and teams do
  // not jump when the answer appears.
  const int stripTop = head.bottom() + pad + h * 52 / 100 + pad;
  const QRect bottom(pad, stripTop, w - 2 * pad, h - stripTop - pad);
  // The clock's share of the width is kept free even when there is no clock, so the teams stay in
  // place.
  const QRect clock(bottom.x(), bottom.y(), bottom.width() * 16 / 100, bottom.height());
  if (snap_.clockValue >= 0)
    drawFitted(p, clock, QString::number(snap_.clockValue), sized(clock.height(), true),
               Qt::AlignCenter, clockColour(snap_));
  paintTeamStrip(p, QRect(clock.right() + pad, bottom.y(), bottom.right() - clock.right() - pad,
                          bottom.height()));
}

void AudienceBoard::paintGame(QPainter& p) {
  if (packOnBoard()) {
    const buzz::PackView& pk = snap_.pack;
    // A grid pack shows its prices between questions and switches to the question while one is
    // open; a list pack has no grid and goes straight to the question.
    if (pk.kind == buzz::PackView::Kind::Grid && (!pk.question || pk.question->over)) {
      paintPackGrid(p);
    } else {
      paintPackQuestion(p);
    }
    return;
  }
  const int w = width();
  const int h = height();
  const int pad = std::max(4, h / 60);

  // The question's state across the top.
  const QRect top(pad, pad, w - 2 * pad, h * 14 / 100);
  QColor stateColour = kInk;
  if (snap_.phase == buzz::Phase::FalseStart) stateColour = kFalseStart;
  if (snap_.phase == buzz::Phase::Answering) stateColour = kAnswering;
  drawFitted(p, top, stateText(), sized(top.height() * 8 / 10, true), Qt::AlignCenter, stateColour);

  // The clock on the left, the teams on the right.
  const int bandTop = top.bottom() + pad;
  const int bandHeight = h * 60 / 100;
  const QRect clock(pad, bandTop, w * 40 / 100, bandHeight);
  if (snap_.clockValue >= 0) {
    drawFitted(p, clock, QString::number(snap_.clockValue), sized(clock.height(), true),
               Qt::AlignCenter, clockColour(snap_));
  }

  const std::vector<int> rows = shownRows();
  const int margin = std::max(pad, w / 40);
  const QRect table(clock.right() + 2 * pad, bandTop, w - clock.right() - 2 * pad - margin,
                    bandHeight);
  const bool money = snap_.game().money;
  if (!rows.empty()) {
    // Rows are sized for at least three teams, so that one or two do not get oversized lines: a
    // band of 648 pixels gives two teams 216 each.
    const int n = std::max<int>(static_cast<int>(rows.size()), 3);
    const int rowH = table.height() / n;
    const bool someoneAnswers =
        snap_.phase == buzz::Phase::Answering || snap_.phase == buzz::Phase::FalseStart;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int i = rows[k];
      const buzz::TeamLine& t = snap_.teams[static_cast<std::size_t>(i)];
      const QRect line(table.x(), table.y() + static_cast<int>(k) * rowH, table.width(), rowH);
      const bool highlighted = someoneAnswers && i == snap_.phaseRow;
      if (highlighted) p.fillRect(line.adjusted(0, pad / 2, 0, -pad / 2), kHighlight);
      const bool may = (snap_.mayAnswer >> i) & 1u;
      const QColor ink = highlighted ? kAnswering : (may ? kInk : kGreyed);
      const QFont font = sized(rowH * 7 / 10, highlighted);
      // With a money column the score gives up some width, 18 percent of the line instead of 24;
      // the cash then takes 20 percent and the name what remains.
      const int scoreW = line.width() * (money ? 18 : 24) / 100;
      const QRect score(line.right() - scoreW, line.y(), scoreW, line.height());
      QRect name(line.x() + pad, line.y(), line.width() - scoreW - 2 * pad, line.height());
      if (money) {
        const int moneyW = line.width() * 20 / 100;
        const QRect cash(score.x() - moneyW - pad, line.y(), moneyW, line.height());
        drawFitted(p, cash, QString::number(t.money), font, Qt::AlignRight | Qt::AlignVCenter,
                   may || highlighted ? QColor(230, 200, 80) : kGreyed);
        // setRight moves just the right edge, so the name gets narrower and ends before the cash
        // instead of running under it.
        name.setRight(cash.x() - pad);
      }
      drawFitted(p, name, utf(t.name), font, Qt::AlignLeft | Qt::AlignVCenter, ink);
      drawFitted(p, score, QString::number(t.score), sized(rowH * 8 / 10, true),
                 Qt::AlignRight | Qt::AlignVCenter, ink);
    }
  }

  // The press order under everything.
  const QRect presses(pad, bandTop + bandHeight + pad, w - 2 * pad,
                      h - (bandTop + bandHeight + 2 * pad));
  const std::vector<std::string> lines = shownPressLines();
  if (!lines.empty() && presses.height() > 0) {
    const int shown = static_cast<int>(lines.size());
    // Up to three presses share one line height, so the first ones do not shrink as others come
    // in; a fourth makes all of them smaller. With 90 pixels that is 30 each, then 22.
    const int lineH = presses.height() / std::max(shown, 3);
    for (int k = 0; k < shown; ++k) {
      const QRect box(presses.x(), presses.y() + k * lineH, presses.width(), lineH);
      // The first line, bold and in the brighter ink, stands out from those after it.
      drawFitted(p, box, utf(lines[static_cast<std::size_t>(k)]), sized(lineH * 8 / 10, k == 0),
                 Qt::AlignLeft | Qt::AlignVCenter, k == 0 ? kInk : QColor(200, 200, 200));
    }
  }
}
