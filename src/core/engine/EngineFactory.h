#pragma once

#include <memory>

#include "engine/QuestionEngine.h"

namespace buzz {

// The engine with the rules of deps.ctx.gameType.
std::unique_ptr<QuestionEngine> makeQuestionEngine(const EngineDeps& deps);

}  // namespace buzz
