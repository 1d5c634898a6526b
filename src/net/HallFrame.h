#pragma once

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "engine/GameSnapshot.h"

namespace buzznet {

// The hall's content in JSON, as the board page draws it and the phone pages
// read it: the words of the question's state, the clock, the stake, the teams
// and the press order with each press's gap. Built from the snapshot alone.
//
// Its words are in the console's language (the translators installed in the
// application); without any, in the console's own Russian.
class HallFrame {
  Q_DECLARE_TR_FUNCTIONS(HallFrame)

 public:
  // "Вопрос", "Время!", "Фальстарт: <команда>", "Отвечает: <команда>",
  // "Блиц: вопрос N", or empty between questions.
  static QString statusText(const buzz::GameSnapshot& now);
  // "idle", "question", "time", "false-start" or "answering".
  static QString phaseWord(buzz::Phase phase);
  // The format's name as the console's title shows it.
  static QString gameName(const buzz::GameFormat& format);
  // The rows a phone may join: active, named, holding a button.
  static QJsonArray joinableTeams(const buzz::GameSnapshot& now, int maxNameChars);
  // The board frame ("type":"hall") numbered n.
  static QJsonObject board(const buzz::GameSnapshot& now, qint64 n);
  // The question pack ("pack" in the board frame and the remote's desk):
  // the kind ("grid", "list", "none"), the round's grid and whether the grid
  // is what the hall sees now ("showGrid": no question on play, or it is
  // over), the question's head and mark, its text once the hall is shown it.
  // The answer and the comment go to the hall only once the quiz master
  // shows them; quizMaster adds them always, with the quiz master's own
  // comment, the sources, the texts to read out and the notes. Pictures are
  // named ("pictures"), never sent.
  static QJsonObject pack(const buzz::PackView& pack, bool quizMaster);
  // "одновременно — жребий": beside presses a draw decided.
  static QString tieText();
};

}  // namespace buzznet
