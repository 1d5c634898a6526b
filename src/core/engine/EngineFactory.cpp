/*
 * Describes the built-in quiz formats as constant data and creates the engine that plays the
 * chosen one. Each descriptor carries its engine's maker in makeEngine, so choosing a format also
 * chooses its rules and no switch is needed. The catalog is put together from the four descriptors
 * on first use and then shared. Lookups scan it by type or key and hand out pointers to those
 * descriptors, while makeQuestionEngine starts from the format the context holds.
 */
#include "engine/EngineFactory.h"

#include "console/AppContext.h"
#include "engine/BrainzionEngine.h"
#include "engine/FormatWords.h"
#include "engine/OwnGameEngine.h"
#include "engine/RingEngine.h"

#include <stdexcept>
#include <string>

namespace buzz {

namespace {

// Gives each engine class the same signature, returning it as a QuestionEngine, so that a
// descriptor can hold it in makeEngine.
template <typename Engine>
std::unique_ptr<QuestionEngine> make(const EngineDeps& deps) {
  return std::make_unique<Engine>(deps);
}

// BrainzionEngine takes the position in valueItems plus one as its clock speed: a blitz selects
// position 2, x3. The items must keep this order and agree with kMaxSpeed, 4.
const GameFormat kBrainzion{
    .type = GameType::Brainzion,
    .key = "brainzion",
    .name = BUZZ_FORMAT_WORD("GameFormat", "Брейнцион"),
    .englishName = "Brainzion",
    .valueItems = {"x1", "x2", "x3", "x4"},
    .checkbox = true,
    .money = true,
    .words = {.start = BUZZ_FORMAT_WORD("GameFormat", "Старт"),
              .valueCaption = BUZZ_FORMAT_WORD("GameFormat", "скорость"),
              .checkbox = BUZZ_FORMAT_WORD("GameFormat", "блиц")},
    .makeEngine = make<BrainzionEngine>,
};

const GameFormat kBrainRing{
    .type = GameType::BrainRing,
    .key = "brainring",
    .name = BUZZ_FORMAT_WORD("GameFormat", "Брейн-Ринг"),
    .englishName = "Brain Ring",
    .teamCount = 2,
    .buttonCount = 2,
    .valueItems = {"1", "2", "3"},
    .layout = GameFormat::Layout::TwoTeams,
    .callsTime = true,
    .pressSound = "hammer",
    .makeEngine = make<BrainRingEngine>,
};

const GameFormat kOwnGame{
    .type = GameType::OwnGame,
    .key = "owngame",
    .name = BUZZ_FORMAT_WORD("GameFormat", "Своя Игра"),
    .englishName = "Own Game",
    .valueItems = {"10", "20", "30", "40", "50"},
    .checkbox = true,
    .participants = true,
    .pack = GameFormat::Pack::Grid,
    .words = {.start = BUZZ_FORMAT_WORD("GameFormat", "Время!"),
              .valueCaption = BUZZ_FORMAT_WORD("GameFormat", "стоимость вопроса")},
    .makeEngine = make<OwnGameEngine>,
};

const GameFormat kMultiBrain{
    .type = GameType::MultiBrain,
    .key = "multibrain",
    .name = BUZZ_FORMAT_WORD("GameFormat", "Мультибрейн"),
    .englishName = "Multibrain",
    .valueItems = {"1", "2", "3"},
    .callsTime = true,
    .words = {.start = BUZZ_FORMAT_WORD("GameFormat", "Вопрос"),
              .callTime = BUZZ_FORMAT_WORD("GameFormat", "Время!"),
              .valueCaption = BUZZ_FORMAT_WORD("GameFormat", "на кону")},
    .makeEngine = make<MultiBrainEngine>,
};

FormatCatalog builtInCatalog() {
  FormatCatalog c;
  for (const GameFormat* f : {&kBrainzion, &kBrainRing, &kOwnGame, &kMultiBrain}) c.add(*f);
  return c;
}

}  // namespace

const FormatCatalog& FormatCatalog::builtIn() {
  // Built once, on the first call. Pointers from find stay valid because the descriptors have
  // static storage.
  static const FormatCatalog catalog = builtInCatalog();
  return catalog;
}

// For callers that need the format to exist: throws where find would return null.
const GameFormat& FormatCatalog::builtIn(GameType type) {
  const GameFormat* f = builtIn().find(type);
  if (f == nullptr)
    throw std::out_of_range("no built-in format has the number " +
                            std::to_string(static_cast<int>(type)));
  return *f;
}

const GameFormat* FormatCatalog::find(GameType type) const {
  for (const GameFormat* f : formats_) {
    if (f->type == type) return f;
  }
  return nullptr;
}

const GameFormat* FormatCatalog::find(std::string_view key) const {
  for (const GameFormat* f : formats_) {
    if (f->key == key) return f;
  }
  return nullptr;
}

std::unique_ptr<QuestionEngine> makeQuestionEngine(const EngineDeps& deps) {
  return deps.ctx.format().makeEngine(deps);
}

}  // namespace buzz
