#include "WinmmSoundPlayer.h"

// windows.h first: mmsystem.h needs its types.
#include <windows.h>
// (kept apart so sorting leaves the order)
#include <mmsystem.h>

#include <fstream>
#include <iterator>

namespace {

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

bool isFile(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring joined(std::wstring dir, const std::wstring& name) {
  if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
  return dir + name;
}

bool isWave(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  char head[12] = {};
  in.read(head, sizeof head);
  return in.gcount() == sizeof head && std::string(head, 4) == "RIFF" &&
         std::string(head + 8, 4) == "WAVE";
}

}  // namespace

WinmmSoundPlayer::WinmmSoundPlayer(std::vector<std::wstring> searchDirs)
    : dirs_(std::move(searchDirs)) {}

WinmmSoundPlayer::~WinmmSoundPlayer() {
  // winmm may still read a cue's memory: stop it before the memory goes.
  PlaySoundW(nullptr, nullptr, 0);
}

std::wstring WinmmSoundPlayer::resolve(const std::string& fileName) const {
  const std::wstring name = widen(fileName);
  for (const std::wstring& dir : dirs_) {
    // Looked up at every cue: files dropped into the working directory mid-game count.
    const std::wstring path = joined(dir, name);
    if (isFile(path)) return path;
  }
  return {};
}

void WinmmSoundPlayer::play(const std::string& fileName) {
  const std::wstring path = resolve(fileName);
  if (path.empty()) return;
  auto it = loaded_.find(path);
  if (it == loaded_.end()) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return;
    it = loaded_.emplace(path, std::move(bytes)).first;
  }
  // SND_ASYNC returns at once and cuts off the cue playing; SND_NODEFAULT
  // keeps Windows' own chime out when the data cannot be played.
  PlaySoundW(reinterpret_cast<LPCWSTR>(it->second.data()), nullptr,
             SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
  lastStarted_ = path;
}

bool WinmmSoundPlayer::playFile(const std::string& path) {
  const std::wstring file = widen(path);
  if (!isFile(file) || !isWave(file)) return false;
  if (!PlaySoundW(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT)) return false;
  lastStarted_ = file;
  return true;
}

void WinmmSoundPlayer::stop() {
  PlaySoundW(nullptr, nullptr, 0);
}
