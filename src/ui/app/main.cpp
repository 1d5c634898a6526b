/*
 * Attaches the terminal before running the console, whose result becomes the exit code.
 */
#include "app/ConsoleApp.h"
#include "platform/PlatformServices.h"

int main(int argc, char** argv) {
  attachTerminal();
  return consoleMain(argc, argv);
}
