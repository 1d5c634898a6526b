// The display label, the sound player's lookup (in a build and installed) and
// the shipped sound cues.

#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/QtSoundPlayer.h"
#include "widgets/DisplayLabel.h"

// Qt Test runs the private slots in turn, and a slot ending in _data fills the table of rows that
// the slot of the same name fetches from. The label tests render or query a real widget, while the
// sound tests copy a cue from BUZZPANEL_SOUND_DIR into temporary folders and ask QtSoundPlayer
// which path it picked. The last tests read the cues themselves, first as raw bytes and then
// through QSoundEffect. Two lookup tests change the working directory, which the whole process
// shares, and put it back before they compare anything.
class WidgetsTest : public QObject {
  Q_OBJECT
 private slots:
  void displayLabelPaintsNoBackground();
  void showTextLeavesTheLabelVisible();
  void fontOperationsKeepTheOtherFields();
  void soundLookupPrefersTheWorkingDirectory_data();
  void soundLookupPrefersTheWorkingDirectory();
  void questionSoundPlaysFromItsOwnFile_data();
  void questionSoundPlaysFromItsOwnFile();
  void defaultSoundsAreFoundBuiltAndInstalled_data();
  void defaultSoundsAreFoundBuiltAndInstalled();
  void shippedCuesAreMonoPcmWaves_data();
  void shippedCuesAreMonoPcmWaves();
  void shippedCueLoadsInQtMultimedia();
};

void WidgetsTest::displayLabelPaintsNoBackground() {
  QWidget parent;
  parent.resize(200, 120);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Window, Qt::magenta);
  parent.setPalette(pal);
  parent.setAutoFillBackground(true);
  auto* label = new DisplayLabel("8", &parent);
  label->setGeometry(0, 0, 200, 120);
  label->setAlignment(Qt::AlignCenter);
  label->SetCharHeight(100);
  label->SetTextColour(Qt::green);
  // The label's own palette would paint white if it filled anything.
  QPalette lp = label->palette();
  lp.setColor(QPalette::Window, Qt::white);
  label->setPalette(lp);
  parent.show();
  QVERIFY(QTest::qWaitForWindowExposed(&parent));

  // grab() renders the parent together with its child, so a background filled by the label would
  // cover the magenta here.
  const QImage img = parent.grab().toImage();
  int magenta = 0, green = 0, other = 0;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // Only exact matches count. Smoothed glyph edges blend the two colours and land in "other",
      // which no check relies on.
      if (c == QColor(Qt::magenta))
        ++magenta;
      else if (c == QColor(Qt::green))
        ++green;
      else
        ++other;
    }
  }
  QVERIFY2(green > 100, "the digit is drawn in the label's colour");
  // Corners lie far from the glyph: only the page beneath shows there.
  QCOMPARE(img.pixelColor(2, 2), QColor(Qt::magenta));
  // The last pixel is (199, 119), so this one lies two in from the far corner, as (2, 2) does from
  // the near one.
  QCOMPARE(img.pixelColor(197, 117), QColor(Qt::magenta));
  QVERIFY(magenta > green);
}

void WidgetsTest::showTextLeavesTheLabelVisible() {
  QWidget parent;
  auto* label = new DisplayLabel("60", &parent);
  // isVisible() is true only while the ancestors are shown too, so the parent has to come up
  // first.
  parent.show();
  label->hide();
  label->ShowText("7");
  QVERIFY(label->isVisible());
  QCOMPARE(label->text(), QString("7"));
  // The same text a second time: the label must stay shown even when there is nothing to change.
  label->ShowText("7");
  QVERIFY(label->isVisible());
}

void WidgetsTest::fontOperationsKeepTheOtherFields() {
  DisplayLabel label;
  label.SetFace("Tahoma");
  label.SetCharHeight(320);
  label.SetBold(true);
  // Bold on and off again must end at Normal weight, with the face and the height set before it
  // untouched.
  label.SetBold(false);
  QCOMPARE(label.displayFont().pixelSize(), 320);
  QCOMPARE(label.displayFont().family(), QString("Tahoma"));
  QCOMPARE(label.displayFont().weight(), int(QFont::Normal));
  // Now a new height and then bold, without naming the face again: it must survive both.
  label.SetCharHeight(44);
  label.SetBold(true);
  QCOMPARE(label.displayFont().family(), QString("Tahoma"));
  QCOMPARE(label.displayFont().weight(), int(QFont::Bold));
  QCOMPARE(label.displayFont().pixelSize(), 44);
}

void WidgetsTest::soundLookupPrefersTheWorkingDirectory_data() {
  QTest::addColumn<bool>("inWorkDir");
  QTest::addColumn<bool>("inDefaults");
  QTest::addColumn<QString>("from");  // "work", "defaults" or "" for nothing
  QTest::newRow("own file wins") << true << true << "work";
  QTest::newRow("default set") << false << true << "defaults";
  QTest::newRow("own file only") << true << false << "work";
  QTest::newRow("missing everywhere") << false << false << "";
}

void WidgetsTest::soundLookupPrefersTheWorkingDirectory() {
  QFETCH(bool, inWorkDir);
  QFETCH(bool, inDefaults);
  QFETCH(QString, from);
  QTemporaryDir work, defaults;
  const QString name = "1sec.wav";
  auto copyCue = [&name](const QString& dir) {
    QVERIFY(QFile::copy(QString(BUZZPANEL_SOUND_DIR) + "/" + name, dir + "/" + name));
  };
  if (inWorkDir) copyCue(work.path());
  if (inDefaults) copyCue(defaults.path());
  const QString oldCwd = QDir::currentPath();
  // The work folder reaches the player only as the current directory, while the defaults folder is
  // handed over by path.
  QDir::setCurrent(work.path());
  QtSoundPlayer player({QString(), defaults.path()}, nullptr);
  player.play(name.toStdString());
  const QString started = player.lastStarted();
  // Restored before the checks, because a failing QVERIFY or QCOMPARE returns at once and would
  // leave later tests in a folder that is deleted with its QTemporaryDir.
  QDir::setCurrent(oldCwd);
  if (from.isEmpty()) {
    QVERIFY(started.isEmpty());
  } else {
    const QString dir = from == "work" ? work.path() : defaults.path();
    // Canonical paths make two spellings of one file equal, for instance when the temporary folder
    // is reached through a symbolic link. The started path must be absolute, as the working
    // directory has already changed back.
    QCOMPARE(QFileInfo(started).canonicalFilePath(),
             QFileInfo(dir + "/" + name).canonicalFilePath());
  }
}

void WidgetsTest::questionSoundPlaysFromItsOwnFile_data() {
  // A pack's sound is played by its path, whatever its name, never looked up.
  QTest::addColumn<QString>("file");  // made in a temporary folder from a cue; "" for none
  QTest::addColumn<bool>("plays");
  QTest::newRow("a wave under another name") << "вопрос-XXXX.bin" << true;
  QTest::newRow("no such file") << "" << false;
}

void WidgetsTest::questionSoundPlaysFromItsOwnFile() {
  QFETCH(QString, file);
  QFETCH(bool, plays);
  QTemporaryDir dir;
  // The fresh folder holds no gone.wav, so that row passes a well-formed path to a missing file.
  const QString path = dir.filePath(file.isEmpty() ? "gone.wav" : file);
  if (!file.isEmpty()) QVERIFY(QFile::copy(QString(BUZZPANEL_SOUND_DIR) + "/1sec.wav", path));
  // No search folders: a cue of that name would not be found.
  QtSoundPlayer player(QStringList{}, nullptr);
  QCOMPARE(player.playFile(path.toStdString()), plays);
  // The path must come back exactly as given, Cyrillic letters included, and a failed start must
  // leave it empty.
  QCOMPARE(player.lastStarted(), plays ? path : QString());
  player.stop();
  player.stop();  // twice, or with nothing playing: nothing happens
}

void WidgetsTest::defaultSoundsAreFoundBuiltAndInstalled_data() {
  // Folders, relative to a root that stands for "/", that hold the cue; the
  // program lies in usr/bin; "work" is the working directory.
  QTest::addColumn<QStringList>("holders");
  QTest::addColumn<QString>("from");  // the holder that plays, "" for nothing
  const QString installed = "usr/share/buzzpanel/sounds";
  QTest::newRow("installed") << QStringList{installed} << installed;
  QTest::newRow("beside the program (a build)")
      << QStringList{"usr/bin/sounds"} << "usr/bin/sounds";
  QTest::newRow("own file beats the installed one") << QStringList{"work", installed} << "work";
  // The cue does exist in these two nearby folders, so the row fails if the search reaches too
  // wide.
  QTest::newRow("nowhere") << QStringList{"usr/share/sounds", "usr/sounds"} << "";
}

void WidgetsTest::defaultSoundsAreFoundBuiltAndInstalled() {
  QFETCH(QStringList, holders);
  QFETCH(QString, from);
  QTemporaryDir root;
  const QString name = "hammer3.wav";
  QVERIFY(QDir(root.path()).mkpath("usr/bin"));
  // Made for every row, since it becomes the working directory even when it holds no cue.
  QVERIFY(QDir(root.path()).mkpath("work"));
  for (const QString& holder : holders) {
    QVERIFY(QDir(root.path()).mkpath(holder));
    QVERIFY(
        QFile::copy(QString(BUZZPANEL_SOUND_DIR) + "/" + name, root.filePath(holder + "/" + name)));
  }
  const QString oldCwd = QDir::currentPath();
  QDir::setCurrent(root.filePath("work"));
  // The search folders follow from the program's folder: the installed set must be reached from
  // usr/bin under the temporary root, not from a fixed absolute path.
  QtSoundPlayer player(QtSoundPlayer::defaultSearchDirs(root.filePath("usr/bin")), nullptr);
  const QString resolved = player.resolve(name);
  QDir::setCurrent(oldCwd);
  if (from.isEmpty()) {
    QVERIFY2(resolved.isEmpty(), qPrintable(resolved));
  } else {
    QCOMPARE(QFileInfo(resolved).canonicalFilePath(),
             QFileInfo(root.filePath(from + "/" + name)).canonicalFilePath());
  }
}

void WidgetsTest::shippedCuesAreMonoPcmWaves_data() {
  QTest::addColumn<QString>("name");
  QStringList names{"hammer", "window", "1sec", "balloon", "beep", "newtopic", "bummer"};
  // Adds click0 to click7 and hammer0 to hammer7, 16 names on top of the 7 above, so 23 rows.
  for (int i = 0; i < 8; ++i) names << QString("click%1").arg(i) << QString("hammer%1").arg(i);
  for (const QString& n : names) QTest::newRow(qPrintable(n)) << n + ".wav";
}

void WidgetsTest::shippedCuesAreMonoPcmWaves() {
  QFETCH(QString, name);
  QFile f(QString(BUZZPANEL_SOUND_DIR) + "/" + name);
  QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
  const QByteArray b = f.readAll();
  // The header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data chunk's tag
  // and size. Anything beyond that is sound.
  QVERIFY(b.size() > 44);
  QCOMPARE(b.mid(0, 4), QByteArray("RIFF"));
  QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
  QDataStream s(b);
  // WAV numbers are little-endian, while QDataStream reads big-endian unless told otherwise.
  s.setByteOrder(QDataStream::LittleEndian);
  quint32 riffSize, fmtSize, rate, byteRate, dataSize;
  quint16 format, channels, align, bits;
  char tag[4];
  s.skipRawData(4);
  s >> riffSize;
  s.skipRawData(8);
  // The reads follow the header's field order and widths, so each one depends on those before it.
  // They end at byte 36, where the data tag must start.
  s >> fmtSize >> format >> channels >> rate >> byteRate >> align >> bits;
  s.readRawData(tag, 4);
  s >> dataSize;
  // The RIFF size leaves out its own tag and size field, 8 bytes.
  QCOMPARE(riffSize, quint32(b.size() - 8));
  QCOMPARE(format, quint16(1));
  QCOMPARE(channels, quint16(1));
  QCOMPARE(bits, quint16(16));
  QCOMPARE(QByteArray(tag, 4), QByteArray("data"));
  // The samples must run to the end of the file, with no further chunk after them.
  QCOMPARE(dataSize, quint32(b.size() - 44));
  // The signal is exactly the second the answer window waits for.
  if (name == "1sec.wav") QCOMPARE(dataSize, rate * 2);
  // Nothing silent: some sample is loud.
  int peak = 0;
  // Joins two bytes, low one first, into a signed sample: 0x18, 0xFC gives 0xFC18, which is -1000
  // and counts as 1000. Widening to int before abs lets -32768 become 32768.
  for (int i = 44; i + 1 < b.size(); i += 2)
    peak = std::max(peak, std::abs(int(qint16(quint8(b[i]) | (quint8(b[i + 1]) << 8)))));
  QVERIFY(peak > 3000);
}

void WidgetsTest::shippedCueLoadsInQtMultimedia() {
  QSoundEffect effect;
  effect.setSource(QUrl::fromLocalFile(QString(BUZZPANEL_SOUND_DIR) + "/hammer0.wav"));
  // Loading is asynchronous, so this runs the event loop for up to 10 seconds. An Error status
  // ends the wait as well and then fails the comparison below.
  QTRY_VERIFY_WITH_TIMEOUT(
      effect.status() != QSoundEffect::Loading && effect.status() != QSoundEffect::Null, 10000);
  QCOMPARE(effect.status(), QSoundEffect::Ready);
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
