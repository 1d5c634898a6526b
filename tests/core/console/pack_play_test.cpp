// A question pack played on the console: the grid's cells price the question
// and go dark, rounds change, special questions, the list stepped through,
// every command refused when stale or untimely, and where the game stands
// kept beside the log so a restart or a kill resumes at the same grid.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pack/PackState.h"
#include "record/RecordCodec.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;
using pack::Question;

// The packs in these tests are built in memory, so this path is not where their content comes
// from. It travels with the open command, comes back from packToResume(), and decides whether a
// remembered state belongs to the pack being opened.
constexpr const char* kPackPath = "/packs/Кубок.siq";
constexpr const char* kListPath = "/packs/ринг.txt";
constexpr const char* kStateFile = "game-pack.state";

// Builds a question with one text for the hall and one Replic text for the quiz master, so a test
// can check that the two end up in different places. The price is written into the text and the
// answer, which makes "Вопрос за 300" proof of which cell was taken.
Question question(std::int32_t price, Question::Kind kind = Question::Kind::Simple) {
  Question q;
  q.price = price;
  q.kind = kind;
  pack::ContentItem text;
  text.text = "Вопрос за " + std::to_string(price);
  q.content.push_back(text);
  pack::ContentItem spoken;
  spoken.placement = pack::ContentItem::Placement::Replic;
  spoken.text = "Прочтите вслух";
  q.content.push_back(spoken);
  q.rightAnswers = {"Ответ " + std::to_string(price)};
  q.comment = "Комментарий";
  q.sources = {"Источник"};
  // The secret's own price differs from the 100 of its cell in makePack(), so a score or stake of
  // 250 shows which of the two was used.
  if (kind == Question::Kind::Secret) {
    q.secret.emplace();
    q.secret->price = 250;
  }
  return q;
}

// Round 1: "Реки" 100..300, "Горы" 100 (a secret), 200 (no risk); round 2, the final.
std::shared_ptr<const pack::QuestionPack> makePack() {
  auto p = std::make_shared<pack::QuestionPack>();
  p->name = "Кубок";
  pack::Round r1;
  r1.name = "Первый раунд";
  pack::Theme rivers;
  rivers.name = "Реки";
  for (int price : {100, 200, 300}) rivers.questions.push_back(question(price));
  pack::Theme hills;
  hills.name = "Горы";
  hills.questions.push_back(question(100, Question::Kind::Secret));
  hills.questions.push_back(question(200, Question::Kind::NoRisk));
  // The themes are copied in here, so they must be filled first. Their order fixes the indexes the
  // tests pass to pick(): 0 is "Реки" and 1 is "Горы", which makes pick(1, 0) the secret and
  // pick(1, 1) the question without risk.
  r1.themes = {rivers, hills};
  pack::Round fin;
  fin.name = "Финал";
  // The final's one cell costs 0, so points won in this round can come only from the stake that
  // was entered.
  fin.final = true;
  pack::Theme last;
  last.name = "Последняя тема";
  last.questions.push_back(question(0));
  fin.themes = {last};
  p->rounds = {r1, fin};
  return p;
}

// The numbers run from 1 while the list commands count places from 0: the question at place 0 has
// number 1, and the last place is 2.
std::shared_ptr<const pack::QuestionList> makeList() {
  auto l = std::make_shared<pack::QuestionList>();
  l->title = "Ринг";
  for (int n = 1; n <= 3; ++n) {
    pack::ListQuestion q;
    q.number = n;
    q.text = "Текст " + std::to_string(n);
    q.answer = "Ответ " + std::to_string(n);
    q.comment = "Зачёт " + std::to_string(n);
    l->questions.push_back(q);
  }
  return l;
}

// One of the two pointers is set and the other left null; a command with both set is refused as
// WrongPack. A new pack is built per call, so opening it again after a restart cannot lean on the
// old object: the remembered state has to match by path.
cmd::OpenPack openPack() {
  return {makePack(), nullptr, kPackPath};
}
cmd::OpenPack openList() {
  return {nullptr, makeList(), kListPath};
}

// The grid as every screen draws it: a played cell's price in brackets.
std::vector<std::string> grid(const GameSnapshot& s) {
  // Gives one string per theme, such as "Реки: 100 [200] 300" when the middle cell has been
  // played, so a single comparison covers names, prices, order and played cells.
  std::vector<std::string> rows;
  for (const PackTheme& t : s.pack.themes) {
    std::string row = t.name + ":";
    for (const PackCell& c : t.cells)
      row += c.played ? " [" + std::to_string(c.price) + "]" : " " + std::to_string(c.price);
    rows.push_back(row);
  }
  return rows;
}

// The rig sits behind a pointer so that a test can replace it with a new one built on the same
// files, which is how a restart is played out. The new rig has no teams until seat() is called on
// it, and references taken from the old one must not be used afterwards.
class OwnGamePack : public ::testing::Test {
 protected:
  OwnGamePack() : rig(std::make_unique<Rig>(GameType::OwnGame)) { seat(*rig); }
  // Row i gets button i + 1: answer(v, 2) is Petr, whose score is in row(1).
  static void seat(Rig& r) {
    r.team(0, "Ivan", 1);
    r.team(1, "Petr", 2);
    r.team(2, "Olga", 3);
  }
  // Fills in the round the hall is showing, so the command is not stale by itself. Tests of a
  // stale round build PickCell by hand instead.
  CommandResult pick(int theme, int q) {
    return rig->console.command(cmd::PickCell{rig->hall().pack.round, theme, q});
  }
  // The first player answers and the quiz master says v.
  void answer(V v, int button = 1) {
    // The verdict has to be in place before the press, because the press brings up the box that
    // asks for it and the callers read the score straight after.
    rig->page.verdicts = {v};
    rig->pressNow(button);
  }
  std::unique_ptr<Rig> rig;
};

TEST_F(OwnGamePack, ACellPricesTheQuestionAndGoesDarkOnceItStarts) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  // A reference, not a copy: the later commands update the same snapshot, and the checks below
  // read their effects through it without fetching it again.
  const GameSnapshot& hall = rig->hall();
  EXPECT_EQ(hall.pack.kind, PackView::Kind::Grid);
  EXPECT_EQ(hall.pack.roundName, "Первый раунд");
  EXPECT_EQ(grid(hall), (std::vector<std::string>{"Реки: 100 200 300", "Горы: 100 200"}));

  // Theme 0, third price: index 2 is the cell for 300.
  ASSERT_TRUE(pick(0, 2).accepted());
  // The value box follows the cell: the theme's prices, the cell's selected.
  EXPECT_EQ(rig->page.items, (std::vector<std::string>{"100", "200", "300"}));
  EXPECT_EQ(rig->page.selection, 2);
  EXPECT_EQ(hall.stake, "300");
  ASSERT_TRUE(hall.pack.question);
  EXPECT_EQ(hall.pack.question->themeName, "Реки");
  EXPECT_TRUE(hall.pack.question->shown);
  ASSERT_EQ(hall.pack.question->content.size(), 1u);  // the spoken text is the quiz master's
  EXPECT_EQ(hall.pack.question->content[0].text, "Вопрос за 300");
  EXPECT_EQ(hall.pack.question->spoken, std::vector<std::string>{"Прочтите вслух"});
  EXPECT_EQ(hall.pack.question->rightAnswers, std::vector<std::string>{"Ответ 300"});
  // Picked but not begun: still lit.
  EXPECT_EQ(grid(hall)[0], "Реки: 100 200 300");

  // No start command is given: the press while the question is read is enough to begin it, and
  // that is what turns 300 into [300].
  answer(V::Yes);
  EXPECT_EQ(rig->row(0).score, 300);
  EXPECT_EQ(grid(hall)[0], "Реки: 100 200 [300]");
  // The box stays where the pack put it: the next cell says the price.
  EXPECT_EQ(rig->page.selection, 2);
  EXPECT_EQ(pick(0, 2).refusal, Refusal::CellPlayed);

  ASSERT_TRUE(pick(0, 0).accepted());
  answer(V::No);
  // A wrong answer costs the cell's price: 300 - 100 = 200.
  EXPECT_EQ(rig->row(0).score, 200);
  EXPECT_EQ(grid(hall)[0], "Реки: [100] 200 [300]");
}

TEST_F(OwnGamePack, TheHallSeesTheGridAgainOnceTheQuestionIsOver) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 0).accepted());
  const GameSnapshot& hall = rig->hall();
  EXPECT_FALSE(hall.pack.question->over);
  // A wrong answer while it is read leaves it to the others: not over.
  answer(V::No);
  // The phase alone does not tell whether a question is finished. After the wrong answer it is
  // back at Idle although the others may still answer, so the hall has to go by the over flag.
  EXPECT_EQ(rig->phase(), Phase::Idle);
  EXPECT_FALSE(hall.pack.question->over);
  answer(V::Yes, 2);
  EXPECT_TRUE(hall.pack.question->over);
  ASSERT_TRUE(pick(0, 1).accepted());
  EXPECT_FALSE(hall.pack.question->over);
  // Five seconds without a press end it too.
  rig->engine.OnStart();
  rig->run(5000);
  EXPECT_TRUE(hall.pack.question->over);
}

TEST_F(OwnGamePack, TheCheckboxDoublesThePacksPrices) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 1).accepted());
  // The tick doubles the prices to 200, 400 and 600 but keeps the chosen place. Without a pack the
  // same tick goes back to the first cost; here that would price the picked 200 cell as 200
  // instead of 400.
  rig->tick(true);
  EXPECT_EQ(rig->page.items, (std::vector<std::string>{"200", "400", "600"}));
  EXPECT_EQ(rig->page.selection, 1);
  answer(V::Yes);
  EXPECT_EQ(rig->row(0).score, 400);
}

TEST_F(OwnGamePack, RoundsChangeAndTheFinalTakesTheStakeEntered) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  // A cell is chosen in the first round so that the check after the round change can show that the
  // choice is dropped with it.
  ASSERT_TRUE(pick(0, 0).accepted());
  // The first number is the round the sender saw and the second the one it wants. The game is at
  // round 0, so {1, 0} is stale, while {0, 2} comes from the right round but asks for a third one
  // in a pack of two.
  EXPECT_EQ(rig->console.command(cmd::ChangeRound{1, 0}).refusal, Refusal::Stale);
  EXPECT_EQ(rig->console.command(cmd::ChangeRound{0, 2}).refusal, Refusal::NoSuchRound);
  ASSERT_TRUE(rig->console.command(cmd::ChangeRound{0, 1}).accepted());
  const GameSnapshot& hall = rig->hall();
  EXPECT_TRUE(hall.pack.finalRound);
  EXPECT_EQ(grid(hall), std::vector<std::string>{"Последняя тема: 0"});
  EXPECT_FALSE(hall.pack.question);  // a new round: no cell chosen
  // A click on the old round's grid is stale.
  EXPECT_EQ(rig->console.command(cmd::PickCell{0, 0, 1}).refusal, Refusal::Stale);

  ASSERT_TRUE(pick(0, 0).accepted());
  ASSERT_TRUE(hall.pack.question);
  EXPECT_NE(std::find(hall.pack.question->notes.begin(), hall.pack.question->notes.end(),
                      "финал: ставку каждого игрока вводите перед его ответом"),
            hall.pack.question->notes.end());
  // The stake comes after the pick and before the press: it takes the place of the cell's price of
  // 0, and the right answer then brings 150.
  ASSERT_TRUE(rig->console.command(cmd::EnterStake{150}).accepted());
  EXPECT_EQ(hall.stake, "150");
  EXPECT_EQ(hall.pack.question->stake, std::optional<std::int32_t>(150));
  answer(V::Yes);
  EXPECT_EQ(rig->row(0).score, 150);
  EXPECT_EQ(rig->console.command(cmd::EnterStake{-5}).refusal, Refusal::NoStake);
}

TEST_F(OwnGamePack, NoRiskCostsNothingWhenWrong) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(1, 1).accepted());
  EXPECT_EQ(rig->hall().pack.question->mark, "Вопрос без риска");
  answer(V::No);
  EXPECT_EQ(rig->row(0).score, 0);
  // The question goes on for the others, still without risk.
  answer(V::No, 2);
  EXPECT_EQ(rig->row(1).score, 0);
  // A simple question after it costs its price again.
  ASSERT_TRUE(pick(0, 0).accepted());
  // The no-risk rule has to end with its question: Ivan goes from 0 to -100 here, and would stay
  // at 0 if it leaked into the next cell.
  answer(V::No);
  EXPECT_EQ(rig->row(0).score, -100);
}

TEST_F(OwnGamePack, ASecretGoesToTheTeamTheQuizMasterPicksAtItsOwnPrice) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(1, 0).accepted());
  const GameSnapshot& hall = rig->hall();
  EXPECT_EQ(hall.pack.question->mark, "Кот в мешке");
  EXPECT_EQ(hall.pack.question->price, 250);
  EXPECT_EQ(hall.stake, "250");
  // The number is a row counted from 0, and only rows 0 to 2 are seated. Row 2 is Olga, who
  // presses button 3.
  EXPECT_EQ(rig->console.command(cmd::GiveQuestion{5}).refusal, Refusal::NoSuchTeam);
  ASSERT_TRUE(rig->console.command(cmd::GiveQuestion{2}).accepted());
  EXPECT_EQ(hall.pack.question->receiver, 2);
  // Another player's press is not judged; the receiver's is.
  rig->pressNow(1);
  // No verdict was scripted for this press, so the check is that no box opened at all. Ivan's
  // score is looked at again at the end, after the receiver has been judged.
  EXPECT_TRUE(rig->page.boxes.empty());
  answer(V::Yes, 3);
  EXPECT_EQ(rig->row(2).score, 250);
  EXPECT_EQ(rig->row(0).score, 0);
}

TEST_F(OwnGamePack, PackCommandsWaitForTheQuestionAndItsBox) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 0).accepted());
  // Keeps the verdict box open, so the game stays in Answering and the pack commands can be tried
  // while a verdict is due. Without it the press would be judged before the first of them is sent.
  rig->page.holdBoxes = true;
  rig->pressNow(1);
  ASSERT_EQ(rig->phase(), Phase::Answering);
  EXPECT_EQ(pick(0, 1).refusal, Refusal::VerdictPending);
  EXPECT_EQ(rig->console.command(cmd::ChangeRound{0, 1}).refusal, Refusal::VerdictPending);
  EXPECT_EQ(rig->console.command(openPack()).refusal, Refusal::VerdictPending);
  EXPECT_EQ(rig->console.command(cmd::GiveQuestion{1}).refusal, Refusal::VerdictPending);
  // The box is released and its verdict scripted before settle(), which lets the waiting box be
  // answered.
  rig->page.holdBoxes = false;
  rig->page.verdicts = {V::No};
  rig->settle();
  // The others' five seconds run: the question is still on.
  rig->engine.OnStart();
  ASSERT_EQ(rig->phase(), Phase::TimeCalled);
  // The sequence number serves as the test for "nothing happened": it must be the same after a
  // refused command.
  const std::uint64_t before = rig->hall().sequence;
  EXPECT_EQ(pick(0, 1).refusal, Refusal::QuestionRunning);
  EXPECT_EQ(rig->hall().sequence, before);  // refused: no fact
  // In a grid this command is refused as WrongPack when no question runs, so the answer here shows
  // that the running question is checked before the kind of pack.
  EXPECT_EQ(rig->console.command(cmd::NextQuestion{-1}).refusal, Refusal::QuestionRunning);
}

// One command that must be refused, with the reason expected. The game type also settles what is
// opened beforehand: the grid for OwnGame, the list for the other types.
struct Refused {
  const char* name;
  GameType type;
  bool open;  // the pack (or the list) is opened first
  ConsoleCommand command;
  Refusal why;
  // Lets the test framework print the case by its name instead of dumping the bytes of the struct.
  friend void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }
};

class PackRefusals : public ::testing::TestWithParam<Refused> {};

// Checks the reason and then that four things stand as before: the sequence number, the grid, the
// absence of a chosen question and the text of the state file.
TEST_P(PackRefusals, ChangeNothing) {
  const Refused& c = GetParam();
  Rig r(c.type);
  const bool ownGame = c.type == GameType::OwnGame;
  if (c.open) {
    ASSERT_TRUE(r.console.command(ownGame ? openPack() : openList()).accepted());
  }
  const std::vector<std::string> before = grid(r.hall());
  const std::uint64_t seq = r.hall().sequence;
  // A state file that does not exist is read as empty text, so a refused command that wrote a
  // first state would show up as a difference too.
  const std::string state = r.files.files.count(kStateFile) ? r.files.files.at(kStateFile) : "";
  EXPECT_EQ(r.console.command(c.command).refusal, c.why);
  EXPECT_EQ(r.hall().sequence, seq);
  EXPECT_EQ(grid(r.hall()), before);
  // Holds for the whole table because no case chooses a question before its command; a new case
  // that does so would need another check.
  EXPECT_EQ(r.hall().pack.question.has_value(), false);
  EXPECT_EQ(r.files.files.count(kStateFile) ? r.files.files.at(kStateFile) : "", state);
}

// The indexes sit just past the edge: the first round has themes 0 and 1, so theme 2 is no cell,
// and "Горы" has two prices, so its index 2 is none either. A freshly opened list stands at -1,
// which makes NextQuestion{1} stale. The names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, PackRefusals,
    ::testing::Values(
        Refused{"PickWithoutPack", GameType::OwnGame, false, cmd::PickCell{0, 0, 0},
                Refusal::NoPack},
        Refused{"ListInOwnGame", GameType::OwnGame, false, openList(), Refusal::WrongPack},
        Refused{"PackInBrainRing", GameType::BrainRing, false, openPack(), Refusal::WrongPack},
        Refused{"BothAtOnce", GameType::OwnGame, false,
                cmd::OpenPack{makePack(), makeList(), kPackPath}, Refusal::WrongPack},
        Refused{"EmptyPack", GameType::OwnGame, false,
                cmd::OpenPack{std::make_shared<pack::QuestionPack>(), nullptr, kPackPath},
                Refusal::WrongPack},
        Refused{"NoSuchTheme", GameType::OwnGame, true, cmd::PickCell{0, 2, 0},
                Refusal::NoSuchCell},
        Refused{"NoSuchPrice", GameType::OwnGame, true, cmd::PickCell{0, 1, 2},
                Refusal::NoSuchCell},
        Refused{"StakeWithoutCell", GameType::OwnGame, true, cmd::EnterStake{100},
                Refusal::NoQuestion},
        Refused{"NextInAGrid", GameType::OwnGame, true, cmd::NextQuestion{-1}, Refusal::WrongPack},
        Refused{"PickInAList", GameType::BrainRing, true, cmd::PickCell{0, 0, 0},
                Refusal::WrongPack},
        Refused{"NextFromAnotherPlace", GameType::BrainRing, true, cmd::NextQuestion{1},
                Refusal::Stale},
        Refused{"RevealBeforeTheFirst", GameType::MultiBrain, true, cmd::RevealQuestion{0},
                Refusal::NoQuestion},
        Refused{"AnswerBeforeTheFirst", GameType::Brainzion, true, cmd::AnswerToHall{true},
                Refusal::NoQuestion}),
    [](const ::testing::TestParamInfo<Refused>& info) { return info.param.name; });

TEST(ListPack, TheHallSeesTheTextWhenRevealedAndTheAnswerWhenTheQuizMasterWants) {
  Rig r(GameType::BrainRing);
  ASSERT_TRUE(r.console.command(openList()).accepted());
  const GameSnapshot& hall = r.hall();
  EXPECT_EQ(hall.pack.kind, PackView::Kind::List);
  EXPECT_EQ(hall.pack.listCount, 3);
  EXPECT_FALSE(hall.pack.question);
  // The number is the place the sender saw, not the place to go to. -1 means before the first
  // question, so this moves the list to place 0, which is question number 1.
  ASSERT_TRUE(r.console.command(cmd::NextQuestion{-1}).accepted());
  ASSERT_TRUE(hall.pack.question);
  EXPECT_EQ(hall.pack.question->number, 1);
  EXPECT_FALSE(hall.pack.question->shown);
  EXPECT_EQ(hall.pack.question->rightAnswers, std::vector<std::string>{"Ответ 1"});
  // A second "Вопрос" from the screen that saw the list before the first is stale.
  EXPECT_EQ(r.console.command(cmd::NextQuestion{-1}).refusal, Refusal::Stale);
  // The list is at place 0 by now, so revealing place 1 is refused as stale and not taken as a
  // jump ahead.
  EXPECT_EQ(r.console.command(cmd::RevealQuestion{1}).refusal, Refusal::Stale);
  ASSERT_TRUE(r.console.command(cmd::RevealQuestion{0}).accepted());
  EXPECT_TRUE(hall.pack.question->shown);
  EXPECT_EQ(hall.pack.question->content.at(0).text, "Текст 1");
  EXPECT_EQ(r.console.command(cmd::RevealQuestion{0}).refusal, Refusal::Unchanged);
  EXPECT_FALSE(hall.pack.question->answerToHall);
  ASSERT_TRUE(r.console.command(cmd::AnswerToHall{true}).accepted());
  EXPECT_TRUE(hall.pack.question->answerToHall);
  // Moving on hides both the text and the answer again. If either flag were carried over, the hall
  // would see the next question too early.
  ASSERT_TRUE(r.console.command(cmd::NextQuestion{0}).accepted());
  EXPECT_FALSE(hall.pack.question->shown);
  EXPECT_FALSE(hall.pack.question->answerToHall);
  ASSERT_TRUE(r.console.command(cmd::NextQuestion{1}).accepted());
  // The list has been through places 0, 1 and 2, and 2 is the last of its three questions.
  EXPECT_EQ(r.console.command(cmd::NextQuestion{2}).refusal, Refusal::EndOfList);
}

// The record's question lines, decoded.
std::vector<rec::Question> recordedQuestions(const MemoryFileSystem& fs) {
  // Keeps the file's order and passes over lines that do not decode or hold another kind of entry.
  // A record that was not written at all makes at() throw, which fails the test.
  std::vector<rec::Question> out;
  const std::string& text = fs.files.at("game-record.jsonl");
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const auto line = decodeRecordLine(std::string_view(text).substr(at, end - at));
    if (line && std::holds_alternative<rec::Question>(*line))
      out.push_back(std::get<rec::Question>(*line));
    // Steps past the newline. Text that ends in one leaves at equal to its size, and the loop
    // stops.
    at = end + 1;
  }
  return out;
}

TEST_F(OwnGamePack, TheRecordNamesEachQuestionOfThePack) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(1, 1).accepted());
  answer(V::Yes);
  ASSERT_TRUE(rig->console.command(cmd::ChangeRound{0, 1}).accepted());
  ASSERT_TRUE(pick(0, 0).accepted());
  ASSERT_TRUE(rig->console.command(cmd::EnterStake{70}).accepted());
  answer(V::No);
  const auto lines = recordedQuestions(rig->files);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].pack, "Кубок");
  // The record counts rounds from 1, while the commands count them from 0.
  EXPECT_EQ(lines[0].roundNo, 1);
  EXPECT_EQ(lines[0].round, "Первый раунд");
  EXPECT_EQ(lines[0].theme, "Горы");
  EXPECT_EQ(lines[0].price, std::optional<std::int32_t>(200));
  EXPECT_EQ(lines[1].round, "Финал");
  EXPECT_EQ(lines[1].theme, "Последняя тема");
  // The stake entered is what the question was played for.
  EXPECT_EQ(lines[1].price, std::optional<std::int32_t>(70));
}

// Follows the points from the record to the reports. Ivan wins 300 in "Реки" and loses 250 in
// "Горы"; Petr wins 250 in "Горы" and 40 in the final. By theme that is 300, -250, 0 and 0, 250,
// 40.
TEST_F(OwnGamePack, ResultsAddUpPointsByThemeAndRound) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 2).accepted());
  answer(V::Yes);  // Ivan +300 in "Реки"
  ASSERT_TRUE(pick(1, 0).accepted());
  answer(V::No);      // Ivan -250 in "Горы" (the secret's own price)
  answer(V::Yes, 2);  // Petr +250 there
  // An undone verdict takes its points off its theme again.
  ASSERT_TRUE(pick(0, 0).accepted());
  answer(V::Yes, 2);
  // Takes back Petr's 100 for the first cell of "Реки". His total for that theme must be 0 again,
  // though the question itself was played.
  rig->console.undo();
  ASSERT_TRUE(rig->console.command(cmd::ChangeRound{0, 1}).accepted());
  ASSERT_TRUE(pick(0, 0).accepted());
  ASSERT_TRUE(rig->console.command(cmd::EnterStake{40}).accepted());
  answer(V::Yes, 2);  // Petr +40 in the final
  std::vector<RecordLine> lines;
  const std::string& text = rig->files.files.at("game-record.jsonl");
  // Unlike recordedQuestions(), this keeps entries of all kinds, because the results are computed
  // from presses, verdicts and undos as well as from questions.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (auto l = decodeRecordLine(std::string_view(text).substr(at, end - at))) lines.push_back(*l);
    at = end + 1;
  }
  const Results r = computeResults(lines, "game-record.jsonl");
  EXPECT_EQ(r.themes, (std::vector<std::string>{"Первый раунд: Реки", "Первый раунд: Горы",
                                                "Финал: Последняя тема"}));
  EXPECT_EQ(r.rounds, (std::vector<std::string>{"Первый раунд", "Финал"}));
  const auto team = [&r](const std::string& name) {
    for (const TeamResult& t : r.standings)
      if (t.name == name) return t;
    // An unknown name gives an empty result, so the comparison with the expected points fails
    // instead of reading past the standings.
    return TeamResult{};
  };
  EXPECT_EQ(team("Ivan").pointsByTheme, (std::vector<std::int32_t>{300, -250, 0}));
  EXPECT_EQ(team("Petr").pointsByTheme, (std::vector<std::int32_t>{0, 250, 40}));
  EXPECT_EQ(team("Petr").pointsByRound, (std::vector<std::int32_t>{250, 40}));
  // The reports name them.
  const std::string json = jsonReport(r);
  EXPECT_NE(json.find("\"themes\":[\"Первый раунд: Реки\",\"Первый раунд: Горы\","),
            std::string::npos);
  EXPECT_NE(json.find("\"points_by_theme\":[0,250,40]"), std::string::npos);
  EXPECT_NE(htmlReport(r, ReportLanguage::Russian).find("<h2>Очки по темам</h2>"),
            std::string::npos);
  // The standings' CSV: a column per round, then per theme, for each team.
  const std::string csv = standingsCsvReport(r, ReportLanguage::Russian);
  // Cuts from the first place where the text occurs up to the line break. For a team this may
  // begin in the middle of its line, after earlier columns, which is why the checks below look at
  // how the line ends. No match gives an empty string.
  const auto csvLine = [&csv](const std::string& start) {
    const std::size_t at = csv.find(start);
    return at == std::string::npos ? std::string() : csv.substr(at, csv.find("\r\n", at) - at);
  };
  EXPECT_NE(csvLine("Место").find(";Очки по раундам: Первый раунд;Очки по раундам: Финал;"
                                  "Очки по темам: Первый раунд: Реки;"
                                  "Очки по темам: Первый раунд: Горы;"
                                  "Очки по темам: Финал: Последняя тема"),
            std::string::npos)
      << csv;
  // Rounds come before themes: 300 - 250 = 50 for the first round and 0 for the final, then 300,
  // -250 and 0 by theme.
  EXPECT_TRUE(csvLine("Ivan").ends_with(";50;0;300;-250;0")) << csvLine("Ivan");
  EXPECT_TRUE(csvLine("Petr").ends_with(";250;40;0;250;40")) << csvLine("Petr");
  // Two games summed add up by name.
  const Results both = sumResults({r, r});
  EXPECT_EQ(both.themes, r.themes);
  EXPECT_EQ(both.standings.front().pointsByRound, (std::vector<std::int32_t>{500, 80}));
}

TEST(ListPackRecord, NamesTheListsQuestionByItsNumber) {
  Rig r(GameType::BrainRing);
  r.team(0, "A", 1);
  r.team(1, "B", 2);
  ASSERT_TRUE(r.console.command(cmd::OpenPack{nullptr, makeList(), kListPath}).accepted());
  ASSERT_TRUE(r.console.command(cmd::NextQuestion{-1}).accepted());
  ASSERT_TRUE(r.console.command(cmd::NextQuestion{0}).accepted());
  r.console.startQuestion();
  const auto lines = recordedQuestions(r.files);
  // Two steps through the list and one start give one line, for number 2: stepping past a question
  // does not record it, starting it does.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pack, "Ринг");
  EXPECT_EQ(lines[0].number, 2);
  EXPECT_TRUE(lines[0].theme.empty());
}

// --- Remembered beside the log ---

const std::string kStatePath = "game-pack.state";

TEST_F(OwnGamePack, ARestartResumesAtTheSameGridWithTheSameCellsPlayed) {
  EXPECT_EQ(rig->console.packToResume(), std::nullopt);
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 1).accepted());
  answer(V::Yes);
  ASSERT_TRUE(pick(1, 1).accepted());
  // Killed here: the files as they stand.
  const MemoryFileSystem left = rig->files;
  // Taken by value before the rig is replaced, so it can still be compared with the new rig's
  // grid.
  const std::vector<std::string> before = grid(rig->hall());
  rig = std::make_unique<Rig>(Rig::settingsFor(GameType::OwnGame, "CON"), left);
  seat(*rig);
  // The new console knows the path from the files alone, but the grid comes back only when that
  // pack is opened again. Once it is open there is nothing left to resume, and the answer is
  // empty.
  EXPECT_EQ(rig->console.packToResume(), std::optional<std::string>(kPackPath));
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  EXPECT_EQ(rig->console.packToResume(), std::nullopt);
  EXPECT_EQ(grid(rig->hall()), before);
  // The 200 in "Горы" was picked but not begun, so it comes back chosen and still lit, while the
  // 200 in "Реки" comes back dark.
  EXPECT_EQ(grid(rig->hall()), (std::vector<std::string>{"Реки: 100 [200] 300", "Горы: 100 200"}));
  // The chosen cell is chosen again, at its price.
  ASSERT_TRUE(rig->hall().pack.question);
  EXPECT_EQ(rig->hall().pack.question->themeName, "Горы");
  EXPECT_EQ(rig->hall().stake, "200");
  EXPECT_EQ(pick(0, 1).refusal, Refusal::CellPlayed);
}

TEST_F(OwnGamePack, AnotherFileStartsAfresh) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 1).accepted());
  answer(V::Yes);
  // The new rig is fully built before the assignment destroys the old one, so the old rig's files
  // can still be read here.
  rig = std::make_unique<Rig>(Rig::settingsFor(GameType::OwnGame, "CON"), rig->files);
  seat(*rig);
  // The content is the same as before and only the path differs. The cell for 200 had been played
  // under the old path and must be lit again.
  ASSERT_TRUE(
      rig->console.command(cmd::OpenPack{makePack(), nullptr, "/packs/другой.siq"}).accepted());
  EXPECT_EQ(grid(rig->hall())[0], "Реки: 100 200 300");
}

TEST_F(OwnGamePack, AKillInTheMiddleOfASaveResumesAtTheStateBefore) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  ASSERT_TRUE(pick(0, 0).accepted());
  answer(V::Yes);
  // The next cell goes dark; the process dies just before the state's rename.
  std::optional<MemoryFileSystem> left;
  // The hook runs before the file operation, so the copy still holds the state file as the
  // previous save left it. The test on left keeps the first such rename; a later save would
  // otherwise overwrite the copy with a newer state.
  rig->disk.beforeCall = [&](FaultyFileSystem::Op op, const std::string& path) {
    if (op == FaultyFileSystem::Op::Rename && path.find(kStatePath) != std::string::npos && !left)
      left = rig->files;
  };
  ASSERT_TRUE(pick(0, 2).accepted());
  answer(V::Yes);
  ASSERT_TRUE(left);
  rig = std::make_unique<Rig>(Rig::settingsFor(GameType::OwnGame, "CON"), *left);
  seat(*rig);
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  // The pick before had been written whole; the dark cell after it was not.
  EXPECT_EQ(grid(rig->hall())[0], "Реки: [100] 200 300");
}

TEST_F(OwnGamePack, AStateThatCannotBeWrittenIsToldAndTheGameGoesOn) {
  ASSERT_TRUE(rig->console.command(openPack()).accepted());
  // The new state gets into place by a rename, so a failed one must leave this earlier text as it
  // was, not cut short or empty.
  const std::string written = rig->files.files.at(kStatePath);
  rig->disk.failNext(FaultyFileSystem::Op::Rename, "No space left on device");
  ASSERT_TRUE(pick(0, 0).accepted());
  EXPECT_NE(rig->out.str().find("Question pack state not written: game-pack.state"),
            std::string::npos);
  EXPECT_EQ(rig->files.files.at(kStatePath), written);
  answer(V::Yes);
  EXPECT_EQ(rig->row(0).score, 100);
  // The next save writes the whole state again.
  const std::vector<pack::CellRef> played{{0, 0, 0}};
  // A cell is given as round, theme and question. The save after the failed one holds the full
  // list of played cells, so nothing has to be made up for the state that was lost.
  EXPECT_EQ(pack::decodePackState(rig->files.files.at(kStatePath))->played, played);
}

TEST(ListPackResume, TheListGoesOnAtItsPlaceWithTheTextAsTheHallHadIt) {
  auto r = std::make_unique<Rig>(GameType::MultiBrain);
  ASSERT_TRUE(r->console.command(openList()).accepted());
  ASSERT_TRUE(r->console.command(cmd::NextQuestion{-1}).accepted());
  ASSERT_TRUE(r->console.command(cmd::NextQuestion{0}).accepted());
  ASSERT_TRUE(r->console.command(cmd::RevealQuestion{1}).accepted());
  // The new rig gets no NextQuestion or RevealQuestion, so the place and the shown text that
  // follow can only come from the files.
  r = std::make_unique<Rig>(Rig::settingsFor(GameType::MultiBrain, "CON"), r->files);
  ASSERT_TRUE(r->console.command(openList()).accepted());
  ASSERT_TRUE(r->hall().pack.question);
  EXPECT_EQ(r->hall().pack.question->number, 2);
  EXPECT_TRUE(r->hall().pack.question->shown);
}

struct Damaged {
  const char* name;
  std::string text;
  friend void PrintTo(const Damaged& c, std::ostream* os) { *os << c.name; }
};

class PackStateText : public ::testing::TestWithParam<Damaged> {};

// Damage of these kinds gives no state at all rather than the lines that could still be read: half
// a state would bring back a grid with the wrong cells lit.
TEST_P(PackStateText, IsNoStateWhenNotWhole) {
  EXPECT_EQ(pack::decodePackState(GetParam().text), std::nullopt);
}

// A complete state, which the damage cases are cut from. The path is escaped to stay on one line:
// %25 stands for a percent sign and %0A for a line break. Played cells come in threes, so "0 0 1 1
// 2 0" is {0, 0, 1} and {1, 2, 0}. The last four characters are the closing "end" and its newline.
const std::string kWhole =
    "buzzpanel-pack 1\nkind grid\npath /p/a%25b%0Ac.siq\nround 1\nplayed 0 0 1 1 2 0\n"
    "chosen 1 2 0\nend\n";

// Torn drops the closing line, and NoEnd has an empty line in its place. BadCell gives two numbers
// where a cell needs three. AfterTheEnd shows that the closing line must really be the last: text
// after it spoils a state that was otherwise whole.
INSTANTIATE_TEST_SUITE_P(
    Damage, PackStateText,
    ::testing::Values(Damaged{"Empty", ""}, Damaged{"Torn", kWhole.substr(0, kWhole.size() - 4)},
                      Damaged{"NoEnd", kWhole.substr(0, kWhole.size() - 4) + "\n"},
                      Damaged{"OtherVersion", "buzzpanel-pack 2\nkind grid\npath x\nend\n"},
                      Damaged{"NoPath", "buzzpanel-pack 1\nkind grid\nend\n"},
                      Damaged{"BadCell", "buzzpanel-pack 1\nkind grid\npath x\nplayed 0 1\nend\n"},
                      Damaged{"NegativeRound",
                              "buzzpanel-pack 1\nkind grid\npath x\nround -1\nend\n"},
                      Damaged{"AfterTheEnd", kWhole + "round 2\n"}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return info.param.name; });

TEST(PackStateText, ReadsBackWhatItWrites) {
  const auto s = pack::decodePackState(kWhole);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->path, "/p/a%b\nc.siq");
  EXPECT_EQ(s->round, 1);
  EXPECT_EQ(s->played, (std::vector<pack::CellRef>{{0, 0, 1}, {1, 2, 0}}));
  EXPECT_EQ(s->chosen, (pack::CellRef{1, 2, 0}));
  // Encoding gives back the very same text, so the order of the lines and the escaping are fixed
  // and not just readable.
  EXPECT_EQ(pack::encodePackState(*s), kWhole);
  // A list keeps a place and whether its text was revealed instead of a round and cells. The path
  // here has letters outside ASCII, which must survive the round trip too.
  pack::PackState list;
  list.kind = pack::PackState::Kind::List;
  list.path = "ринг.txt";
  list.listPosition = 4;
  list.revealed = true;
  EXPECT_EQ(pack::decodePackState(pack::encodePackState(list)), list);
}

}  // namespace
}  // namespace buzz::testing
