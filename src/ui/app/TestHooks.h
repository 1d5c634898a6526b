#pragma once

namespace buzzui {

// Test-only: with BUZZPANEL_TEST_AUTOANSWER=yes in the environment the console
// answers its own dialogs ("Войти" in the game selection, "Да" in verdict
// boxes, OK in the others) a moment after they open, through the same buttons
// a quiz master clicks. Scripted end-to-end runs use it; nobody else should.
bool autoAnswerDialogs();
// How long an auto-answered box stays open, in milliseconds.
constexpr int kAutoAnswerDelayMs = 300;

}  // namespace buzzui
