// Hostile packages, one case a row: each is refused with a message that
// names the package and the problem, never read in part, never a crash.
// Zip bombs (declared and real), names that climb out, DTDs and entities,
// deep or huge XML, missing media, bad encodings and bad values; then the
// pictures, whose dimensions are checked before they are decoded.

#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

#include "PackImage.h"
#include "PackWriter.h"
#include "SiqFile.h"

namespace buzz::pack {
namespace {

using testing::PackWriter;

// `items` goes in as raw XML without escaping, so a case can put entities, broken bytes or odd
// attributes there. Price and answer are valid, which leaves the items as the part under test.
std::string question(const std::string& items) {
  return R"(<question price="100"><params><param name="question" type="content">)" + items +
         R"(</param></params><right><answer>Да</answer></right></question>)";
}

// A package of version 5 holding `questions` in one theme of one round.
std::string content(const std::string& questions, const std::string& head = {}) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)" + head +
         R"(<package name="П" version="5"><rounds><round name="Р"><themes><theme name="Т"><questions>)" +
         questions + "</questions></theme></themes></round></rounds></package>";
}

// Content that opens without complaint, for the cases where something else in the archive is at
// fault.
const std::string kGood = content(question("<item>Текст</item>"));

// The device has to be open before it is handed over, and the package takes ownership of it.
// Having no path, the package gets its name from the second argument; the expected messages quote
// it.
PackResult<std::unique_ptr<SiqFile>> openBytes(const QByteArray& zip, const PackLimits& limits) {
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(zip);
  buffer->open(QIODevice::ReadOnly);
  return SiqFile::fromDevice(std::move(buffer), QStringLiteral("hostile.siq"), limits);
}

// The archive is a function and not bytes, so that it is built only when its case runs: one of
// them needs 64 MB. `limits` may be empty, which leaves the defaults in force.
struct HostileCase {
  const char* name;
  std::function<QByteArray()> zip;
  std::function<void(PackLimits&)> limits;
  // The whole message, or its start when it ends in "…" (Qt's own words follow).
  std::string message;
};

// Must stay in the namespace of HostileCase for GoogleTest to find it; the functions inside have
// no readable form of their own.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

QByteArray withContent(const std::string& xml) {
  return PackWriter().add("content.xml", xml).bytes();
}
// The entry's name is the only thing to object to here, since the content is good and does not
// refer to it. The std::string is needed: a bare literal converts to QByteArray just as well, and
// the call to add() would be ambiguous.
QByteArray withEntry(const std::string& name) {
  return PackWriter().add("content.xml", kGood).add(name, std::string("x")).bytes();
}

// The package element counts as a level and as an element too: nested(100) goes 101 deep, far past
// 32, while nested(10) holds 11 elements, shallow enough to fail on a lowered count alone.
std::string nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<info>";
    close += "</info>";
  }
  return R"(<?xml version="1.0"?><package name="П" version="5">)" + open + close + "</package>";
}

// Where a limit is to be passed, the row usually lowers the limit instead of building a huge
// package. The messages quote entry names as stored, still URI-encoded, except for twins, which
// are named as decoded.
const HostileCase kCases[] = {
    {"NotAZip", [] { return QByteArray("this is no archive at all"); }, nullptr,
     "«hostile.siq»: это не архив пакета или архив повреждён (…"},
    {"DirectoryClaimsManyEntries",
     // The end record says 65,535 entries in a directory that holds one.
     [] {
       QByteArray zip = withContent(kGood);
       // The end record closes the archive, so the search runs from the back; the same four bytes
       // further forward would be something else.
       const qsizetype end = zip.lastIndexOf("PK\x05\x06");
       // Two 16-bit counts lie side by side: the entries on this disk at 8 and the entries in all
       // at 10. Both are raised, so they still agree with each other and only disagree with the
       // directory.
       for (int at : {8, 9, 10, 11}) zip[end + at] = '\xff';
       return zip;
     },
     nullptr, "«hostile.siq»: это не архив пакета или архив повреждён (…"},
    {"NoContent", [] { return PackWriter().add("Images/a.png", std::string("x")).bytes(); },
     nullptr, "«hostile.siq»: в архиве нет content.xml"},
    {"ParentFolder", [] { return withEntry("../evil.txt"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «../evil.txt»"},
    {"ParentInside", [] { return withEntry("Images/../../evil.txt"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «Images/../../evil.txt»"},
    {"EncodedParent", [] { return withEntry("%2E%2E/evil.txt"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «%2E%2E/evil.txt»"},
    {"AbsolutePath", [] { return withEntry("/etc/cron.d/evil"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «/etc/cron.d/evil»"},
    {"DriveLetter", [] { return withEntry("C:/Windows/evil.dll"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «C:/Windows/evil.dll»"},
    {"Backslash", [] { return withEntry("Images\\..\\..\\evil.dll"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «Images\\..\\..\\evil.dll»"},
    {"EncodedNotUtf8", [] { return withEntry("Images/%FF%FE.png"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «Images/%FF%FE.png»"},
    {"EncodedControlCharacter", [] { return withEntry("Images/a%01.png"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «Images/a%01.png»"},
    {"RightToLeftOverride", [] { return withEntry("Images/%E2%80%AEgnp.exe"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «Images/%E2%80%AEgnp.exe»"},
    {"EncodedBackslash", [] { return withEntry("Images/..%5C..%5Cevil.dll"); }, nullptr,
     "«hostile.siq»: недопустимое имя файла в архиве: «Images/..%5C..%5Cevil.dll»"},
    {"TwinsOnceDecoded",
     [] {
       // As stored the two names differ, so libzip accepts both; %61 is "a", and they meet only
       // once decoded.
       return PackWriter()
           .add("content.xml", kGood)
           .add("Images/a.png", std::string("1"))
           .add("Images/%61.png", std::string("2"))
           .bytes();
     },
     nullptr, "«hostile.siq»: в архиве два файла с именем «Images/a.png»"},
    {"TooManyEntries",
     [] {
       PackWriter w;
       w.add("content.xml", kGood);
       // Six pictures and content.xml make seven entries against a limit of five.
       for (int i = 0; i < 6; ++i) w.add("Images/" + std::to_string(i) + ".png", std::string("x"));
       return w.bytes();
     },
     [](PackLimits& l) { l.maxEntries = 5; }, "«hostile.siq»: в архиве больше 5 файлов"},
    {"EntryDeclaredTooLarge",
     [] {
       // The limit is on the size once unpacked: 5000 equal bytes deflate to far less than 1000,
       // yet the entry is refused.
       return PackWriter()
           .add("content.xml", kGood)
           .add("Video/big.mp4", QByteArray(5000, 'v'))
           .bytes();
     },
     [](PackLimits& l) { l.maxEntryBytes = 1000; },
     "«hostile.siq»: файл «Video/big.mp4» больше 1000 байт"},
    {"BombOfZeros",
     // 64 MB of zeros deflate to some 64 KB: refused on its declared size.
     [] {
       // 64 << 20 is 67,108,864 bytes, four times the limit of 16 << 20, which the message spells
       // out as 16777216.
       return PackWriter()
           .add("content.xml", kGood)
           .add("Images/bomb.png", QByteArray(64 << 20, '\0'))
           .bytes();
     },
     [](PackLimits& l) { l.maxEntryBytes = 16 << 20; },
     "«hostile.siq»: файл «Images/bomb.png» больше 16777216 байт"},
    {"TotalTooLarge",
     [] {
       // Neither sound passes 3000 bytes alone; their sum of 4000 does, even before content.xml is
       // counted.
       return PackWriter()
           .add("content.xml", kGood)
           .add("Audio/a.mp3", QByteArray(2000, 'a'))
           .add("Audio/b.mp3", QByteArray(2000, 'b'))
           .bytes();
     },
     [](PackLimits& l) { l.maxTotalBytes = 3000; },
     "«hostile.siq»: файлы архива вместе больше 3000 байт"},
    {"InflatesPastDeclared",
     // The directory says 60 bytes; the data inflates to the whole XML.
     [] {
       // White space after the root element is legal XML, so the padding does no harm by itself
       // and the false size is the only fault.
       return PackWriter::withDeclaredSize(withContent(kGood + std::string(4000, ' ')),
                                           "content.xml", 60);
     },
     nullptr, "«hostile.siq»: файл «content.xml» в архиве повреждён"},
    {"StoredPastDeclared",
     [] {
       // The same lie about a stored entry, where nothing is inflated. The compressed size in the
       // headers still gives the full length, so the two sizes contradict each other.
       return PackWriter::withDeclaredSize(
           PackWriter().add("content.xml", kGood + std::string(4000, ' '), false).bytes(),
           "content.xml", 60);
     },
     nullptr, "«hostile.siq»: файл «content.xml» в архиве повреждён"},
    {"ContentTooLarge", [] { return withContent(kGood); },
     [](PackLimits& l) { l.maxContentBytes = 100; },
     "«hostile.siq»: файл «content.xml» больше 100 байт"},
    {"BillionLaughs",
     [] {
       // Expanded, lol2 would be 8 × 3 = 24 letters and lol3 6 × 24 = 144. That is too little to
       // meet a limit on text length, so the test shows that the declaration itself is refused,
       // whatever it would grow to.
       return withContent(content(question("<item>&lol3;</item>"),
                                  R"(<!DOCTYPE package [<!ENTITY lol "lol">)"
                                  R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
                                  R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)"));
     },
     nullptr, "«hostile.siq»: строка 1: объявление DOCTYPE не допускается"},
    {"OutsideEntity",
     [] {
       // An entity that points at a local file falls to the same rule as the one above, before
       // anything could be fetched. Without the DOCTYPE, as in the next row, the same reference is
       // a plain XML error.
       return withContent(
           content(question("<item>&xxe;</item>"),
                   R"(<!DOCTYPE package [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>)"));
     },
     nullptr, "«hostile.siq»: строка 1: объявление DOCTYPE не допускается"},
    {"UndeclaredEntity", [] { return withContent(content(question("<item>&xxe;</item>"))); },
     nullptr, "«hostile.siq»: строка 1: ошибка XML (…"},
    {"TooDeep", [] { return withContent(nested(100)); }, nullptr,
     "«hostile.siq»: строка 1: элементы вложены глубже 32 уровней"},
    {"TooManyElements", [] { return withContent(nested(10)); },
     [](PackLimits& l) { l.maxXmlElements = 5; },
     "«hostile.siq»: строка 1: слишком много элементов или слишком длинный текст"},
    {"TextTooLong",
     [] { return withContent(content(question("<item>" + std::string(300, 'a') + "</item>"))); },
     [](PackLimits& l) { l.maxTextChars = 100; },
     "«hostile.siq»: строка 1: слишком много элементов или слишком длинный текст"},
    {"NotUtf8", [] { return withContent(content(question("<item>\xff\xfe\xfd</item>"))); }, nullptr,
     "«hostile.siq»: строка 1: ошибка XML (…"},
    {"NotWellFormed", [] { return withContent("<package version=\"5\"><rounds>"); }, nullptr,
     "«hostile.siq»: строка 1: ошибка XML (…"},
    {"NotAPackage", [] { return withContent("<game><questions/></game>"); }, nullptr,
     "«hostile.siq»: это не пакет вопросов: корневой элемент «game»"},
    {"UnknownVersion", [] { return withContent(R"(<package version="7"></package>)"); }, nullptr,
     "«hostile.siq»: версия пакета «7» не поддерживается (читаются 4 и 5)"},
    {"NoRounds", [] { return withContent(R"(<package version="5"><rounds/></package>)"); }, nullptr,
     "«hostile.siq»: в пакете нет ни одного раунда"},
    {"PriceNotANumber",
     [] {
       // Written out by hand because question() fixes the price at 100.
       return withContent(
           content(R"(<question price="сто"><right><answer>Да</answer></right></question>)"));
     },
     nullptr, "«hostile.siq»: строка 1: недопустимое значение «сто»"},
    {"DurationNotATime",
     [] { return withContent(content(question(R"(<item duration="скоро">Текст</item>)"))); },
     nullptr, "«hostile.siq»: строка 1: недопустимое значение «скоро»"},
    {"PriceRangeUpsideDown",
     [] {
       // Each number is valid alone; it is their order that is wrong, 500 being above 100. The
       // message quotes the minimum.
       return withContent(content(
           R"(<question price="100" type="secret"><params><param name="price" type="numberSet">)"
           R"(<numberSet minimum="500" maximum="100" step="100"/></param></params></question>)"));
     },
     nullptr, "«hostile.siq»: строка 1: недопустимое значение «500»"},
    {"UnknownContent",
     [] { return withContent(content(question(R"(<item type="hologram">x</item>)"))); }, nullptr,
     "«hostile.siq»: строка 1: неизвестный вид содержимого «hologram»"},
    {"MissingPicture",
     [] {
       // The archive holds content.xml and no media. The name is quoted as the question has it,
       // with no folder put before it.
       return withContent(content(question(R"(<item type="image" isRef="True">нет.png</item>)")));
     },
     nullptr, "«hostile.siq»: строка 1: нет файла «нет.png», на который ссылается вопрос"},
    {"MissingPictureClimbing",
     // Media are only looked up among the checked entries: a climbing name finds nothing.
     [] {
       // The climbing name stands in the XML and not in the archive's directory, so the answer is
       // a missing file and not a forbidden entry name.
       return PackWriter()
           .add("content.xml",
                content(question(R"(<item type="image" isRef="True">../../etc/passwd</item>)")))
           .bytes();
     },
     nullptr, "«hostile.siq»: строка 1: нет файла «../../etc/passwd», на который ссылается вопрос"},
    {"TooManyRounds",
     [] {
       // Three rounds against a limit of two. They are empty, but the count is what gets reported.
       std::string rounds;
       for (int i = 0; i < 3; ++i) rounds += R"(<round name="Р"/>)";
       return withContent(R"(<package version="5"><rounds>)" + rounds + "</rounds></package>");
     },
     [](PackLimits& l) { l.maxRounds = 2; },
     "«hostile.siq»: строка 1: слишком много элементов «round» (больше 2)"},
    {"TooManyQuestions",
     [] { return withContent(content(question("<item>1</item>") + question("<item>2</item>"))); },
     [](PackLimits& l) { l.maxQuestions = 1; },
     "«hostile.siq»: строка 1: слишком много элементов «question» (больше 1)"},
    {"TooManyItems",
     [] { return withContent(content(question("<item>1</item><item>2</item><item>3</item>"))); },
     [](PackLimits& l) { l.maxItemsPerQuestion = 2; },
     "«hostile.siq»: строка 1: слишком много элементов «item» (больше 2)"},
};

class HostilePackage : public ::testing::TestWithParam<HostileCase> {};

// Runs one row: default limits, then the row's changes to them, then the archive, opened from
// memory. The changes must come before the opening, as the limits are passed in there.
TEST_P(HostilePackage, IsRefusedWithItsMessage) {
  const HostileCase& c = GetParam();
  PackLimits limits;
  // Calling an empty std::function throws, and most rows leave this one empty.
  if (c.limits) c.limits(limits);
  auto opened = openBytes(c.zip(), limits);
  ASSERT_FALSE(opened) << "read a hostile package";
  const std::string message = opened.error().message().toStdString();
  const std::string ellipsis = "…";
  // Sizes are in bytes, and "…" takes three in UTF-8. The length test comes first because the
  // subtraction is unsigned: for a shorter message it would wrap, and compare() would throw on the
  // huge position.
  if (c.message.size() > ellipsis.size() &&
      c.message.compare(c.message.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
    const std::string prefix = c.message.substr(0, c.message.size() - ellipsis.size());
    // A message shorter than the prefix simply compares unequal. The full message is printed on
    // failure, since the prefix alone would hide the part that came from Qt.
    EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  } else {
    EXPECT_EQ(message, c.message);
  }
}

// GoogleTest takes letters, digits and underscores in these names, and no two may be alike.
INSTANTIATE_TEST_SUITE_P(Cases, HostilePackage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- pictures

std::unique_ptr<SiqFile> packageWithPicture(const QByteArray& picture) {
  // The picture's bytes may be anything: opening checks that the entry exists, and what is in it
  // comes to light in loadPackImage(). The tests below rely on that split.
  auto opened = openBytes(
      PackWriter()
          .add("content.xml", content(question(R"(<item type="image" isRef="True">p.png</item>)")))
          .add("Images/p.png", picture)
          .bytes(),
      PackLimits{});
  if (!opened) {
    // ASSERT_ macros return without a value and so cannot stand in a function that returns one.
    // The failure is recorded here and null returned, so callers have to check the pointer before
    // using it.
    ADD_FAILURE() << opened.error().message().toStdString();
    return nullptr;
  }
  return std::move(opened.value());
}

TEST(PackEntry, ABombLyingAboutItsSizeStopsAtTheDeclaredSize) {
  // The entry claims 100 bytes but holds 64 MB of zeros. With so small a claim the package opens
  // under the default limits, and the lie shows only when the entry is read.
  const QByteArray zip = PackWriter::withDeclaredSize(
      PackWriter()
          .add("content.xml", content(question(R"(<item type="image" isRef="True">b.png</item>)")))
          .add("Images/b.png", QByteArray(64 << 20, '\0'))
          .bytes(),
      "Images/b.png", 100);
  auto opened = openBytes(zip, PackLimits{});
  ASSERT_TRUE(opened) << opened.error().message().toStdString();
  QByteArray written;
  QBuffer sink(&written);
  sink.open(QIODevice::WriteOnly);
  // The caller's own limit of 1 << 30, or 1,073,741,824 bytes, is well above the 64 MB, so it
  // cannot be what stops the copy.
  auto copied = opened.value()->copyEntry("Images/b.png", sink, 1 << 30);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error().message().toStdString(),
            "«hostile.siq»: файл «Images/b.png» в архиве повреждён");
  // Some bytes may have reached the sink before the error, so a failed copy can leave a partial
  // result; what counts is that it never passes the declared 100.
  EXPECT_LE(written.size(), 100);
}

TEST(PackPicture, DecodesAPictureOfSaneSize) {
  auto file = packageWithPicture(testing::pngOf(3, 2));
  ASSERT_TRUE(file);
  // The entry is taken from the parsed question, so this also covers the way from the "p.png"
  // written there to the entry in the archive. The reference points into the package, which must
  // outlive it.
  const std::string& entry = file->pack().rounds[0].themes[0].questions[0].content[0].entry;
  auto image = loadPackImage(*file, entry);
  ASSERT_TRUE(image) << image.error().message().toStdString();
  EXPECT_EQ(image.value().size(), QSize(3, 2));
}

TEST(PackPicture, RefusesAbsurdDimensionsBeforeDecoding) {
  // 100,000 × 100,000 is ten thousand million pixels, some 40 GB at four bytes each. The pixels
  // that follow are those of a 1x1 picture, so the size in the message can only come from the
  // header.
  auto file = packageWithPicture(testing::pngClaiming(100000, 100000));
  ASSERT_TRUE(file);
  auto image = loadPackImage(*file, "Images/p.png");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message().toStdString(),
            "«hostile.siq»: картинка «Images/p.png» слишком велика: 100000×100000 точек");
}

TEST(PackPicture, RefusesTooManyPixelsWithinTheSides) {
  // A limit on the sides alone would not do: 16,000 × 16,000 is 256 million pixels, about 1 GB at
  // four bytes each.
  auto file = packageWithPicture(testing::pngClaiming(16000, 16000));
  ASSERT_TRUE(file);
  auto image = loadPackImage(*file, "Images/p.png");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message().toStdString(),
            "«hostile.siq»: картинка «Images/p.png» слишком велика: 16000×16000 точек");
}

TEST(PackPicture, RefusesBytesThatAreNoPicture) {
  // The bytes begin with a real GIF signature and have nothing valid after it, so a look at the
  // first few bytes is not enough to tell. The message differs from the one about size: the
  // picture cannot be read at all.
  auto file = packageWithPicture(QByteArray("GIF89a but not really"));
  ASSERT_TRUE(file);
  auto image = loadPackImage(*file, "Images/p.png");
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message().toStdString(),
            "«hostile.siq»: картинка «Images/p.png» не читается");
}

}  // namespace
}  // namespace buzz::pack
