/*
 * Builds the quiz master's pack window and redraws it from the game's snapshot. A click becomes a
 * console command whose result goes to tell; the window's game state is not changed there but
 * comes back as a fact, and onFact passes it to redraw, which refills the labels, the buttons and,
 * through rebuildGrid, the cells. The sound line goes its own way: HallMedia signals a change and
 * showSound reads it. drawing_ is set during a redraw so that setting the check box is not taken
 * for a click.
 */
#include "game/PackPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "console/Console.h"
#include "game/HallMedia.h"

namespace {

QString joined(const std::vector<std::string>& texts, const QString& glue) {
  QStringList out;
  for (const std::string& t : texts) out << QString::fromStdString(t);
  return out.join(glue);
}

// Pictures appear as a bracketed name, the entry first and the url when there is no entry. Other
// kinds, such as audio, are left out here; the sound has its own line in showSound.
QString hallText(const buzz::PackQuestion& q) {
  QStringList parts;
  for (const buzz::pack::ContentItem& item : q.content) {
    if (item.kind == buzz::pack::ContentItem::Kind::Text) {
      parts << QString::fromStdString(item.text);
    } else if (item.kind == buzz::pack::ContentItem::Kind::Image) {
      parts << PackPanel::tr("[картинка: %1]")
                   .arg(QString::fromStdString(item.entry.empty() ? item.url : item.entry));
    }
  }
  if (!q.picture.empty())
    parts << PackPanel::tr("[картинка: %1]").arg(QString::fromStdString(q.picture));
  return parts.join("\n");
}

}  // namespace

PackPanel::PackPanel(buzz::Console& console, QWidget* parent)
    : QWidget(parent, Qt::Window), console_(console) {
  setObjectName("packPanel");
  setWindowTitle(tr("Пакет вопросов"));
  auto* top = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  title_ = new QLabel(this);
  title_->setWordWrap(true);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  previous_ = new QPushButton(tr("Предыдущий раунд"), this);
  next_ = new QPushButton(tr("Следующий раунд"), this);
  question_ = new QPushButton(tr("Вопрос"), this);
  question_->setToolTip(tr("Следующий вопрос списка"));
  reveal_ = new QPushButton(tr("Показать вопрос"), this);
  reveal_->setToolTip(tr("Показать текст вопроса в зале"));
  bar->addWidget(title_, 1);
  for (QPushButton* b : {previous_, next_, question_, reveal_}) bar->addWidget(b);
  top->addLayout(bar);

  gridHost_ = new QWidget(this);
  grid_ = new QGridLayout(gridHost_);
  grid_->setSpacing(4);
  top->addWidget(gridHost_, 3);

  hall_ = new QLabel(this);
  hall_->setWordWrap(true);
  hall_->setObjectName("packHallText");
  QFont big = hall_->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  hall_->setFont(big);
  answer_ = new QLabel(this);
  answer_->setWordWrap(true);
  answer_->setObjectName("packAnswer");
  // redraw builds this text with its own tags and escapes what comes from the pack, so the format
  // is fixed rather than guessed from the content.
  answer_->setTextFormat(Qt::RichText);
  notes_ = new QLabel(this);
  notes_->setWordWrap(true);
  notes_->setStyleSheet("color: #a33;");
  top->addWidget(hall_, 1);
  top->addWidget(answer_, 1);
  sound_ = new QLabel(this);
  sound_->setObjectName("packSound");
  sound_->setWordWrap(true);
  sound_->hide();
  top->addWidget(notes_);
  top->addWidget(sound_);

  auto* tools = new QHBoxLayout;
  toHall_ = new QCheckBox(tr("Ответ на экран"), this);
  stake_ = new QSpinBox(this);
  stake_->setRange(0, 1000000);
  stake_->setSingleStep(100);
  enterStake_ = new QPushButton(tr("Ставка"), this);
  team_ = new QComboBox(this);
  give_ = new QPushButton(tr("Отдать вопрос"), this);
  tools->addWidget(toHall_);
  tools->addStretch(1);
  tools->addWidget(stake_);
  tools->addWidget(enterStake_);
  tools->addWidget(team_);
  tools->addWidget(give_);
  top->addLayout(tools);
  refusal_ = new QLabel(this);
  refusal_->setWordWrap(true);
  top->addWidget(refusal_);

  // The round is read at the click and sent along with the target, so in round 2 this sends {2,
  // 1}. The range is kept by redraw, which disables the button at round 0.
  connect(previous_, &QPushButton::clicked, this, [this] {
    const int r = console_.facts().snapshot().pack.round;
    tell(console_.command(buzz::cmd::ChangeRound{r, r - 1}));
  });
  connect(next_, &QPushButton::clicked, this, [this] {
    const int r = console_.facts().snapshot().pack.round;
    tell(console_.command(buzz::cmd::ChangeRound{r, r + 1}));
  });
  // The command carries the position the list is at now, not the one wanted; it is negative while
  // no question has been taken.
  connect(question_, &QPushButton::clicked, this, [this] {
    tell(console_.command(buzz::cmd::NextQuestion{console_.facts().snapshot().pack.listPosition}));
  });
  connect(reveal_, &QPushButton::clicked, this, [this] {
    tell(
        console_.command(buzz::cmd::RevealQuestion{console_.facts().snapshot().pack.listPosition}));
  });
  // redraw sets this box from the snapshot, which also emits toggled; without the drawing_ test
  // each such change would go back to the console as a command.
  connect(toHall_, &QCheckBox::toggled, this, [this](bool on) {
    if (!drawing_) tell(console_.command(buzz::cmd::AnswerToHall{on}));
  });
  connect(enterStake_, &QPushButton::clicked, this,
          [this] { tell(console_.command(buzz::cmd::EnterStake{stake_->value()})); });
  // The item's data is the team's index in the snapshot. The row in the box may differ, since
  // redraw leaves some teams out.
  connect(give_, &QPushButton::clicked, this, [this] {
    tell(console_.command(buzz::cmd::GiveQuestion{team_->currentData().toInt()}));
  });

  // Subscribing comes after all controls exist, because redraw touches nearly all of them. The
  // direct redraw shows a pack that was opened before this window was.
  console_.facts().subscribe(*this);
  redraw(console_.facts().snapshot());
  resize(900, 640);
}

PackPanel::~PackPanel() {
  console_.facts().unsubscribe(*this);
}

// Teams count as well as the pack, since the box of teams that can be given a question is filled
// from them.
void PackPanel::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) {
  if (std::holds_alternative<buzz::fact::Pack>(fact) ||
      std::holds_alternative<buzz::fact::Teams>(fact) ||
      std::holds_alternative<buzz::fact::PhaseChanged>(fact))
    redraw(now);
}

// An accepted command clears the words of an earlier refusal.
void PackPanel::tell(const buzz::CommandResult& r) {
  refusal_->setText(
      r.accepted() ? QString()
                   : tr("Не выполнено: %1").arg(QString::fromUtf8(buzz::refusalWords(r.refusal))));
}

void PackPanel::rebuildGrid(const buzz::GameSnapshot& now) {
  // takeAt only detaches the item from the layout, so the widget and the item are each deleted
  // here; otherwise the old cells would stay as children of gridHost_.
  while (QLayoutItem* item = grid_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const buzz::PackView& p = now.pack;
  // Themes may differ in length: rows of 5 and 3 cells give 5 columns, and the stretch below then
  // covers columns 1 to 5.
  std::size_t columns = 0;
  for (const buzz::PackTheme& t : p.themes) columns = std::max(columns, t.cells.size());
  for (std::size_t row = 0; row < p.themes.size(); ++row) {
    const buzz::PackTheme& t = p.themes[row];
    auto* name = new QLabel(QString::fromStdString(t.name), gridHost_);
    // A long theme stays whole: wrapped, never cut.
    name->setObjectName(QString("theme_%1").arg(row));
    name->setWordWrap(true);
    name->setMinimumWidth(200);
    grid_->addWidget(name, static_cast<int>(row), 0);
    for (std::size_t col = 0; col < t.cells.size(); ++col) {
      const buzz::PackCell& cell = t.cells[col];
      auto* b = new QPushButton(QString::number(cell.price), gridHost_);
      b->setObjectName(QString("cell_%1_%2").arg(row).arg(col));
      b->setMinimumSize(64, 36);
      // Row and column are the same indices the question carries. Played is tested first, so a
      // played cell is dark even while its question is the current one.
      const bool chosen = p.question && p.question->theme == static_cast<int>(row) &&
                          p.question->question == static_cast<int>(col);
      if (cell.played) {
        b->setEnabled(false);
        b->setStyleSheet("background: #333; color: #777;");
      } else if (chosen) {
        b->setStyleSheet("background: #f0c040; font-weight: bold;");
      }
      // Copied into the click handler, so the command names the round this grid was drawn for,
      // even if the console has moved on.
      const int round = p.round;
      connect(b, &QPushButton::clicked, this, [this, round, row, col] {
        tell(console_.command(
            buzz::cmd::PickCell{round, static_cast<int>(row), static_cast<int>(col)}));
      });
      // Column 0 holds the theme's name, so cell 0 goes to column 1.
      grid_->addWidget(b, static_cast<int>(row), static_cast<int>(col) + 1);
    }
  }
  grid_->setColumnStretch(0, 3);
  for (std::size_t c = 1; c <= columns; ++c) grid_->setColumnStretch(static_cast<int>(c), 1);
}

void PackPanel::redraw(const buzz::GameSnapshot& now) {
  drawing_ = true;
  const buzz::PackView& p = now.pack;
  const bool grid = p.kind == buzz::PackView::Kind::Grid;
  const bool list = p.kind == buzz::PackView::Kind::List;
  QString title = QString::fromStdString(p.title);
  if (grid) {
    // Rounds count from 0 inside and from 1 on screen: an unnamed round 0 reads "Раунд 1".
    title += " — " + (p.roundName.empty() ? tr("Раунд %1").arg(p.round + 1)
                                          : QString::fromStdString(p.roundName));
    if (p.finalRound) title += " " + tr("(финал)");
  } else if (list) {
    // A negative position means no question has been taken yet, so the size of the list is shown
    // instead.
    title += " — " + (p.listPosition < 0
                          ? tr("вопросов в списке: %1").arg(p.listCount)
                          : tr("вопрос %1 из %2").arg(p.listPosition + 1).arg(p.listCount));
  } else {
    title = tr("Пакет вопросов не открыт");
  }
  title_->setText(title);
  previous_->setVisible(grid);
  next_->setVisible(grid);
  previous_->setEnabled(grid && p.round > 0);
  // With 3 rounds, round 1 allows a step (2 < 3) and round 2 does not (3 < 3 fails).
  next_->setEnabled(grid && p.round + 1 < p.roundCount);
  question_->setVisible(list);
  reveal_->setVisible(list);
  // The same test covers the start: position -1 in a list of 10 gives 0 < 10, and position 9 is
  // the last.
  question_->setEnabled(list && p.listPosition + 1 < p.listCount);
  reveal_->setEnabled(list && p.question && !p.question->shown);
  rebuildGrid(now);
  gridHost_->setVisible(grid);

  if (p.question) {
    const buzz::PackQuestion& q = *p.question;
    QString head;
    if (grid) head = QString::fromStdString(q.themeName) + ", " + QString::number(q.price);
    if (list) head = tr("Вопрос %1").arg(q.number);
    if (!q.mark.empty()) head += " — " + QString::fromStdString(q.mark);
    QString body = hallText(q);
    // The quiz master gets the text before the hall does, so the line above it says that it is not
    // shown yet.
    if (list && !q.shown) body = tr("(зал ещё не видит вопрос)") + "\n" + body;
    if (!q.spoken.empty()) body += "\n" + tr("Прочесть: %1").arg(joined(q.spoken, " "));
    hall_->setText(head + "\n" + body);
    // Pack texts are escaped before they join the markup, so a "<" in an answer appears as a
    // character.
    QString a = "<b>" + tr("Ответ:") + "</b> " + joined(q.rightAnswers, "; ").toHtmlEscaped();
    if (!q.wrongAnswers.empty())
      a += "<br><b>" + tr("Не принимается:") + "</b> " +
           joined(q.wrongAnswers, "; ").toHtmlEscaped();
    if (!q.comment.empty())
      a += "<br><b>" + tr("Комментарий:") + "</b> " +
           QString::fromStdString(q.comment).toHtmlEscaped();
    if (!q.hostComment.empty())
      a += "<br><b>" + tr("Ведущему:") + "</b> " +
           QString::fromStdString(q.hostComment).toHtmlEscaped();
    if (!q.sources.empty())
      a += "<br><b>" + tr("Источники:") + "</b> " + joined(q.sources, "; ").toHtmlEscaped();
    if (!q.authors.empty())
      a += "<br><b>" + tr("Авторы:") + "</b> " + joined(q.authors, "; ").toHtmlEscaped();
    answer_->setText(a);
    notes_->setText(joined(q.notes, "\n"));
    toHall_->setChecked(q.answerToHall);
  } else {
    hall_->setText(grid ? tr("Выберите вопрос в таблице.") : QString());
    answer_->clear();
    notes_->clear();
    toHall_->setChecked(false);
  }
  // In a final round any open question can be given to a team, whatever its kind; without an open
  // question the box and button stay hidden.
  const bool special =
      p.question && (p.question->kind == buzz::pack::Question::Kind::Secret ||
                     p.question->kind == buzz::pack::Question::Kind::Stake || p.finalRound);
  toHall_->setEnabled(p.question.has_value());
  stake_->setVisible(grid);
  enterStake_->setVisible(grid);
  enterStake_->setEnabled(p.question.has_value());
  team_->setVisible(special);
  give_->setVisible(special);
  team_->clear();
  for (int i = 0; i < now.teamCount; ++i) {
    const buzz::TeamLine& t = now.teams[static_cast<std::size_t>(i)];
    // Teams with no name or no button are skipped, and the index i goes along as data: if team 1
    // is skipped, the second entry still stands for team 2.
    if (!t.name.empty() && t.button != 0) team_->addItem(QString::fromStdString(t.name), i);
  }
  drawing_ = false;
}

// The old media is disconnected first, so its signals no longer reach the panel. showSound runs at
// once because a sound may already be playing when the media is attached.
void PackPanel::setHallMedia(HallMedia* media) {
  if (media_ != nullptr) media_->disconnect(this);
  media_ = media;
  if (media_ != nullptr) connect(media_, &HallMedia::soundChanged, this, &PackPanel::showSound);
  showSound();
}

// A playing sound takes precedence over a failed one; with neither, the empty line is hidden and
// takes no room in the layout.
void PackPanel::showSound() {
  QString line;
  if (media_ != nullptr && !media_->playing().isEmpty()) {
    line = tr("Звучит: %1").arg(media_->playing());
  } else if (media_ != nullptr && !media_->failed().isEmpty()) {
    line = tr("Звук не удалось воспроизвести: %1").arg(media_->failed());
  }
  sound_->setText(line);
  sound_->setVisible(!line.isEmpty());
}
