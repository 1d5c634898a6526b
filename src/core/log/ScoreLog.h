#pragma once

#include <string>
#include <string_view>

#include "log/LogSink.h"
#include "log/ScoreLogFormat.h"

namespace buzz {

// The score log file: the durable append of changed rows, and the read and
// atomic rewrite the protocol page needs. Holds only the path: every operation
// opens the file, does its work and closes it again. Texts are the file's own
// bytes (Windows-1251 names, CR LF line ends); the front end converts.
//
// Every failure to open, write, sync or rename throws ScoreLogError(path,
// cause) with the system's description of the cause; nothing that failed is
// ever reported as done.
class ScoreLog : public LogSink {
 public:
  // path is used as given; the console passes "scores.log" (working directory).
  explicit ScoreLog(std::string path = std::string(kScoreLogFileName));
  ~ScoreLog() override = default;

  const std::string& path() const { return path_; }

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
  // Written to a new file beside the log, synced, then renamed over it and the
  // folder synced. On failure the old log is untouched and the new file removed.
  void saveText(std::string_view editorText);

  // Each CR LF-separated piece of text becomes one line ending in CR LF, blank
  // ones included; a final CR LF adds no empty line; a last piece without one
  // gets it. A lone LF inside a piece is written as CR LF, as a text-mode write
  // would. Empty text gives an empty file.
  static std::string fileBytesFromEditorText(std::string_view text);

 protected:
  // Moves the finished new file over the log, replacing it in one step.
  // Virtual only so tests can make this step fail; throws ScoreLogError.
  virtual void replaceFile(const std::string& from, const std::string& to);

 private:
  std::string path_;
};

}  // namespace buzz
