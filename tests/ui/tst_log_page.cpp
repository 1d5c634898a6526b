// The protocol page on a real score log in a scratch folder: showing the file,
// the snapshot, saving with its line rule and replay, and saves that fail.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sstream>

#include "console/Console.h"
#include "log/LogReplay.h"
#include "log/ProtocolPage.h"
#include "pages_test_support.h"
#include "support/ConsoleInternals.h"
#include "support/FakePlatform.h"
#include "support/FaultyFileSystem.h"

using namespace buzz::testing;
using buzz::GameType;

namespace {

// The console on the real disk, in a scratch folder; its file system can be
// made to fail one step (the rename of a save, as a full disk or a locked file
// would make it).
struct Rig {
  // The console is built first, from the path and the fakes, and the two pages are made on top of
  // it in the body. A test calls OnSetActive itself when it wants the log read into the editor, so
  // it can prepare the file before that.
  explicit Rig(GameType type = GameType::MultiBrain)
      : console(settings(type, path),
                buzz::ConsolePorts{clock, random, sounds, beeper, nullptr, files, out}),
        ctx(buzz::ConsoleInternals::context(console)) {
    console.setTeamViews(&views);
    teams = std::make_unique<RegistrationPage>(console);
    teams->setBeeper(&beeper);
    views.page = teams.get();
    page = std::make_unique<ProtocolPage>(console);
  }
  // This body runs before any member is destroyed. views is declared after console and so dies
  // before it, and the console must not be left holding its address.
  ~Rig() { console.setTeamViews(nullptr); }
  // Static because the constructor calls it while console is still being initialised. format holds
  // the address of what the catalogue returns, not a copy.
  static buzz::ConsoleSettings settings(GameType type, const std::string& path) {
    buzz::ConsoleSettings s;
    s.format = &buzz::FormatCatalog::builtIn(type);
    s.logPath = path;
    return s;
  }

  // A failed open gives a marker instead of empty bytes, so a check for an empty log cannot pass
  // on a log that is gone.
  QByteArray file() const {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
    return f.readAll();
  }
  // Writes straight to the disk, past the faulty file system, so it cannot use up a failure armed
  // there. Without the Text flag the line ends land exactly as given. A failed check here leaves
  // only this helper, and the calling test goes on.
  void writeFile(const QByteArray& bytes) {
    QFile f(QString::fromStdString(path));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QPlainTextEdit* editor() { return page->findChild<QPlainTextEdit*>("logEditor"); }
  QPushButton* button(const char* name) { return page->findChild<QPushButton*>(name); }
  // Types into the editor as a user: '\n' is Enter, '\v' is Shift+Enter.
  void type(const QString& text) {
    QPlainTextEdit* e = editor();
    e->setFocus();
    // Walks code points rather than UTF-16 units, so a character above U+FFFF would still arrive
    // as one key event with its whole text.
    for (char32_t cp : text.toUcs4()) {
      if (cp == U'\n')
        QTest::keyClick(e, Qt::Key_Return);
      else if (cp == U'\v')
        QTest::keyClick(e, Qt::Key_Return, Qt::ShiftModifier);
      else
        QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString::fromUcs4(&cp, 1),
                            Qt::NoModifier);
    }
  }
  void clearEditor() {
    editor()->setFocus();
    QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Delete);
  }
  QString editorText() { return editor()->toPlainText(); }
  // Hidden entries are included so that a leftover with a dot name would show as well. QDir sorts
  // by name by default, which lets a test compare the list as it stands.
  QStringList folder() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }

  // The declaration order matters: path is made from dir, and console from path and the fakes
  // above it. Destruction runs the other way, so the pages go before the console they use, and the
  // scratch folder is removed last.
  QTemporaryDir dir;
  std::string path = (dir.path() + "/scores.log").toStdString();
  CountingBeeper beeper;
  buzz::testing::FakeClock clock;
  buzz::testing::ScriptedRandom random;
  buzz::testing::FakeSounds sounds;
  buzz::testing::FaultyFileSystem files;
  std::ostringstream out;
  buzz::Console console;
  buzz::AppContext& ctx;
  PageViews views;
  std::unique_ptr<RegistrationPage> teams;
  std::unique_ptr<ProtocolPage> page;
};

}  // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which fill the table of
// rows for the slot of the same name. Each test builds its own Rig, and a table-driven one builds
// it anew for every row, so no log or team table carries over.
class LogPageTest : public QObject {
  Q_OBJECT
 private slots:
  void showsWholeLogWithEndInView();
  void missingLogShowsEmpty();
  void currentScoreSnapshot_data();
  void currentScoreSnapshot();
  void saveLineRule_data();
  void saveLineRule();
  void unchangedTextSavesSameBytes();
  void saveReplaysAndRefreshes();
  void emptySaveClearsRows();
  void unwritableCharacterRefusesSave();
  void failedSaveKeepsOldLog_data();
  void failedSaveKeepsOldLog();
  void unreadableLogBlocksSave();
};

void LogPageTest::showsWholeLogWithEndInView() {
  Rig rig;
  QByteArray bytes;
  QStringList expected;
  for (int i = 0; i < 300; ++i) {
    // The bytes are Windows-1251 and the expected text is Unicode. For i = 9 the file gets row 1
    // and score 9, shown as "1|Сова|1|200|9".
    bytes +=
        QByteArray::number(i % 8) + "|\xD1\xEE\xE2\xE0|1|200|" + QByteArray::number(i) + "\r\n";
    expected << QStringLiteral("%1|Сова|1|200|%2").arg(i % 8).arg(i);
  }
  bytes += "\r\n";  // an empty line is shown as one
  expected << QString();
  rig.writeFile(bytes);
  QVERIFY(showActive(*rig.page));
  QVERIFY(rig.page->OnSetActive());
  QCOMPARE(rig.editorText(), expected.join('\n') + '\n');
  QScrollBar* bar = rig.editor()->verticalScrollBar();
  // Without a scroll range the next check would pass as 0 equals 0, so the log must be longer than
  // the visible editor.
  QVERIFY(bar->maximum() > 0);
  QCOMPARE(bar->value(), bar->maximum());
  QCOMPARE(rig.editor()->lineWrapMode(), QPlainTextEdit::NoWrap);

  // Edits that were not saved are gone when the page is shown again.
  rig.type("garbage\n");
  QVERIFY(rig.page->OnSetActive());
  QCOMPARE(rig.editorText(), expected.join('\n') + '\n');
  QCOMPARE(rig.file(), bytes);
}

// Nothing is written here, yet the log exists by the time it is checked. An empty log is a valid
// one: saving stays enabled, unlike after a failed read.
void LogPageTest::missingLogShowsEmpty() {
  Rig rig;
  QVERIFY(rig.page->OnSetActive());
  QCOMPARE(rig.editorText(), QString());
  QVERIFY(QFile::exists(QString::fromStdString(rig.path)));
  QVERIFY(rig.button("saveLog")->isEnabled());
}

// A line holds row, name, button, money and score. The number of rows follows the game type: the
// second case writes rows 0 and 1 only, although the test fills rows 2 and 7 as well.
void LogPageTest::currentScoreSnapshot_data() {
  QTest::addColumn<int>("type");
  QTest::addColumn<QByteArray>("appended");
  QTest::newRow("eight rows, three named")
      << 4
      << QByteArray(
             "0|\xD1\xEE\xE2\xE0|3|150|2\r\n1||0|0|0\r\n2|B|0|200|0\r\n3||0|0|0\r\n"
             "4||0|0|0\r\n5||0|0|0\r\n6||0|0|0\r\n7|C|1|200|-1\r\n");
  QTest::newRow("Брейн-Ринг, two rows")
      << 2 << QByteArray("0|\xD1\xEE\xE2\xE0|3|150|2\r\n1||0|0|0\r\n");
}

void LogPageTest::currentScoreSnapshot() {
  QFETCH(int, type);
  QFETCH(QByteArray, appended);
  Rig rig(static_cast<GameType>(type));
  // The snapshot is appended after this line and taken from the table, not from the file: with
  // eight rows, row 5 is written as "5||0|0|0" although the log names it Old.
  const QByteArray before = "5|Old|0|1|1\r\n";
  rig.writeFile(before);
  auto& t = rig.ctx.teams;
  t.setTeamName(0, "Сова", false);
  t.mutableRow(0) = {"Сова", 3, 150, 2};
  t.mutableRow(2) = {"B", 0, 200, 0};
  t.mutableRow(7) = {"C", 1, 200, -1};
  QVERIFY(rig.page->OnSetActive());

  QTest::mouseClick(rig.button("currentScore"), Qt::LeftButton);
  QCOMPARE(rig.file(), before + appended);
  QVERIFY(rig.editorText().endsWith(utf(appended.toStdString()).replace("\r\n", "\n")));
  QCOMPARE(t.row(0).score, 2);  // the table itself is not changed
  QCOMPARE(rig.views.refreshes, 0);
}

// Every line is written with CR LF, including a last one typed without a line end. "A\n\nB" is
// three lines and gives three line ends, while "A\nB\n" is two lines and gives two.
void LogPageTest::saveLineRule_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QByteArray>("written");
  QTest::newRow("A, two line ends, B") << "A\n\nB" << QByteArray("A\r\n\r\nB\r\n");
  QTest::newRow("final line end adds no line") << "A\nB\n" << QByteArray("A\r\nB\r\n");
  QTest::newRow("Shift+Enter breaks the line too") << "A\vB" << QByteArray("A\r\nB\r\n");
  QTest::newRow("Cyrillic to Windows-1251")
      << "0|Сова|1|200|0" << QByteArray("0|\xD1\xEE\xE2\xE0|1|200|0\r\n");
  // Qt's toPlainText turns a no-break space into an ordinary one, so this row fails if the save
  // takes its text that way. The expected bytes are split in two literals because B would
  // otherwise be read as a further hex digit of the escape.
  QTest::newRow("no-break space kept") << "0|A\u00A0B|1|2|3"
                                       << QByteArray(
                                              "0|A\xA0"
                                              "B|1|2|3\r\n");
  QTest::newRow("nothing") << "" << QByteArray();
}

void LogPageTest::saveLineRule() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, written);
  Rig rig;
  // This line differs from every expected result, so a save that did nothing would fail in each
  // row.
  rig.writeFile("0|Old|1|200|0\r\n");
  QVERIFY(rig.page->OnSetActive());
  rig.clearEditor();
  rig.type(typed);
  QTest::mouseClick(rig.button("saveLog"), Qt::LeftButton);
  QCOMPARE(rig.file(), written);
}

void LogPageTest::unchangedTextSavesSameBytes() {
  // Every byte a name can hold, blank lines and a tab survive show-then-save.
  QByteArray all;
  // The bar separates fields and cannot be part of a name. The rest includes a leading space, the
  // no-break space 0xA0 and 0x98, which Windows-1251 leaves unassigned, so trimming or a lossy
  // conversion would show.
  for (int b = 0x20; b <= 0xFF; ++b)
    if (b != '|' && b != 0x7F) all += static_cast<char>(b);
  const QByteArray bytes = "0|" + all + "|1|200|0\r\n\r\n\r\n1|\tx|2|200|0\r\nnot a log line\r\n";
  Rig rig;
  rig.writeFile(bytes);
  QVERIFY(rig.page->OnSetActive());
  QTest::mouseClick(rig.button("saveLog"), Qt::LeftButton);
  QCOMPARE(rig.file(), bytes);
  // The table holds the name in UTF-8.
  QCOMPARE(QString::fromStdString(rig.ctx.teams.row(0).name), utf(all.toStdString()));
}

void LogPageTest::saveReplaysAndRefreshes() {
  Rig rig;
  // The registration page is shown first so that its fields can be checked for the names and
  // buttons the replay brings.
  QVERIFY(showActive(*rig.teams));
  rig.writeFile("0|A|1|200|0\r\n1|B|2|200|0\r\n1|B|2|200|3\r\n");
  QVERIFY(rig.page->OnSetActive());
  const int refreshesBefore = rig.views.refreshes;

  // Drop the last line of row 1 (its latest change), add a line by hand and a
  // line that is not a log line at all.
  QPlainTextEdit* e = rig.editor();
  e->setFocus();
  // The text ends with a line end, so the cursor lands on an empty last line. Shift+Up then
  // selects exactly "1|B|2|200|3" and its line end, and typing continues where that line began.
  QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(e, Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(e, Qt::Key_Delete);
  rig.type("2|Новая|1|100|7\nчепуха\n");
  QTest::mouseClick(rig.button("saveLog"), Qt::LeftButton);

  QCOMPARE(rig.file(), QByteArray("0|A|1|200|0\r\n1|B|2|200|0\r\n2|\xCD\xEE\xE2\xE0\xFF|1|100|7\r\n"
                                  "\xF7\xE5\xEF\xF3\xF5\xE0\r\n"));
  const auto& t = rig.ctx.teams;
  // The last remaining line of a row decides its state, so with the score 3 line gone row 1 falls
  // back to 0.
  QCOMPARE(t.row(1).score, 0);
  QCOMPARE(t.row(0).button, 0);  // the hand-written line took button 1
  QCOMPARE(t.row(2).name, std::string("Новая"));
  QVERIFY(rig.views.refreshes >= refreshesBefore + 1);
  QCOMPARE(rig.teams->findChild<QLineEdit*>("nameEdit2")->text(), QStringLiteral("Новая"));
  QCOMPARE(rig.teams->findChild<QComboBox*>("buttonList0")->currentIndex(), 0);
  // The editor was read back from the file.
  QCOMPARE(rig.editorText(), utf(rig.file().toStdString()).replace("\r\n", "\n"));
}

void LogPageTest::emptySaveClearsRows() {
  Rig rig;
  QVERIFY(showActive(*rig.teams));
  rig.writeFile("0|A|1|200|5\r\n3|B|2|200|1\r\n");
  // Fills rows 0 and 3 first, so that the save has something to clear in both the table and the
  // page.
  buzz::replayLog(rig.ctx.teams, rig.files, rig.path);
  QCOMPARE(rig.teams->findChild<QLineEdit*>("nameEdit3")->text(), QStringLiteral("B"));
  QVERIFY(rig.page->OnSetActive());
  rig.clearEditor();
  QTest::mouseClick(rig.button("saveLog"), Qt::LeftButton);
  QCOMPARE(rig.file(), QByteArray());
  for (int i = 0; i < 8; ++i) {
    const auto& row = rig.ctx.teams.row(i);
    QVERIFY(row.name.empty() && row.button == 0 && row.money == 0 && row.score == 0);
    QCOMPARE(rig.teams->findChild<QLineEdit*>(QStringLiteral("nameEdit%1").arg(i))->text(),
             QString());
    // An unnamed row has no choice in its button list, index -1, whereas a named row with button 0
    // shows index 0, as in saveReplaysAndRefreshes.
    QCOMPARE(
        rig.teams->findChild<QComboBox*>(QStringLiteral("buttonList%1").arg(i))->currentIndex(),
        -1);
  }
}

void LogPageTest::unwritableCharacterRefusesSave() {
  Rig rig;
  const QByteArray bytes = "0|A|1|200|0\r\n";
  rig.writeFile(bytes);
  buzz::replayLog(rig.ctx.teams, rig.files, rig.path);
  QVERIFY(rig.page->OnSetActive());
  const int refreshes = rig.views.refreshes;
  rig.type("1|Снеговик ☃|2|200|0\n");

  SeenBox box;
  // The answer must be arranged before the click that brings up the box.
  answerNextBox(box, "OK");
  QTest::mouseClick(rig.button("saveLog"), Qt::LeftButton);
  QTRY_VERIFY(box.seen);
  QVERIFY2(box.text.contains("☃") && box.text.contains("2"), qPrintable(box.text));
  // Unchanged bytes, no refresh and an empty row 1 together show that the save stopped before
  // writing or replaying anything.
  QCOMPARE(rig.file(), bytes);
  QCOMPARE(rig.views.refreshes, refreshes);
  QVERIFY(rig.ctx.teams.row(1).name.empty());
  QVERIFY(rig.editorText().contains("☃"));  // the text stays for correction
}

void LogPageTest::failedSaveKeepsOldLog_data() {
  QTest::addColumn<bool>("logIsFolder");
  QTest::addColumn<QString>("cause");
  QTest::newRow("rename fails") << false << "No space left on device";
  QTest::newRow("scores.log is a folder") << true << "";
}

void LogPageTest::failedSaveKeepsOldLog() {
  QFETCH(bool, logIsFolder);
  QFETCH(QString, cause);
  Rig rig;
  const QByteArray bytes = "0|A|1|200|0\r\n1|B|2|200|3\r\n";
  // OnSetActive is left out in this branch, because a failed read would bring up its own box and
  // disable the save button. The file inside gives the replay below the same rows as the other
  // branch.
  if (logIsFolder) {
    QVERIFY(QFile::remove(rig.dir.path() + "/scores.log"));  // made by the start-up replay
    QVERIFY(QDir(rig.dir.path()).mkdir("scores.log"));
    QFile inside(rig.dir.path() + "/scores.log/keep");
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.write(bytes);
  } else {
    rig.writeFile(bytes);
    QVERIFY(rig.page->OnSetActive());
    rig.files.failNext(buzz::testing::FaultyFileSystem::Op::Rename, "No space left on device");
  }
  // Puts A and score 3 in the table, so a replay of the typed text would be noticed: row 0 would
  // become Other.
  buzz::replayLog(rig.ctx.teams, rig.files, rig.path + (logIsFolder ? "/keep" : ""));
  const int refreshes = rig.views.refreshes;
  rig.clearEditor();
  rig.type("0|Other|5|1|1\n");

  SeenBox box;
  answerNextBox(box, "OK");
  QTest::mouseClick(rig.button("saveLog"), Qt::LeftButton);
  QTRY_VERIFY(box.seen);
  QCOMPARE(box.caption, QStringLiteral("Error"));
  QVERIFY2(box.text.contains("scores.log") && box.text.contains(cause), qPrintable(box.text));

  // The old log is whole, no new file is left beside it, and neither the
  // replay nor the refresh ran; the edited text waits for another try.
  if (logIsFolder) {
    QFile inside(rig.dir.path() + "/scores.log/keep");
    QVERIFY(inside.open(QIODevice::ReadOnly));
    QCOMPARE(inside.readAll(), bytes);
  } else {
    QCOMPARE(rig.file(), bytes);
  }
  // (The game record lives beside the log; a save never touches it.)
  QCOMPARE(rig.folder(), (QStringList{"game-record.jsonl", "scores.log"}));
  QCOMPARE(rig.ctx.teams.row(0).name, std::string("A"));
  QCOMPARE(rig.ctx.teams.row(1).score, 3);
  QCOMPARE(rig.views.refreshes, refreshes);
  QCOMPARE(rig.editorText(), QStringLiteral("0|Other|5|1|1\n"));
}

void LogPageTest::unreadableLogBlocksSave() {
  // An editor left empty by a failed read must not be saved over the log.
  Rig rig;
  QVERIFY(QFile::remove(rig.dir.path() + "/scores.log"));  // made by the start-up replay
  QVERIFY(QDir(rig.dir.path()).mkdir("scores.log"));
  SeenBox box;
  answerNextBox(box, "OK");
  // The page still becomes active when the log cannot be read; only editing and saving are
  // blocked.
  QVERIFY(rig.page->OnSetActive());
  QTRY_VERIFY(box.seen);
  QVERIFY(box.text.contains("scores.log"));
  QVERIFY(!rig.button("saveLog")->isEnabled());
  QVERIFY(rig.editor()->isReadOnly());

  // rmdir works because the folder is empty. The block is not permanent: the next OnSetActive that
  // reads the log lifts it.
  QVERIFY(QDir(rig.dir.path()).rmdir("scores.log"));
  rig.writeFile("0|A|1|200|0\r\n");
  QVERIFY(rig.page->OnSetActive());
  QVERIFY(rig.button("saveLog")->isEnabled());
  QVERIFY(!rig.editor()->isReadOnly());
  QCOMPARE(rig.editorText(), QStringLiteral("0|A|1|200|0\n"));
}

// Makes the QApplication that the widgets need before any test runs.
QTEST_MAIN(LogPageTest)
#include "tst_log_page.moc"
