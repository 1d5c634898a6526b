// Phones told who answers: starts lan_host (the real console on real timers
// and the clock-synced phone source), joins phones that answer every ping at
// once, and in each question each phone presses once, 0 to 30 ms after it saw
// "Время!". The console names the answering team in the phase every phone
// gets ("Отвечает: ..."); each question's results must agree with it: a phone
// told "first" or a won "tie" is of the team named, and a phone of the team
// named was told nothing else. A phone presses once a question, never within
// the 400 ms lock-out of its last press, so "locked" is always wrong here.
//
//   lan_answers HOST [--phones 1] [--questions 40]
//
// Prints the results by kind and every disagreement; exit 0 only when there
// was none and every press got its result.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebSocket>
#include <iostream>
#include <map>
#include <memory>
#include <vector>

namespace {

const QStringList kTeams = {"Alpha", "Bravo", "Charlie", "Delta"};

struct Question {
  QString answering;                     // the phase text naming the team, if any
  std::map<int, QString> results;        // phone -> what it was told
  std::map<int, std::uint32_t> presses;  // phone -> the seq of its press
};

class Phone : public QObject {
 public:
  Phone(int row, quint16 port, QString code, QElapsedTimer& clock)
      : row(row), code_(std::move(code)), clock_(clock) {
    connect(&ws_, &QWebSocket::textMessageReceived, this, &Phone::onText);
    ws_.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
  }
  std::uint32_t press() {
    send({{"type", "press"}, {"seq", static_cast<qint64>(++seq_)}, {"pt", now()}});
    return seq_;
  }
  const int row;
  bool joined = false;
  std::function<void(const QJsonObject&)> onPhase;
  std::function<void(std::uint32_t seq, const QString& result)> onResult;

 private:
  double now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
  void send(const QJsonObject& m) {
    ws_.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
  }
  void onText(const QString& text) {
    const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString type = m.value("type").toString();
    if (type == "hello") {
      send({{"type", "join"}, {"code", code_}, {"row", row}});
    } else if (type == "joined") {
      joined = true;
    } else if (type == "ping") {
      send({{"type", "pong"}, {"id", m.value("id")}, {"pt", now()}});
    } else if (type == "phase") {
      if (onPhase) onPhase(m);
    } else if (type == "result") {
      QString r = m.value("result").toString();
      if (r == "tie") r += m.value("won").toBool() ? "/won" : "/lost";
      if (m.contains("reason")) r += '/' + m.value("reason").toString();
      if (onResult) onResult(static_cast<std::uint32_t>(m.value("seq").toDouble()), r);
    } else if (type == "error") {
      std::cerr << "error: " << text.toStdString() << std::endl;
    }
  }
  QString code_;
  QElapsedTimer& clock_;
  QWebSocket ws_;
  std::uint32_t seq_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  auto value = [&](const QString& name, int def) {
    const int i = static_cast<int>(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1].toInt() : def;
  };
  if (args.size() < 2) {
    std::cerr << "usage: lan_answers HOST [--phones N] [--questions N]\n";
    return 2;
  }
  const int phoneCount = std::clamp(value("--phones", 1), 1, static_cast<int>(kTeams.size()));
  const int questionCount = value("--questions", 40);

  QProcess host;
  host.setStandardErrorFile(QProcess::nullDevice());  // the console's own lines
  host.start(args[1], {"--auto", "--game", "4", "--box-ms", "150", "--verdict", "yes", "--teams",
                       kTeams.join(',')});
  quint16 port = 0;
  QString code;
  QElapsedTimer clock;
  clock.start();
  while ((port == 0 || code.isEmpty()) && clock.elapsed() < 10000) {
    if (!host.waitForReadyRead(1000) && host.state() != QProcess::Running) break;
    while (host.canReadLine()) {
      const QString line = QString::fromUtf8(host.readLine()).trimmed();
      if (line.startsWith("PORT ")) port = static_cast<quint16>(line.mid(5).toInt());
      if (line.startsWith("CODE ")) code = line.mid(5);
    }
  }
  if (port == 0 || code.isEmpty()) {
    std::cerr << "lan_answers: the host did not start\n";
    return 1;
  }

  std::vector<std::unique_ptr<Phone>> phones;
  for (int i = 0; i < phoneCount; ++i)
    phones.push_back(std::make_unique<Phone>(i, port, code, clock));
  std::vector<Question> questions;
  std::map<std::pair<int, std::uint32_t>, std::size_t> pressQuestion;  // (phone, seq) -> question
  QString lastPhase;
  bool started = false;
  auto finish = [&] { QTimer::singleShot(2000, &app, &QCoreApplication::quit); };

  // The first phone's phase stream tells when questions start and who answers.
  phones[0]->onPhase = [&](const QJsonObject& m) {
    const QString phase = m.value("phase").toString();
    if (phase == "answering" && !questions.empty() && questions.back().answering.isEmpty())
      questions.back().answering = m.value("text").toString();
    if (phase == "time" && lastPhase != "time" && started &&
        static_cast<int>(questions.size()) < questionCount) {
      questions.emplace_back();
      const std::size_t q = questions.size() - 1;
      for (auto& p : phones) {
        Phone* phone = p.get();
        QTimer::singleShot(QRandomGenerator::global()->bounded(31), phone, [&, phone, q] {
          const std::uint32_t seq = phone->press();
          questions[q].presses[phone->row] = seq;
          pressQuestion[{phone->row, seq}] = q;
        });
      }
      if (static_cast<int>(questions.size()) == questionCount) finish();
    }
    lastPhase = phase;
  };
  for (auto& p : phones) {
    const int row = p->row;
    p->onResult = [&, row](std::uint32_t seq, const QString& r) {
      const auto it = pressQuestion.find({row, seq});
      if (it != pressQuestion.end()) questions[it->second].results[row] = r;
    };
  }
  QTimer joinWatch;
  QObject::connect(&joinWatch, &QTimer::timeout, [&] {
    for (auto& p : phones) {
      if (!p->joined) return;
    }
    started = true;
    joinWatch.stop();
  });
  joinWatch.start(50);
  QTimer::singleShot(questionCount * 3000 + 10000, &app, &QCoreApplication::quit);
  app.exec();
  host.kill();
  host.waitForFinished(3000);

  std::map<QString, int> kinds;
  int faults = 0;
  for (std::size_t q = 0; q < questions.size(); ++q) {
    const Question& question = questions[q];
    auto fault = [&](const QString& what) {
      ++faults;
      std::cout << "question " << q + 1 << ": " << what.toStdString() << "\n";
    };
    if (question.answering.isEmpty()) fault("no team was named as answering");
    for (const auto& [row, seq] : question.presses) {
      const auto r = question.results.find(row);
      if (r == question.results.end()) {
        fault(QStringLiteral("%1's press got no result").arg(kTeams[row]));
        continue;
      }
      ++kinds[r->second];
      const bool won = r->second == "first" || r->second == "tie/won";
      const bool named = question.answering.contains(kTeams[row]);
      if (won != named || r->second == "locked") {
        fault(QStringLiteral("%1 told \"%2\" while the console says \"%3\"")
                  .arg(kTeams[row], r->second, question.answering));
      }
    }
  }
  std::cout << "questions " << questions.size() << "\n";
  for (const auto& [kind, n] : kinds)
    std::cout << "result " << kind.toStdString() << ' ' << n << "\n";
  std::cout << "disagreements " << faults << std::endl;
  return faults == 0 && static_cast<int>(questions.size()) == questionCount ? 0 : 1;
}
