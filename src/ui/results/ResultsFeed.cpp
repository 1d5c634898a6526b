#include "results/ResultsFeed.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <variant>

#include "console/Console.h"
#include "engine/GameFacts.h"
#include "log/ScoreLogError.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "results/ResultsWords.h"

ResultsFeed::ResultsFeed(buzz::Console& console, QObject* parent)
    : QObject(parent), console_(console) {
  console_.facts().subscribe(*this);
  recompute();
}

ResultsFeed::~ResultsFeed() {
  console_.facts().unsubscribe(*this);
}

void ResultsFeed::onFact(const buzz::GameFact& fact, const buzz::GameSnapshot&) {
  // The clock ticks and the phase lines change no result.
  const bool matters = std::holds_alternative<buzz::fact::QuestionStarted>(fact) ||
                       std::holds_alternative<buzz::fact::PressJudged>(fact) ||
                       std::holds_alternative<buzz::fact::VerdictGiven>(fact) ||
                       std::holds_alternative<buzz::fact::Teams>(fact);
  if (!matters || queued_) return;
  queued_ = true;
  // After the fact's own handling is done: the record holds the line by then.
  QTimer::singleShot(0, this, [this] {
    queued_ = false;
    recompute();
  });
}

void ResultsFeed::recompute() {
  try {
    const std::string& path = console_.record().path();
    const buzz::RecordContents contents = buzz::readGameRecord(console_.files(), path);
    // Named as buzzpanel-log names it: the folder the game was played in.
    const QFileInfo where(QString::fromStdString(path));
    results_ = buzz::computeResults(contents.lines, where.fileName().toStdString(), 10,
                                    where.absoluteDir().dirName().toStdString());
    damage_ = ResultsWords::damage(contents, where.fileName());
  } catch (const buzz::ScoreLogError& e) {
    // The record could not be read: the last results stand, the reason is told once.
    if (!readFailed_) console_.out() << e.what() << '\n';
    readFailed_ = true;
    return;
  }
  readFailed_ = false;
  table_ = ResultsWords::table(results_);
  route_.setJson(lanJson());
  emit changed();
}

QByteArray ResultsFeed::lanJson() const {
  // The report's JSON, with the screen's table beside it for the board page.
  QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(report(Kind::Json))).object();
  QJsonArray rows;
  for (const QStringList& r : table_.rows) rows.append(QJsonArray::fromStringList(r));
  doc.insert(QStringLiteral("screen"),
             QJsonObject{{"columns", QJsonArray::fromStringList(table_.columns)},
                         {"nameColumn", table_.nameColumn},
                         {"rows", rows}});
  return QJsonDocument(doc).toJson(QJsonDocument::Compact) + '\n';
}

std::string ResultsFeed::report(Kind kind) const {
  // The reports speak the console's language, as the screens do.
  const buzz::ReportLanguage language = ResultsWords::reportLanguage();
  switch (kind) {
    case Kind::Csv:
      return buzz::csvReport(results_, language);
    case Kind::StandingsCsv:
      return buzz::standingsCsvReport(results_, language);
    case Kind::Json:
      return buzz::jsonReport(results_);
    case Kind::Html:
      break;
  }
  return buzz::htmlReport(results_, language);
}

ResultsFeed::Saved ResultsFeed::writeFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.flush())
    return Saved::failure({SaveFault::Unwritable, file.errorString().toStdString()});
  return {};
}
