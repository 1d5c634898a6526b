#pragma once

#include <QString>
#include <memory>

namespace buzz {
class Console;
namespace pack {
class SiqFile;
}
}  // namespace buzz

// Reads a question pack file and gives it to the console (cmd::OpenPack): a
// ".siq" package for a grid format, any other file as a question list. The
// package's archive stays open in `keep` for its pictures. Returns the
// reader's or the console's words when it could not be opened ("" when it
// was); nothing is thrown.
class PackOpener {
 public:
  static QString open(buzz::Console& console, const QString& path,
                      std::shared_ptr<buzz::pack::SiqFile>& keep);
};
