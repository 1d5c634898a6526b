#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/Translations.h"
#include "engine/GameFormat.h"

class QApplication;

// What the command line asks for: buzzpanel [PORT] [--game N|KEY] [--board [N]]
// [--lan [TCP]] [--lan-bind IP] [--lang ru|en] [--pack FILE] [--in-documents].
struct StartupOptions {
  // "com1", "com2" or "con" (lower case) or a device path as given; "com2"
  // when the command line names none.
  QString port = QStringLiteral("com2");
  // The command line named the port (it then wins over the remembered one).
  bool portGiven = false;
  // The number of the format --game named, by number or key, which the dialog
  // preselects; 0 leaves the remembered one or "Брейнцион".
  int game = 0;
  // Play in documentsPlayFolder() (the desktop entry's way to start).
  bool inDocuments = false;
  // Print the help or the version and exit, without a display.
  bool help = false;
  bool version = false;
  // "--board [N]": open the hall's screen at start, full screen on screen N
  // (1 is the first); 0 picks the first screen that is not the console's.
  bool board = false;
  int boardScreen = 0;
  // The LAN server for phones and boards: off unless asked for.
  bool lan = false;
  quint16 lanPort = 8080;
  QString lanBind;  // one local address to listen on; empty: every interface
  // "--relay URL": play online through this relay at once (an address
  // RelayListener::acceptable takes); empty: as the settings say.
  QString relay;
  // "--lang X": the language asked for, as given (it may name none we have);
  // without it the system's locale decides.
  bool langGiven = false;
  QString lang;
  // "--pack FILE": the question pack to open once the game page stands, as
  // an absolute path (the console may change its folder); empty: none.
  QString pack;
  // What is wrong with the command line, in words for the message that ends
  // the start (exit status 2); empty when nothing is.
  QString error;
};

// The first parameter that is not a switch picks the port: com1, com2 or con in
// any case, or a device path (anything with a '/'); any other word is ignored.
// "--board [N]" opens the hall's screen. "--in-documents", "--help" (or
// "-h") and "--version" set their flags. Other switches are ignored. args
// excludes the program name.
// The switches that need a value take it as the next argument or after "=";
// a value that is missing (none follows, or another switch does) or does not
// parse sets error, and parsing stops there:
// "--game N" with N the number or the key of a format of catalog preselects it; "--lan-bind IP"
// makes the LAN server listen on that address only (IPv4 or IPv6); "--lang X" records X unchecked
// (consoleMain refuses a name it does not know). "--lan" turns the LAN server on, on the TCP port
// that follows it or 8080; a number after it that is no TCP port (1..65535) is an error too.
StartupOptions parseCommandLine(
    const QStringList& args, const buzz::FormatCatalog& catalog = buzz::FormatCatalog::builtIn());

// The console's language: the one --lang names, else the system locale's
// (Translations::fromLocale). Nothing when --lang names a language the
// console does not have.
std::optional<Translations::Language> chosenLanguage(const StartupOptions& opt);

// What --help prints; --game lists the formats of catalog.
QString commandLineHelp(const buzz::FormatCatalog& catalog = buzz::FormatCatalog::builtIn());

// Start-up: the game-selection dialog, then the console and its main window
// until it closes. Returns the process exit code (0, also when the quiz
// master leaves).
//
// The dialog preselects the format and the port of the last game (LastGame)
// unless the command line names them; the console then puts that format's
// question-value box back where it stood, and every later move of it is
// remembered.
class ConsoleApp {
 public:
  // settingsFile: where the last game is remembered; empty: the user's settings.
  // catalog: the formats offered (the program's are the built-in ones); not
  // owned, must outlive this.
  explicit ConsoleApp(const QString& settingsFile = QString(),
                      const buzz::FormatCatalog& catalog = buzz::FormatCatalog::builtIn())
      : settingsFile_(settingsFile), catalog_(catalog) {}
  int run(const QStringList& args);

 private:
  QString settingsFile_;
  const buzz::FormatCatalog& catalog_;
};

// The whole program: a command line with an error (parseCommandLine) or an
// unknown language for --lang ends it with a message on stderr and exit code
// 2 (without --lang the system's locale picks English or Russian),
// --help and --version, the display check, the
// application, the process-wide font set-up, --in-documents (before anything
// touches the score log), then ConsoleApp. beforeRun, when given, gets the
// application before the first window opens (a scripted build of the console
// for tests installs its dialog answerer there).
int consoleMain(int argc, char** argv, const std::function<void(QApplication&)>& beforeRun = {});
