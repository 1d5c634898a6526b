// A package as the console meets it: a file in a folder with a Cyrillic
// name, opened by its path (the archive read through QFile, not a buffer),
// every medium of a question read from it by the entry content.xml names,
// stored URI-encoded or not: the picture decoded, the sound read whole, the
// video copied to a file of its own to play. On Windows this runs under Wine
// (windows.pack_under_wine), where the paths go through the wide file calls.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PackImage.h"
#include "PackWriter.h"
#include "SiqFile.h"

namespace buzz::pack {
namespace {

using testing::PackWriter;

const char* kContent = R"(<?xml version="1.0" encoding="utf-8"?>
<package name="Пакет на диске" version="4" xmlns="http://vladimirkhil.com/ygpackage3.0.xsd">
  <rounds><round name="Раунд"><themes><theme name="Тема"><questions>
    <question price="100">
      <scenario>
        <atom type="image">@Кадр №1.png</atom>
        <atom type="voice">@Гимн.mp3</atom>
        <atom type="video">@Клип.mp4</atom>
      </scenario>
      <right><answer>Ответ</answer></right>
    </question>
  </questions></theme></themes></round></rounds>
</package>
)";

QByteArray bytesOf(char fill, int size) {
  QByteArray b(size, fill);
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 131 + fill) & 0xff);
  return b;
}

TEST(PackOnDisk, MediaOfAPackageOpenedByACyrillicPath) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Пакеты 2027/Видео")));
  const QString path = dir.filePath(QStringLiteral("Пакеты 2027/Своя игра.siq"));
  const QByteArray picture = testing::pngOf(40, 30);
  const QByteArray melody = bytesOf('m', 70000);
  const QByteArray clip = bytesOf('v', 300000);
  PackWriter()
      .add("content.xml", std::string(kContent))
      // "Кадр №1.png", URI-encoded (the space and the sign too), stored.
      .add("Images/%D0%9A%D0%B0%D0%B4%D1%80%20%E2%84%961.png", picture, false)
      .add("Audio/Гимн.mp3", melody)
      .add("Video/%D0%9A%D0%BB%D0%B8%D0%BF.mp4", clip)
      .write(path);

  auto opened = SiqFile::open(path);
  ASSERT_TRUE(opened) << opened.error().message().toStdString();
  SiqFile& file = *opened.value();
  EXPECT_EQ(file.file(), QStringLiteral("Своя игра.siq"));
  ASSERT_EQ(file.pack().rounds.size(), 1u);
  const auto& content = file.pack().rounds[0].themes.at(0).questions.at(0).content;
  ASSERT_EQ(content.size(), 3u);
  EXPECT_EQ(content[0].entry, "Images/Кадр №1.png");
  EXPECT_EQ(content[1].entry, "Audio/Гимн.mp3");
  EXPECT_EQ(content[2].entry, "Video/Клип.mp4");

  auto image = loadPackImage(file, content[0].entry);
  ASSERT_TRUE(image) << image.error().message().toStdString();
  EXPECT_EQ(image.value().size(), QSize(40, 30));

  auto sound = file.readEntry(content[1].entry, 1 << 20);
  ASSERT_TRUE(sound) << sound.error().message().toStdString();
  EXPECT_EQ(sound.value(), melody);

  QFile sink(dir.filePath(QStringLiteral("Пакеты 2027/Видео/Клип.mp4")));
  ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
  auto written = file.copyEntry(content[2].entry, sink, 1 << 20);
  ASSERT_TRUE(written) << written.error().message().toStdString();
  EXPECT_EQ(written.value(), clip.size());
  sink.close();
  ASSERT_TRUE(sink.open(QIODevice::ReadOnly));
  EXPECT_EQ(sink.readAll(), clip);

  // The first medium again, after the others: the file is read by seeking.
  auto again = file.readEntry(content[0].entry, 1 << 20);
  ASSERT_TRUE(again) << again.error().message().toStdString();
  EXPECT_EQ(again.value(), picture);
}

}  // namespace
}  // namespace buzz::pack
