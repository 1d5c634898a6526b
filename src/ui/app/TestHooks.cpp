/*
 * Reads the environment at each call; only the exact lower-case value counts.
 */
#include "app/TestHooks.h"

#include <QString>
#include <QtGlobal>

namespace buzzui {

bool autoAnswerDialogs() {
  return qEnvironmentVariable("BUZZPANEL_TEST_AUTOANSWER") == "yes";
}

}  // namespace buzzui
