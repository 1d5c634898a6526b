#pragma once

#include <QApplication>

#include "platform/Beeper.h"

// The platform has one beep for every kind.
class QtBeeper : public buzz::Beeper {
 public:
  void beep(buzz::BeepKind) override { QApplication::beep(); }
};
