// The libevdev implementation as far as a machine without input devices
// allows: folders without event devices, a node the user may not read, and
// the Buzz! lamps on a sysfs tree laid out as the kernel lays it.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "EvdevDeviceList.h"
#include "EvdevLamps.h"

namespace buzz {
namespace {

namespace fs = std::filesystem;

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/buzz-evdev-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  void TearDown() override { fs::remove_all(root); }
  static void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  static std::string read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  fs::path root;
};

using EvdevScan = TempDir;

TEST_F(EvdevScan, FoldersWithoutEventDevicesGiveNothingAndSayNothing) {
  write(root / "input" / "event0", "not a device");  // a plain file: no evdev ioctls
  write(root / "input" / "mouse0", "");
  fs::create_directories(root / "empty");
  for (const fs::path& dir : {root / "input", root / "empty", root / "missing"}) {
    EvdevDeviceList list({dir.string(), (root / "sys").string()});
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(list.scan({}).empty()) << dir;
      std::vector<std::string> messages;
      list.takeMessages(messages);
      EXPECT_TRUE(messages.empty()) << dir << ": " << (messages.empty() ? "" : messages[0]);
    }
  }
}

TEST_F(EvdevScan, ANodeWithButtonsTheUserMayNotReadIsNamedOnceWithItsGroup) {
  // Root reads anything: the scan runs in a child that is nobody.
  const group* g = nullptr;
  for (const char* name : {"input", "plugdev", "disk", "tty"}) {
    if ((g = ::getgrnam(name)) != nullptr) break;
  }
  ASSERT_NE(g, nullptr);
  const std::string groupName = g->gr_name;
  // What sysfs says of each node, readable by anyone: an arcade encoder
  // (BTN_TRIGGER..BTN_BASE6, bits 0x120..0x12b), a keyboard (KEY_ESC..KEY_A
  // only), and one sysfs knows nothing of.
  const fs::path sys = root / "sys";
  write(sys / "event3" / "device" / "capabilities" / "key", "fff00000000 0 0 0 0\n");
  write(sys / "event3" / "device" / "name", "DragonRise Inc.   Generic   USB  Joystick  \n");
  write(sys / "event4" / "device" / "capabilities" / "key", "7fffffff\n");
  for (const char* n : {"event3", "event4", "event6"}) {
    const fs::path node = root / "input" / n;
    write(node, "");
    ASSERT_EQ(::chown(node.c_str(), 0, g->gr_gid), 0);
    ASSERT_EQ(::chmod(node.c_str(), 0660), 0);
  }
  fs::permissions(root / "input", fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipefd[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
    EvdevDeviceList list({(root / "input").string(), sys.string()});
    std::string said;
    for (int i = 0; i < 3; ++i) {
      if (!list.scan({}).empty()) _exit(4);
      std::vector<std::string> messages;
      list.takeMessages(messages);
      for (const std::string& m : messages) said += m + "\n";
    }
    (void)!::write(pipefd[1], said.data(), said.size());
    _exit(0);
  }
  ::close(pipefd[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(pipefd[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  // The encoder and the unknown node, once each over three scans; not the keyboard.
  std::istringstream lines(said);
  std::vector<std::string> got;
  for (std::string l; std::getline(lines, l);) got.push_back(l);
  ASSERT_EQ(got.size(), 2u) << said;
  const std::string& encoder = got[0].find("event3") != std::string::npos ? got[0] : got[1];
  const std::string& unknown = &encoder == &got[0] ? got[1] : got[0];
  EXPECT_NE(encoder.find((root / "input" / "event3").string() + " (DragonRise"), std::string::npos)
      << encoder;
  EXPECT_NE(unknown.find((root / "input" / "event6").string()), std::string::npos) << unknown;
  EXPECT_EQ(said.find("event4"), std::string::npos) << said;
  EXPECT_NE(encoder.find("group '" + groupName + "'"), std::string::npos) << encoder;
  EXPECT_NE(encoder.find("usermod -aG " + groupName), std::string::npos) << encoder;
  EXPECT_NE(encoder.find("udev rule"), std::string::npos) << encoder;
}

// A Buzz! receiver's corner of sysfs: the event node's device is the input
// device, whose device is the HID device holding leds/.
class BuzzTree : public TempDir {
 protected:
  void SetUp() override {
    TempDir::SetUp();
    const fs::path hid = root / "devices/pci0000:00/usb1/1-2/1-2:1.0/0003:054C:1000.0001";
    const fs::path input = hid / "input" / "input7";
    fs::create_directories(input / "event5");
    fs::create_symlink("../../../0003:054C:1000.0001", input / "device");
    fs::create_symlink("../../input7", input / "event5" / "device");
    fs::create_directories(root / "class" / "input");
    fs::create_symlink(input / "event5", root / "class" / "input" / "event5");
    for (int h = 1; h <= 4; ++h) {
      brightness[h - 1] =
          hid / "leds" / ("0003:054C:1000.0001::buzz" + std::to_string(h)) / "brightness";
      write(brightness[h - 1], "0\n");
    }
  }
  EvdevLamps find() { return EvdevLamps::find((root / "class" / "input").string(), "event5"); }
  std::string shown() {
    std::string s;
    for (const auto& b : brightness) s += read(b).substr(0, 1);
    return s;
  }
  fs::path brightness[4];
};

TEST_F(BuzzTree, LampsAreFoundBehindTheEventNodeAndWrittenOnChangeOnly) {
  EvdevLamps lamps = find();
  ASSERT_EQ(lamps.count(), 4);
  lamps.set(2, true);
  EXPECT_EQ(shown(), "0010");
  write(brightness[2], "x");  // not written again while it stays on
  lamps.set(2, true);
  EXPECT_EQ(shown(), "00x0");
  lamps.set(2, false);
  lamps.set(0, true);
  EXPECT_EQ(shown(), "1000");
  lamps.set(4, true);  // no fifth handset
  EXPECT_EQ(shown(), "1000");
  EXPECT_EQ(lamps.takeError(), "");
}

TEST_F(BuzzTree, AReceiverWithoutAllFourLampsHasNone) {
  fs::remove_all(brightness[3].parent_path());
  EXPECT_EQ(find().count(), 0);
  EXPECT_EQ(EvdevLamps::find((root / "class" / "input").string(), "event9").count(), 0);
}

TEST_F(BuzzTree, ALampThatCannotBeWrittenIsToldOnce) {
  EvdevLamps lamps = find();
  fs::remove(brightness[1]);
  fs::create_directories(brightness[1]);  // a write to it fails
  lamps.set(1, true);
  const std::string error = lamps.takeError();
  EXPECT_NE(error.find(brightness[1].string()), std::string::npos) << error;
  lamps.set(1, false);
  lamps.set(1, true);
  EXPECT_EQ(lamps.takeError(), "");
  lamps.set(3, true);
  EXPECT_EQ(read(brightness[3]), "1");  // the others still light
}

}  // namespace
}  // namespace buzz
