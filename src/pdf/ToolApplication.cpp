/*
 * Fills argv from the object's own arrays, readies the environment and starts QGuiApplication
 * last, as it reads both on starting.
 */
#include "ToolApplication.h"

#include <QDir>
#include <QFile>

namespace buzzpdf {

ToolApplication::ToolApplication() {
  argv_[argc_++] = name_.data();
#ifndef Q_OS_WIN
  argv_[argc_++] = flag_.data();
  argv_[argc_++] = platform_.data();
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                               QStringLiteral("/buzzpanel-runtime-XXXXXX"));
    if (runtime_->isValid()) {
      qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    } else {
      runtime_.reset();
    }
  }
#endif
  app_ = std::make_unique<QGuiApplication>(argc_, argv_.data());
}

ToolApplication::~ToolApplication() {
  // The application goes first, while its folder still exists; runtime_ is set only if the
  // constructor set the variable.
  app_.reset();
  if (runtime_ != nullptr) qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace buzzpdf
