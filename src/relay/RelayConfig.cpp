/*
 * Reads key = value lines into checked entries and turns them into command-line arguments.
 * expand() drives it: it finds --config in the arguments, has read() load the file and parse()
 * check it line by line, then puts the entries the command line does not override before the
 * remaining arguments. The first bad line ends parsing with an error that names it, so a config is
 * whole or absent. One key table decides which names are known, how each value is checked and
 * which may repeat.
 */
#include "RelayConfig.h"

#include <QFile>
#include <QHostAddress>
#include <QSet>
#include <QStringDecoder>

namespace buzzrelay {

namespace {

enum class Kind { Listen, Text, Host, Positive };

struct Key {
  const char* name;
  Kind kind;
  bool repeatable;
};

// The command line's options (main.cpp), but --config itself.
constexpr Key kKeys[] = {
    {"listen", Kind::Listen, false},
    {"tls-cert", Kind::Text, false},
    {"tls-key", Kind::Text, false},
    {"host", Kind::Host, true},
    {"grace", Kind::Positive, false},
    {"max-rooms", Kind::Positive, false},
    {"rooms-per-address", Kind::Positive, false},
    {"nats", Kind::Text, false},
    {"lease", Kind::Positive, false},
};

// The match is exact, case included; the pointer is into the static table, null for an unknown
// name.
const Key* findKey(const QString& name) {
  for (const Key& k : kKeys)
    if (name == QLatin1String(k.name)) return &k;
  return nullptr;
}

// The same forms main.cpp takes; empty when value is one.
QString valueProblem(const Key& key, const QString& value) {
  switch (key.kind) {
    case Kind::Listen: {
      // The last colon parts address and port, as IPv6 has colons of its own: "[::1]:8090" gives
      // "::1" and 8090.
      const int colon = value.lastIndexOf(QLatin1Char(':'));
      QString host = value.left(colon);
      if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
      bool ok = false;
      const uint port = value.mid(colon + 1).toUInt(&ok);
      // colon is -1 when there is none and 0 for ":443"; both are refused, as is "localhost:443",
      // whose host is no address literal.
      if (colon <= 0 || !ok || port > 65535 || QHostAddress(host).isNull())
        return QStringLiteral("wants ADDR:PORT, as 0.0.0.0:443 or [::1]:8090");
      return {};
    }
    case Kind::Host:
      // A colon is fine only within a bare IPv6 address: "::1" passes, "example.org:443" does not.
      if (value.contains(QLatin1Char(':')) && QHostAddress(value).isNull())
        return QStringLiteral("wants a name without a port");
      return {};
    case Kind::Positive: {
      bool ok = false;
      // toInt gives 0 for text and for a number too large for int, so both fail along with 0 and
      // below.
      if (value.toInt(&ok) <= 0 || !ok) return QStringLiteral("wants a whole number above 0");
      return {};
    }
    case Kind::Text:
      return {};
  }
  return {};
}

QString at(const QString& path, int line, const QString& why) {
  return path + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + why;
}

}  // namespace

std::optional<RelayConfig> RelayConfig::parse(const QByteArray& text, const QString& path,
                                              QString* error) {
  RelayConfig config;
  const QList<QByteArray> lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    const int number = i + 1;
    QByteArray raw = lines[i];
    if (raw.endsWith('\r')) raw.chop(1);
    // A new decoder for each line, so state left by one line cannot affect the next.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString line = utf8.decode(raw);
    if (utf8.hasError()) {
      if (error) *error = at(path, number, QStringLiteral("not UTF-8"));
      return std::nullopt;
    }
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    // Split at the first '=', so a value may hold more of them.
    const int eq = trimmed.indexOf(QLatin1Char('='));
    if (eq < 0) {
      if (error) *error = at(path, number, QStringLiteral("not key = value: ") + trimmed);
      return std::nullopt;
    }
    const QString name = trimmed.left(eq).trimmed();
    const QString value = trimmed.mid(eq + 1).trimmed();
    const Key* key = findKey(name);
    if (key == nullptr) {
      if (error)
        *error = at(path, number,
                    QStringLiteral("unknown key \"%1\" (known: %2)")
                        .arg(name, keys().join(QStringLiteral(", "))));
      return std::nullopt;
    }
    if (value.isEmpty()) {
      if (error) *error = at(path, number, name + QStringLiteral(" has no value"));
      return std::nullopt;
    }
    if (!key->repeatable) {
      for (const Entry& e : config.entries_) {
        if (e.key == name) {
          if (error)
            *error = at(path, number,
                        QStringLiteral("%1 given again (first on line %2)")
                            .arg(name, QString::number(e.line)));
          return std::nullopt;
        }
      }
    }
    const QString problem = valueProblem(*key, value);
    if (!problem.isEmpty()) {
      if (error)
        *error = at(path, number, QStringLiteral("%1 %2, not \"%3\"").arg(name, problem, value));
      return std::nullopt;
    }
    config.entries_.push_back({name, value, number});
  }
  return config;
}

// An empty file is no error: it gives a config without entries.
std::optional<RelayConfig> RelayConfig::read(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = path + QStringLiteral(": cannot read: ") + file.errorString();
    return std::nullopt;
  }
  return parse(file.readAll(), path, error);
}

bool RelayConfig::expand(QStringList& args, QString* error) {
  const QString option = QStringLiteral("--config");
  const int first = args.indexOf(option);
  if (first < 0) return true;
  if (args.indexOf(option, first + 1) >= 0) {
    if (error) *error = QStringLiteral("--config given twice");
    return false;
  }
  if (first + 1 >= args.size()) {
    if (error) *error = QStringLiteral("--config needs a file");
    return false;
  }
  const QString path = args[first + 1];
  const std::optional<RelayConfig> config = read(path, error);
  if (!config) return false;
  QStringList rest = args;
  rest.remove(first, 2);
  // With grace = 60 and nats = x in the file, "--config f --grace 30" becomes "--nats x --grace
  // 30". args is assigned only here, so a failure leaves it as it was.
  args = config->argumentsBefore(rest) + rest;
  return true;
}

QStringList RelayConfig::keys() {
  QStringList names;
  for (const Key& k : kKeys) names << QLatin1String(k.name);
  return names;
}

QStringList RelayConfig::argumentsBefore(const QStringList& commandLine) const {
  // Options, as main reads them: each followed by its value.
  QSet<QString> given;
  // Steps by pairs from the first element, so the list must start with an option, not the
  // program's name; a last one without a value is passed over.
  for (int i = 0; i + 1 < commandLine.size(); i += 2) given.insert(commandLine[i]);
  QStringList out;
  for (const Entry& e : entries_) {
    const QString option = QStringLiteral("--") + e.key;
    if (given.contains(option)) continue;
    out << option << e.value;
  }
  return out;
}

}  // namespace buzzrelay
