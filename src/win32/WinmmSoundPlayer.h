#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/SoundPlayer.h"

// Sound cues through winmm's PlaySound, from memory, asynchronously: a new cue
// cuts off the one playing, a missing file plays nothing. A cue is looked up
// in the given folders in order (an empty entry: the working directory at the
// time of the cue, so a quiz master's own sounds win). Each file is read once
// and kept, as PlaySound reads the memory while the cue plays. A sound of its
// own (playFile) plays from its file, and only a RIFF WAVE one: winmm's
// PlaySound decodes nothing else.
class WinmmSoundPlayer : public buzz::SoundPlayer {
 public:
  explicit WinmmSoundPlayer(std::vector<std::wstring> searchDirs);
  ~WinmmSoundPlayer() override;
  WinmmSoundPlayer(const WinmmSoundPlayer&) = delete;
  WinmmSoundPlayer& operator=(const WinmmSoundPlayer&) = delete;

  void play(const std::string& fileName) override;
  bool playFile(const std::string& path) override;
  void stop() override;

  // The file a cue would play now (UTF-8 name), empty when there is none.
  std::wstring resolve(const std::string& fileName) const;
  // The file of the last cue handed to winmm, for tests and diagnostics.
  const std::wstring& lastStarted() const { return lastStarted_; }

 private:
  std::vector<std::wstring> dirs_;
  std::map<std::wstring, std::vector<char>> loaded_;
  std::wstring lastStarted_;
};
