#pragma once

#include <string>

namespace buzz {

// The folder and the name of a UTF-8 path, split at its last separator ('/';
// on Windows also '\\' and a drive's ':'). Plain string work: the Windows
// std::filesystem would read a narrow path in the ANSI code page.
struct PathParts {
  std::string folder;  // "." when the path has no folder part
  std::string name;

  static PathParts of(const std::string& path) {
#ifdef _WIN32
    const auto at = path.find_last_of("/\\:");
#else
    const auto at = path.find_last_of('/');
#endif
    if (at == std::string::npos) return {".", path};
    // The root ("/", "C:\\") keeps its separator; a drive alone ("C:") is a folder.
    std::size_t folderEnd = at == 0 ? 1 : at;
#ifdef _WIN32
    if (path[at] == ':' || (at == 2 && path[1] == ':')) folderEnd = at + 1;
#endif
    return {path.substr(0, folderEnd), path.substr(at + 1)};
  }
};

}  // namespace buzz
