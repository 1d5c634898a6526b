#pragma once

#include <string>
#include <string_view>

namespace buzz {

class FileSystem;

// Replaces the file at path with bytes in one step: they are written to a
// new file beside it (<path>.saving.<pid>.<n>, created exclusively; a name in
// use is passed over), synced, renamed over path, and the folder synced. On
// failure before the rename the old file is untouched and the new one
// removed; when only the last folder sync fails the new bytes are in place but
// the error is still thrown. Throws ScoreLogError(path, cause).
void replaceFileDurably(FileSystem& fs, const std::string& path, std::string_view bytes);

}  // namespace buzz
