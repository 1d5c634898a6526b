#pragma once

#include <memory>

#include "engine/GameFormat.h"
#include "engine/QuestionEngine.h"

namespace buzz {

// The engine with the rules of deps.ctx's format.
std::unique_ptr<QuestionEngine> makeQuestionEngine(const EngineDeps& deps);

}  // namespace buzz
