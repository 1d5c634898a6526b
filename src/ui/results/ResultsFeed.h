#pragma once

#include <QObject>
#include <QString>
#include <string>

#include "ResultsRoute.h"
#include "ResultsTable.h"
#include "engine/FactListener.h"
#include "error/Error.h"
#include "error/Result.h"
#include "record/Results.h"

namespace buzz {
class Console;
}

// The game's results as they stand, for every screen that shows them: the
// console's "Итоги", the hall's board and "/results.json" on the LAN.
//
// It follows the console's facts and, after each one that can change a
// result (a question started, a press judged, a verdict, the teams), reads
// the game record again and recomputes the results, once per turn of the
// event loop however many facts came in it; then it tells changed(). The
// table's words are in the console's language (the translators installed).
class ResultsFeed : public QObject, private buzz::FactListener {
  Q_OBJECT
 public:
  // Csv: the presses and verdicts; StandingsCsv: the standings.
  enum class Kind { Html, Csv, StandingsCsv, Json };

  // console must outlive the feed, which subscribes until it is destroyed.
  explicit ResultsFeed(buzz::Console& console, QObject* parent = nullptr);
  ~ResultsFeed() override;

  const buzz::Results& results() const { return results_; }
  const buzznet::ResultsTable& table() const { return table_; }
  // What is wrong with the record read last (ResultsWords::damage); empty
  // when it is whole. The results stand on the lines that read, and no
  // report may be saved of them while this says anything.
  const QString& damage() const { return damage_; }
  // The report of the game so far (UTF-8), as buzzpanel-log writes it.
  std::string report(Kind kind) const;
  // What the LAN server serves at "/results.json"; its JSON follows the feed.
  const buzznet::ResultsRoute& route() const { return route_; }

  // Reads the record and recomputes now (the feed does it by itself after facts).
  void recompute();

  // Why a report was not saved: the record is damaged (no report may be made
  // of it), or the file cannot be written. The message is UTF-8, for the box.
  enum class SaveFault { RecordDamaged, Unwritable };
  using SaveError = buzz::Error<SaveFault>;
  using Saved = buzz::Result<void, SaveError>;

  // Writes bytes to path, replacing the file, or gives Unwritable with the
  // system's reason.
  static Saved writeFile(const QString& path, const std::string& bytes);

 signals:
  void changed();

 private:
  void onFact(const buzz::GameFact& fact, const buzz::GameSnapshot& now) override;
  QByteArray lanJson() const;

  buzz::Console& console_;
  buzz::Results results_;
  buzznet::ResultsTable table_;
  buzznet::ResultsRoute route_;
  QString damage_;
  bool queued_ = false;
  bool readFailed_ = false;
};
