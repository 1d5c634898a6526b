/*
 * Keeps the place of the game in an opened question pack, which is either a grid of rounds, themes
 * and cells or a flat list. Each command is checked against state_ first and refused with a reason
 * before anything changes; one that moves the place then writes state_ to disk through save().
 * load() has to run before openPack(), which takes up the remembered place if the same file comes
 * back. Stake, receiver and the answer flag live outside state_, so they last only as long as the
 * question on play. view() copies pack and state into one value for the screens.
 */
#include "console/PackPlay.h"

#include <algorithm>
#include <ostream>

#include "log/DurableFile.h"
#include "log/ScoreLogError.h"
#include "platform/FileSystem.h"

namespace buzz {
namespace {

using pack::CellRef;
using pack::ContentItem;
using pack::PackState;
using pack::Question;

// A question of kind Other shows the type name its pack gave it, as no fixed label fits.
std::string markOf(const Question& q) {
  switch (q.kind) {
    case Question::Kind::Simple:
      return "";
    case Question::Kind::Stake:
      return "Аукцион";
    case Question::Kind::Secret:
      return "Кот в мешке";
    case Question::Kind::NoRisk:
      return "Вопрос без риска";
    case Question::Kind::Other:
      return q.typeName;
  }
  return "";
}

// What the console cannot play of an item, in words; empty when it can.
std::string mediaNote(const ContentItem& item) {
  const std::string& name = item.entry.empty() ? item.url : item.entry;
  switch (item.kind) {
    case ContentItem::Kind::Text:
    case ContentItem::Kind::Image:
      // Text and images need a note only when they exist as a link alone: an item with an entry,
      // or with neither entry nor url, gives an empty one.
      return item.entry.empty() && !item.url.empty() ? "картинка по ссылке: " + item.url : "";
    case ContentItem::Kind::Audio:
      // The front end plays a package's own sound when the hall is shown the question.
      return item.entry.empty() ? "звук по ссылке (консоль его не играет): " + name
                                : "звук (играет, когда вопрос показан залу): " + name;
    case ContentItem::Kind::Video:
      return "видео (консоль его не играет): " + name;
    case ContentItem::Kind::Html:
      return "страница (консоль её не показывает): " + name;
  }
  return "";
}

// Minimum 100, maximum 500 and step 100 give "от 100 до 500 с шагом 100"; a step of 0 leaves the
// last part out.
std::string priceRange(const pack::PriceRange& r) {
  std::string s = "от " + std::to_string(r.minimum) + " до " + std::to_string(r.maximum);
  if (r.step > 0) s += " с шагом " + std::to_string(r.step);
  return s;
}

// found becomes true only after the whole file was read, so a read that fails halfway drops the
// partial text. An empty file counts as found.
std::string readAll(FileSystem& fs, const std::string& path, bool& found) {
  std::unique_ptr<SequentialFile> file;
  found = false;
  if (!fs.openSequential(path, false, file).ok()) return {};
  std::string text;
  char buf[4096];
  for (;;) {
    std::size_t got = 0;
    if (!file->read(buf, sizeof buf, got).ok()) return {};
    text.append(buf, got);
    // A short read marks the end. A file of exactly 4096 bytes takes a second pass that gets 0.
    if (got < sizeof buf) break;
  }
  found = true;
  return text;
}

}  // namespace

PackPlay::PackPlay(FileSystem& files, std::string statePath, std::ostream& out)
    : files_(files), statePath_(std::move(statePath)), out_(out) {}

// A file that cannot be opened or read is passed over in silence, as on a first run; one that does
// not decode is reported. Either way remembered_ stays empty and the next pack starts afresh.
void PackPlay::load() {
  bool found = false;
  const std::string text = readAll(files_, statePath_, found);
  if (!found) return;
  remembered_ = pack::decodePackState(text);
  if (!remembered_) out_ << "Question pack state not read: " << statePath_ << "\n" << std::flush;
}

Refusal PackPlay::openPack(const cmd::OpenPack& c, bool gridFormat) {
  // The two comparisons are equal when both pointers are set or both are null, so this refuses
  // anything but exactly one. All checks come before the first assignment: a refused pack leaves
  // the open one as it was.
  if ((c.pack != nullptr) == (c.list != nullptr) || c.path.empty()) return Refusal::WrongPack;
  if ((c.pack != nullptr) != gridFormat) return Refusal::WrongPack;
  if (c.pack != nullptr) {
    // One round with a theme is enough; rounds without themes may stand beside it.
    const auto& rounds = c.pack->rounds;
    if (rounds.empty() || std::all_of(rounds.begin(), rounds.end(),
                                      [](const pack::Round& r) { return r.themes.empty(); }))
      return Refusal::WrongPack;
  } else if (c.list->questions.empty()) {
    return Refusal::WrongPack;
  }
  // From here on exactly one of the two is non-null, and the other methods tell a grid from a list
  // by that.
  pack_ = c.pack;
  list_ = c.list;
  const PackState::Kind kind = pack_ ? PackState::Kind::Grid : PackState::Kind::List;
  // The same file again goes on where the game stood; any other starts afresh.
  if (remembered_ && remembered_->path == c.path && remembered_->kind == kind) {
    state_ = *remembered_;
  } else {
    state_ = PackState{};
    state_.kind = kind;
    state_.path = c.path;
  }
  // The first successful open uses the remembered place up, whichever file it was.
  remembered_.reset();
  // Only path and kind were compared, so the file may have changed since the state was written,
  // and its indexes must be checked again.
  fitState();
  clearQuestionExtras();
  // No question runs after a restart: a cell that had begun is over.
  over_ = state_.chosen && played(*state_.chosen);
  save();
  return Refusal::None;
}

// Brings a resumed state inside the pack's bounds, since later code indexes with it unchecked.
// With 3 rounds a remembered round 5 becomes 2; with 10 list questions position 12 becomes 9.
// Position -1 stays, meaning before the first question. The clamp needs at least one round, which
// openPack() has made sure of.
void PackPlay::fitState() {
  if (pack_) {
    const int rounds = static_cast<int>(pack_->rounds.size());
    state_.round = std::clamp(state_.round, 0, rounds - 1);
    // Erasing keeps the order of the remaining cells, which the binary search in played() depends
    // on.
    std::erase_if(state_.played, [this](const CellRef& c) { return !cellExists(c); });
    if (state_.chosen && !cellExists(*state_.chosen)) state_.chosen.reset();
  } else {
    const int n = static_cast<int>(list_->questions.size());
    if (state_.listPosition >= n) state_.listPosition = n - 1;
    if (state_.listPosition < 0) state_.revealed = false;
  }
}

// Goes from round to theme to question, because each index must be valid before the next vector
// can be reached. False for a list.
bool PackPlay::cellExists(const CellRef& c) const {
  if (!pack_ || c.round < 0 || c.round >= static_cast<int>(pack_->rounds.size())) return false;
  const auto& themes = pack_->rounds[static_cast<std::size_t>(c.round)].themes;
  if (c.theme < 0 || c.theme >= static_cast<int>(themes.size())) return false;
  const auto& qs = themes[static_cast<std::size_t>(c.theme)].questions;
  return c.question >= 0 && c.question < static_cast<int>(qs.size());
}

// Needs state_.played sorted; questionBegan() inserts in order for this reason.
bool PackPlay::played(const CellRef& c) const {
  return std::binary_search(state_.played.begin(), state_.played.end(), c);
}

const pack::Round* PackPlay::round() const {
  if (!pack_) return nullptr;
  return &pack_->rounds[static_cast<std::size_t>(state_.round)];
}

// Runs whenever the question on play changes; otherwise the last question's stake or receiver
// would carry over to the new one.
void PackPlay::clearQuestionExtras() {
  over_ = false;
  stake_.reset();
  receiver_ = -1;
  answerToHall_ = false;
}

// Picking does not spend the cell: until questionBegan() the quiz master may pick another. A
// chosen cell that has already begun is refused as CellPlayed, not Unchanged, because that check
// comes first.
Refusal PackPlay::pick(const cmd::PickCell& c) {
  if (!open()) return Refusal::NoPack;
  if (!pack_) return Refusal::WrongPack;
  if (c.round != state_.round) return Refusal::Stale;
  const CellRef cell{c.round, c.theme, c.question};
  if (!cellExists(cell)) return Refusal::NoSuchCell;
  if (played(cell)) return Refusal::CellPlayed;
  if (state_.chosen == cell) return Refusal::Unchanged;
  state_.chosen = cell;
  clearQuestionExtras();
  save();
  return Refusal::None;
}

Refusal PackPlay::changeRound(const cmd::ChangeRound& c) {
  if (!open()) return Refusal::NoPack;
  if (!pack_) return Refusal::WrongPack;
  if (c.from != state_.round) return Refusal::Stale;
  if (c.to < 0 || c.to >= static_cast<int>(pack_->rounds.size())) return Refusal::NoSuchRound;
  if (c.to == c.from) return Refusal::Unchanged;
  state_.round = c.to;
  // The choice belongs to the round being left. Played cells are kept, as each carries its round,
  // so they are still dark on return.
  state_.chosen.reset();
  clearQuestionExtras();
  save();
  return Refusal::None;
}

Refusal PackPlay::next(const cmd::NextQuestion& c) {
  if (!open()) return Refusal::NoPack;
  if (!list_) return Refusal::WrongPack;
  // Makes a double click harmless: at position 3 the first command moves to 4, and the second,
  // still saying 3, is stale.
  if (c.from != state_.listPosition) return Refusal::Stale;
  // With 10 questions, from 9 gives 10 >= 10 and ends the list; from -1 goes on to question 0.
  if (c.from + 1 >= static_cast<int>(list_->questions.size())) return Refusal::EndOfList;
  state_.listPosition = c.from + 1;
  state_.revealed = false;
  clearQuestionExtras();
  save();
  return Refusal::None;
}

Refusal PackPlay::reveal(const cmd::RevealQuestion& c) {
  if (!open()) return Refusal::NoPack;
  if (!list_) return Refusal::WrongPack;
  if (state_.listPosition < 0) return Refusal::NoQuestion;
  if (c.position != state_.listPosition) return Refusal::Stale;
  if (state_.revealed) return Refusal::Unchanged;
  state_.revealed = true;
  save();
  return Refusal::None;
}

Refusal PackPlay::answerToHall(const cmd::AnswerToHall& c) {
  if (!open()) return Refusal::NoPack;
  const bool any = pack_ ? state_.chosen.has_value() : state_.listPosition >= 0;
  if (!any) return Refusal::NoQuestion;
  if (c.shown == answerToHall_) return Refusal::Unchanged;
  // Not part of state_, so there is nothing to save; reopening the pack starts with the answer
  // hidden.
  answerToHall_ = c.shown;
  return Refusal::None;
}

// Only checks and changes nothing. A stake of 0 passes, and a list is refused as NoQuestion
// because chosenQuestion() is null for it.
Refusal PackPlay::canStake(std::int32_t points) const {
  if (!open()) return Refusal::NoPack;
  if (chosenQuestion() == nullptr) return Refusal::NoQuestion;
  if (points < 0) return Refusal::NoStake;
  return Refusal::None;
}

Refusal PackPlay::canGive() const {
  if (!open()) return Refusal::NoPack;
  if (chosenQuestion() == nullptr) return Refusal::NoQuestion;
  return Refusal::None;
}

// True only the first time the chosen cell starts, so a repeated start neither spends it twice nor
// saves again. A list has no cells to spend and gives false.
bool PackPlay::questionBegan() {
  if (pack_) {
    if (!state_.chosen || played(*state_.chosen)) return false;
    state_.played.insert(
        std::upper_bound(state_.played.begin(), state_.played.end(), *state_.chosen),
        *state_.chosen);
    save();
    return true;
  }
  return false;
}

// True once for each cell played: one that never began does not count as ended, and over_ stops a
// second report.
bool PackPlay::questionEnded() {
  if (!pack_ || !state_.chosen || !played(*state_.chosen) || over_) return false;
  over_ = true;
  return true;
}

const pack::Question* PackPlay::chosenQuestion() const {
  if (!pack_ || !state_.chosen) return nullptr;
  const CellRef& c = *state_.chosen;
  // Indexed without checks: pick() and fitState() let only existing cells into state_.chosen.
  return &pack_->rounds[static_cast<std::size_t>(c.round)]
              .themes[static_cast<std::size_t>(c.theme)]
              .questions[static_cast<std::size_t>(c.question)];
}

// Without a stake the result holds the whole theme's prices and the cell's place among them. For
// prices 100, 200, 300 with the second cell chosen and a secret price of 500, that is 100, 500,
// 300 at position 1. An entered stake of 700 gives the single price 700 and overrides the secret
// price too.
PackPlay::Cost PackPlay::chosenCost() const {
  const pack::Question* q = chosenQuestion();
  if (q == nullptr) return {};
  const CellRef& c = *state_.chosen;
  Cost cost;
  if (stake_) {
    cost.prices = {*stake_};
  } else {
    for (const Question& other : pack_->rounds[static_cast<std::size_t>(c.round)]
                                     .themes[static_cast<std::size_t>(c.theme)]
                                     .questions)
      cost.prices.push_back(other.price);
    cost.position = c.question;
    if (q->secret && q->secret->price)
      cost.prices[static_cast<std::size_t>(c.question)] = *q->secret->price;
  }
  cost.noRisk = q->kind == Question::Kind::NoRisk;
  return cost;
}

// A failed write does not undo the command that caused it. saveFailing_ limits the message to the
// first failure in a row; a write that succeeds arms it again.
void PackPlay::save() {
  try {
    replaceFileDurably(files_, statePath_, pack::encodePackState(state_));
    saveFailing_ = false;
  } catch (const ScoreLogError& e) {
    // The game goes on; a restart then resumes from the last state written.
    if (!saveFailing_)
      out_ << "Question pack state not written: " << e.what() << "\n" << std::flush;
    saveFailing_ = true;
  }
}

PackQuestion PackPlay::gridQuestion(const CellRef& c) const {
  const pack::Theme& theme =
      pack_->rounds[static_cast<std::size_t>(c.round)].themes[static_cast<std::size_t>(c.theme)];
  const Question& q = theme.questions[static_cast<std::size_t>(c.question)];
  PackQuestion v;
  v.round = c.round;
  v.theme = c.theme;
  v.question = c.question;
  v.themeName = theme.name;
  v.price = q.price;
  v.kind = q.kind;
  v.mark = markOf(q);
  v.shown = true;
  for (const ContentItem& item : q.content) {
    // Spoken lines are kept apart from the shown content. A spoken item that is not text enters
    // neither list, but can still leave a note below.
    if (item.placement == ContentItem::Placement::Replic) {
      if (item.kind == ContentItem::Kind::Text) v.spoken.push_back(item.text);
    } else {
      v.content.push_back(item);
    }
    if (std::string note = mediaNote(item); !note.empty()) v.notes.push_back(std::move(note));
  }
  v.rightAnswers = q.rightAnswers;
  v.wrongAnswers = q.wrongAnswers;
  v.comment = q.comment;
  v.hostComment = q.hostComment;
  v.authors = q.authors;
  v.sources = q.sources;
  v.answerContent = q.answerContent;
  if (q.secret) {
    const pack::SecretQuestion& s = *q.secret;
    // The secret question's own price replaces the cell's, as in chosenCost(). A stake does not
    // touch it and travels separately in v.stake.
    if (s.price) v.price = *s.price;
    v.notes.push_back(s.receiver == pack::SecretQuestion::Receiver::Any
                          ? "отдаётся любому игроку, и себе тоже: выберите игрока"
                          : "отдаётся другому игроку: выберите игрока");
    if (!s.theme.empty()) v.notes.push_back("настоящая тема: " + s.theme);
    if (s.choice)
      v.notes.push_back("цену выбирает получивший, " + priceRange(*s.choice) + ": введите ставку");
    if (s.disclosure == pack::SecretQuestion::Disclosure::NoQuestion)
      v.notes.push_back("вопрос не показывается: ответ засчитывается сразу");
  }
  if (q.kind == Question::Kind::Stake)
    v.notes.push_back("игроки торгуются: введите ставку и выберите игрока");
  if (q.kind == Question::Kind::Other)
    v.notes.push_back("особый вопрос «" + q.typeName + "»: играется как обычный");
  // round() can stand for the cell's round here, as pick() takes cells of the current round only
  // and changeRound() drops the choice.
  if (round()->final) v.notes.push_back("финал: ставку каждого игрока вводите перед его ответом");
  if (!q.answerContent.empty()) {
    for (const ContentItem& item : q.answerContent)
      if (std::string note = mediaNote(item); !note.empty()) v.notes.push_back("к ответу: " + note);
  }
  // The answers above are filled in whether or not the hall may see them; a screen has to go by
  // this flag.
  v.answerToHall = answerToHall_;
  v.receiver = receiver_;
  v.stake = stake_;
  v.over = over_;
  return v;
}

PackQuestion PackPlay::listQuestion(int position) const {
  const pack::ListQuestion& q = list_->questions[static_cast<std::size_t>(position)];
  PackQuestion v;
  v.number = q.number;
  // The text is copied even before it is revealed, so the hall's view must follow shown.
  v.shown = state_.revealed;
  if (!q.text.empty()) {
    ContentItem text;
    text.text = q.text;
    v.content.push_back(std::move(text));
  }
  v.picture = q.picture;
  if (!q.answer.empty()) v.rightAnswers.push_back(q.answer);
  v.comment = q.comment;
  if (!q.author.empty()) v.authors.push_back(q.author);
  if (!q.source.empty()) v.sources.push_back(q.source);
  v.answerToHall = answerToHall_;
  return v;
}

// With no pack open the result is a default PackView. Otherwise it is a copy, so a screen needs a
// new one after each change.
PackView PackPlay::view() const {
  PackView v;
  if (!open()) return v;
  v.path = state_.path;
  if (pack_) {
    v.kind = PackView::Kind::Grid;
    v.title = pack_->name;
    v.round = state_.round;
    v.roundCount = static_cast<int>(pack_->rounds.size());
    const pack::Round& r = *round();
    v.roundName = r.name;
    v.finalRound = r.final;
    for (std::size_t t = 0; t < r.themes.size(); ++t) {
      PackTheme theme;
      theme.name = r.themes[t].name;
      for (std::size_t q = 0; q < r.themes[t].questions.size(); ++q) {
        const CellRef cell{state_.round, static_cast<int>(t), static_cast<int>(q)};
        theme.cells.push_back({r.themes[t].questions[q].price, played(cell)});
      }
      v.themes.push_back(std::move(theme));
    }
    if (state_.chosen) v.question = gridQuestion(*state_.chosen);
  } else {
    v.kind = PackView::Kind::List;
    v.title = list_->title;
    v.listPosition = state_.listPosition;
    v.listCount = static_cast<int>(list_->questions.size());
    // At position -1 the list is open but no question is on play, and v.question stays unset.
    if (state_.listPosition >= 0) v.question = listQuestion(state_.listPosition);
  }
  return v;
}

}  // namespace buzz
