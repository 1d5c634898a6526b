#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QApplication;

// What the command line asks for: buzzpanel [PORT] [--game N] [--lan [TCP]] [--lan-bind IP].
struct StartupOptions {
  // "com1", "com2" or "con" (lower case) or a device path as given; "com2"
  // when the command line names none.
  QString port = QStringLiteral("com2");
  // 1..4 preselects that format in the dialog; 0 leaves "Брейнцион".
  int game = 0;
  // The LAN server for phones and boards: off unless asked for.
  bool lan = false;
  quint16 lanPort = 8080;
  QString lanBind;  // one local address to listen on; empty: every interface
};

// The first parameter that is not a switch picks the port: com1, com2 or con in
// any case, or a device path (anything with a '/'); any other word is ignored.
// "--game N" / "--game=N" with N 1..4 preselects the format. "--lan" turns
// the LAN server on, on the TCP port that follows it (1..65535) or 8080;
// "--lan-bind IP" makes it listen on that address only. Other switches are
// ignored. args excludes the program name.
StartupOptions parseCommandLine(const QStringList& args);

// True when a GUI can start: always off Linux-like systems; there, when
// QT_QPA_PLATFORM is set or DISPLAY or WAYLAND_DISPLAY is non-empty.
bool displayAvailable();

// Start-up: the game-selection dialog, then the console and its main window
// until it closes. Returns the process exit code (0, also when the quiz
// master leaves).
class CbuzzpanelApp {
 public:
  int run(const QStringList& args);
};

// The whole program: the display check, the application, the process-wide
// font set-up, then CbuzzpanelApp. beforeRun, when given, gets the
// application before the first window opens (a scripted build of the console
// for tests installs its dialog answerer there).
int consoleMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeRun = {});
