/*
 * Holds the reports' wording as two constant tables, Russian and English, and hands out the one
 * for the language asked. Nothing is built or changed at run time, so callers share the same
 * tables.
 */
#include "record/ReportWords.h"

namespace buzz {

namespace {

// The entries carry no member names: position alone decides which member gets a word, so a change
// to the struct's order must be made in both tables.
constexpr ReportWords kRussian{
    "Итоги игры",
    "Турнирная таблица",
    "Команды",
    "Счёт по ходу игры",
    "Разброс времени реакции",
    "Место",
    "Команда",
    "Очки",
    "Верно",
    "Неверно",
    "Фальстарты",
    "Первые нажатия",
    "Медиана реакции",
    "Лучшая реакция",
    "вопросы",
    "Игра",
    "Всего",
    "Вопрос",
    "Строка",
    "нажатие",
    "вердикт",
    "Вердикт",
    "Источник",
    "Время",
    "Реакция",
    "Фальстарт",
    "Событие",
    "Очки за вердикт",
    "Отменён",
    "да",
    "нет",
    "отмена",
    "пульт",
    "клавиатура",
    "телефон",
    "геймпад",
    "мс",
    "нет данных",
    ',',
};

constexpr ReportWords kEnglish{
    "Game results",
    "Standings",
    "Teams",
    "Score over the game",
    "Reaction-time spread",
    "Place",
    "Team",
    "Points",
    "Right",
    "Wrong",
    "False starts",
    "First presses",
    "Median reaction",
    "Best reaction",
    "questions",
    "Game",
    "Total",
    "Question",
    "Row",
    "press",
    "verdict",
    "Verdict",
    "Source",
    "Time",
    "Reaction",
    "False start",
    "Event",
    "Verdict points",
    "Undone",
    "yes",
    "no",
    "cancel",
    "box",
    "keyboard",
    "phone",
    "gamepad",
    "ms",
    "no data",
    '.',
};

}  // namespace

// Any value but English gives Russian. The reference stays valid for the whole run.
const ReportWords& reportWords(ReportLanguage language) {
  return language == ReportLanguage::English ? kEnglish : kRussian;
}

}  // namespace buzz
