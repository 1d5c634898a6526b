#include "app/ConsoleApp.h"

#ifdef _WIN32
#include "ParentConsole.h"
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  attachParentConsole();
#endif
  return consoleMain(argc, argv);
}
