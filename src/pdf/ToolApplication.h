#pragma once

#include <QGuiApplication>
#include <QTemporaryDir>
#include <array>
#include <memory>

namespace buzzpdf {

// The Qt application a command-line tool needs for its fonts, made by a
// program that has none. Off Windows it asks for no display (offscreen); on
// Windows the system's own platform has the fonts and needs no window either.
//
// Qt Gui looks into XDG_RUNTIME_DIR as it starts; where the environment names
// none, Qt says so on stderr and makes /tmp/runtime-$USER. A tool's output is
// its own words only, so a private folder (mode 0700, removed with the
// application) stands in for the application's lifetime.
//
// Make one only where QCoreApplication::instance() is null; one at a time.
class ToolApplication {
 public:
  ToolApplication();
  ~ToolApplication();
  ToolApplication(const ToolApplication&) = delete;
  ToolApplication& operator=(const ToolApplication&) = delete;

 private:
  // QGuiApplication keeps argc and argv for its lifetime.
  int argc_ = 0;
  std::array<char, 16> name_{"buzzpanel-pdf"};
  std::array<char, 16> flag_{"-platform"};
  std::array<char, 16> platform_{"offscreen"};
  std::array<char*, 4> argv_{};
  std::unique_ptr<QTemporaryDir> runtime_;
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace buzzpdf
