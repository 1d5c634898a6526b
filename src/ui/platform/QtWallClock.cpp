#include "platform/QtWallClock.h"

#include <QDateTime>
#include <QTimeZone>

std::string QtWallClock::localNow() {
  const QDateTime now = QDateTime::currentDateTime();
  // A fixed offset, so the ISO text carries it ("+03:00"); local time alone has none.
  return now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}
