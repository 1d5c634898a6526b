#pragma once

// `buzzpanel-log report`: the results of one or more game records as CSV
// (the events, or the standings), HTML, JSON or PDF. args are the words after
// "report". Returns the exit code: 0 done (a torn last line, which a crash
// leaves, is told and passed over); 1 a record is damaged, empty or of a
// newer version, each told as FILE:LINE: reason, and no report is written;
// 2 a usage error or a record that cannot be read; 3 the output cannot be
// written. Messages go to stderr, prefixed "buzzpanel-log: ".
int runReport(int argc, char** argv);
