#include "app/LastGame.h"

#include <QSettings>

#include "app/UserSettings.h"

namespace {

const QString kFormat = QStringLiteral("game/format");
const QString kPort = QStringLiteral("game/port");
const QString kPosition = QStringLiteral("/position");
const QString kDoubled = QStringLiteral("/doubled");
// Per format, so another format starts from where it was left, not from this one's item.
QString valueGroup(const buzz::GameFormat& format) {
  return QStringLiteral("valueBox/") +
         QString::fromUtf8(format.key.data(), static_cast<qsizetype>(format.key.size()));
}
// Where earlier versions kept a built-in format's box; empty for any other format.
QString numberedGroup(const buzz::GameFormat& format) {
  const buzz::GameFormat* builtIn = buzz::FormatCatalog::builtIn().find(format.key);
  if (builtIn == nullptr || builtIn->type != format.type) return QString();
  return QStringLiteral("valueBox%1").arg(static_cast<int>(format.type));
}

constexpr int kMaxPortLength = 255;
constexpr int kMaxPosition = 9;  // the longest box has five items

}  // namespace

LastGame::LastGame(const QString& file, const buzz::FormatCatalog& catalog)
    : settings_(openUserSettings(file)), catalog_(catalog) {}

LastGame::~LastGame() = default;

const buzz::GameFormat* LastGame::format() const {
  const QString stored = settings_->value(kFormat).toString();
  bool ok = false;
  const int number = stored.toInt(&ok);
  if (ok) {
    // An earlier version's number: only the built-in four were ever written.
    const buzz::GameFormat* builtIn =
        number >= 1 && number <= 4
            ? buzz::FormatCatalog::builtIn().find(static_cast<buzz::GameType>(number))
            : nullptr;
    return builtIn != nullptr ? catalog_.find(builtIn->key) : nullptr;
  }
  return catalog_.find(stored.toStdString());
}

QString LastGame::port() const {
  const QString p = settings_->value(kPort).toString();
  return plausiblePort(p) ? p : QString();
}

std::optional<buzz::ValueBoxChoice> LastGame::valueBox(const buzz::GameFormat& format) const {
  QString group = valueGroup(format);
  if (!settings_->contains(group + kPosition)) group = numberedGroup(format);
  if (group.isEmpty()) return std::nullopt;
  bool ok = false;
  const int position = settings_->value(group + kPosition).toInt(&ok);
  if (!ok || position < 0 || position > kMaxPosition) return std::nullopt;
  return buzz::ValueBoxChoice{position, settings_->value(group + kDoubled).toBool()};
}

void LastGame::rememberChoice(const buzz::GameFormat& format, const QString& port) {
  settings_->setValue(
      kFormat, QString::fromUtf8(format.key.data(), static_cast<qsizetype>(format.key.size())));
  settings_->setValue(kPort, port);
  settings_->sync();
}

void LastGame::rememberValueBox(const buzz::GameFormat& format,
                                const buzz::ValueBoxChoice& choice) {
  const QString group = valueGroup(format);
  settings_->setValue(group + kPosition, choice.position);
  settings_->setValue(group + kDoubled, choice.doubled);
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
