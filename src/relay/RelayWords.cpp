/*
 * Turns the relay's error codes into a Russian or English sentence through one fixed table,
 * scanned from the top on each call. The texts are UTF-8 literals and become a QString only once a
 * row matches.
 */
#include "RelayWords.h"

#include <array>

namespace buzzrelay {

namespace {

// Rows are filled by position: code, Russian, English. The code is compared exactly, case
// included.
struct Words {
  const char* code;
  const char* ru;
  const char* en;
};

// The LAN server's words where the error is the same.
constexpr std::array<Words, 10> kWords{{
    {"console-away", "связь с ведущим прервалась, ждём его возвращения",
     "the quiz master's console is away, waiting for it"},
    {"room-gone", "игра закрыта: ведущий не вернулся",
     "the game is closed: the console did not return"},
    {"stopped", "Ведущий выключил сервер", "The quiz master turned the server off"},
    {"bad-room", "нет такой игры", "no such game"},
    {"too-many-attempts", "слишком много неверных попыток входа", "too many failed attempts"},
    {"full", "Сервер переполнен, попробуйте позже", "The server is full, try later"},
    {"flood", "слишком много кадров", "too many frames"},
    {"binary", "двоичный кадр", "binary frame"},
    {"unread", "соединение не читает", "the connection does not read"},
    {"busy", "ретранслятор переполнен, попробуйте позже", "the relay is full, try later"},
}};

}  // namespace

// Only the exact "en" selects English; an empty or unexpected lang still gives the Russian words.
QString RelayWords::text(const QString& code, const QString& lang) {
  for (const Words& w : kWords) {
    if (code == QLatin1String(w.code))
      return QString::fromUtf8(lang == QLatin1String("en") ? w.en : w.ru);
  }
  return code;
}

}  // namespace buzzrelay
