#include "game/KeyboardEmulation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

#include "link/KeyFilter.h"
#include "link/KeyboardSource.h"

KeyboardEmulation::KeyboardEmulation(QWidget* page, buzz::KeyboardSource* keyboard)
    : QObject(page), page_(page), keyboard_(keyboard) {
  qApp->installEventFilter(this);
}

KeyboardEmulation::~KeyboardEmulation() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

std::optional<int> KeyboardEmulation::virtualKey(const QKeyEvent& event) {
  const int key = event.key();
  const bool keypad = event.modifiers().testFlag(Qt::KeypadModifier);
  if (key >= Qt::Key_1 && key <= Qt::Key_9 && !keypad) return 0x31 + (key - Qt::Key_1);
  if (key >= Qt::Key_A && key <= Qt::Key_C) return 0x41 + (key - Qt::Key_A);
  if (key == Qt::Key_Escape) return 0x1B;
  // Under X11 the key code says which key it is whatever the layout: with a
  // Russian layout A..C type Cyrillic letters, and shifted digits punctuation.
  if (!keypad && QGuiApplication::platformName() == QLatin1String("xcb")) {
    const quint32 code = event.nativeScanCode();
    if (code >= 10 && code <= 18) return 0x31 + static_cast<int>(code - 10);
    if (code == 38) return 0x41;  // A
    if (code == 56) return 0x42;  // B
    if (code == 54) return 0x43;  // C
  }
  return std::nullopt;
}

bool KeyboardEmulation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || page_.isNull() || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  if (target != page_ && !page_->isAncestorOf(target)) return false;
  // A modal box owns the keyboard; keys the page still gets then are not ours.
  if (QApplication::activeModalWidget() != nullptr &&
      QApplication::activeModalWidget() != page_->window())
    return false;
  const auto vk = virtualKey(*static_cast<QKeyEvent*>(event));
  if (!vk) return false;
  const buzz::KeyVerdict verdict = buzz::filterKey(*vk, keyboard_ != nullptr);
  switch (verdict.action) {
    case buzz::KeyVerdict::Action::PassOn:
      return false;
    case buzz::KeyVerdict::Action::Swallow:
      return true;
    case buzz::KeyVerdict::Action::Press:
      keyboard_->injectPress(verdict.button - 1);
      return true;
  }
  return false;
}
