// The plain question list of doc/question-list.md: blocks with Russian or
// English keys, a spreadsheet's tab-separated table, and the lists refused,
// each with the line and the words the quiz master is shown.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PackWriter.h"
#include "QuestionListReader.h"

namespace buzz::pack {
namespace {

// The fixed file name is what the expected messages begin with; a case that needs tighter limits
// passes its own.
PackResult<QuestionList> parse(const std::string& text, const PackLimits& limits = {}) {
  return QuestionListReader::parse(QByteArray::fromStdString(text), QStringLiteral("список.txt"),
                                   limits);
}

// One list mixes what real files mix: a byte-order mark, CRLF and bare LF, Russian and English
// keys, capital and small first letters. The mark must not hide the title's key, and no \r may be
// left in a value.
TEST(QuestionList, BlocksWithEveryField) {
  auto list = parse(
      "\xEF\xBB\xBFНазвание: Тренировка\r\n"
      "\r\n"
      "Вопрос 1: Кто написал «Евгения Онегина»?\r\n"
      "Ответ: Пушкин\r\n"
      "Комментарий: Роман в стихах.\r\n"
      "Источник: Энциклопедия\r\n"
      "Автор: Иван Петров\r\n"
      "Картинка: картинки/онегин.jpg\r\n"
      "\r\n"
      "Question: Two lines\n"
      "of text: with a colon.\n"
      "\n"
      "Still the question.\n"
      "answer: Forty-two\n");
  ASSERT_TRUE(list) << list.error().message().toStdString();
  EXPECT_EQ(list.value().title, "Тренировка");
  ASSERT_EQ(list.value().questions.size(), 2u);
  const ListQuestion& q1 = list.value().questions[0];
  EXPECT_EQ(q1.number, 1);
  EXPECT_EQ(q1.line, 3);
  EXPECT_EQ(q1.text, "Кто написал «Евгения Онегина»?");
  EXPECT_EQ(q1.answer, "Пушкин");
  EXPECT_EQ(q1.comment, "Роман в стихах.");
  EXPECT_EQ(q1.source, "Энциклопедия");
  EXPECT_EQ(q1.author, "Иван Петров");
  EXPECT_EQ(q1.picture, "картинки/онегин.jpg");
  const ListQuestion& q2 = list.value().questions[1];
  // This question's key carries no number, so it gets the next one after 1.
  EXPECT_EQ(q2.number, 2);
  EXPECT_EQ(q2.line, 10);
  // "of text" is no known key, so its colon does not start a field and the line continues the
  // question. The blank line inside the text is kept, while the next key ends it.
  EXPECT_EQ(q2.text, "Two lines\nof text: with a colon.\n\nStill the question.");
  EXPECT_EQ(q2.answer, "Forty-two");
  EXPECT_EQ(q2.picture, "");
}

// A quoted cell may hold a line break, a tab and quotes written double, none of which ends the
// cell. The last row is tabs alone and adds no question, hence two and not three.
TEST(QuestionList, TableFromASpreadsheet) {
  auto list = parse(
      "Вопрос\tОтвет\tКомментарий\tКартинка\n"
      "Столица Франции?\tПариж\t\t\n"
      "\"Две строки,\n\"\"в кавычках\"\"\tда\"\tОтвет\tПросто\tpics/a.png\n"
      "\t\t\t\n");
  ASSERT_TRUE(list) << list.error().message().toStdString();
  ASSERT_EQ(list.value().questions.size(), 2u);
  EXPECT_EQ(list.value().questions[0].text, "Столица Франции?");
  EXPECT_EQ(list.value().questions[0].answer, "Париж");
  EXPECT_EQ(list.value().questions[0].line, 2);
  EXPECT_EQ(list.value().questions[1].text, "Две строки,\n\"в кавычках\"\tда");
  EXPECT_EQ(list.value().questions[1].answer, "Ответ");
  EXPECT_EQ(list.value().questions[1].comment, "Просто");
  EXPECT_EQ(list.value().questions[1].picture, "pics/a.png");
  EXPECT_EQ(list.value().questions[1].line, 3);
}

// The text is a std::string and not a C string so that a row can hold a NUL byte; such a row has
// to pass its length in bytes, or the text would end at the NUL.
struct BadList {
  const char* name;
  std::string text;
  std::string message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadList.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadList& c, std::ostream* os) {
  *os << c.name;
}

// The line in a message is where the quiz master has to look: a question with no answer is
// reported at its own line (1), not at the later line where the lack comes to light, and a bad
// field at the line of the field.
const BadList kBadLists[] = {
    {"Empty", "", "«список.txt»: в списке нет ни одного вопроса"},
    {"TextBeforeTheFirstQuestion", "Привет\nВопрос: а\nОтвет: б\n",
     "«список.txt»: строка 1: текст до первого вопроса"},
    {"FieldBeforeTheFirstQuestion", "Ответ: б\nВопрос: а\n",
     "«список.txt»: строка 1: поле «Ответ» до первого вопроса"},
    {"RepeatedField", "Вопрос: а\nОтвет: б\nОтвет: в\n",
     "«список.txt»: строка 3: поле «Ответ» повторяется"},
    {"NoAnswer", "Вопрос: а\n\nВопрос: б\nОтвет: в\n",
     "«список.txt»: строка 1: у вопроса нет ответа"},
    {"NoText", "Вопрос:\nОтвет: в\n", "«список.txt»: строка 1: вопрос без текста"},
    {"TitleLate", "Вопрос: а\nОтвет: б\nНазвание: в\n",
     "«список.txt»: строка 3: название списка стоит только в начале"},
    {"NotUtf8", "Вопрос: а\nОтвет: \xC0\xC1\xE2\n",
     "«список.txt»: строка 2: текст не в кодировке UTF-8"},
    {"NulByte", std::string("Вопрос: а\0б\nОтвет: в\n", 22),
     "«список.txt»: строка 1: текст не в кодировке UTF-8"},
    {"PictureClimbsOut", "Вопрос: а\nОтвет: б\nКартинка: ../../secret.png\n",
     "«список.txt»: строка 3: недопустимое имя картинки «../../secret.png»"},
    {"PictureAbsolute", "Вопрос: а\nОтвет: б\nКартинка: /etc/passwd\n",
     "«список.txt»: строка 3: недопустимое имя картинки «/etc/passwd»"},
    {"PictureOnADrive", "Вопрос: а\nОтвет: б\nPicture: C:\\pics\\a.png\n",
     "«список.txt»: строка 3: недопустимое имя картинки «C:\\pics\\a.png»"},
    // Found by list_fuzz: a byte-order mark alone, which a UTF-8 round trip drops.
    {"PictureAnInvisibleMark", "Вопрос\tОтвет\tКартинка\nа\tб\t\xEF\xBB\xBF\n",
     "«список.txt»: строка 2: недопустимое имя картинки «\xEF\xBB\xBF»"},
    {"TableCellUnclosed", "Вопрос\tОтвет\n\"а\tб\n",
     "«список.txt»: строка 2: кавычка ячейки не закрыта"},
    {"TableRowTooWide", "Вопрос\tОтвет\nа\tб\tлишнее\n",
     "«список.txt»: строка 2: в строке больше ячеек, чем в заголовке"},
};

class BadQuestionList : public ::testing::TestWithParam<BadList> {};

TEST_P(BadQuestionList, IsRefusedWithItsMessage) {
  auto list = parse(GetParam().text);
  ASSERT_FALSE(list);
  // The whole message is compared, so a change of wording in the reader has to be made in the
  // table too.
  EXPECT_EQ(list.error().message().toStdString(), GetParam().message);
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadQuestionList, ::testing::ValuesIn(kBadLists),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QuestionList, LimitsOfSizeCountAndLength) {
  PackLimits small;
  small.maxListBytes = 30;
  // The limit counts bytes and not letters: Cyrillic takes two bytes a letter in UTF-8, so the
  // first line alone is 23 bytes and the second brings it to 42, past 30. The message names no
  // line, as the list is refused as a whole.
  auto big = parse("Вопрос: один\nОтвет: два\nКомментарий: три\n", small);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message().toStdString(), "«список.txt»: список вопросов больше 30 байт");

  PackLimits few;
  few.maxQuestions = 1;
  auto many = parse("Вопрос: а\nОтвет: б\nВопрос: в\nОтвет: г\n", few);
  ASSERT_FALSE(many);
  EXPECT_EQ(many.error().message().toStdString(), "«список.txt»: строка 3: больше 1 вопросов");

  PackLimits shortText;
  shortText.maxTextChars = 10;
  auto longText = parse("Вопрос: а\nОтвет: " + std::string(20, 'x') + "\n", shortText);
  ASSERT_FALSE(longText);
  EXPECT_EQ(longText.error().message().toStdString(),
            "«список.txt»: строка 2: слишком длинный текст");
}

TEST(QuestionList, ReadFromAFileWithItsPictureBesideIt) {
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("картинки"));
  QFile picture(dir.filePath(QStringLiteral("картинки/a.png")));
  ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  picture.write(testing::pngOf(2, 2));
  picture.close();
  const QString path = dir.filePath(QStringLiteral("игра.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "Вопрос: а\nОтвет: б\nКартинка: картинки/a.png\n\nВопрос: в\nОтвет: г\nКартинка: "
      "картинки/нет.png\n");
  file.close();
  auto list = QuestionListReader::readFile(path);
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().message().toStdString(),
            "«игра.txt»: строка 5: нет файла «картинки/нет.png», на который ссылается вопрос");

  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("Вопрос: а\nОтвет: б\nКартинка: картинки/a.png\n");
  // Closing flushes what QFile still buffers; the reader opens the path anew and might otherwise
  // see a short file.
  file.close();
  auto good = QuestionListReader::readFile(path);
  ASSERT_TRUE(good) << good.error().message().toStdString();
  EXPECT_EQ(good.value().questions[0].picture, "картинки/a.png");
}

}  // namespace
}  // namespace buzz::pack
