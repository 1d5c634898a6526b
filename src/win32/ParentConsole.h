#pragma once

// A window program on Windows has no standard output unless it was
// redirected. Called first in main: when stdout or stderr goes nowhere and
// the program was started from a terminal, both go to that terminal, so
// --help and --version print there. Output redirected to a file or a pipe
// (and Wine's, which is the Unix side's) stays where it is.
void attachParentConsole();
