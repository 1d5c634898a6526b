#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace buzzrelay {

// The relay's configuration file (/etc/buzzpanel-relay/relay.conf under
// systemd): one `key = value` a line, each key a command-line option without
// its "--" (listen, tls-cert, tls-key, host, grace, max-rooms,
// rooms-per-address, nats, lease). Blank lines and lines whose first character that is
// not a space is '#' are skipped; a value is the rest of the line after the
// '=', without the spaces around it, never quoted. Only host may be given
// more than once. The file must be UTF-8.
//
// The command line wins: an option it gives replaces the file's (all of the
// file's host lines, when it names a host). The file's options reach the
// program as the command-line arguments they stand for, so main's own checks
// judge both; the file's values are checked here too, so an error names the
// file and the line.
class RelayConfig {
 public:
  struct Entry {
    QString key;
    QString value;
    int line = 0;  // 1-based
  };

  // Parses text read from path (path only names the file in errors). On an
  // error: nothing, and "PATH:LINE: why" in error.
  static std::optional<RelayConfig> parse(const QByteArray& text, const QString& path,
                                          QString* error);
  // Reads and parses path; "PATH: why" when it cannot be read.
  static std::optional<RelayConfig> read(const QString& path, QString* error);

  // Takes "--config FILE" out of args, reads FILE, and puts its options
  // before the rest as "--key" "value" pairs, leaving out those args gives.
  // args without --config are left alone. False, with the reason in error
  // (naming the file and the line when the file is at fault), when --config
  // lacks its value or is given twice, or the file does not read.
  static bool expand(QStringList& args, QString* error);

  // The keys a file may hold, in the order of the usage text.
  static QStringList keys();

  const std::vector<Entry>& entries() const { return entries_; }
  // The entries as arguments, without those whose option commandLine gives.
  QStringList argumentsBefore(const QStringList& commandLine) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace buzzrelay
