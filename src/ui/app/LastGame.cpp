#include "app/LastGame.h"

#include <QSettings>

#include "app/UserSettings.h"

namespace {

const QString kFormat = QStringLiteral("game/format");
const QString kPort = QStringLiteral("game/port");
// Per format, so another format starts from where it was left, not from this one's item.
QString valueKey(buzz::GameType type) {
  return QStringLiteral("valueBox%1/position").arg(static_cast<int>(type));
}
QString doubledKey(buzz::GameType type) {
  return QStringLiteral("valueBox%1/doubled").arg(static_cast<int>(type));
}

constexpr int kMaxPortLength = 255;
constexpr int kMaxPosition = 9;  // the longest box has five items

}  // namespace

LastGame::LastGame(const QString& file) : settings_(openUserSettings(file)) {}

LastGame::~LastGame() = default;

int LastGame::format() const {
  bool ok = false;
  const int f = settings_->value(kFormat).toInt(&ok);
  return ok && f >= 1 && f <= 4 ? f : 0;
}

QString LastGame::port() const {
  const QString p = settings_->value(kPort).toString();
  return plausiblePort(p) ? p : QString();
}

std::optional<buzz::ValueBoxChoice> LastGame::valueBox(buzz::GameType type) const {
  bool ok = false;
  const int position = settings_->value(valueKey(type)).toInt(&ok);
  if (!ok || position < 0 || position > kMaxPosition) return std::nullopt;
  return buzz::ValueBoxChoice{position, settings_->value(doubledKey(type)).toBool()};
}

void LastGame::rememberChoice(int format, const QString& port) {
  settings_->setValue(kFormat, format);
  settings_->setValue(kPort, port);
  settings_->sync();
}

void LastGame::rememberValueBox(buzz::GameType type, const buzz::ValueBoxChoice& choice) {
  settings_->setValue(valueKey(type), choice.position);
  settings_->setValue(doubledKey(type), choice.doubled);
  // A crash a moment later must still find it.
  settings_->sync();
}

bool LastGame::plausiblePort(const QString& port) {
  if (port.isEmpty() || port.size() > kMaxPortLength) return false;
  for (QChar c : port) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  for (const char* name : {"COM1", "COM2", "CON"}) {
    if (port.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
  }
  // The settings file is outside input: only names the dialog could have
  // given come back to it, and through it to the port opener.
  return port.contains(QLatin1Char('/')) || port.startsWith(QLatin1String("\\\\.\\"));
}
