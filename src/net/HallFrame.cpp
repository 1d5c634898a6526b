/*
 * Turns a game snapshot into the JSON that the hall's pages show. board gathers the teams, the
 * presses with their gaps and draws, the clock and the state's words, and calls pack for the
 * question. pack serves two audiences: with quizMaster false it leaves out whatever the hall
 * hasn't been shown yet, with true it adds everything. The functions keep no state between calls,
 * so each frame is complete in itself.
 */
#include "HallFrame.h"

#include <set>
#include <string>

#include <QCoreApplication>

#include "PackMediaRoute.h"
#include "engine/FormatWords.h"

namespace buzznet {

namespace {

// A row outside the teams gives an empty name, so callers may pass phaseRow or a press's row
// without checking it first.
QString name(const buzz::GameSnapshot& now, int row) {
  if (row < 0 || row >= static_cast<int>(now.teams.size())) return {};
  return QString::fromStdString(now.teams[static_cast<std::size_t>(row)].name);
}

// Each channel is padded to two hex digits, as a CSS colour needs: red 255, green 128 and blue 0
// give "#ff8000".
QString colourText(buzz::Rgb c) {
  return QStringLiteral("#%1%2%3")
      .arg(c.r, 2, 16, QLatin1Char('0'))
      .arg(c.g, 2, 16, QLatin1Char('0'))
      .arg(c.b, 2, 16, QLatin1Char('0'));
}

}  // namespace

QString HallFrame::tieText() {
  return tr("одновременно — жребий");
}

QString HallFrame::statusText(const buzz::GameSnapshot& now) {
  switch (now.phase) {
    case buzz::Phase::FalseStart:
      return tr("Фальстарт: ") + name(now, now.phaseRow);
    case buzz::Phase::Answering:
      return tr("Отвечает: ") + name(now, now.phaseRow);
    case buzz::Phase::Question:
    case buzz::Phase::Idle:
      // In a blitz the question's number says more than "Вопрос".
      if (now.blitzQuestion > 0) return tr("Блиц: вопрос %1").arg(now.blitzQuestion);
      // Idle shares the case with Question so that a blitz keeps its number on show between
      // questions; outside a blitz, Idle has no words.
      return now.phase == buzz::Phase::Question ? tr("Вопрос") : QString();
    case buzz::Phase::TimeCalled:
      return tr("Время!");
  }
  return {};
}

// These words are keys for the pages' scripts and are not translated, unlike statusText; changing
// one means changing the scripts that compare it.
QString HallFrame::phaseWord(buzz::Phase phase) {
  switch (phase) {
    case buzz::Phase::Question:
      return QStringLiteral("question");
    case buzz::Phase::TimeCalled:
      return QStringLiteral("time");
    case buzz::Phase::FalseStart:
      return QStringLiteral("false-start");
    case buzz::Phase::Answering:
      return QStringLiteral("answering");
    case buzz::Phase::Idle:
      break;
  }
  return QStringLiteral("idle");
}

// The name serves as the translation key. translate returns the key itself when it finds no
// translation, so an unknown format still gets a title.
QString HallFrame::gameName(const buzz::GameFormat& format) {
  // The formats' one table of words; another format's name shows as given.
  return QCoreApplication::translate(buzz::kFormatWordsContext, std::string(format.name).c_str());
}

QJsonArray HallFrame::joinableTeams(const buzz::GameSnapshot& now, int maxNameChars) {
  QJsonArray teams;
  // Bounded by both teamCount and the vector's size, so a count larger than the list can't read
  // past its end.
  for (int row = 0; row < now.teamCount && row < static_cast<int>(now.teams.size()); ++row) {
    const buzz::TeamLine& t = now.teams[static_cast<std::size_t>(row)];
    if (t.name.empty() || t.button <= 0) continue;
    QString n = QString::fromStdString(t.name);
    // The ellipsis counts towards the limit: with maxNameChars 20, a name of 25 characters becomes
    // its first 19 and "…". The row, not the name, identifies the team, so shortened names may
    // coincide.
    if (n.size() > maxNameChars) n = n.left(maxNameChars - 1) + QChar(0x2026);
    teams.append(QJsonObject{{"row", row}, {"name", n}});
  }
  return teams;
}

namespace {

QJsonArray strings(const std::vector<std::string>& texts) {
  QJsonArray out;
  for (const std::string& t : texts) out.append(QString::fromStdString(t));
  return out;
}

}  // namespace

// Fields withheld from the hall are left out of the object, not sent empty, so the page's data
// never holds an answer before its time. Anything added here for the quiz master alone must stay
// behind quizMaster.
QJsonObject HallFrame::pack(const buzz::PackView& p, bool quizMaster) {
  using Kind = buzz::PackView::Kind;
  if (p.kind == Kind::None) return QJsonObject{{"kind", "none"}};
  QJsonObject out{{"kind", p.kind == Kind::Grid ? "grid" : "list"},
                  {"title", QString::fromStdString(p.title)}};
  if (p.kind == Kind::Grid) {
    // round counts from 0 and the hall's words from 1, so an unnamed round 0 shows as "Раунд 1".
    out.insert("round", p.roundName.empty() ? tr("Раунд %1").arg(p.round + 1)
                                            : QString::fromStdString(p.roundName));
    out.insert("final", p.finalRound);
    QJsonArray themes;
    for (const buzz::PackTheme& t : p.themes) {
      QJsonArray cells;
      for (const buzz::PackCell& c : t.cells)
        cells.append(QJsonObject{{"price", c.price}, {"played", c.played}});
      themes.append(QJsonObject{{"name", QString::fromStdString(t.name)}, {"cells", cells}});
    }
    out.insert("themes", themes);
    out.insert("showGrid", !p.question || p.question->over);
  } else {
    out.insert("position", p.listPosition);
    out.insert("count", p.listCount);
  }
  // With no question the "question" key is absent, while the grid or the list position is still
  // sent.
  if (!p.question) return out;
  const buzz::PackQuestion& q = *p.question;
  QJsonObject question{{"shown", q.shown}, {"mark", QString::fromStdString(q.mark)}};
  // A grid question is headed by its theme and its value. A stake, when there is one, replaces the
  // price: price 300 with a stake of 500 shows 500. A list question has only its number.
  question.insert("head", p.kind == Kind::Grid
                              ? QString::fromStdString(q.themeName) + QStringLiteral(" — ") +
                                    QString::number(q.stake ? *q.stake : q.price)
                              : tr("Вопрос %1").arg(q.number));
  if (q.shown || quizMaster) {
    QStringList texts;
    QJsonArray pictures;
    for (const buzz::pack::ContentItem& item : q.content) {
      if (item.kind == buzz::pack::ContentItem::Kind::Text && !item.text.empty())
        texts << QString::fromStdString(item.text);
      // A picture is named by its entry in the pack, or by its url when it has no entry.
      if (item.kind == buzz::pack::ContentItem::Kind::Image)
        pictures.append(QString::fromStdString(item.entry.empty() ? item.url : item.entry));
    }
    if (!q.picture.empty()) pictures.append(QString::fromStdString(q.picture));
    question.insert("text", texts.join('\n'));
    question.insert("pictures", pictures);
    // Where the board page fetches them (PackMediaRoute, while the hall sees it).
    QJsonArray media;
    const std::vector<std::string> names = PackMediaRoute::pictureNames(q);
    // "media" stops at kMaxPictures, while "pictures" above names them all, so the two arrays may
    // differ in length and shouldn't be paired by index.
    for (int n = 0; n < static_cast<int>(names.size()) && n < PackMediaRoute::kMaxPictures; ++n)
      media.append(QString::fromLatin1(PackMediaRoute::pathFor(q, n)));
    question.insert("media", media);
    // The board page plays no video and shows no page: it says so instead.
    QJsonArray notices;
    for (const buzz::pack::ContentItem& item : q.content) {
      if (item.kind == buzz::pack::ContentItem::Kind::Video)
        notices.append(tr("(видео на этом экране не показывается)"));
      if (item.kind == buzz::pack::ContentItem::Kind::Html)
        notices.append(tr("(страница на этом экране не показывается)"));
    }
    question.insert("notices", notices);
  }
  // Tested apart from q.shown: the question's text and its answer are released to the hall by
  // separate flags.
  if (q.answerToHall || quizMaster) {
    question.insert("answers", strings(q.rightAnswers));
    question.insert("comment", QString::fromStdString(q.comment));
  }
  // Tells the quiz master's desk whether the hall sees the answer too, since there the answers are
  // present either way.
  question.insert("answerShown", q.answerToHall);
  if (quizMaster) {
    question.insert("wrong", strings(q.wrongAnswers));
    question.insert("hostComment", QString::fromStdString(q.hostComment));
    question.insert("sources", strings(q.sources));
    question.insert("authors", strings(q.authors));
    question.insert("spoken", strings(q.spoken));
    question.insert("notes", strings(q.notes));
  }
  out.insert("question", question);
  return out;
}

QJsonObject HallFrame::board(const buzz::GameSnapshot& now, qint64 n) {
  QJsonArray teams;
  // Unnamed teams are skipped, so a team's place in the array may differ from its row. Each entry
  // carries "row", which is what presses refer to.
  for (int row = 0; row < now.teamCount && row < static_cast<int>(now.teams.size()); ++row) {
    const buzz::TeamLine& t = now.teams[static_cast<std::size_t>(row)];
    if (t.name.empty()) continue;
    const bool answering = now.phase == buzz::Phase::Answering && now.phaseRow == row;
    // mayAnswer holds one bit per row, and a clear bit greys the team: with binary 101, rows 0 and
    // 2 may answer and row 1 is greyed.
    teams.append(QJsonObject{{"row", row},
                             {"name", QString::fromStdString(t.name)},
                             {"score", t.score},
                             {"money", t.money},
                             {"greyed", ((now.mayAnswer >> row) & 1u) == 0},
                             {"answering", answering}});
  }

  // Events in which a draw chose among simultaneous presses.
  const auto& presses = now.presses.presses();
  // Collected in a pass of its own because the draw is recorded on the judged press, while the tie
  // must show on the others of the same event too, some of which may come earlier in the list.
  std::set<std::uint32_t> drawnEvents;
  for (const buzz::PressRecord& p : presses) {
    if (p.judged && p.drawn) drawnEvents.insert(p.event);
  }
  QJsonArray order;
  for (std::size_t i = 0; i < presses.size(); ++i) {
    const buzz::PressRecord& p = presses[i];
    QJsonObject press{{"row", p.row}, {"name", name(now, p.row)}, {"judged", p.judged}};
    // A press without a gap gets no "gap" key, which differs from a gap of zero.
    if (const auto gap = now.presses.gapTicks(i))
      press.insert("gap", QString::fromStdString(buzz::PressOrder::formatGap(
                              *gap, tr("мс", "unit of a gap, +37.2 ms").toStdString())));
    // If rows 1 and 3 press in one event and the draw picks row 3, both are marked. A press in
    // that event that wasn't eligible took no part in the draw and stays unmarked.
    if (drawnEvents.count(p.event) != 0 && p.eligible) press.insert("tie", tieText());
    // The source's mark, "(онлайн)", in the words the console's page shows
    // it (the front end's QtGameTexts holds the built-in marks' translations).
    if (!p.source.mark.empty()) {
      // translate takes a zero-terminated key, and the QByteArray copy ends in a zero byte.
      const QByteArray mark(p.source.mark.data(), static_cast<qsizetype>(p.source.mark.size()));
      press.insert("mark", QCoreApplication::translate("QtGameTexts", mark.constData()));
    }
    order.append(press);
  }

  // The pack is built with quizMaster false, as this frame goes to the hall; passing true would
  // send the answers and the quiz master's notes with it.
  return QJsonObject{{"type", "hall"},
                     {"n", n},
                     {"game", gameName(now.game())},
                     {"phase", phaseWord(now.phase)},
                     {"status", statusText(now)},
                     {"clock", now.clockValue},
                     {"clockColour", colourText(now.clockColour)},
                     {"stake", QString::fromStdString(now.stake)},
                     {"doubled", now.doubled},
                     {"money", now.game().money},
                     {"teams", teams},
                     {"presses", order},
                     {"pack", pack(now.pack, false)}};
}

}  // namespace buzznet
