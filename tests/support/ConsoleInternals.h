#pragma once

#include "console/Console.h"

namespace buzz {

// The console's parts, for tests and benchmarks that set a game up or look
// inside it directly. The front end has only Console's commands: this folder
// is not on its include path.
struct ConsoleInternals {
  static AppContext& context(Console& c) { return c.context(); }
  static TeamTable& teams(Console& c) { return c.teams(); }
  static QuestionEngine& engine(Console& c) { return c.engine(); }
  // The publishing side of the facts, for a second engine on the same console.
  static GameFacts& facts(Console& c) { return c.publishedFacts(); }
};

}  // namespace buzz
