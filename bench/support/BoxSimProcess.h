#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <cstdio>

namespace buzz::bench {

// Starts the box simulator (BOXSIM_PATH, the benchmark's compile definition)
// on a pseudo-terminal at linkPath and drops its log as it comes, so the pipe
// never fills. False, with a line on stderr naming who, when it did not start.
inline bool startBoxSim(QProcess& sim, const QString& linkPath, const char* who) {
  sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  sim.start(QStringLiteral(BOXSIM_PATH), {QStringLiteral("--link"), linkPath});
  if (!sim.waitForStarted(5000) || !sim.waitForReadyRead(5000)) {
    std::fprintf(stderr, "%s: the simulator did not start\n", who);
    return false;
  }
  sim.readLine();
  QObject::connect(&sim, &QProcess::readyReadStandardOutput,
                   [&sim] { sim.readAllStandardOutput(); });
  return true;
}

}  // namespace buzz::bench
