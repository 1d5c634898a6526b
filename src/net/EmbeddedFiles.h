#pragma once

#include <QByteArray>

namespace buzznet {

// The pages the server hands out: a fixed table built into the program. A
// request's path is only ever compared with the table's entries; nothing
// outside it can be named.
class EmbeddedFiles {
 public:
  struct File {
    QByteArray body;
    QByteArray contentType;
  };
  // The file served at path ("/", "/board", ...), or false when there is none.
  static bool find(const QByteArray& path, File& out);
};

}  // namespace buzznet
