// The Windows ports that need no device: which file a cue plays (the
// working folder's own WAVs win over the default set), the device path a
// port name opens, and a port that is not there. Built with mingw-w64 and
// run under Wine by tests/windows/wine_core.sh.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "Win32PortOpener.h"
#include "WinmmSoundPlayer.h"

namespace fs = std::filesystem;

namespace {

struct PathCase {
  const char* name;
  const wchar_t* device;
};

class DevicePathTest : public testing::TestWithParam<PathCase> {};

TEST_P(DevicePathTest, NameToDevice) {
  EXPECT_EQ(Win32PortOpener::devicePath(GetParam().name), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Names, DevicePathTest,
                         testing::Values(PathCase{"COM1", L"\\\\.\\COM1"},
                                         PathCase{"com12", L"\\\\.\\com12"},
                                         PathCase{"\\\\.\\COM7", L"\\\\.\\COM7"},
                                         PathCase{"COM", L"COM"}, PathCase{"COMX1", L"COMX1"}));

TEST(Win32PortOpenerTest, AbsentPortOpensToNothing) {
  Win32PortOpener opener;
  EXPECT_EQ(opener.open("COM199", 57600), nullptr);
}

class CueLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("buzz-cues-" + std::to_string(GetCurrentProcessId()));
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "sounds");
    previous_ = fs::current_path();
    fs::current_path(root_ / "work");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  static void write(const fs::path& p) { std::ofstream(p, std::ios::binary) << "RIFF"; }

  fs::path root_, previous_;
};

TEST_F(CueLookupTest, WorkingFolderWinsThenDefaultsThenNothing) {
  WinmmSoundPlayer player({L"", (root_ / "sounds").wstring()});
  write(root_ / "sounds" / "beep.wav");
  EXPECT_EQ(fs::path(player.resolve("beep.wav")), root_ / "sounds" / "beep.wav");

  // Dropped into the working folder mid-game, it wins from the next cue on.
  write(root_ / "work" / "beep.wav");
  EXPECT_TRUE(fs::equivalent(player.resolve("beep.wav"), root_ / "work" / "beep.wav"));
  player.play("beep.wav");
  EXPECT_TRUE(fs::equivalent(player.lastStarted(), root_ / "work" / "beep.wav"));

  // A cue with no file anywhere plays nothing.
  EXPECT_TRUE(player.resolve("hammer.wav").empty());
  player.play("hammer.wav");
  EXPECT_TRUE(fs::equivalent(player.lastStarted(), root_ / "work" / "beep.wav"));
}

}  // namespace
