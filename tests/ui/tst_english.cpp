// The console in English, started the way "--lang en" starts it: every page,
// format and dialog a quiz master can open shows no Russian except the team
// names; and the Russian default still shows the console's own texts.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>

#include "LanAttachment.h"
#include "RelayListener.h"
#include "UiTestSupport.h"
#include "app/ConsoleApp.h"
#include "app/DeviceAccessNotice.h"
#include "app/DeviceBindingStore.h"
#include "app/FormatNames.h"
#include "app/GameChoiceDialog.h"
#include "app/MainWindow.h"
#include "app/Translations.h"
#include "board/AudienceBoard.h"
#include "game/GamePage.h"
#include "game/QtGameTexts.h"
#include "input/InputDeviceSource.h"
#include "lan/LanPanel.h"
#include "lan/OnlineChoice.h"
#include "link/KeyboardSource.h"
#include "log/ScoreLogError.h"
#include "results/ResultsFeed.h"
#include "results/ResultsWindow.h"
#include "support/ArrivalSource.h"
#include "support/FakeInputDevices.h"
#include "support/FakeRelay.h"
#include "teams/DeviceAssignColumn.h"
#include "teams/NameValidator.h"
#include "widgets/ErrorBox.h"

// Collects every readable string from the console's windows and fails when one is still Cyrillic
// without the team names or begins a line in lower case. textsOf gathers the strings, russianIn
// and notSentenceCase keep the offenders, and the two EXPECT macros put those into the failure
// message. A modal box can block the code that opens it, so readNextModal arms a timer first,
// which reads and rejects the box from the event loop then running. A test that needs a language
// installs it before it builds any window. Other tests compare the front end's Russian texts with
// the core's and check the plural forms of a count.
Q_DECLARE_METATYPE(buzz::GameType)

namespace {

// Rows 0 and 1 get these names in this order. Both are Cyrillic, so russianIn has to cut them out;
// a test that names a team otherwise must add the name here or its windows count as Russian.
const QStringList kNames{QStringLiteral("Эрудиты"), QStringLiteral("Знатоки")};

// Everything a person can read on w and its children: titles, labels and
// buttons, tooltips, placeholders, list items, tab and header texts, and the
// texts of context-menu actions. Hidden children count too: they show in
// another state.
QStringList textsOf(QWidget* w) {
  QStringList out;
  // findChildren goes down through all descendants but leaves out w itself, whose title and
  // tooltip matter too.
  QList<QWidget*> all = w->findChildren<QWidget*>();
  all.prepend(w);
  for (QWidget* c : all) {
    out << c->windowTitle() << c->toolTip();
    for (QAction* a : c->actions()) out << a->text() << a->toolTip();
    if (auto* l = qobject_cast<QLabel*>(c)) out << l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c)) out << b->text();
    if (auto* e = qobject_cast<QLineEdit*>(c)) out << e->placeholderText();
    if (auto* g = qobject_cast<QGroupBox*>(c)) out << g->title();
    if (auto* e = qobject_cast<QPlainTextEdit*>(c)) out << e->placeholderText();
    if (auto* m = qobject_cast<QMessageBox*>(c)) out << m->text() << m->informativeText();
    if (auto* box = qobject_cast<QComboBox*>(c)) {
      for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    }
    if (auto* tabs = qobject_cast<QTabBar*>(c)) {
      for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i) << tabs->tabToolTip(i);
    }
    // A header view without a model has no section texts to ask for, hence the second half of the
    // condition.
    if (auto* h = qobject_cast<QHeaderView*>(c); h != nullptr && h->model() != nullptr) {
      for (int i = 0; i < h->count(); ++i)
        out << h->model()->headerData(i, h->orientation()).toString();
    }
  }
  // Most widgets have no tooltip or title, so the list fills with empty strings. QString()
  // compares equal to an empty string, so this one call drops them all.
  out.removeAll(QString());
  return out;
}

// The texts that hold Cyrillic once the registered team names are taken out.
QStringList russianIn(const QStringList& texts) {
  static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  QStringList bad;
  for (const QString& t : texts) {
    // The names are cut from a copy, so a failure still shows the whole text. "Эрудиты: 3" becomes
    // ": 3" and passes; "Команда Эрудиты" becomes "Команда " and is reported in full.
    QString rest = t;
    for (const QString& n : kNames) rest.remove(n);
    if (rest.contains(cyrillic)) bad << t;
  }
  return bad;
}

// The lines of texts that do not begin in sentence case: a lower-case first
// letter. Not words: the speeds "x 2" / "x2", the program's name, addresses.
QStringList notSentenceCase(const QStringList& texts) {
  // Skips leading characters that are neither letters nor digits, then wants a lower-case letter.
  // "(false start)" is caught, while "3 teams" is not, because the digit ends the skipping before
  // any letter is reached.
  static const QRegularExpression lower(QStringLiteral("^[^\\p{L}\\d]*\\p{Ll}"));
  static const QRegularExpression notWords(QStringLiteral("^(x ?\\d|\\(?buzzpanel|https?:)"));
  QStringList bad;
  for (const QString& t : texts) {
    // Each line of a text is judged alone: "Saved\nnot sent" yields just "not sent".
    for (const QString& line : t.split('\n')) {
      if (line.contains(lower) && !line.contains(notWords)) bad << line;
    }
  }
  return bad;
}

// QVERIFY2 returns from the function it stands in, so use these macros directly in a test
// function; in a helper or lambda the test would run on after the failure. The do-while makes the
// expansion a single statement, also under an if without braces.
#define EXPECT_SENTENCE_CASE(texts)                                         \
  do {                                                                      \
    const QStringList bad_ = notSentenceCase(texts);                        \
    QVERIFY2(bad_.isEmpty(), qPrintable(bad_.join(QStringLiteral(" | ")))); \
  } while (false)

#define EXPECT_ENGLISH(texts)                                               \
  do {                                                                      \
    const QStringList bad_ = russianIn(texts);                              \
    QVERIFY2(bad_.isEmpty(), qPrintable(bad_.join(QStringLiteral(" | ")))); \
  } while (false)

// Reads the next modal window once it opens, with whatever `alsoRead` adds
// (the windows behind it as they stand now), then closes it as Esc would.
void readNextModal(QStringList* into, int* seen, std::function<QStringList()> alsoRead = {}) {
  // The timer has no parent and deletes itself once it has met a modal window. Until then it keeps
  // polling, so into and seen, and whatever alsoRead captures by reference, must live at least
  // that long.
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, into, seen, alsoRead] {
    QWidget* modal = QApplication::activeModalWidget();
    // Nothing has opened yet; the next tick, 20 ms later, looks again.
    if (modal == nullptr) return;
    // Stopped before the reading, so one call handles one window. deleteLater, because this code
    // runs inside the timer's own signal.
    poll->stop();
    poll->deleteLater();
    *into << textsOf(modal);
    // Must come before reject(): the point is to catch the windows behind while the box is still
    // open, such as a status that lasts only as long as the question does.
    if (alsoRead) *into << alsoRead();
    // Counted before the window closes, so a caller that was blocked by the box finds the new
    // count as soon as it gets control back.
    ++*seen;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
  poll->start();
}

// Does `act`, expecting a modal window that it reads and closes; false when
// none opened.
bool readModalOf(const std::function<void()>& act, QStringList* into, int* seen) {
  // The counter runs on through a whole test, so the caller's value is kept and compared rather
  // than reset.
  const int before = *seen;
  readNextModal(into, seen);
  act();
  // If act blocked until the box was closed, the count has already risen and this returns at once.
  // The wait is for a box that does not block act or that opens later from the event loop.
  return QTest::qWaitFor([&] { return *seen > before; }, 3000);
}

}  // namespace

// Qt Test fills the table from the slot with the _data suffix, then runs the slot of the same name
// once per row. The class has no members, so tests pass nothing to each other through it.
class EnglishTest : public QObject {
  Q_OBJECT
 private slots:
  void chosenByNameOrLocale_data();
  void chosenByNameOrLocale();
  void everyPageAndDialogIsEnglish_data();
  void everyPageAndDialogIsEnglish();
  void dialogsBeforeAndBesideTheGameAreEnglish();
  void gamepadTextsAreEnglish();
  void russianStaysTheConsolesOwnTexts();
  void skippedStatusLinesCountedInWords_data();
  void skippedStatusLinesCountedInWords();
};

void EnglishTest::chosenByNameOrLocale_data() {
  QTest::addColumn<QString>("locale");
  QTest::addColumn<bool>("english");
  QTest::newRow("English, UK") << "en_GB" << true;
  QTest::newRow("English, US") << "en_US" << true;
  QTest::newRow("Russian") << "ru_RU" << false;
  // Only an English locale selects English. Every other one tried here, even German or the neutral
  // C, falls back to Russian.
  QTest::newRow("German") << "de_DE" << false;
  QTest::newRow("C") << "C" << false;
}

void EnglishTest::chosenByNameOrLocale() {
  QFETCH(QString, locale);
  QFETCH(bool, english);
  using L = Translations::Language;
  QCOMPARE(Translations::fromLocale(QLocale(locale)), english ? L::English : L::Russian);
  // An explicit name is matched without regard to case, and an unknown or empty one gives no
  // value. That differs from fromLocale, which has an answer for any locale.
  QCOMPARE(Translations::fromName("en"), std::optional<L>(L::English));
  QCOMPARE(Translations::fromName("RU"), std::optional<L>(L::Russian));
  QVERIFY(!Translations::fromName("de"));
  QVERIFY(!Translations::fromName(""));
  // The parser takes a value after a space or after an equals sign and passes an unknown language
  // on as written. Telling "xx" from a real language is left to fromName; langGiven records that
  // something was asked for. The bare word is the port.
  const StartupOptions opt = parseCommandLine({"con", "--lang", "xx", "--game=2"});
  QVERIFY(opt.langGiven);
  QCOMPARE(opt.lang, QString("xx"));
  QCOMPARE(opt.game, 2);
  QCOMPARE(opt.port, QString("con"));
  QCOMPARE(parseCommandLine({"--lang=en"}).lang, QString("en"));
}

void EnglishTest::everyPageAndDialogIsEnglish_data() {
  QTest::addColumn<buzz::GameType>("type");
  QTest::addColumn<QString>("title");
  QTest::newRow("Brainzion") << buzz::GameType::Brainzion << "Brainzion";
  QTest::newRow("Brain Ring") << buzz::GameType::BrainRing << "Brain Ring";
  QTest::newRow("Own Game") << buzz::GameType::OwnGame << "Own Game";
  QTest::newRow("Multibrain") << buzz::GameType::MultiBrain << "Multibrain";
}

void EnglishTest::everyPageAndDialogIsEnglish() {
  QFETCH(buzz::GameType, type);
  QFETCH(QString, title);
  Translations translations;
  QVERIFY(translations.install(Translations::Language::English));
  // Declared before the rig, which gets a pointer to it, so that it is destroyed after the rig.
  const QtGameTexts texts;
  ConsoleRig rig(type, "CON", nullptr, &texts);
  rig.nameTeam(0, kNames[0].toStdString());
  rig.nameTeam(1, kNames[1].toStdString());
  MainWindow sheet(FormatNames::name(buzz::FormatCatalog::builtIn(type)), *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QCOMPARE(sheet.windowTitle(), title);
  sheet.openBoard();
  QVERIFY(sheet.board() != nullptr);
  AudienceBoard* board = sheet.board();
  GamePage* page = sheet.gamePage();
  auto* tabs = sheet.findChild<QTabWidget*>();
  QVERIFY(tabs != nullptr);
  QCOMPARE(tabs->tabText(1), QString("Registration"));

  // The board is a window apart from the sheet, so its texts are added by hand. Later rounds go
  // through behind, which takes the sheet and only the board's state text.
  QStringList read = textsOf(&sheet) << textsOf(board) << board->stateText();
  const auto behind = [&] { return textsOf(&sheet) << board->stateText(); };

  // A question with presses: whichever boxes the format opens (false start,
  // verdict) are read with the page and the board as they stand meanwhile.
  int boxes = 0;
  auto* start = page->findChild<QPushButton*>("start");
  auto* restart = page->findChild<QPushButton*>("restart");
  QVERIFY(start != nullptr);
  // Two rounds, each of which must open a box. The first starts a question and presses 1; the
  // second presses 2, after a restart if the format offers one at that moment, otherwise in the
  // question as it stands.
  for (int key : {Qt::Key_1, Qt::Key_2}) {
    if (key == Qt::Key_1) {
      start->click();
    } else if (restart != nullptr && restart->isVisible() && restart->isEnabled()) {
      restart->click();
    }
    // The rig's clock moves only when told to. The real wait after it lets the event loop run, so
    // that the page can take notice of the new time.
    rig.clock.now += 1100;
    QTest::qWait(50);
    read << behind();
    const int before = boxes;
    // Armed before the key goes out, as the box may open while the key is being handled.
    readNextModal(&read, &boxes, behind);
    start->setFocus();
    QTest::keyClick(start, static_cast<Qt::Key>(key));
    QTRY_VERIFY_WITH_TIMEOUT(boxes > before, 3000);
  }
  EXPECT_ENGLISH(read);
  EXPECT_SENTENCE_CASE(read);
  static const QRegularExpression boxWords(QStringLiteral("Is the answer right\\?|false start"));
  // Guards against a check that passes because nothing was read: at least one text must come from
  // a verdict or false start box. Either will do, since the formats do not all open the same one.
  QVERIFY2(!read.filter(boxWords).isEmpty(), qPrintable(read.join(QStringLiteral(" | "))));
  // Keeps the failure messages below to the texts read from here on. boxes is not reset, as
  // readModalOf compares it with its own earlier value.
  read.clear();

  // The About box, the question before quitting, the other pages and the
  // boxes they ask with; the protocol's edit last, as it asks at every move.
  auto* about = sheet.findChild<QAction*>("aboutAction");
  QVERIFY(about != nullptr);
  QVERIFY2(readModalOf([about] { about->trigger(); }, &read, &boxes), "about");
  // The question is rejected, which has to leave the sheet open: the steps below still work in it.
  QVERIFY2(readModalOf([&sheet] { sheet.close(); }, &read, &boxes), "quit");
  tabs->setCurrentIndex(1);
  read << textsOf(&sheet);
  auto* reset = sheet.findChild<QPushButton*>("resetScore");
  QVERIFY(reset != nullptr);
  QVERIFY2(readModalOf([reset] { reset->click(); }, &read, &boxes), "reset scores");
  tabs->setCurrentIndex(2);
  read << textsOf(&sheet);
  auto* editor = sheet.findChild<QPlainTextEdit*>();
  QVERIFY(editor != nullptr);
  // A character the log's code page lacks is refused with a box of its own.
  editor->appendPlainText(QStringLiteral("1|x\u4e2d|1|0|0"));
  auto* save = sheet.findChild<QPushButton*>("saveLog");
  QVERIFY(save != nullptr);
  QVERIFY2(readModalOf([save] { save->click(); }, &read, &boxes), "unwritable text");
  // Relies on the refused save above: the edit is still unsaved, so leaving the page makes it ask.
  // After a successful save there would be no such reason to ask.
  QVERIFY2(readModalOf([tabs] { tabs->setCurrentIndex(0); }, &read, &boxes), "save the log");
  EXPECT_ENGLISH(read);
  EXPECT_SENTENCE_CASE(read);
  QVERIFY(read.contains(QStringLiteral("Are you sure you want to quit?")));
}

void EnglishTest::dialogsBeforeAndBesideTheGameAreEnglish() {
  Translations translations;
  QVERIFY(translations.install(Translations::Language::English));
  QStringList read;

  // The dialog is never shown; its widgets hold their texts once it is built.
  GameChoiceDialog choose(QStringLiteral("con"), 1, {});
  read << textsOf(&choose);
  QVERIFY(read.contains(QStringLiteral("Own Game")));

  ConsoleRig rig(buzz::GameType::MultiBrain);
  buzznet::LanAttachment lan = attachLan(rig);
  buzznet::LanServer& server = *lan.server;
  const buzznet::LanSettings settings = loopbackLan();
  // With online play on: its part of the panel is read too.
  buzznet::testing::FakeRelay relay;
  buzznet::RelayListener online(rig.out);
  QTemporaryDir dir;
  OnlineChoice choice(dir.filePath("settings.ini"));
  choice.remember(true, relay.url());
  LanPanel panel(server, settings, nullptr, &online, &choice);
  read << textsOf(&panel);
  panel.turnOn();
  // The connection is made through the event loop and may take a while. The panel is read both
  // before and after, as its words depend on the state.
  QVERIFY(QTest::qWaitFor([&] { return online.state() == buzznet::RelayListener::State::Online; },
                          5000));
  QVERIFY(server.running());
  read << textsOf(&panel);
  auto* log = panel.findChild<QPlainTextEdit*>();
  // textsOf takes only the placeholder of a plain text edit, so the lines written into it are
  // added here.
  if (log != nullptr) read << log->toPlainText();

  // "Итоги": the window, its table and the board's copy of it.
  rig.nameTeam(0, "Эрудиты");
  {
    MainWindow sheet(QStringLiteral("Multi Brain"), *rig.console);
    sheet.show();
    sheet.showResults();
    read << textsOf(sheet.resultsWindow());
    // The rows are filled in after the window opens, so they are waited for. Read too early, the
    // table would be empty and the check would say nothing about its cells.
    QTRY_VERIFY(!sheet.results().table().rows.isEmpty());
    read << sheet.results().table().columns;
    for (const QStringList& row : sheet.results().table().rows) read << row;
    sheet.setBoardResults(true);
    read << sheet.board()->results().columns;
    QVERIFY(read.contains(QStringLiteral("False starts")));
  }

  // The score log's error box.
  int boxes = 0;
  QVERIFY(readModalOf(
      [] { openScoreLogError(nullptr, buzz::ScoreLogError("scores.log", "Permission denied")); },
      &read, &boxes));
  QVERIFY(!read.filter(QStringLiteral("Error in the score log file")).isEmpty());

  // Refusals of a team name, and the console's --help.
  for (char32_t c : {U'\n', U'\x01', U'|', U'\u4e2d'}) read << NameValidator::whyRefused(c);
  read << commandLineHelp();
  QVERIFY(
      commandLineHelp().contains(QStringLiteral("1 brainzion Brainzion, 2 brainring Brain Ring")));

  // The engine's words, as the press order and the boxes use them.
  const QtGameTexts texts;
  // The arguments are Latin or digits, so any Cyrillic found comes from the wording itself.
  for (const std::string& s :
       {texts.falseStartStatus(), texts.teamAnsweringStatus(), texts.playerAnsweringStatus(),
        texts.soldStatus(), texts.teamVerdictQuestion("x", 1), texts.playerVerdictQuestion("x", 1),
        texts.questionCaption(""), texts.blitzCaption(2), texts.falseStartMessage("x", 1),
        texts.falseStartCaption(), texts.fileWriteError("scores.log", "denied"),
        texts.unnamedButton(3), texts.sourceMark(buzz::KeyboardSource::kDescriptor.mark),
        texts.sourceMark(buzz::InputDeviceSource::kDescriptor.mark), texts.cannotAnswerMark(),
        texts.simultaneousDraw(), texts.millisecondsUnit()})
    read << QString::fromStdString(s);
  // Sentence case is not asked for here, since the list also holds fragments such as units and
  // marks, which are set inside other texts.
  EXPECT_ENGLISH(read);
}

// The registration page's assign column in each state, and the box that says
// a device may not be read.
void EnglishTest::gamepadTextsAreEnglish() {
  Translations translations;
  QVERIFY(translations.install(Translations::Language::English));
  ConsoleRig rig(buzz::GameType::Brainzion);
  rig.nameTeam(0, kNames[0].toStdString());
  buzz::testing::FakeInputDeviceList list(rig.clock);
  list.plug(buzz::testing::devices::buzz("/dev/input/event7", "usb-1/input0"));
  // Queued before the source's first poll, so that the notice has a refusal to report when it is
  // checked at the end.
  list.messages.push_back("Cannot read the input device /dev/input/event9: Permission denied.");
  buzz::InputDeviceSource source(list, rig.clock, rig.out);
  DeviceBindingStore store(rig.dir->filePath(QStringLiteral("settings.ini")));
  // Saved before the sheet gets the store, so the column finds a device already bound to box
  // button 1. The key comes from the plugged receiver itself, which makes the two match.
  store.save({{list.plugged[0]->identity.key(), 0x2c0, 1}});
  MainWindow sheet(FormatNames::name(buzz::FormatCatalog::builtIn(buzz::GameType::Brainzion)),
                   *rig.console);
  sheet.setInputDevices(source, store);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  auto* tabs = sheet.findChild<QTabWidget*>();
  QVERIFY(tabs != nullptr);
  tabs->setCurrentIndex(1);
  // This source is not added to the console, so nothing else in the test polls it. The poll finds
  // the receiver and the refusal; the refresh then brings the column up to date.
  source.poll();
  sheet.deviceColumn()->refresh();
  QStringList read = textsOf(&sheet);
  QVERIFY(read.contains(QStringLiteral("Change gamepad")));
  // The second row, which has no device yet: clicking it shows the waiting text while the first
  // row's "Change gamepad" has already been read.
  auto* assign = sheet.findChild<QPushButton*>(QStringLiteral("assignDevice1"));
  QVERIFY(assign != nullptr);
  assign->click();
  read << textsOf(&sheet);
  QVERIFY(read.contains(QStringLiteral("Press a button…")));
  DeviceAccessNotice notice(source, &sheet);
  notice.check();
  QVERIFY(notice.box() != nullptr);
  read << textsOf(notice.box()) << notice.box()->text();
  EXPECT_ENGLISH(read);
  EXPECT_SENTENCE_CASE(read);
}

void EnglishTest::russianStaysTheConsolesOwnTexts() {
  Translations translations;
  QVERIFY(translations.install(Translations::Language::Russian));
  // The front end's engine words are the core's, byte for byte.
  const QtGameTexts qt;
  const buzz::GameTexts& core = buzz::GameTexts::defaults();
  // A failed QVERIFY would print only the expression, so the two strings are logged first.
  const auto same = [](const std::string& a, const std::string& b) {
    if (a != b) qWarning("%s != %s", a.c_str(), b.c_str());
    return a == b;
  };
  QVERIFY(same(qt.falseStartStatus(), core.falseStartStatus()));
  QVERIFY(same(qt.teamAnsweringStatus(), core.teamAnsweringStatus()));
  QVERIFY(same(qt.playerAnsweringStatus(), core.playerAnsweringStatus()));
  QVERIFY(same(qt.soldStatus(), core.soldStatus()));
  // A name with "%2" in it must come out untouched. With chained QString::arg calls the name would
  // go in first and its "%2" would then be taken for the number's place, giving "Эрудиты 3".
  QVERIFY(same(qt.teamVerdictQuestion("Эрудиты %2", 3), core.teamVerdictQuestion("Эрудиты %2", 3)));
  QVERIFY(same(qt.playerVerdictQuestion("Анна", 1), core.playerVerdictQuestion("Анна", 1)));
  // Captions are compared with and without the added part, because the empty case could leave a
  // stray space or bracket behind.
  QVERIFY(same(qt.questionCaption("(5 ms)"), core.questionCaption("(5 ms)")));
  QVERIFY(same(qt.questionCaption(""), core.questionCaption("")));
  QVERIFY(same(qt.blitzCaption(4), core.blitzCaption(4)));
  QVERIFY(same(qt.falseStartMessage("Совы", 2), core.falseStartMessage("Совы", 2)));
  QVERIFY(same(qt.falseStartCaption(), core.falseStartCaption()));
  QVERIFY(same(qt.fileWriteError("a", "b"), core.fileWriteError("a", "b")));
  QVERIFY(same(qt.unnamedButton(7), core.unnamedButton(7)));
  for (const std::string_view mark :
       {buzz::KeyboardSource::kDescriptor.mark, buzz::InputDeviceSource::kDescriptor.mark})
    QVERIFY(same(qt.sourceMark(mark), core.sourceMark(mark)));
  QVERIFY(same(qt.cannotAnswerMark(), core.cannotAnswerMark()));
  QVERIFY(same(qt.simultaneousDraw(), core.simultaneousDraw()));
  QVERIFY(same(qt.millisecondsUnit(), core.millisecondsUnit()));

  QCOMPARE(FormatNames::name(buzz::FormatCatalog::builtIn(buzz::GameType::BrainRing)),
           QString("Брейн-Ринг"));
  ConsoleRig rig(buzz::GameType::Brainzion, "CON", nullptr, &qt);
  MainWindow sheet(FormatNames::name(buzz::FormatCatalog::builtIn(buzz::GameType::Brainzion)),
                   *rig.console);
  sheet.show();
  QVERIFY(QTest::qWaitForWindowExposed(&sheet));
  QCOMPARE(sheet.windowTitle(), QString("Брейнцион"));
  auto* tabs = sheet.findChild<QTabWidget*>();
  QVERIFY(tabs != nullptr);
  QCOMPARE(tabs->tabText(0), QString("Игра"));
  QCOMPARE(tabs->tabText(2), QString("Протокол"));
  QCOMPARE(sheet.gamePage()->findChild<QPushButton*>("start")->text(), QString("Старт"));
  QCOMPARE(sheet.gamePage()->findChild<QPushButton*>("undo")->text(), QString("Отменить"));
}

void EnglishTest::skippedStatusLinesCountedInWords_data() {
  QTest::addColumn<bool>("english");
  QTest::addColumn<int>("skipped");
  QTest::addColumn<QString>("said");  // how the next line that gets through begins
  // Russian has three forms, chosen by the last digits: 1 and 21 take the first, 3 and 22 the
  // second, 5 and 11 the third. 11 is here because it ends in 1 and still does not follow 1; 21
  // and 22 show that the rule goes by digits, not size.
  QTest::newRow("ru 1") << false << 1 << QStringLiteral("(ещё 1 сообщение пропущено) ");
  QTest::newRow("ru 3") << false << 3 << QStringLiteral("(ещё 3 сообщения пропущены) ");
  QTest::newRow("ru 5") << false << 5 << QStringLiteral("(ещё 5 сообщений пропущено) ");
  QTest::newRow("ru 11") << false << 11 << QStringLiteral("(ещё 11 сообщений пропущено) ");
  QTest::newRow("ru 21") << false << 21 << QStringLiteral("(ещё 21 сообщение пропущено) ");
  QTest::newRow("ru 22") << false << 22 << QStringLiteral("(ещё 22 сообщения пропущены) ");
  QTest::newRow("en 1") << true << 1 << QStringLiteral("(1 more message skipped) ");
  QTest::newRow("en 3") << true << 3 << QStringLiteral("(3 more messages skipped) ");
}

// The LAN server's status lines past its rate are skipped and counted in the
// next one that gets through, with the language's plural forms.
void EnglishTest::skippedStatusLinesCountedInWords() {
  QFETCH(bool, english);
  QFETCH(int, skipped);
  QFETCH(QString, said);
  Translations translations;
  QVERIFY(translations.install(english ? Translations::Language::English
                                       : Translations::Language::Russian));
  ConsoleRig rig(buzz::GameType::MultiBrain);
  std::int64_t nowUs = 1'000'000;  // stands still: the rate does not refill
  buzznet::LanAttachOptions attach;
  // Holds nowUs by reference, so moving the variable moves the server's time.
  attach.clock = [&nowUs] { return nowUs; };
  buzznet::LanAttachment lan = buzznet::attachLan(
      *rig.console, std::make_unique<buzznet::testing::ArrivalSource>(rig.clock), rig.out, attach);
  buzznet::LanServer& server = *lan.server;
  QStringList lines;
  connect(&server, &buzznet::LanServer::statusLine, this,
          [&lines](const QString& line) { lines << line; });
  // Each start and each stop says one line; at one moment 20 get through.
  const auto toggle = [&] {
    if (server.running())
      server.stop();
    else
      QVERIFY(server.start(loopbackLan()));
  };
  // With skipped at 3 this makes 23 lines at one instant: the first 20 arrive, the last 3 are only
  // counted.
  for (int i = 0; i < 20 + skipped; ++i) toggle();
  QCOMPARE(lines.size(), 20);
  // One second on, the rate allows a line again. The next toggle, a start or a stop depending on
  // how many went before, carries the count in front of its own text, hence startsWith.
  nowUs += 1'000'000;
  toggle();
  QCOMPARE(lines.size(), 21);
  QVERIFY2(lines.last().startsWith(said), qPrintable(lines.last()));
  // After 22 skipped lines the server is running here: 42 toggles left it stopped and the 43rd
  // started it. A stop says a line, and lines is destroyed before lan, so the stop cannot be left
  // to the end of the scope.
  server.stop();
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(EnglishTest)
#include "tst_english.moc"
