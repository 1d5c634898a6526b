/*
 * Answers a request path from a fixed table, reading the matching Qt resource whole on each call.
 */
#include "EmbeddedFiles.h"

#include <QFile>
#include <array>

namespace buzznet {

namespace {

struct Entry {
  const char* path;
  const char* resource;
  const char* contentType;
};

// Paths must match exactly, so "/board" is found while "/board/" is not. The resource names are
// Latin-1, as find converts them.
constexpr std::array<Entry, 7> kFiles{{
    {"/", ":/buzznet/player.html", "text/html; charset=utf-8"},
    {"/board", ":/buzznet/board.html", "text/html; charset=utf-8"},
    {"/host", ":/buzznet/host.html", "text/html; charset=utf-8"},
    {"/host.js", ":/buzznet/host.js", "text/javascript; charset=utf-8"},
    {"/player.js", ":/buzznet/player.js", "text/javascript; charset=utf-8"},
    {"/board.js", ":/buzznet/board.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/buzznet/style.css", "text/css; charset=utf-8"},
}};

}  // namespace

bool EmbeddedFiles::find(const QByteArray& path, File& out) {
  for (const Entry& e : kFiles) {
    if (path != e.path) continue;
    QFile f(QString::fromLatin1(e.resource));
    // out is written only after the resource opens, so a false return leaves it as the caller had
    // it.
    if (!f.open(QIODevice::ReadOnly)) return false;
    out.body = f.readAll();
    out.contentType = e.contentType;
    return true;
  }
  return false;
}

}  // namespace buzznet
