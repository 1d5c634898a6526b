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
constexpr int kMinPixels = 12;
constexpr int kPressLines = 4;  // the press order's lines the board has room for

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

QFont sized(int pixels, bool bold) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(pixels > 1 ? pixels : 1);
  f.setBold(bold);
  return f;
}

}  // namespace

AudienceBoard::AudienceBoard(buzz::FactStream& facts, QWidget* parent)
    : QWidget(parent, Qt::Window), facts_(facts), snap_(facts.snapshot()) {
  setObjectName("audienceBoard");
  setWindowTitle(tr("Экран для зала"));
  // The hall's screen never takes the keys: in keyboard mode they press buttons.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(false);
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
  wantFullScreen_ = screen != nullptr && screen != own;
  if (wantFullScreen_) {
    setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreenPassive();
    if (windowHandle() != nullptr) windowHandle()->setScreen(screen);
    setGeometry(screen->geometry());
  } else {
    // One screen only: a window beside the console, which the quiz master
    // can drag to wherever the hall looks.
    if (own != nullptr) {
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

void AudienceBoard::onScreenRemoved(QScreen* screen) {
  if (screen != this->screen() || anchor_.isNull()) return;
  // Its screen is gone: a window on the console's screen, until another comes.
  QScreen* own = anchor_->screen();
  showNormal();
  if (own != nullptr && own != screen) {
    setScreen(own);
    const QRect area = own->availableGeometry();
    setGeometry(area.x() + area.width() / 4, area.y() + area.height() / 4, area.width() / 2,
                area.height() / 2);
  }
}

void AudienceBoard::onScreenAdded(QScreen* screen) {
  if (!wantFullScreen_ || isFullScreen() || anchor_.isNull() || !isVisible()) return;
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

QColor AudienceBoard::clockColour(const buzz::GameSnapshot& s) {
  const buzz::Rgb c = s.clockColour;
  if (c == buzz::kBlack) return kInk;
  return QColor(c.r, c.g, c.b);
}

void AudienceBoard::onFact(const buzz::GameFact&, const buzz::GameSnapshot& now) {
  snap_ = now;
  lastFactNs_ = nowNs();
  update();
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

std::vector<int> AudienceBoard::shownRows() const {
  std::vector<int> rows;
  for (int i = 0; i < snap_.teamCount && i < static_cast<int>(snap_.teams.size()); ++i) {
    if (!snap_.teams[static_cast<std::size_t>(i)].name.empty()) rows.push_back(i);
  }
  return rows;
}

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
    if (!results_.columns.isEmpty()) {
      lines << results_.columns.join(' ');
      for (const QStringList& row : results_.rows) lines << row.join(' ');
    }
    return lines.join('\n');
  }
  if (const QString state = stateText(); !state.isEmpty()) lines << state;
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
  p.fillRect(rect(), kGround);
  if (showingResults_) {
    paintResults(p);
  } else {
    paintGame(p);
  }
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
    int widest = headM.horizontalAdvance(t.columns[c]);
    for (const QStringList& row : t.rows)
      if (c < static_cast<int>(row.size()))
        widest = std::max(widest, cellM.horizontalAdvance(row[c]));
    trialW[static_cast<std::size_t>(c)] = widest;
  }
  const int gap = std::max(pad, w / 80);
  int total = 0;
  for (const int tw : trialW) total += tw;
  const double byWidth = static_cast<double>(area.width() - gap * cols) / std::max(total, 1);
  const double byHeight = rowH * 0.6 / kTrial;
  const double scale = std::max(0.0, std::min(byWidth, byHeight));
  const int cellPx = std::max(1, static_cast<int>(kTrial * scale));
  const int headPx = std::max(1, static_cast<int>(kTrial * kHeadScale * scale));
  // What the widths leave goes to the name.
  std::vector<int> colW(static_cast<std::size_t>(cols));
  int used = 0;
  for (int c = 0; c < cols; ++c) {
    colW[static_cast<std::size_t>(c)] =
        static_cast<int>(std::ceil(trialW[static_cast<std::size_t>(c)] * scale)) + gap;
    used += colW[static_cast<std::size_t>(c)];
  }
  if (t.nameColumn >= 0 && t.nameColumn < cols)
    colW[static_cast<std::size_t>(t.nameColumn)] += std::max(0, area.width() - used);
  const auto cellBox = [&](int row, int col) {
    int x = area.x();
    for (int c = 0; c < col; ++c) x += colW[static_cast<std::size_t>(c)];
    return QRect(x + gap / 2, area.y() + row * rowH, colW[static_cast<std::size_t>(col)] - gap,
                 rowH);
  };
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
    p.setPen(!row.isEmpty() && row[0] == firstPlace ? kAnswering : kInk);
    for (int c = 0; c < cols && c < static_cast<int>(row.size()); ++c)
      p.drawText(cellBox(r + 1, c), static_cast<int>(alignOf(c)), row[c]);
  }
}

void AudienceBoard::paintGame(QPainter& p) {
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
      const int scoreW = line.width() * (money ? 18 : 24) / 100;
      const QRect score(line.right() - scoreW, line.y(), scoreW, line.height());
      QRect name(line.x() + pad, line.y(), line.width() - scoreW - 2 * pad, line.height());
      if (money) {
        const int moneyW = line.width() * 20 / 100;
        const QRect cash(score.x() - moneyW - pad, line.y(), moneyW, line.height());
        drawFitted(p, cash, QString::number(t.money), font, Qt::AlignRight | Qt::AlignVCenter,
                   may || highlighted ? QColor(230, 200, 80) : kGreyed);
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
    const int lineH = presses.height() / std::max(shown, 3);
    for (int k = 0; k < shown; ++k) {
      const QRect box(presses.x(), presses.y() + k * lineH, presses.width(), lineH);
      drawFitted(p, box, utf(lines[static_cast<std::size_t>(k)]), sized(lineH * 8 / 10, k == 0),
                 Qt::AlignLeft | Qt::AlignVCenter, k == 0 ? kInk : QColor(200, 200, 200));
    }
  }
}
