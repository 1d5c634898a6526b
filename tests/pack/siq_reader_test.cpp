// SIQ packages of versions 4 and 5 as the tests make them (PackWriter), read
// into the QuestionPack a screen shows: rounds, the final, every kind of
// question with its parameters, pictures and sounds under Cyrillic names
// stored URI-encoded or not, answers, comments, and authors and sources
// resolved through the global lists and inherited down the levels.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "PackWriter.h"
#include "SiqFile.h"

namespace buzz::pack {
namespace {

using testing::PackWriter;

// These byte strings stand for media files, and no test here decodes them. They differ from one
// another, so comparing what was read with the constant shows that an entry led to the right file
// and not to a neighbour. kPicture must stay longer than 5 bytes, because the size limit test
// depends on that.
const QByteArray kPicture = "picture bytes: Снимок6";
const QByteArray kMelody = "ID3 melody bytes";
const QByteArray kAnswerPicture = "answer picture";
const QByteArray kClip = "video clip bytes";

// Opens a package held in memory. A failure is copied to error when the caller gave one, recorded
// as a non-fatal test failure, and answered with null, so the test goes on running. Each caller
// must therefore check the pointer with ASSERT_TRUE before it uses it.
std::unique_ptr<SiqFile> openBytes(const QByteArray& zip, PackError* error = nullptr) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(zip);
  // The buffer has to be filled and opened before this point ends, because the next statement
  // moves its ownership away and leaves nothing here to open.
  buffer->open(QIODevice::ReadOnly);
  auto file = SiqFile::fromDevice(std::move(buffer), QStringLiteral("Тест.siq"));
  if (!file) {
    if (error != nullptr) *error = file.error();
    ADD_FAILURE() << file.error().message().toStdString();
    return nullptr;
  }
  // A unique_ptr cannot be copied, so it is moved out of the result, which is about to be
  // destroyed.
  return std::move(file.value());
}

// The tests below rely on details of this text. A leading @ marks a reference: to a media file in
// an atom or the logo, to a listed person or source in authors and sources. Prices in the first
// round run from 100 to 700 over both themes, and the range expected for "cost 0" comes from them,
// so adding a cheaper or dearer question changes that expectation too.
const char* kContentV4 = R"(<?xml version="1.0" encoding="utf-8"?>
<package name="Тестовый пакет" version="4" id="p-1" date="03.01.2027" difficulty="5"
         logo="@logo.png" xmlns="http://vladimirkhil.com/ygpackage3.0.xsd">
  <tags><tag>история</tag><tag>музыка</tag></tags>
  <info>
    <authors><author>@a1</author></authors>
    <sources><source>@s1#с. 12</source></sources>
    <comments>Пакет для тестов</comments>
  </info>
  <rounds>
    <round name="Первый раунд">
      <info><authors><author>Редактор раунда</author></authors></info>
      <themes>
        <theme name="Поэты">
          <info><comments>О поэтах</comments></info>
          <questions>
            <question price="100">
              <scenario>
                <atom>Автор «Евгения Онегина»</atom>
                <atom type="image">@Снимок6.PNG</atom>
              </scenario>
              <right><answer>Пушкин</answer><answer>А. С. Пушкин</answer></right>
              <wrong><answer>Лермонтов</answer></wrong>
              <info><comments>Роман в стихах</comments><authors><author>@a2</author></authors></info>
            </question>
            <question price="200">
              <type name="auction" />
              <scenario>
                <atom type="voice" time="-1">@мелодия.mp3</atom>
                <atom type="say">Послушайте</atom>
                <atom type="marker" />
                <atom type="image">@ответ.png</atom>
              </scenario>
              <right><answer>Чайковский</answer></right>
            </question>
            <question price="300">
              <type name="cat"><param name="theme">Музыка</param><param name="cost">500</param></type>
              <scenario><atom>Кот: композитор</atom></scenario>
              <right><answer>Глинка</answer></right>
            </question>
            <question price="400">
              <type name="bagcat">
                <param name="theme">Кино</param><param name="cost">0</param>
                <param name="self">true</param><param name="knows">before</param>
              </type>
              <scenario><atom>Кот в мешке: режиссёр</atom></scenario>
              <right><answer>Тарковский</answer></right>
            </question>
          </questions>
        </theme>
        <theme name="Разное">
          <questions>
            <question price="500">
              <type name="sponsored" />
              <scenario><atom type="video" time="10">@clip.mp4</atom></scenario>
              <right><answer>Без риска</answer></right>
            </question>
            <question price="600">
              <type name="bagcat"><param name="cost">[100;500]/100</param><param name="knows">never</param></type>
              <scenario><atom>Выбор цены</atom><atom type="image">http://example.org/a.png</atom></scenario>
              <right><answer>Ответ</answer></right>
            </question>
            <question price="650">
              <type name="simple" />
              <scenario><atom>Простой по имени</atom></scenario>
              <right><answer>Да</answer></right>
            </question>
            <question price="700">
              <type name="mystery" />
              <scenario><atom>Свой тип</atom></scenario>
              <right><answer>Тайна</answer></right>
            </question>
          </questions>
        </theme>
      </themes>
    </round>
    <round name="Финал" type="final">
      <themes>
        <theme name="Финальная тема">
          <questions>
            <question price="0">
              <scenario><atom>Последний вопрос</atom></scenario>
              <right><answer>Конец</answer></right>
            </question>
          </questions>
        </theme>
      </themes>
    </round>
  </rounds>
</package>
)";

// The ids are what @a1 and @a2 in the content point to. Name and Surname are expected joined by a
// space, so a1 becomes "Иван Петров".
const char* kAuthorsV4 = R"(<?xml version="1.0" encoding="utf-8"?>
<Authors>
  <Author id="a1"><Name>Иван</Name><Surname>Петров</Surname></Author>
  <Author id="a2"><Name>Мария</Name><Surname>Иванова</Surname></Author>
</Authors>)";
// The reference @s1#с. 12 combines this title with the text after the # sign, and the expected
// result is "Энциклопедия, с. 12".
const char* kSourcesV4 = R"(<?xml version="1.0" encoding="utf-8"?>
<Sources><Source id="s1"><Title>Энциклопедия</Title></Source></Sources>)";

// The content names its media without folders, so the reader must pick one by the atom's type:
// Images for image, Audio for voice, Video for video. Two pictures are stored under
// percent-encoded names while the melody is stored plainly, so both spellings have to be matched
// within one archive.
QByteArray packageV4() {
  return PackWriter()
      .add("content.xml", std::string(kContentV4))
      .add("Texts/authors.xml", std::string(kAuthorsV4))
      .add("Texts/sources.xml", std::string(kSourcesV4))
      // Stored URI-encoded, as older editors wrote Cyrillic names.
      .add("Images/%D0%A1%D0%BD%D0%B8%D0%BC%D0%BE%D0%BA6.PNG", kPicture, false)
      .add("Audio/мелодия.mp3", kMelody)
      .add("Images/%D0%BE%D1%82%D0%B2%D0%B5%D1%82.png", kAnswerPicture)
      .add("Video/clip.mp4", kClip)
      .add("Images/logo.png", QByteArray("logo"))
      .bytes();
}

// Walks from the package down to single questions. Sizes and optional parts are checked with
// ASSERT before they are indexed or dereferenced, since going on after a wrong size would read
// past the end of a vector; plain values use EXPECT, so one run reports every mismatch among them.
TEST(SiqReader, Version4PackageReadsEveryLevel) {
  auto file = openBytes(packageV4());
  ASSERT_TRUE(file);
  const QuestionPack& p = file->pack();
  EXPECT_EQ(p.formatVersion, 4);
  EXPECT_EQ(p.name, "Тестовый пакет");
  EXPECT_EQ(p.id, "p-1");
  EXPECT_EQ(p.date, "03.01.2027");
  EXPECT_EQ(p.difficulty, "5");
  // The logo has no type attribute, yet it is still looked for among the pictures.
  EXPECT_EQ(p.logoEntry, "Images/logo.png");
  EXPECT_EQ(p.tags, (std::vector<std::string>{"история", "музыка"}));
  EXPECT_EQ(p.comment, "Пакет для тестов");
  EXPECT_EQ(p.authors, std::vector<std::string>{"Иван Петров"});
  EXPECT_EQ(p.sources, std::vector<std::string>{"Энциклопедия, с. 12"});

  ASSERT_EQ(p.rounds.size(), 2u);
  const Round& r1 = p.rounds[0];
  EXPECT_EQ(r1.name, "Первый раунд");
  // A round without a type attribute is an ordinary one; type="final" is what sets the flag on the
  // second round.
  EXPECT_FALSE(r1.final);
  EXPECT_TRUE(p.rounds[1].final);
  EXPECT_EQ(p.rounds[1].name, "Финал");
  ASSERT_EQ(r1.themes.size(), 2u);
  EXPECT_EQ(r1.themes[0].name, "Поэты");
  EXPECT_EQ(r1.themes[0].comment, "О поэтах");
  ASSERT_EQ(r1.themes[0].questions.size(), 4u);
  ASSERT_EQ(r1.themes[1].questions.size(), 4u);

  // This question has no type element at all, which must read as Simple.
  const Question& simple = r1.themes[0].questions[0];
  EXPECT_EQ(simple.price, 100);
  EXPECT_EQ(simple.kind, Question::Kind::Simple);
  ASSERT_EQ(simple.content.size(), 2u);
  EXPECT_EQ(simple.content[0].kind, ContentItem::Kind::Text);
  EXPECT_EQ(simple.content[0].text, "Автор «Евгения Онегина»");
  EXPECT_EQ(simple.content[1].kind, ContentItem::Kind::Image);
  // The entry is the readable name, although the archive stores this file percent-encoded. The
  // rest of the program can use one spelling whichever way the package was written.
  EXPECT_EQ(simple.content[1].entry, "Images/Снимок6.PNG");
  EXPECT_EQ(simple.rightAnswers, (std::vector<std::string>{"Пушкин", "А. С. Пушкин"}));
  EXPECT_EQ(simple.wrongAnswers, std::vector<std::string>{"Лермонтов"});
  EXPECT_EQ(simple.comment, "Роман в стихах");
  EXPECT_EQ(simple.authors, std::vector<std::string>{"Мария Иванова"});        // its own
  EXPECT_EQ(simple.sources, std::vector<std::string>{"Энциклопедия, с. 12"});  // the package's

  // The marker atom divides the scenario. Of the four atoms, the two before it become content, the
  // one after it becomes answerContent, and the marker itself leaves no item.
  const Question& stake = r1.themes[0].questions[1];
  EXPECT_EQ(stake.kind, Question::Kind::Stake);
  ASSERT_EQ(stake.content.size(), 2u);
  EXPECT_EQ(stake.content[0].kind, ContentItem::Kind::Audio);
  EXPECT_EQ(stake.content[0].entry, "Audio/мелодия.mp3");
  // The voice atom has time="-1", which is expected to let the question go on without waiting for
  // the sound to end.
  EXPECT_FALSE(stake.content[0].waitForFinish);
  // A "say" atom is text meant to be spoken, so it is told apart from text on the screen by its
  // placement.
  EXPECT_EQ(stake.content[1].placement, ContentItem::Placement::Replic);
  EXPECT_EQ(stake.content[1].text, "Послушайте");
  ASSERT_EQ(stake.answerContent.size(), 1u);
  EXPECT_EQ(stake.answerContent[0].entry, "Images/ответ.png");
  // The nearest level that names authors replaces the ones above it and does not add to them: the
  // package's "Иван Петров" is absent from this list.
  EXPECT_EQ(stake.authors, std::vector<std::string>{"Редактор раунда"});  // the round's

  // This type gives neither "self" nor "knows", so the receiver and disclosure checked below are
  // the defaults of the older "cat" type.
  const Question& cat = r1.themes[0].questions[2];
  ASSERT_EQ(cat.kind, Question::Kind::Secret);
  ASSERT_TRUE(cat.secret);
  EXPECT_EQ(cat.secret->theme, "Музыка");
  // A positive single cost is a fixed price, and then there is no choice to offer. Price and
  // choice are checked as alternatives throughout these tests.
  EXPECT_EQ(cat.secret->price, 500);
  EXPECT_FALSE(cat.secret->choice);
  EXPECT_EQ(cat.secret->receiver, SecretQuestion::Receiver::ExceptCurrent);
  EXPECT_EQ(cat.secret->disclosure, SecretQuestion::Disclosure::AfterTransfer);

  // "cost 0": the round's lowest or highest price, 100 or 700.
  const Question& bag = r1.themes[0].questions[3];
  ASSERT_TRUE(bag.secret);
  EXPECT_EQ(bag.secret->theme, "Кино");
  // Here the price is still to be chosen, so price stays empty and choice holds the bounds.
  EXPECT_FALSE(bag.secret->price);
  ASSERT_TRUE(bag.secret->choice);
  EXPECT_EQ(bag.secret->choice->minimum, 100);
  // The 700 question is in the second theme, while the first theme stops at 400. The bounds
  // therefore have to be gathered over the whole round, and cannot be settled while only this
  // theme has been read.
  EXPECT_EQ(bag.secret->choice->maximum, 700);
  // A step of 0 goes with a choice between the two ends only, unlike the stepped range further
  // down.
  EXPECT_EQ(bag.secret->choice->step, 0);
  // self="true" lets the current player keep the question, hence Any, and knows="before" reveals
  // the theme and price before the transfer.
  EXPECT_EQ(bag.secret->receiver, SecretQuestion::Receiver::Any);
  EXPECT_EQ(bag.secret->disclosure, SecretQuestion::Disclosure::BeforeTransfer);

  const Question& noRisk = r1.themes[1].questions[0];
  EXPECT_EQ(noRisk.kind, Question::Kind::NoRisk);
  ASSERT_EQ(noRisk.content.size(), 1u);
  EXPECT_EQ(noRisk.content[0].kind, ContentItem::Kind::Video);
  EXPECT_EQ(noRisk.content[0].entry, "Video/clip.mp4");
  // Time is given in seconds in version 4 and kept in milliseconds: 10 becomes 10000.
  EXPECT_EQ(noRisk.content[0].durationMs, 10000);
  // This theme has no info element of its own, so the search passes over it and stops at the
  // round.
  EXPECT_EQ(noRisk.authors, std::vector<std::string>{"Редактор раунда"});

  // The cost "[100;500]/100" holds the minimum, the maximum and, after the slash, the step.
  const Question& range = r1.themes[1].questions[1];
  ASSERT_TRUE(range.secret);
  ASSERT_TRUE(range.secret->choice);
  EXPECT_EQ(range.secret->choice->minimum, 100);
  EXPECT_EQ(range.secret->choice->maximum, 500);
  EXPECT_EQ(range.secret->choice->step, 100);
  // knows="never" gives NoQuestion even though the question has a scenario, and that scenario is
  // still read into content.
  EXPECT_EQ(range.secret->disclosure, SecretQuestion::Disclosure::NoQuestion);
  ASSERT_EQ(range.content.size(), 2u);
  // An atom with a full web address and no @ is a link, not a file in the archive, so url is
  // filled and entry must stay empty.
  EXPECT_EQ(range.content[1].url, "http://example.org/a.png");
  EXPECT_EQ(range.content[1].entry, "");

  // Naming the type "simple" must give the same result as leaving it out. typeName stays empty for
  // both, as the kind already says everything.
  const Question& named = r1.themes[1].questions[2];
  EXPECT_EQ(named.kind, Question::Kind::Simple);
  EXPECT_EQ(named.typeName, "");
  EXPECT_EQ(simple.typeName, "");

  // An unknown type does not make the package fail to open. It becomes Other and keeps its name,
  // so that a caller can still show or handle it.
  const Question& other = r1.themes[1].questions[3];
  EXPECT_EQ(other.kind, Question::Kind::Other);
  EXPECT_EQ(other.typeName, "mystery");

  // The final round names no authors, so its question falls through to the package. It also shows
  // that the first round's editor does not carry over into the next round.
  EXPECT_EQ(p.rounds[1].themes[0].questions[0].authors, std::vector<std::string>{"Иван Петров"});
}

// Takes entries from the pack and hands them back to the same reader, which proves that the names
// it reports are names it accepts, including one stored percent-encoded.
TEST(SiqReader, MediaAreReadOnDemandByTheirEntry) {
  auto file = openBytes(packageV4());
  ASSERT_TRUE(file);
  const auto& q = file->pack().rounds[0].themes[0].questions;
  // The last argument is a limit in bytes; 1 << 20 is 1048576, far above the size of this data.
  auto picture = file->readEntry(q[0].content[1].entry, 1 << 20);
  ASSERT_TRUE(picture) << picture.error().message().toStdString();
  EXPECT_EQ(picture.value(), kPicture);
  QByteArray copied;
  QBuffer sink(&copied);
  sink.open(QIODevice::WriteOnly);
  // Copying writes into a device which the caller has already opened for writing, and returns the
  // number of bytes written. Both the count and the bytes are compared, so a short copy cannot
  // pass.
  auto written = file->copyEntry(q[1].content[0].entry, sink, 1 << 20);
  ASSERT_TRUE(written) << written.error().message().toStdString();
  EXPECT_EQ(written.value(), kMelody.size());
  EXPECT_EQ(copied, kMelody);

  // The picture is 28 bytes in UTF-8, above the limit of 5, so the read must be refused and not
  // cut to 5 bytes. The message gives the package's name as passed in openBytes, the readable
  // entry and the limit.
  auto tooBig = file->readEntry(q[0].content[1].entry, 5);
  ASSERT_FALSE(tooBig);
  EXPECT_EQ(tooBig.error().message().toStdString(),
            "«Тест.siq»: файл «Images/Снимок6.PNG» больше 5 байт");
  // A missing entry is an error of its own, not an empty result, so it can be told from a file
  // with no bytes.
  auto absent = file->readEntry("Images/нет.png", 100);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().message().toStdString(),
            "«Тест.siq»: в архиве нет файла «Images/нет.png»");
}

// The version 5 form of similar data. Authors and sources are listed inside the document under
// global, a question's type is an attribute, and content and answers are separate params instead
// of atoms around a marker. Files are marked by isRef, with @ left for the logo and for the global
// lists.
const char* kContentV5 = R"(<?xml version="1.0" encoding="utf-8"?>
<package name="Пакет 5" version="5" id="p-5" publisher="Клуб" logo="@logo.jpg"
         xmlns="https://github.com/VladimirKhil/SI/blob/master/assets/siq_5.xsd">
  <global>
    <authors><author id="g1">Анна Смирнова</author></authors>
    <sources><source id="src">Книга рекордов</source></sources>
  </global>
  <info><authors><author>@g1</author></authors><sources><source>@src</source></sources></info>
  <rounds>
    <round name="Раунд 1">
      <themes>
        <theme name="Картинки">
          <info><sources><source>Своя тема</source></sources></info>
          <questions>
            <question price="100">
              <params>
                <param name="question" type="content">
                  <item>Что на картинке?</item>
                  <item type="image" isRef="True">Снимок6.PNG</item>
                  <item type="audio" isRef="True" placement="background" duration="00:00:07.5" waitForFinish="False">мелодия.mp3</item>
                </param>
                <param name="answer" type="content">
                  <item type="image" isRef="True">ответ.png</item>
                  <item placement="replic">Это мост</item>
                </param>
              </params>
              <right><answer>Мост</answer></right>
              <info><comments>Для зала</comments><showmanComments>Только ведущему</showmanComments></info>
            </question>
            <question price="200" type="stake">
              <params><param name="question" type="content"><item>Ставки</item></param></params>
              <right><answer>Да</answer></right>
            </question>
            <question price="300" type="secret">
              <params>
                <param name="theme">Тайная тема</param>
                <param name="price" type="numberSet"><numberSet minimum="100" maximum="500" step="200" /></param>
                <param name="selectionMode">any</param>
                <param name="question" type="content"><item>Кот</item></param>
              </params>
              <right><answer>Кот</answer></right>
            </question>
            <question price="400" type="secretPublicPrice">
              <params>
                <param name="price" type="numberSet"><numberSet minimum="800" maximum="800" /></param>
                <param name="question" type="content"><item>Кот с ценой</item></param>
              </params>
              <right><answer>Цена</answer></right>
            </question>
            <question price="500" type="secretNoQuestion">
              <params><param name="selectionMode">exceptCurrent</param></params>
              <right><answer>Без вопроса</answer></right>
            </question>
            <question price="600" type="noRisk">
              <params><param name="question" type="content"><item type="video" isRef="True">Video/клип.mp4</item><item type="html" isRef="True">page.html</item></param></params>
              <right><answer>Видео</answer></right>
            </question>
            <question price="700" type="forAll">
              <params><param name="question" type="content"><item>Все отвечают</item></param></params>
              <right><answer>Все</answer></right>
            </question>
          </questions>
        </theme>
      </themes>
    </round>
    <round name="Финал" type="final">
      <themes><theme name="Последняя"><questions>
        <question price="0"><params><param name="question" type="content"><item>Финал</item></param></params>
          <right><answer>Финиш</answer></right></question>
      </questions></theme></themes>
    </round>
  </rounds>
</package>
)";

// No Texts entries are needed, because the lists are in the content itself. The encoding is
// swapped compared with version 4: here the melody's name is percent-encoded and the pictures'
// names are plain.
QByteArray packageV5() {
  return PackWriter()
      .add("content.xml", std::string(kContentV5))
      .add("Images/Снимок6.PNG", kPicture)
      .add("Audio/%D0%BC%D0%B5%D0%BB%D0%BE%D0%B4%D0%B8%D1%8F.mp3", kMelody)
      .add("Images/ответ.png", kAnswerPicture)
      .add("Video/клип.mp4", kClip)
      .add("Html/page.html", std::string("<p>page</p>"))
      .add("Images/logo.jpg", QByteArray("logo"))
      .bytes();
}

// Checks that the newer layout ends up in the same structures as the older one, so code that uses
// a pack need not ask which version it came from.
TEST(SiqReader, Version5PackageReadsEveryLevel) {
  auto file = openBytes(packageV5());
  ASSERT_TRUE(file);
  const QuestionPack& p = file->pack();
  EXPECT_EQ(p.formatVersion, 5);
  EXPECT_EQ(p.name, "Пакет 5");
  EXPECT_EQ(p.publisher, "Клуб");
  EXPECT_EQ(p.logoEntry, "Images/logo.jpg");
  EXPECT_EQ(p.authors, std::vector<std::string>{"Анна Смирнова"});
  EXPECT_EQ(p.sources, std::vector<std::string>{"Книга рекордов"});
  ASSERT_EQ(p.rounds.size(), 2u);
  EXPECT_TRUE(p.rounds[1].final);
  const auto& qs = p.rounds[0].themes[0].questions;
  ASSERT_EQ(qs.size(), 7u);

  const Question& q1 = qs[0];
  EXPECT_EQ(q1.kind, Question::Kind::Simple);
  ASSERT_EQ(q1.content.size(), 3u);
  EXPECT_EQ(q1.content[0].text, "Что на картинке?");
  EXPECT_EQ(q1.content[1].entry, "Images/Снимок6.PNG");
  EXPECT_EQ(q1.content[2].kind, ContentItem::Kind::Audio);
  EXPECT_EQ(q1.content[2].entry, "Audio/мелодия.mp3");
  EXPECT_EQ(q1.content[2].placement, ContentItem::Placement::Background);
  // The duration is written as hours, minutes and seconds with a fraction: 00:00:07.5 is 7.5
  // seconds, or 7500 ms.
  EXPECT_EQ(q1.content[2].durationMs, 7500);
  // The value is written "False" with a capital, so comparing it only with the lowercase word
  // would miss it.
  EXPECT_FALSE(q1.content[2].waitForFinish);
  // The "answer" param fills answerContent, the same place that atoms after the marker go to in
  // version 4.
  ASSERT_EQ(q1.answerContent.size(), 2u);
  EXPECT_EQ(q1.answerContent[0].entry, "Images/ответ.png");
  EXPECT_EQ(q1.answerContent[1].placement, ContentItem::Placement::Replic);
  EXPECT_EQ(q1.comment, "Для зала");
  // The host's remark is kept apart from the ordinary comment, so a screen can show one without
  // giving away the other.
  EXPECT_EQ(q1.hostComment, "Только ведущему");
  EXPECT_EQ(q1.authors, std::vector<std::string>{"Анна Смирнова"});
  // Authors and sources are inherited separately: the theme replaces the sources, while the
  // authors checked just above still come from the package.
  EXPECT_EQ(q1.sources, std::vector<std::string>{"Своя тема"});  // the theme's

  EXPECT_EQ(qs[1].kind, Question::Kind::Stake);
  ASSERT_TRUE(qs[2].secret);
  EXPECT_EQ(qs[2].secret->theme, "Тайная тема");
  ASSERT_TRUE(qs[2].secret->choice);
  EXPECT_EQ(qs[2].secret->choice->minimum, 100);
  EXPECT_EQ(qs[2].secret->choice->maximum, 500);
  // From 100 to 500 in steps of 200 means the prices 100, 300 and 500.
  EXPECT_EQ(qs[2].secret->choice->step, 200);
  EXPECT_EQ(qs[2].secret->receiver, SecretQuestion::Receiver::Any);
  EXPECT_EQ(qs[2].secret->disclosure, SecretQuestion::Disclosure::AfterTransfer);
  ASSERT_TRUE(qs[3].secret);
  // Equal bounds leave nothing to choose, so 800 to 800 is read as a fixed price and not as a
  // choice.
  EXPECT_EQ(qs[3].secret->price, 800);
  EXPECT_EQ(qs[3].secret->disclosure, SecretQuestion::Disclosure::BeforeTransfer);
  // This question has no content and no price param, and it must still produce a secret part.
  ASSERT_TRUE(qs[4].secret);
  EXPECT_EQ(qs[4].secret->disclosure, SecretQuestion::Disclosure::NoQuestion);
  EXPECT_EQ(qs[4].secret->receiver, SecretQuestion::Receiver::ExceptCurrent);
  EXPECT_FALSE(qs[4].secret->price);  // the cell's own
  EXPECT_EQ(qs[5].kind, Question::Kind::NoRisk);
  ASSERT_EQ(qs[5].content.size(), 2u);
  // This item already names its folder, which must not be put in front a second time as
  // Video/Video/клип.mp4.
  EXPECT_EQ(qs[5].content[0].entry, "Video/клип.mp4");
  EXPECT_EQ(qs[5].content[1].kind, ContentItem::Kind::Html);
  EXPECT_EQ(qs[5].content[1].entry, "Html/page.html");
  EXPECT_EQ(qs[6].kind, Question::Kind::Other);
  // The name is kept exactly as written, including its capital letter.
  EXPECT_EQ(qs[6].typeName, "forAll");
}

// Covers the route through a real file, with Cyrillic letters and a space in its name, where the
// other tests read from memory.
TEST(SiqReader, OpensAPackageFromItsPath) {
  // Declared before the reader, so it is destroyed after it: the package is closed by the time the
  // folder is deleted.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Мой пакет.siq"));
  PackWriter()
      .add("content.xml", std::string(kContentV5))
      .add("Images/Снимок6.PNG", kPicture)
      .add("Audio/мелодия.mp3", kMelody)
      .add("Images/ответ.png", kAnswerPicture)
      .add("Video/клип.mp4", kClip)
      .add("Html/page.html", std::string("<p>page</p>"))
      .add("Images/logo.jpg", QByteArray("logo"))
      .write(path);
  auto file = SiqFile::open(path);
  ASSERT_TRUE(file) << file.error().message().toStdString();
  // Only the name is expected, without the temporary folder in front of it.
  EXPECT_EQ(file.value()->file(), QStringLiteral("Мой пакет.siq"));
  EXPECT_EQ(file.value()->pack().rounds.size(), 2u);

  // Opening a missing file must return an error that names it. Just the start of the message is
  // compared, which leaves the reason after it free to vary.
  auto missing = SiqFile::open(dir.filePath(QStringLiteral("нет.siq")));
  ASSERT_FALSE(missing);
  EXPECT_TRUE(
      missing.error().message().startsWith(QStringLiteral("«нет.siq»: файл не открывается")));
}

}  // namespace
}  // namespace buzz::pack
