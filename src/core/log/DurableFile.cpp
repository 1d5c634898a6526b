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

}  // namespace buzz
