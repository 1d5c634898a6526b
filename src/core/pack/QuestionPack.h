#pragma once

// A "Своя Игра" question package as the console plays it: rounds of themes of
// priced questions, each with what the hall is shown and what only the quiz
// master sees. Plain data, no Qt: the readers in src/pack fill it from a SIQ
// file (versions 4 and 5), the console and the screens read it.
//
// Contract of a package a reader hands out:
// - Every text is UTF-8, trimmed of the XML's surrounding white space; an
//   absent text is empty, never a placeholder.
// - Media are never held here: a ContentItem names its entry inside the
//   package (`entry`), decoded from the zip's URI encoding, with '/' between
//   folders ("Images/Снимок6.PNG"). The reader that made the package opens it
//   on demand (SiqFile::readEntry in src/pack), so a package of gigabytes
//   costs only its texts in memory. Every entry named here was present in the
//   archive when it was read; a reference to a missing entry is refused with
//   the read, not left for the screen to find.
// - Authors and sources are resolved: a link to the package's global list
//   ("@id", "@id#page") is replaced by the entry's text (with ", page"), and
//   a level that names none inherits its parent's (package -> round -> theme
//   -> question), so every level's lists are the ones to show for it.
// - Prices and stakes are in the package's own points, as written.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace buzz::pack {

// One piece of what a question shows, in the order the package shows them.
struct ContentItem {
  enum class Kind {
    Text,   // `text` is shown (or said: Placement::Replic)
    Image,  // `entry` is a picture
    Audio,  // `entry` is a sound
    Video,  // `entry` is a video
    Html,   // `entry` is an HTML page (version 5's Html folder)
  };
  // Where it goes: on the hall's screen, spoken by the quiz master (a text
  // the hall does not see), or a sound under what the screen shows.
  enum class Placement { Screen, Replic, Background };

  Kind kind = Kind::Text;
  Placement placement = Placement::Screen;
  std::string text;   // Kind::Text only
  std::string entry;  // media: the entry's decoded name in the package
  // Media the package links to outside itself (a URL as written); `entry` is
  // then empty. Nothing is ever fetched: a screen may show it as a link.
  std::string url;
  // How long it is shown or played, when the package says so.
  std::optional<std::int32_t> durationMs;
  // A sound or video the question waits for before it goes on (the default);
  // false: the question goes on while it plays.
  bool waitForFinish = true;
};

// The prices a player may choose from: `minimum` to `maximum` in steps of
// `step`; step 0 offers only the two ends.
struct PriceRange {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::int32_t step = 0;
};

// "Кот в мешке": the question is given away to another player.
struct SecretQuestion {
  // When the receiver learns the price: after the hand-over (the default),
  // before it (everyone sees it on the grid), or it is played without the
  // question being shown first ("never" in version 4).
  enum class Disclosure { AfterTransfer, BeforeTransfer, NoQuestion };
  // Who may receive it: anyone but the one who opened it, or anyone.
  enum class Receiver { ExceptCurrent, Any };

  std::string theme;  // the theme it is really in; empty: the cell's theme
  // The price it is played for: one value, or a choice for the receiver.
  // Neither: the cell's price.
  std::optional<std::int32_t> price;
  std::optional<PriceRange> choice;
  Receiver receiver = Receiver::ExceptCurrent;
  Disclosure disclosure = Disclosure::AfterTransfer;
};

struct Question {
  enum class Kind {
    Simple,  // first to press answers
    Stake,   // "Аукцион": the players bid for it
    Secret,  // "Кот в мешке": see `secret`
    NoRisk,  // "Вопрос без риска": a wrong answer costs nothing
    Other,   // a type of the package's own: `typeName` says which
  };

  std::int32_t price = 0;
  Kind kind = Kind::Simple;
  // The type as the package names it ("forAll", "sponsored"...); empty for
  // a simple question. Kept for Kind::Other, so a screen can say what it is.
  std::string typeName;
  std::optional<SecretQuestion> secret;  // set exactly when kind == Secret

  std::vector<ContentItem> content;        // the question, in order
  std::vector<ContentItem> answerContent;  // shown with the answer (may be empty)
  std::vector<std::string> rightAnswers;   // at least one unless the package lacks it
  std::vector<std::string> wrongAnswers;   // answers not to accept
  std::string comment;                     // for the hall after the answer
  std::string hostComment;                 // for the quiz master only
  std::vector<std::string> authors;        // resolved and inherited
  std::vector<std::string> sources;        // resolved and inherited
};

struct Theme {
  std::string name;
  std::string comment;
  std::vector<std::string> authors;  // resolved and inherited
  std::vector<std::string> sources;  // resolved and inherited
  std::vector<Question> questions;   // in the package's order (the grid's row)
};

struct Round {
  std::string name;
  bool final = false;  // the final round: one question per theme, themes struck out
  std::string comment;
  std::vector<std::string> authors;  // resolved and inherited
  std::vector<std::string> sources;  // resolved and inherited
  std::vector<Theme> themes;         // the grid's rows
};

struct QuestionPack {
  int formatVersion = 5;  // the SIQ version it was read from: 4 or 5
  std::string name;
  std::string id;          // as written; may be empty
  std::string date;        // as written ("01.02.2024"); may be empty
  std::string publisher;   // may be empty
  std::string difficulty;  // as written; may be empty
  std::string logoEntry;   // the logo's entry, or empty
  std::vector<std::string> tags;
  std::string comment;
  std::vector<std::string> authors;  // resolved
  std::vector<std::string> sources;  // resolved
  std::vector<Round> rounds;
};

}  // namespace buzz::pack
