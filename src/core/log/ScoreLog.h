#pragma once

#include <string>
#include <string_view>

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
  // created the file). A write that fails part-way is cut back off the file.
  void appendLogLine(int index, const TeamRecord& row) override;

  // The log as the editor shows it: every line (empty ones included) followed
  // by CR LF. Creates an empty file when none exists.
  std::string readText() const;

  // Replaces the log with the editor's text, converted by fileBytesFromEditorText.
  // Written to a new file beside the log (<log>.saving.<pid>.<n>, created
  // exclusively; a name in use is passed over), synced, then renamed
  // over it and the folder synced. On failure before the rename the old log is
  // untouched and the new file removed; when only the last folder sync fails
  // the new text is in place but the error is still thrown.
  void saveText(std::string_view editorText);

  // Each CR LF-separated piece of text becomes one line ending in CR LF, blank
  // ones included; a final CR LF adds no empty line; a last piece without one
  // gets it. A lone LF inside a piece is written as CR LF, as a text-mode write
  // would. Empty text gives an empty file.
  static std::string fileBytesFromEditorText(std::string_view text);

 private:
  std::string path_;
  FileSystem& fs_;
};

}  // namespace buzz
