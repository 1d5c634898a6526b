// The pack question's media beyond the Qt board's drawing: the picture of the
// question the hall sees served to the LAN's boards (and only its), its sound
// copied out to a private file and played through the sound port, stopped
// and the file gone when the question ends or another is picked; the pack's
// window says it plays.

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <map>

#include "HttpRequest.h"
#include "game/HallMedia.h"
#include "game/PackPanel.h"
#include "support/ConsoleRig.h"

namespace {

using Item = buzz::pack::ContentItem;

Item media(Item::Kind kind, const char* entry) {
  Item i;
  i.kind = kind;
  i.entry = entry;
  return i;
}

std::shared_ptr<const buzz::pack::QuestionPack> twoQuestions() {
  auto p = std::make_shared<buzz::pack::QuestionPack>();
  buzz::pack::Round r;
  buzz::pack::Theme t;
  t.name = "Музыка";
  buzz::pack::Question heard;
  heard.price = 100;
  heard.content = {media(Item::Kind::Image, "Images/обложка.png"),
                   media(Item::Kind::Audio, "Audio/гимн.mp3")};
  heard.rightAnswers = {"Гимн"};
  buzz::pack::Question seen;
  seen.price = 200;
  seen.content = {media(Item::Kind::Image, "Images/не картинка.png"),
                  media(Item::Kind::Image, "Images/второй.png")};
  seen.rightAnswers = {"Портрет"};
  t.questions = {heard, seen};
  r.themes = {t};
  p->rounds = {r};
  return p;
}

QByteArray png(Qt::GlobalColor colour) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(colour);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  image.save(&out, "PNG");
  return out.data();
}

buzznet::PackMediaRoute::Answer get(const HallMedia& m, const QByteArray& path) {
  buzznet::HttpRequest req;
  req.parse("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  return m.route().answer(req);
}

}  // namespace

class TestHallMedia : public QObject {
  Q_OBJECT
 private slots:
  void theShownQuestionsPictureAndSoundOnlyUntilItEnds();
  void aSoundThatCannotPlayIsSaid();
};

void TestHallMedia::theShownQuestionsPictureAndSoundOnlyUntilItEnds() {
  buzz::testing::ConsoleRig rig(buzz::GameType::OwnGame);
  buzz::Console& console = *rig.console;
  const std::map<std::string, QByteArray> entries{
      {"Images/обложка.png", png(Qt::red)},
      {"Audio/гимн.mp3", QByteArray("ID3\x04") + QByteArray(3000, 'a')},
      {"Images/не картинка.png", QByteArray("<html>not a picture</html>")},
      {"Images/второй.png", png(Qt::blue)}};
  QStringList read;
  HallMedia hall(console.facts());
  buzz::testing::FakeSounds sounds;
  hall.setSounds(&sounds);
  hall.setSource({[&](const std::string& name, qint64) {
                    read << QString::fromStdString(name);
                    return entries.at(name);
                  },
                  [&](const std::string& name, QIODevice& sink, qint64 max) {
                    const QByteArray& b = entries.at(name);
                    return b.size() <= max && sink.write(b) == b.size();
                  }});
  PackPanel panel(console);
  panel.setHallMedia(&hall);
  auto* line = panel.findChild<QLabel*>("packSound");
  QVERIFY(line != nullptr);

  QVERIFY(console.command(buzz::cmd::OpenPack{twoQuestions(), nullptr, "/packs/м.siq"}).accepted());
  QCOMPARE(hall.route().pictureCount(), 0);
  QVERIFY(sounds.files.empty());

  QVERIFY(console.command(buzz::cmd::PickCell{0, 0, 0}).accepted());
  const buzz::PackQuestion first = *console.facts().snapshot().pack.question;
  auto a = get(hall, buzznet::PackMediaRoute::pathFor(first, 0));
  QCOMPARE(a.status, 200);
  QCOMPARE(a.contentType, QByteArray("image/png"));
  QCOMPARE(a.body, entries.at("Images/обложка.png"));
  // The sound plays from a file of its own holding the entry's bytes.
  QCOMPARE(sounds.files.size(), std::size_t{1});
  const QString soundFile = QString::fromStdString(sounds.files[0]);
  QVERIFY2(soundFile.endsWith(".mp3"), qPrintable(soundFile));
  QFile copy(soundFile);
  QVERIFY(copy.open(QIODevice::ReadOnly));
  QCOMPARE(copy.readAll(), entries.at("Audio/гимн.mp3"));
  copy.close();
  QVERIFY(!line->isHidden());
  QCOMPARE(line->text(), QString::fromUtf8("Звучит: Audio/гимн.mp3"));
  // Another fact of the same question neither restarts the sound nor reads again.
  read.clear();
  QVERIFY(console.command(buzz::cmd::AnswerToHall{true}).accepted());
  QVERIFY(read.isEmpty());
  QCOMPARE(sounds.files.size(), std::size_t{1});

  // The next question: the first's sound stops, its file and picture are gone.
  QVERIFY(console.command(buzz::cmd::PickCell{0, 0, 1}).accepted());
  const buzz::PackQuestion second = *console.facts().snapshot().pack.question;
  QCOMPARE(sounds.stops, 1);
  QVERIFY(!QFile::exists(soundFile));
  QVERIFY(line->isHidden());
  QCOMPARE(get(hall, buzznet::PackMediaRoute::pathFor(first, 0)).status, 404);
  // Bytes that are no picture are not served; the next keeps its number.
  QCOMPARE(get(hall, buzznet::PackMediaRoute::pathFor(second, 0)).status, 404);
  a = get(hall, buzznet::PackMediaRoute::pathFor(second, 1));
  QCOMPARE(a.status, 200);
  QCOMPARE(a.body, entries.at("Images/второй.png"));

  // Over: the hall sees the grid again, and nothing is served.
  buzz::GameSnapshot over = console.facts().snapshot();
  over.pack.question->over = true;
  hall.onFact(buzz::fact::Pack{over.pack}, over);
  QCOMPARE(get(hall, buzznet::PackMediaRoute::pathFor(second, 1)).status, 404);
  QCOMPARE(hall.route().pictureCount(), 0);
}

void TestHallMedia::aSoundThatCannotPlayIsSaid() {
  buzz::testing::ConsoleRig rig(buzz::GameType::OwnGame);
  buzz::Console& console = *rig.console;
  HallMedia hall(console.facts());
  buzz::testing::FakeSounds sounds;
  sounds.playable = false;  // winmm and an MP3, or no GStreamer plugins
  hall.setSounds(&sounds);
  hall.setSource({[](const std::string&, qint64) { return QByteArray(); },
                  [](const std::string&, QIODevice& sink, qint64) {
                    return sink.write("ID3\x04 sound") > 0;
                  }});
  PackPanel panel(console);
  panel.setHallMedia(&hall);
  auto* line = panel.findChild<QLabel*>("packSound");
  QVERIFY(console.command(buzz::cmd::OpenPack{twoQuestions(), nullptr, "/packs/м.siq"}).accepted());
  QVERIFY(console.command(buzz::cmd::PickCell{0, 0, 0}).accepted());
  QCOMPARE(sounds.files.size(), std::size_t{1});
  QCOMPARE(line->text(), QString::fromUtf8("Звук не удалось воспроизвести: Audio/гимн.mp3"));
  QVERIFY(!QFile::exists(QString::fromStdString(sounds.files[0])));
  // Nothing plays, so nothing is stopped at the next question.
  QVERIFY(console.command(buzz::cmd::PickCell{0, 0, 1}).accepted());
  QCOMPARE(sounds.stops, 0);
  QVERIFY(line->isHidden());
}

QTEST_MAIN(TestHallMedia)
#include "tst_hall_media.moc"
