#pragma once

// Small fakes for driving the registration and protocol pages on the
// offscreen platform: a beeper that counts, log sinks that record or fail,
// the views seam that refreshes the registration page, and modal-box helpers.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "log/LogLine.h"
#include "log/LogSink.h"
#include "log/ScoreLogError.h"
#include "platform/Beeper.h"
#include "support/FakePlatform.h"
#include "teams/RegistrationPage.h"
#include "teams/TeamTable.h"
#include "teams/TeamViews.h"
#include "text/Cp1251.h"

namespace buzz::testing {

using CountingBeeper = buzz::testing::FakeBeeper;

// Records each logged line as the file would hold it (UTF-8 for reading ease).
// failing: every append throws, as a log that cannot be opened does.
class RecordingLog : public buzz::LogSink {
 public:
  void appendLogLine(int index, const buzz::TeamRecord& row) override {
    if (failing) throw buzz::ScoreLogError("scores.log", "Permission denied");
    lines.push_back(buzz::cp1251ToUtf8(buzz::LogLine::format(index, row)));
  }
  std::vector<std::string> lines;
  bool failing = false;
};

// The views seam as the main sheet provides it, reduced to the registration page.
class PageViews : public buzz::TeamViews {
 public:
  void refreshTeamViews(const buzz::TeamTable&) override {
    ++refreshes;
    if (page != nullptr) page->refreshFromTable();
  }
  RegistrationPage* page = nullptr;
  int refreshes = 0;
};

inline std::string cp(const QString& utf) {
  return *buzz::utf8ToCp1251(utf.toStdString());
}
inline QString utf(const std::string& cp1251) {
  return QString::fromStdString(buzz::cp1251ToUtf8(cp1251));
}

// What a modal box showed, and the answer the test gave it.
struct SeenBox {
  bool seen = false;
  QString caption;
  QString text;
  QString objectName;
};

// Arms a one-shot answer for the next modal box: it records the box and
// clicks the button with the given text. Polls so a box opened a little later
// (after a nested loop has started) is still found.
inline void answerNextBox(SeenBox& seen, const QString& buttonText, int triesLeft = 200) {
  QTimer::singleShot(10, [&seen, buttonText, triesLeft] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (triesLeft > 0) answerNextBox(seen, buttonText, triesLeft - 1);
      return;
    }
    seen.seen = true;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.objectName = box->objectName();
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == buttonText) {
        b->click();
        return;
      }
    }
    box->reject();
  });
}

// Shows w as an active top-level window, so focus changes behave as for a user.
inline bool showActive(QWidget& w) {
  w.show();
  w.activateWindow();
  return QTest::qWaitForWindowActive(&w);
}

}  // namespace buzz::testing
