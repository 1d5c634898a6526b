/*
 * Picks the rules of a game by the type in the context and hands the caller sole ownership of a
 * new engine. The type is read once per call, so an engine already made does not follow a later
 * change of it.
 */
#include "engine/EngineFactory.h"

#include "console/AppContext.h"
#include "engine/BrainzionEngine.h"
#include "engine/OwnGameEngine.h"
#include "engine/RingEngine.h"

namespace buzz {

std::unique_ptr<QuestionEngine> makeQuestionEngine(const EngineDeps& deps) {
  switch (deps.ctx.gameType) {
    case GameType::Brainzion:
      return std::make_unique<BrainzionEngine>(deps);
    case GameType::BrainRing:
      return std::make_unique<BrainRingEngine>(deps);
    case GameType::OwnGame:
      return std::make_unique<OwnGameEngine>(deps);
    case GameType::MultiBrain:
      return std::make_unique<MultiBrainEngine>(deps);
  }
  // Out-of-range values never come from the selection dialog.
  return std::make_unique<BrainzionEngine>(deps);
}

}  // namespace buzz
