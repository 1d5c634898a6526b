#pragma once

#include <cstddef>
#include <string>

namespace buzz {

class FileSystem;

// A save killed before its rename leaves its new file beside the log. This
// removes, from the folder of the log at logPath, exactly the regular files
// named <log name>.saving.<pid>.<n> (pid and n decimal digits as a save
// writes them: no sign, no leading zero, pid not 0 and within 32 bits) whose
// pid is not a process running on this machine, never this process's own.
// Every other file is left alone. Returns how many were removed; one that
// cannot be removed stays and is not counted. Throws ScoreLogError(logPath,
// cause) when the folder cannot be listed. Meant for start-up, before the
// first save.
std::size_t removeStaleSaveFiles(FileSystem& fs, const std::string& logPath);

}  // namespace buzz
