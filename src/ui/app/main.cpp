#include <QApplication>
#include <cstdio>

#include "app/CbuzzpanelApp.h"

int main(int argc, char** argv) {
  // Qt aborts without a display; say what is missing instead.
  if (!displayAvailable()) {
    std::fprintf(stderr, "buzzpanel: no display found; set DISPLAY or run under Xvfb\n");
    return 1;
  }
  QApplication app(argc, argv);
  CbuzzpanelApp console;
  return console.run(QApplication::arguments().mid(1));
}
