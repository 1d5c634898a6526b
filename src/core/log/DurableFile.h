#pragma once

#include <cstdint>
#include <functional>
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

// Told where appended bytes go and what they are, before any is written.
using BeforeAppend = std::function<void(std::uint64_t offset, std::string_view bytes)>;

// Appends bytes to the file at path (made if missing) and makes them durable:
// synced, and for a new file its folder synced too. When the file does not
// end in '\n' (a line torn by a crash), lineEnd is put in front of bytes, so
// the torn line cannot swallow them; bytes is left holding exactly what was
// written. beforeWrite may be null. Returns the offset the bytes start at.
// Throws ScoreLogError(path, cause) when any step fails (open, write, sync,
// close, folder sync): the bytes are then cut back off (a file the call made
// is removed), so a failure leaves the file as it was unless that fails too,
// never a change that was reported failed yet comes back at the next read.
std::uint64_t appendDurably(FileSystem& fs, const std::string& path, std::string& bytes,
                            std::string_view lineEnd, const BeforeAppend* beforeWrite);

}  // namespace buzz
