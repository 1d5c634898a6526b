/*
 * Builds the game page's controls, shows on them what the console's display and facts report, and
 * sends the quiz master's clicks back as console commands. The constructor places the controls
 * first, then finishConstruction subscribes to the console, because its updates write straight
 * into them. OnInitDialog later sets fonts and the format's texts and only then starts the console
 * with the timers and boxes. Commands run through runGuarded, which turns a score-log error into a
 * box. An opened question pack stays in packFile_, and pictures and media are read from it or, for
 * a list, from the list's folder.
 */
#include "game/GamePage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <ostream>
#include <utility>

#include "PackImage.h"
#include "SiqFile.h"
#include "app/FormatNames.h"
#include "console/Console.h"
#include "engine/PressOrderText.h"
#include "engine/QuestionEngine.h"
#include "game/GameBoxes.h"
#include "game/KeyboardEmulation.h"
#include "game/PackOpener.h"
#include "game/PackPanel.h"
#include "game/PressOrderView.h"
#include "game/QtGameTexts.h"
#include "log/ScoreLogError.h"
#include "widgets/DialogUnits.h"
#include "widgets/DisplayLabel.h"
#include "widgets/FitText.h"
#include "widgets/FontUtil.h"
#include "widgets/OpenModal.h"

using buzzui::duRect;

namespace {

QColor toQColor(buzz::Rgb c) {
  return QColor(c.r, c.g, c.b);
}

QLabel* makeRowLabel(QWidget* parent, const QString& name, QRect r, bool wrap = true) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(r);
  l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  l->setLineWidth(1);
  // A framed QLabel indents by half an x; the narrow number columns need every pixel.
  l->setIndent(2);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  l->setWordWrap(wrap);
  return l;
}

QLabel* makeStatic(QWidget* parent, const QString& text, QRect r, bool visible = true) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(r);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setWordWrap(true);
  l->setVisible(visible);
  return l;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, QRect r) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(r);
  return b;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text, QRect r) {
  auto* c = new QCheckBox(text, parent);
  c->setObjectName(name);
  c->setGeometry(r);
  // Text on the left of the box, as the template's check boxes have it.
  c->setLayoutDirection(Qt::RightToLeft);
  return c;
}

}  // namespace

// The delegated constructor does only what the templates share. A derived page calls it with its
// own template number, and must then build its controls and call finishConstruction itself, in
// that order.
GamePage::GamePage(buzz::Console& console, QWidget* parent) : GamePage(console, parent, 107) {
  buildTemplate107();
  finishConstruction();
}

GamePage::GamePage(buzz::Console& console, QWidget* parent, int templateId)
    : QWidget(parent), console_(console), templateId_(templateId) {
  setObjectName("gamePage");
  // New widgets are enabled, and setRowEnabled skips a call that matches this record. Starting
  // from false would swallow the first request to disable a row.
  rowEnabled_.fill(true);
  setFixedSize(duRect(0, 0, 429, 359).size());
  console_.out() << templateId_ << std::flush;
}

GamePage::~GamePage() {
  // The engine must not write to a half-destroyed page.
  console_.display().unsubscribe(*this);
  console_.facts().unsubscribe(*this);
}

void GamePage::buildUndoAndPressOrder() {
  // Both templates leave the space under "Сбросить" empty, left of the clock.
  undo_ = makeButton(this, "undo", tr("Отменить"), duRect(7, 230, 50, 16));
  redo_ = makeButton(this, "redo", tr("Вернуть"), duRect(60, 230, 50, 16));
  undo_->setToolTip(tr("Отменить последнее изменение счета (Ctrl+Z)"));
  redo_->setToolTip(tr("Вернуть отмененное изменение (Ctrl+Y)"));
  pressOrder_ = new PressOrderView(this);
  pressOrder_->setGeometry(duRect(7, 252, 152, 100));
  connect(undo_, &QPushButton::clicked, this, [this] { runGuarded([this] { console_.undo(); }); });
  connect(redo_, &QPushButton::clicked, this, [this] { runGuarded([this] { console_.redo(); }); });
  // Wherever the focus is (a control of the page, the tab bar, the sheet's
  // buttons) and whichever window is active, the board's too; only while the
  // page is shown (a hidden owner's shortcut never fires) and no box is open.
  auto* undoKey = new QShortcut(QKeySequence::Undo, this);
  undoKey->setContext(Qt::ApplicationShortcut);
  // click() does nothing on a disabled button, so the state onFact gives the button governs the
  // key as well.
  connect(undoKey, &QShortcut::activated, undo_, &QPushButton::click);
  // Ctrl+Y, and the platform's own redo keys; one shortcut per key, or two
  // alike would cancel each other out.
  QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
  // If the platform lists only Ctrl+Shift+Z, two shortcuts come out; if Ctrl+Y is already listed,
  // nothing is added.
  if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
    redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y));
  for (const QKeySequence& keys : redoKeys) {
    auto* redoKey = new QShortcut(keys, this);
    redoKey->setContext(Qt::ApplicationShortcut);
    connect(redoKey, &QShortcut::activated, redo_, &QPushButton::click);
  }
}

void GamePage::choosePack() {
  auto* dialog = new QFileDialog(this, tr("Пакет вопросов"));
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters({tr("Пакеты вопросов (*.siq *.txt)"), tr("Все файлы (*)")});
  openModal(dialog, this, [this, dialog](int result) {
    // A cancelled choice leaves the pack that is open now untouched.
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    openPackFile(dialog->selectedFiles().front());
  });
}

// Opens a pack through the console and keeps its file for the media lookups. On an error the box
// shows the reason and the previous packFile_ and panel stay as they were.
void GamePage::openPackFile(const QString& path) {
  std::shared_ptr<buzz::pack::SiqFile> file;
  const QString error = PackOpener::open(console_, path, file);
  if (!error.isEmpty()) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, tr("Пакет вопросов"), error, QMessageBox::Ok, this);
    openBox(box, this);
    return;
  }
  // Replaced even when open() left file null: packFile_ is then null too, and packPicture and
  // packBytes turn to the folder of the list instead of an earlier archive.
  packFile_ = std::move(file);
  // The panel is built for the first pack and reused for later ones.
  if (packPanel_ == nullptr) {
    packPanel_ = new PackPanel(console_, this);
    packPanel_->setHallMedia(hallMedia_);
  }
  packPanel_->show();
  packPanel_->raise();
}

// Gives a null image when no pack is open or the picture cannot be loaded, so callers test
// isNull() instead of handling an error. In a list, names are relative to the list's own folder:
// with the list at /quiz/list.txt, "cat.png" is looked up as /quiz/cat.png.
QImage GamePage::packPicture(const std::string& name) const {
  if (packFile_ != nullptr) {
    auto image = buzz::pack::loadPackImage(*packFile_, name);
    return image ? image.value() : QImage();
  }
  const buzz::PackView& pack = console_.facts().snapshot().pack;
  if (pack.kind != buzz::PackView::Kind::List) return {};
  const QFileInfo list(QString::fromStdString(pack.path));
  auto image =
      buzz::pack::loadImageFile(list.dir().filePath(QString::fromStdString(name)), list.fileName());
  return image ? image.value() : QImage();
}

// Looks in the same two places as packPicture. An empty result stands for a missing entry, a
// failed read or no pack, and cannot be told from an entry that is really empty. A list's file
// larger than maxBytes is refused whole, not cut short; one of exactly maxBytes is still read.
QByteArray GamePage::packBytes(const std::string& name, qint64 maxBytes) const {
  if (packFile_ != nullptr) {
    auto bytes = packFile_->readEntry(name, maxBytes);
    return bytes ? bytes.value() : QByteArray();
  }
  const buzz::PackView& pack = console_.facts().snapshot().pack;
  if (pack.kind != buzz::PackView::Kind::List) return {};
  QFile file(
      QFileInfo(QString::fromStdString(pack.path)).dir().filePath(QString::fromStdString(name)));
  if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes) return {};
  return file.read(maxBytes);
}

// Works for an archive only; with a list or no pack it returns false and writes nothing to sink.
bool GamePage::copyPackEntry(const std::string& entry, QIODevice& sink, qint64 maxBytes) const {
  return packFile_ != nullptr && packFile_->copyEntry(entry, sink, maxBytes);
}

// Only the kind of fact matters here; the values come from the snapshot. The press order is
// written anew on each of the four kinds that can change its lines, team changes included, since
// the lines are made from the teams as well as the presses.
void GamePage::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  if (std::holds_alternative<buzz::fact::History>(fact)) {
    undo_->setEnabled(now.canUndo);
    redo_->setEnabled(now.canRedo);
  } else if (std::holds_alternative<buzz::fact::QuestionStarted>(fact) ||
             std::holds_alternative<buzz::fact::PressJudged>(fact) ||
             std::holds_alternative<buzz::fact::PressesChanged>(fact) ||
             std::holds_alternative<buzz::fact::Teams>(fact)) {
    showPressOrder(now);
  }
}

void GamePage::showPressOrder(const buzz::GameSnapshot& now) {
  pressOrder_->setEntries(tr("Нажатия:"),
                          buzz::describePressLines(now.presses, now.teams, QtGameTexts()));
}

void GamePage::buildTemplate107() {
  answering_ =
      DisplayLabel::create(this, "answering", "Bidder name", duRect(163, 262, 256, 47), true);
  status_ = DisplayLabel::create(this, "status", "sold", duRect(161, 222, 261, 41), true);
  start_ = makeButton(this, "start", "Start", duRect(7, 155, 50, 16));
  start_->setDefault(true);
  restart_ = makeButton(this, "restart", "Restart", duRect(7, 180, 50, 16));
  sold_ = makeButton(this, "sold", "Sold", duRect(7, 235, 50, 16));
  sold_->hide();
  clockTens_ = DisplayLabel::create(this, "clockTens", "60", duRect(164, 159, 124, 191), false);

  // Starting positions in dialog units. LayOutTeamRows later replaces y and height for named
  // teams, while x and width stay as set here.
  static constexpr int kRowY[kRows] = {14, 32, 49, 66, 84, 101, 118, 135};
  // The order of this list is the stacking order, topmost first, so a new control's place in it
  // decides what it covers. The undo buttons, the press order and the pack button are not in it:
  // they are created later and so lie above these.
  QList<QWidget*> order{answering_, status_, start_, restart_, sold_, clockTens_};
  for (int r = 0; r < kRows; ++r) {
    const QString p = QString("row%1_").arg(r);
    const int y = kRowY[r];
    TeamRowLabels& row = rows_[static_cast<std::size_t>(r)];
    // Rows 0, 2, 4 and 6 keep their button number on one line.
    row.button = makeRowLabel(this, p + "button", duRect(7, y, 26, 17), r % 2 == 1);
    row.name = makeRowLabel(this, p + "name", duRect(36, y, 265, 17));
    row.money =
        makeRowLabel(this, p + "money", r == 0 ? duRect(363, 15, 59, 17) : duRect(363, y, 60, 17));
    row.money->hide();
    row.score = makeRowLabel(this, p + "score", duRect(302, y, 59, 17));
    order << row.button << row.name << row.money << row.score;
  }
  nameHeader_ = makeStatic(this, tr("Название команды"), duRect(36, 4, 70, 8));
  nameHeader_->setObjectName("nameHeader");
  moneyHeader_ = makeStatic(this, tr("Тугрики"), duRect(364, 5, 36, 8), false);
  moneyHeader_->setObjectName("moneyHeader");
  scoreHeader_ = makeStatic(this, tr("Очки"), duRect(304, 5, 34, 8));
  scoreHeader_->setObjectName("scoreHeader");
  reset_ = makeButton(this, "reset", "Reset", duRect(7, 208, 50, 16));
  valueBox_ = new QComboBox(this);
  valueBox_->setObjectName("valueBox");
  const QRect vb = duRect(103, 156, 41, 34);
  // The height comes from the combo box's own size hint; the 34 units of the rectangle are not
  // used.
  valueBox_->setGeometry(vb.x(), vb.y(), vb.width(), valueBox_->sizeHint().height());
  // The value box, its caption, the x2 box and the money column start hidden; OnInitDialog shows
  // those the format asks for.
  valueBox_->hide();
  valueCaption_ = makeStatic(this, tr("Стоимость вопроса"), duRect(63, 156, 40, 21), false);
  valueCaption_->setObjectName("valueCaption");
  buttonHeader_ = makeStatic(this, tr("Кнопка"), duRect(9, 4, 25, 8));
  buttonHeader_->setObjectName("buttonHeader");
  clockOnes_ = DisplayLabel::create(this, "clockOnes", "60", duRect(288, 159, 131, 191), false);
  clockSingle_ = DisplayLabel::create(this, "clockSingle", "60", duRect(170, 159, 252, 191), false);
  x2_ = makeCheck(this, "x2", "x 2", duRect(81, 181, 31, 10));
  x2_->hide();
  picture_ = makeCheck(this, "picture", tr("картинка"), duRect(64, 199, 48, 10));

  order << nameHeader_ << moneyHeader_ << scoreHeader_ << reset_ << valueBox_ << valueCaption_
        << buttonHeader_ << clockOnes_ << clockSingle_ << x2_ << picture_;
  stackInTemplateOrder(order);
  connect(picture_, &QCheckBox::clicked, this, &GamePage::OnPicture);
}

void GamePage::stackInTemplateOrder(const QList<QWidget*>& controls) {
  // Lowering each in turn leaves the first at the top, as a dialog stacks them.
  for (QWidget* w : controls) w->lower();
}

// Needs the template's controls to exist, as both the display's sync and the connections use them.
// The commands are connected last, so nothing the sync writes can come back to the console as the
// quiz master's choice.
void GamePage::finishConstruction() {
  buildUndoAndPressOrder();
  // Both templates leave the space right of "Сбросить" free.
  openPack_ = makeButton(this, "openPack", tr("Пакет вопросов…"), duRect(63, 212, 96, 14));
  connect(openPack_, &QPushButton::clicked, this, &GamePage::choosePack);
  // The page shows what the engine's display holds, from the start.
  console_.display().subscribe(*this);
  console_.display().syncTo(*this);
  console_.facts().subscribe(*this);
  // No history has changed yet; this call only sets the undo and redo buttons from the snapshot.
  // Without it both would stay enabled until the first real History fact.
  onFact(buzz::fact::History{}, console_.facts().snapshot());
  connectCommands();
}

void GamePage::connectCommands() {
  connect(start_, &QPushButton::clicked, this,
          [this] { runGuarded([this] { console_.startQuestion(); }); });
  connect(restart_, &QPushButton::clicked, this,
          [this] { runGuarded([this] { console_.callTime(); }); });
  connect(reset_, &QPushButton::clicked, this,
          [this] { runGuarded([this] { console_.resetQuestion(); }); });
  // The quiz master's choices only, however made (click, keys, wheel): the
  // engine's own selectValue must not echo back.
  connect(valueBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (!applyingDisplay_) runGuarded([this, index] { console_.chooseValue(index); });
  });
  // clicked comes from the user alone, not from setChecked, so setDoubleChecked needs no
  // applyingDisplay_ guard as the value box does.
  connect(x2_, &QCheckBox::clicked, this, [this](bool checked) {
    runGuarded([this, checked] { console_.toggleDouble(checked); });
  });
}

// Runs any callable and catches score-log errors here, because Qt does not support exceptions
// leaving a slot. Other exception types pass through.
template <typename Command>
void GamePage::runGuarded(Command command) {
  try {
    command();
  } catch (const buzz::ScoreLogError& e) {
    showLogError(e);
  }
}

void GamePage::showLogError(const buzz::ScoreLogError& e) {
  // boxes_ is null until OnInitDialog sets it; an error before that opens no box.
  if (boxes_ != nullptr) boxes_->showLogError(e);
}

void GamePage::setPresentationHooks(buzz::PresentationHooks* hooks) {
  console_.setPresentationHooks(hooks);
}

bool GamePage::brainzion() const {
  // True for any format with a money column, whatever the format is called.
  return console_.format().money;
}

// Takes effect once; later calls return true and ignore their arguments. The boxes are kept by
// pointer and must stay alive as long as the page can report errors. Fonts and texts are set
// before the console starts, so the first team rows it writes meet a finished page. The pack to
// resume is opened last, on a started console.
bool GamePage::OnInitDialog(buzz::TimerHost& timers, GameBoxes& boxes) {
  if (initStarted_) return true;
  // Set before the work, so a call that arrives in the middle of it returns at once.
  initStarted_ = true;
  boxes_ = &boxes;
  new KeyboardEmulation(this, console_.keyboard());

  for (DisplayLabel* d : {clockTens_, clockOnes_, clockSingle_}) {
    d->SetBold(true);
    d->SetFace("Tahoma");
    d->SetCharHeight(320);
  }
  status_->SetBold(true);
  answering_->SetBold(true);

  rowFont_ = buzzui::cellHeightFont("Arial", 24, QFont::Normal);
  // The value box keeps this first font. LayOutTeamRows replaces rowFont_ alone, so the box does
  // not change size with the number of teams.
  valueBoxFont_ = rowFont_;
  applyRowFont(rowFont_);
  valueBox_->setFont(valueBoxFont_);
  // The size hint depends on the font, so the height set when the box was built no longer fits.
  valueBox_->resize(valueBox_->width(), valueBox_->sizeHint().height());
  reset_->setText(tr("Сбросить"));

  // Controls of the format. The two-team template has its texts already.
  const buzz::GameFormat& f = console_.format();
  // An empty word keeps the text the template gave: without words.start the button still reads
  // "Start".
  if (f.layout == buzz::GameFormat::Layout::Rows) {
    if (!f.words.start.empty()) start_->setText(FormatNames::word(f.words.start));
    if (!f.callsTime) {
      restart_->hide();
    } else if (!f.words.callTime.empty()) {
      restart_->setText(FormatNames::word(f.words.callTime));
    }
    if (f.money) {
      for (TeamRowLabels& r : rows_) {
        if (r.money != nullptr) r.money->show();
      }
      moneyHeader_->setText(tr("Тугрики"));
      moneyHeader_->show();
    }
    // Only visibility and caption are decided here; the items themselves come through
    // setValueItems.
    if (!f.valueItems.empty()) {
      valueCaption_->setText(FormatNames::word(f.words.valueCaption));
      valueCaption_->show();
      valueBox_->show();
    }
    if (f.checkbox) {
      x2_->setChecked(false);
      if (!f.words.checkbox.empty()) x2_->setText(FormatNames::word(f.words.checkbox));
      x2_->show();
    }
    if (f.participants) nameHeader_->setText(tr("Имя участника"));
  }

  // Box, timers, displays, the teams and the first reset.
  runGuarded([this, &timers, &boxes] { console_.start(timers, boxes); });
  // The pack the game had open goes on where it stood.
  if (const auto path = console_.packToResume()) openPackFile(QString::fromStdString(*path));
  return true;
}

bool GamePage::OnSetActive() {
  console_.repaintClock();
  return true;
}

void GamePage::applyRowFont(const QFont& font) {
  // The kRows limit keeps the index inside rows_ if the table has more teams than the page has
  // rows.
  for (int i = 0; i < console_.teamTable().teamCount() && i < kRows; ++i) {
    TeamRowLabels& r = rows_[static_cast<std::size_t>(i)];
    // A template with fewer rows leaves the remaining labels null.
    if (r.name == nullptr) continue;
    // The font the layout gives is the largest; a long text gets a smaller one.
    if (brainzion() && r.money != nullptr) buzzui::setFittedFont(r.money, font, kMinRowPixels);
    buzzui::setFittedFont(r.button, font, kMinRowPixels);
    buzzui::setFittedFont(r.name, font, kMinRowPixels);
    buzzui::setFittedFont(r.score, font, kMinRowPixels);
  }
}

// Writes the table into the rows: a named team's labels are filled and shown, an unnamed one's are
// emptied and hidden, so clearing a name takes the row off the page. Positions are not touched;
// LayOutTeamRows sets them.
void GamePage::writeRows(const buzz::TeamTable& table) {
  const bool brainRing = console_.format().layout == buzz::GameFormat::Layout::TwoTeams;
  for (int i = 0; i < table.teamCount() && i < kRows; ++i) {
    const buzz::TeamRecord& rec = table.row(i);
    TeamRowLabels& r = rows_[static_cast<std::size_t>(i)];
    if (r.name == nullptr) continue;
    if (rec.named()) {
      buzzui::setFittedText(r.name, QString::fromStdString(rec.name), kMinRowPixels);
      r.name->show();
      if (!brainRing) {
        // Button 0 means none is assigned and shows as blank; button 3 shows as "3".
        buzzui::setFittedText(r.button, rec.button == 0 ? QString() : QString::number(rec.button),
                              kMinRowPixels);
        r.button->show();
      }
      buzzui::setFittedText(r.score, QString::number(rec.score), kMinRowPixels);
      r.score->show();
      if (brainzion()) {
        buzzui::setFittedText(r.money, QString::number(rec.money), kMinRowPixels);
        r.money->show();
      }
    } else {
      for (QLabel* l : {r.name, r.button, r.score, r.money}) {
        buzzui::setFittedText(l, QString(), kMinRowPixels);
        l->hide();
      }
    }
  }
}

// Shares the space between the column header and the start button among the named teams. Say the
// header is at y 8 and 16 high, the start button at 310, and five teams are named: h = (310 - 24 -
// 13) / 5 = 54, the rows start at 26, 82, 138 and so on, and the font cell is 51.
void GamePage::LayOutTeamRows() {
  const buzz::TeamTable& teams = console_.teamTable();
  const int active = std::min(teams.teamCount(), static_cast<int>(kRows));
  int n = 0;
  for (int i = 0; i < active; ++i) {
    if (teams.row(i).named()) ++n;
  }
  // One or two teams get rows as high as three would, and with no names at all the division below
  // still has a divisor.
  if (n < 3) n = 3;
  const QRect header = buttonHeader_->geometry();
  const QRect start = start_->geometry();
  // Edges as a window rectangle has them: the bottom is the first row below.
  int h = (start.top() - (header.y() + header.height()) - 13) / n;
  // With three teams the same example gives 273 / 3 = 91, which is cut to 60.
  if (h > 60) h = 60;
  const int y0 = header.height();
  // Counts placed rows, not table rows, so unnamed teams leave no gap: with only rows 0 and 2
  // named, row 2 takes the second place.
  int k = 0;
  for (int i = 0; i < active; ++i) {
    if (!teams.row(i).named()) continue;
    const int y = y0 + 10 + k * (h + 2);
    TeamRowLabels& r = rows_[static_cast<std::size_t>(i)];
    // Uses all four labels without a null check, so a template that lacks some must override this
    // method, as the Brain-Ring page does with an empty body.
    for (QLabel* l : {r.name, r.button, r.score, r.money}) l->setGeometry(l->x(), y, l->width(), h);
    ++k;
  }
  rowFontCell_ = h - 3;
  rowFont_ = buzzui::cellHeightFont("Arial", rowFontCell_, QFont::Normal);
  // Comes after the new geometry, since a text is fitted to the size its label has now.
  applyRowFont(rowFont_);
}

void GamePage::OnPicture() {
  // The whole window, so the picture on the projector behind shows through.
  window()->setWindowOpacity(picture_->isChecked() ? 0.5 : 1.0);
}

// --- buzz::GamePage ---

DisplayLabel* GamePage::pageLabel(buzz::PageLabel label) const {
  // Any label other than Status means the answering-team line.
  return label == buzz::PageLabel::Status ? status_ : answering_;
}

DisplayLabel* GamePage::digit(buzz::ClockDigit d) const {
  switch (d) {
    case buzz::ClockDigit::Tens:
      return clockTens_;
    case buzz::ClockDigit::Ones:
      return clockOnes_;
    case buzz::ClockDigit::Single:
      return clockSingle_;
  }
  // Reached only by a value outside the enumerators; it keeps the result non-null for callers,
  // which use it unchecked.
  return clockSingle_;
}

void GamePage::showText(buzz::PageLabel label, const std::string& text) {
  pageLabel(label)->ShowText(QString::fromStdString(text));
}

void GamePage::setTextColour(buzz::PageLabel label, buzz::Rgb colour) {
  pageLabel(label)->SetTextColour(toQColor(colour));
}

void GamePage::setCharHeight(buzz::PageLabel label, int pixels) {
  pageLabel(label)->SetCharHeight(pixels);
}

void GamePage::bringStatusToTop() {
  // In template 107 answering_ starts out above status_ and the two share a strip: status_ ends at
  // 222 + 41 = 263 units, answering_ begins at 262. Raising puts the status text on top there.
  status_->raise();
}

void GamePage::showDigitText(buzz::ClockDigit d, const std::string& text) {
  digit(d)->ShowText(QString::fromStdString(text));
}

void GamePage::setDigitColour(buzz::ClockDigit d, buzz::Rgb colour) {
  digit(d)->SetTextColour(toQColor(colour));
}

void GamePage::setSingleDigitVisible(bool visible) {
  // This label lies across the places of both the tens and the ones; those two are neither hidden
  // nor shown here.
  clockSingle_->setVisible(visible);
}

void GamePage::setValueItems(const std::vector<std::string>& items) {
  QStringList texts;
  for (const std::string& item : items) texts << QString::fromStdString(item);
  // Clearing and filling the box each move its index, and addItems selects the first item by
  // itself. The flag keeps these changes from reaching the console as choices, and the final -1
  // leaves nothing selected. The rollback restores the flag on every way out.
  const QScopedValueRollback<bool> applying(applyingDisplay_, true);
  valueBox_->clear();
  valueBox_->addItems(texts);
  valueBox_->setCurrentIndex(-1);
}

void GamePage::selectValue(int position) {
  // Setting the index signals just as a user's choice does; the flag marks it as the engine's.
  // Position -1 clears the selection.
  const QScopedValueRollback<bool> applying(applyingDisplay_, true);
  valueBox_->setCurrentIndex(position);
}

void GamePage::setDoubleChecked(bool checked) {
  x2_->setChecked(checked);
}

void GamePage::focusStartButton() {
  start_->setFocus();
}

void GamePage::focusRestartButton() {
  restart_->setFocus();
}

void GamePage::setRowEnabled(int row, bool enabled) {
  // Rows outside 0 to 7 are ignored rather than reported.
  if (row < 0 || row >= kRows) return;
  TeamRowLabels& r = rows_[static_cast<std::size_t>(row)];
  if (r.name == nullptr || rowEnabled_[static_cast<std::size_t>(row)] == enabled) return;
  // Called every 10 ms: only a change costs a repaint.
  rowEnabled_[static_cast<std::size_t>(row)] = enabled;
  r.name->setEnabled(enabled);
  r.button->setEnabled(enabled);
  r.score->setEnabled(enabled);
  // Money labels are touched only in a format with money, as a template without that column has
  // none.
  if (brainzion()) r.money->setEnabled(enabled);
}
