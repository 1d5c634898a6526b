#pragma once

#include <QStringList>

namespace buzz::bench {

// bench-relay --scale: rooms of a console and 8 phones against 3 relay
// replicas joined by a nats-server (both started here, on loopback), beside
// the same rooms on one relay without NATS, at each step of rooms; the
// clients spread over --workers processes of bench-relay --worker. Prints the
// figures; returns the exit status (1: a step could not run or failed).
int runScale(const QStringList& args);

// bench-relay --worker: one share of those rooms (ScaleLoad). Prints
// "ready" once its rooms are open, waits for "go" on stdin, runs the
// window, writes its hop histograms to --out and prints "done" with its
// counts.
int runScaleWorker(const QStringList& args);

}  // namespace buzz::bench
