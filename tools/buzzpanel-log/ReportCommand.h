#pragma once

// `buzzpanel-log report`: the results of one or more game records as CSV,
// HTML or JSON. args are the words after "report". Returns the exit code:
// 0 done, 2 a usage error or a record that cannot be read, 3 the output
// cannot be written. Messages go to stderr, prefixed "buzzpanel-log: ".
int runReport(int argc, char** argv);
