#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/DurableFile.h"
#include "log/LogSink.h"

namespace buzz {

class FileSystem;

// The score log file: the durable append of changed rows, and the read and
// atomic rewrite the protocol page needs. Holds only the path and the file
// system: every operation opens the file, does its work and closes it again.
// Texts are the file's own bytes (Windows-1251 names, CR LF line ends); the
// front end converts.
//
// Every failure to open, write, sync or rename throws ScoreLogError(path,
// cause) with the system's description of the cause; nothing that failed is
// ever reported as done.
class ScoreLog : public LogSink {
 public:
  // path is used as given; the console passes "scores.log" (working
  // directory). fs is not owned and must outlive the log.
  ScoreLog(std::string path, FileSystem& fs);
  ~ScoreLog() override = default;

  const std::string& path() const { return path_; }
  FileSystem& fileSystem() const { return fs_; }

  // Appends LogLine::format(index, row) + CR LF, creating the file when
  // missing. When the file does not end with LF (hand edit, cut-off write) a
  // CR LF goes first so the new line stands on its own. On return the line is
  // on stable storage (the file synced, and its folder too when this call
  // created the file). An append that fails at any step is cut back off the
  // file (see appendDurably).
  void appendLogLine(int index, const TeamRecord& row) override;

  // Called with the byte offset the new bytes go to and the exact bytes
  // (a leading CR LF included), after the file is open and before anything is
  // written. May throw to stop the append with nothing written.
  using BeforeWrite = BeforeAppend;
  // Appends the lines of these rows with one write and one sync, as
  // appendLogLine does one line.
  void appendLogLines(const std::vector<std::pair<int, TeamRecord>>& rows,
                      const BeforeWrite& beforeWrite = nullptr);
  // Where the bytes of the last append that returned begin (a CR LF it put
  // first included) and end; 0 before the first.
  std::uint64_t startOfLastAppend() const { return startOfLastAppend_; }
  std::uint64_t endOfLastAppend() const { return startOfLastAppend_ + lastAppend_.size(); }
  // The exact bytes of the last append that returned.
  const std::string& bytesOfLastAppend() const { return lastAppend_; }

  // The log as the editor shows it, in UTF-8: every line (empty ones
  // included) followed by CR LF. Creates an empty file when none exists.
  std::string readText() const;

  // Replaces the log with the editor's UTF-8 text, in Windows-1251 and
  // converted by fileBytesFromEditorText, as replaceFileDurably does
  // (DurableFile.h). Returns the new file's size. Throws ScoreLogError with
  // the file untouched when the text holds a character the code page lacks
  // (the editor checks first and says where).
  std::uint64_t saveText(std::string_view editorText);

  // Each CR LF-separated piece of text becomes one line ending in CR LF, blank
  // ones included; a final CR LF adds no empty line; a last piece without one
  // gets it. A lone LF inside a piece is written as CR LF, as a text-mode write
  // would. Empty text gives an empty file.
  static std::string fileBytesFromEditorText(std::string_view text);

 private:
  void appendBytes(std::string bytes, const BeforeWrite* beforeWrite);

  std::string path_;
  FileSystem& fs_;
  std::uint64_t startOfLastAppend_ = 0;
  std::string lastAppend_;
};

}  // namespace buzz
