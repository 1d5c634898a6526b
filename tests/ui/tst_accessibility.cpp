// The widgets that paint their own text, as assistive technology reads them:
// what each shows is its accessible text, as a label's is, with a label's
// role (an image's for the QR code); the hall's board is a window named by
// its title whose text is its label-like last child.

#include <QAccessible>
#include <QtTest>
#include <memory>

#include "board/AudienceBoard.h"
#include "engine/GameFacts.h"
#include "engine/PressOrderText.h"
#include "game/PressOrderView.h"
#include "lan/QrCodeWidget.h"
#include "link/Link.h"
#include "widgets/DisplayLabel.h"

// Runs one table-driven check over press order, display label, QR code and board widgets. Each
// data row gives a state name with the role and text expected of it; build() turns the name into a
// widget filled with fixed teams and presses, and the check shows it and reads its accessible
// interface. The same fixture presses feed the press order view and the board, so both must word
// them alike. A separate check covers a name set by hand.
Q_DECLARE_METATYPE(QAccessible::Role)

namespace {

// The third number appears only in the text of the board with money, the fourth in both question
// boards: Alpha reads "150 2" there and "2" otherwise.
buzz::TeamLines threeTeams() {
  buzz::TeamLines teams;
  teams[0] = {"Alpha", 1, 150, 2};
  teams[1] = {"Beta", 2, 200, 0};
  teams[2] = {"Gamma", 3, 50, 1};
  return teams;
}

// Alpha and Beta at once, the draw for Beta; Gamma 40.0 ms later.
buzz::PressOrder tieAndGap() {
  buzz::PressOrder order;
  // Kept because the next nextEvent() starts another event, while markJudged() must still refer to
  // the tied one.
  const std::uint32_t tie = order.nextEvent();
  order.record({0, 1, 5000, 5000, buzz::Link::kDescriptor, 0, true});
  order.record({1, 2, 5000, 5000, buzz::Link::kDescriptor, 0, true});
  order.markJudged(1, tie);
  order.nextEvent();
  // Times are in tenths of a millisecond: 5400 - 5000 = 400, worded as +40.0 мс.
  order.record({2, 3, 5400, 5400, buzz::Link::kDescriptor, 0, true});
  return order;
}

// The widget under test in one of its states, and what holds it.
struct Shown {
  // Declared before holder so that it is destroyed after it: the board in holder was built on a
  // reference to these facts.
  std::unique_ptr<buzz::GameFacts> facts;
  std::unique_ptr<QWidget> holder;  // owns widget unless it is widget
  QWidget* widget = nullptr;
};

Shown build(const QString& state) {
  Shown s;
  // Expects s.holder to be set already, since it resizes it.
  const auto inWindow = [&s](QWidget* w) {
    s.widget = w;
    s.holder->resize(400, 300);
    w->setGeometry(0, 0, 400, 300);
  };
  if (state.startsWith("pressOrder")) {
    s.holder = std::make_unique<QWidget>();
    auto* view = new PressOrderView(s.holder.get());
    inWindow(view);
    // "pressOrderEmpty" skips this and leaves the view as constructed.
    if (state == "pressOrderTieAndGap")
      view->setEntries("Нажатия:", buzz::describePressLines(tieAndGap(), threeTeams()));
  } else if (state.startsWith("display")) {
    s.holder = std::make_unique<QWidget>();
    auto* label = new DisplayLabel(s.holder.get());
    inWindow(label);
    label->ShowText(state == "displayTeam" ? "Кошки & <b>Мышки</b>" : "7");
  } else if (state.startsWith("qr")) {
    s.holder = std::make_unique<QWidget>();
    auto* qr = new QrCodeWidget(s.holder.get());
    inWindow(qr);
    qr->setText(state == "qrAddress" ? "http://127.0.0.1:8080/" : "");
  } else {
    // Every state without one of the prefixes above gets a board; only "boardBrainzion" picks the
    // game with money.
    s.facts = std::make_unique<buzz::GameFacts>(buzz::FormatCatalog::builtIn(
        state == "boardBrainzion" ? buzz::GameType::Brainzion : buzz::GameType::BrainRing));
    auto board = std::make_unique<AudienceBoard>(*s.facts);
    // The plain pointer is taken before the move; it stays valid because only ownership changes
    // hands.
    s.widget = board.get();
    s.holder = std::move(board);
    // Published once the board exists, so the expected text also depends on the board following
    // changes.
    s.facts->publish(buzz::fact::Teams{threeTeams(), 3});
    if (state == "boardResults") {
      buzznet::ResultsTable table;
      table.columns = {"Место", "Команда", "Очки"};
      table.rows = {{"1", "Alpha", "2"}, {"2", "Gamma", "1"}};
      // Cast from s.widget because the outer board pointer is empty after the move.
      auto* board = static_cast<AudienceBoard*>(s.widget);
      board->setResults(table);
      board->setShowingResults(true);
    } else {
      // Row 1 is Beta, hence "Отвечает: Beta"; the clock fact below gives the line "42".
      s.facts->publish(buzz::fact::PhaseChanged{buzz::Phase::Answering, 1});
      s.facts->publish(buzz::fact::Clock{42, buzz::kBlack});
      s.facts->publish(buzz::fact::PressJudged{1, buzz::PressKind::Answer, 400, tieAndGap()});
    }
  }
  return s;
}

}  // namespace

class AccessibilityTest : public QObject {
  Q_OBJECT
 private slots:
  void drawnTextIsTheAccessibleText_data();
  void drawnTextIsTheAccessibleText();
  void anExplicitNameStillWins();
};

void AccessibilityTest::drawnTextIsTheAccessibleText_data() {
  QTest::addColumn<QString>("state");
  // A role can be a column type only because it is declared as a metatype above.
  QTest::addColumn<QAccessible::Role>("role");
  QTest::addColumn<QString>("text");
  const QString tie = "Alpha, Beta — одновременно — жребий: Beta";
  QTest::newRow("press order with a tie and a gap")
      << "pressOrderTieAndGap" << QAccessible::StaticText
      << "Нажатия:\n" + tie + "\nGamma +40.0 мс";
  QTest::newRow("press order before any press")
      << "pressOrderEmpty" << QAccessible::StaticText << QString();
  // Drawn as it stands: no shortcut mark, no markup.
  QTest::newRow("display label with a team's name")
      << "displayTeam" << QAccessible::StaticText << "Кошки & <b>Мышки</b>";
  QTest::newRow("display label with a digit") << "displayDigit" << QAccessible::StaticText << "7";
  QTest::newRow("QR code of the address")
      << "qrAddress" << QAccessible::Graphic << "http://127.0.0.1:8080/";
  QTest::newRow("QR code with the server off") << "qrOff" << QAccessible::Graphic << QString();
  // Lines run from state and clock through the teams to the presses.
  QTest::newRow("board in a question")
      << "boardRing" << QAccessible::StaticText
      << "Отвечает: Beta\n42\nAlpha 2\nBeta 0\nGamma 1\n" + tie + "\nGamma +40.0 мс";
  QTest::newRow("board in a game with money")
      << "boardBrainzion" << QAccessible::StaticText
      << "Отвечает: Beta\n42\nAlpha 150 2\nBeta 200 0\nGamma 50 1\n" + tie + "\nGamma +40.0 мс";
  QTest::newRow("board with the results") << "boardResults" << QAccessible::StaticText
                                          << "Итоги\nМесто Команда Очки\n1 Alpha 2\n2 Gamma 1";
}

void AccessibilityTest::drawnTextIsTheAccessibleText() {
  QFETCH(QString, state);
  QFETCH(QAccessible::Role, role);
  QFETCH(QString, text);
  const Shown shown = build(state);
  shown.holder->show();
  QVERIFY(QTest::qWaitForWindowExposed(shown.holder.get()));

  // Qt owns the returned interface, so it is not deleted here.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(shown.widget);
  QVERIFY(iface != nullptr && iface->isValid());
  // True only for the board: the other widgets are children of a plain holder.
  if (shown.widget->isWindow()) {
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Экран для зала"));
    QVERIFY(iface->childCount() >= 1);
    QAccessibleInterface* own = iface->child(iface->childCount() - 1);
    QVERIFY(own != nullptr && own->isValid());
    QCOMPARE(own->parent(), iface);
    QCOMPARE(iface->indexOfChild(own), iface->childCount() - 1);
    QVERIFY(own->state().readOnly && !own->state().invisible);
    // From here the row's role, text and description are checked on the child, not on the window.
    iface = own;
  }
  QCOMPARE(iface->role(), role);
  QCOMPARE(iface->text(QAccessible::Name), text);
  // The tooltip stays what it was: the description.
  QCOMPARE(iface->text(QAccessible::Description), shown.widget->toolTip());
  if (auto* view = qobject_cast<PressOrderView*>(shown.widget))
    QCOMPARE(view->toolTip(), view->fullText());
}

void AccessibilityTest::anExplicitNameStillWins() {
  QWidget holder;
  // The label's own text differs from the name set below, so the comparison shows which one is
  // used.
  auto* label = new DisplayLabel("12", &holder);
  label->setAccessibleName("Секунды");
  QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
           QStringLiteral("Секунды"));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
