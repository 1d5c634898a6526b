#include "ParentConsole.h"

#include <windows.h>

#include <cstdio>

namespace {

bool goesNowhere(DWORD which) {
  const HANDLE h = GetStdHandle(which);
  return h == nullptr || h == INVALID_HANDLE_VALUE;
}

}  // namespace

void attachParentConsole() {
  const bool out = goesNowhere(STD_OUTPUT_HANDLE);
  const bool err = goesNowhere(STD_ERROR_HANDLE);
  if (!out && !err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  // The program writes in the system's ANSI code page (Qt's toLocal8Bit);
  // the terminal's own is the OEM one, which differs for Cyrillic.
  SetConsoleOutputCP(GetACP());
  if (out) std::freopen("CONOUT$", "w", stdout);
  if (err) std::freopen("CONOUT$", "w", stderr);
}
