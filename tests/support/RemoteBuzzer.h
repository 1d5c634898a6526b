#pragma once

#include "link/SourceDescriptor.h"
#include "support/FakeSource.h"

namespace buzz::testing {

// A button source the core has never heard of (a buzzer on the quiz master's
// desk, say), filled by hand as FakeSource is. Its descriptor is all it tells
// the console, so nothing outside this file names it. commonClock: its stamps
// are another clock's, mapped onto the console's.
class RemoteBuzzer : public FakeSource {
 public:
  static constexpr SourceDescriptor kDescriptor{"remote-buzzer", "(выносная кнопка)", false};

  explicit RemoteBuzzer(bool commonClock = false)
      : FakeSource(SourceDescriptor{kDescriptor.key, kDescriptor.mark, commonClock}) {}
};

}  // namespace buzz::testing
