#include "log/DurableFile.h"

#include <memory>

#include "log/ScoreLogError.h"
#include "log/ScoreLogFormat.h"
#include "platform/FileSystem.h"
#include "platform/PathParts.h"

namespace buzz {
namespace {

// A new file for the rewrite is only ever created exclusively; a name left by
// an earlier crash (or in use by a second console) is passed over.
constexpr int kTempAttempts = 100;

void check(const IoStatus& s, const std::string& path, const std::string& what = "") {
  if (!s.ok()) throw ScoreLogError(path, what + s.text());
}

}  // namespace

void replaceFileDurably(FileSystem& fs, const std::string& path, std::string_view bytes) {
  const std::string stem = path + std::string(kSavingInfix) + std::to_string(fs.processId()) + ".";
  std::unique_ptr<WritableFile> f;
  std::string tmp;
  for (int attempt = 0; attempt < kTempAttempts && !f; ++attempt) {
    tmp = stem + std::to_string(attempt);
    const IoStatus s = fs.createNew(tmp, path, f);
    if (!s.ok() && s.kind() != IoStatus::Kind::AlreadyExists) {
      throw ScoreLogError(path, "cannot create " + tmp + ": " + s.text());
    }
  }
  if (!f) throw ScoreLogError(path, "no free name for the new file beside it");

  IoStatus s = f->append(bytes);
  if (s.ok()) s = f->sync();
  if (s.ok()) s = f->close();
  if (s.ok()) s = fs.renameReplacing(tmp, path);
  if (!s.ok()) {
    f.reset();  // closed before the removal, which Windows needs
    static_cast<void>(fs.removeFile(tmp));
    throw ScoreLogError(path, s.text());
  }
  if (const IoStatus synced = fs.syncFolder(PathParts::of(path).folder); !synced.ok()) {
    throw ScoreLogError(path, "cannot sync its folder: " + synced.text());
  }
}

std::uint64_t appendDurably(FileSystem& fs, const std::string& path, std::string& bytes,
                            std::string_view lineEnd, const BeforeAppend* beforeWrite) {
  std::unique_ptr<WritableFile> f;
  bool created = false;
  check(fs.openAppendable(path, f, created), path);
  std::uint64_t size = 0;
  check(f->size(size), path);
  if (size > 0) {
    char last = 0;
    std::size_t got = 0;
    check(f->readAt(size - 1, &last, 1, got), path);
    if (got == 1 && last != '\n') bytes.insert(0, lineEnd);
  }
  if (beforeWrite != nullptr && *beforeWrite) (*beforeWrite)(size, bytes);

  // Whatever fails from here on, the caller is told the append failed and
  // undoes its change; bytes left behind would bring the change back at the
  // next start. So they go again: a file this call made is removed (its
  // folder may never have been synced), others are cut back, reopened when
  // the close was what failed. Should that fail too, a partial line is still
  // ended by the next append's fresh line.
  auto undoAppend = [&](const IoStatus& cause, const std::string& what) {
    if (created) {
      f.reset();  // closed before the removal, which Windows needs
      static_cast<void>(fs.removeFile(path));
    } else {
      bool made = false;
      if (!f) static_cast<void>(fs.openAppendable(path, f, made));
      if (f && f->truncate(size).ok()) static_cast<void>(f->sync());
      if (f) static_cast<void>(f->close());
    }
    throw ScoreLogError(path, what + cause.text());
  };
  if (const IoStatus written = f->append(bytes); !written.ok()) undoAppend(written, "");
  if (const IoStatus synced = f->sync(); !synced.ok()) undoAppend(synced, "");
  const IoStatus closed = f->close();
  f.reset();  // closed whatever the result
  if (!closed.ok()) undoAppend(closed, "");
  // A new directory entry is durable only once its folder is.
  if (created) {
    if (const IoStatus synced = fs.syncFolder(PathParts::of(path).folder); !synced.ok())
      undoAppend(synced, "cannot sync its folder: ");
  }
  return size;
}

}  // namespace buzz
