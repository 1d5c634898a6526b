/*
 * Lets one row at a time wait for a device press and ties the pressed button to that row's box
 * button. A click hands the source a handler and starts the timer that polls it; the press returns
 * through the handler, which picks the box button, has the console assign it if the row lacks it,
 * and then replaces the bindings in source and store. A second click, hiding the page or
 * destroying the column withdraws the handler. The row that waits is the only state of the wait,
 * and the labels are rebuilt from it, the team table and the source's bindings.
 */
#include "teams/DeviceAssignColumn.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/DeviceBindingStore.h"
#include "console/Console.h"
#include "input/InputDeviceSource.h"
#include "log/ScoreLogError.h"
#include "teams/TeamTable.h"
#include "widgets/DialogUnits.h"
#include "widgets/ErrorBox.h"

namespace {

// Right of the name edits (x 49, 247 wide), inside the page's 382 units.
constexpr int kColumnX = 300;
// In dialog units: the name edits end at 49 + 247 = 296, and this column at 300 + 76 = 376, still
// within 382.
constexpr int kColumnWidth = 76;

}  // namespace

DeviceAssignColumn::DeviceAssignColumn(QWidget& page, buzz::Console& console,
                                       buzz::InputDeviceSource& source, DeviceBindingStore& store)
    : QObject(&page),
      page_(page),
      console_(console),
      teams_(console.teamTable()),
      source_(source),
      store_(store),
      boxButtons_(console.format().buttonCount) {
  // Must come before the refresh() at the end, which reads the bindings back from the source to
  // label the buttons.
  source_.setBindings(store_.load());
  for (int i = 0; i < kRows; ++i) {
    auto* button = new QPushButton(&page);
    button->setObjectName(QStringLiteral("assignDevice%1").arg(i));
    const auto* edit = page.findChild<QLineEdit*>(QStringLiteral("nameEdit%1").arg(i));
    // The page has to create its edits before this column for them to be found. Otherwise the
    // template place is used: row 2 lies at 16 + 21 * 2 = 58 units.
    const QRect row = edit != nullptr ? edit->geometry() : buzzui::duRect(49, 16 + 21 * i, 247, 17);
    button->setGeometry(buzzui::duX(kColumnX), row.y(), buzzui::duX(kColumnWidth), row.height());
    connect(button, &QPushButton::clicked, this, [this, i] { onClicked(i); });
    buttons_[static_cast<std::size_t>(i)] = button;
  }
  capturePoll_ = new QTimer(this);
  capturePoll_->setInterval(kCapturePollMs);
  connect(capturePoll_, &QTimer::timeout, this, [this] { source_.poll(); });
  page.installEventFilter(this);
  refresh();
}

DeviceAssignColumn::~DeviceAssignColumn() {
  // The handler points into this column.
  if (capturingRow_ >= 0) source_.captureNext({});
}

void DeviceAssignColumn::beep(buzz::BeepKind kind) {
  if (beeper_ != nullptr)
    beeper_->beep(kind);
  else
    QApplication::beep();
}

bool DeviceAssignColumn::eventFilter(QObject* watched, QEvent* event) {
  // Hiding while no row waits does nothing, as stopCapture() returns at once.
  if (watched == &page_ && event->type() == QEvent::Hide) stopCapture();
  return QObject::eventFilter(watched, event);
}

void DeviceAssignColumn::refresh() {
  const auto& bindings = source_.bindings();
  const auto devices = source_.devices();
  for (int i = 0; i < kRows; ++i) {
    QPushButton* button = buttons_[static_cast<std::size_t>(i)];
    button->setEnabled(i < teams_.teamCount());
    // Checked before the bindings, so a waiting row shows the prompt even if it already has a
    // device button.
    if (i == capturingRow_) {
      button->setText(tr("Нажмите кнопку…"));
      button->setToolTip(tr("Нажмите кнопку геймпада этой команды; щелчок здесь отменяет"));
      continue;
    }
    // A row past the team count is not looked up in the table; its 0 leads to the unbound text
    // below.
    const int box = i < teams_.teamCount() ? teams_.row(i).button : 0;
    const auto bound =
        std::find_if(bindings.begin(), bindings.end(),
                     [box](const buzz::ButtonBinding& b) { return b.button == box; });
    if (box <= 0 || bound == bindings.end()) {
      button->setText(tr("Геймпад…"));
      button->setToolTip(tr("Назначить команде кнопку геймпада"));
      continue;
    }
    // The key stays as the label when the bound device is not among the listed ones or has no
    // name.
    QString device = QString::fromStdString(bound->deviceKey);
    for (const buzz::InputDeviceIdentity& d : devices) {
      if (d.key() == bound->deviceKey && !d.name.empty()) device = QString::fromStdString(d.name);
    }
    button->setText(tr("Сменить геймпад"));
    button->setToolTip(tr("Кнопка %1: %2").arg(box).arg(device));
  }
}

void DeviceAssignColumn::onClicked(int row) {
  if (capturingRow_ == row) {
    stopCapture();
    return;
  }
  // Ends a wait of another row first, which also puts that row's label back.
  stopCapture();
  startCapture(row);
}

void DeviceAssignColumn::startCapture(int row) {
  capturingRow_ = row;
  source_.captureNext(
      [this, row](const buzz::CapturedButton& pressed) { onCaptured(row, pressed); });
  capturePoll_->start();
  refresh();
}

void DeviceAssignColumn::stopCapture() {
  if (capturingRow_ < 0) return;
  // Cleared before refresh(), which would otherwise draw the prompt again.
  capturingRow_ = -1;
  source_.captureNext({});
  capturePoll_->stop();
  refresh();
}

int DeviceAssignColumn::boxButtonFor(int row) const {
  const int own = teams_.row(row).button;
  if (own > 0) return own;
  // With buttons 1, 2 and 4 held by teams this gives 3; with all of them held the loop runs out
  // and the result is 0.
  for (int b = 1; b <= boxButtons_; ++b) {
    bool held = false;
    for (int j = 0; j < teams_.teamCount(); ++j) held = held || teams_.row(j).button == b;
    if (!held) return b;
  }
  return 0;
}

void DeviceAssignColumn::onCaptured(int row, const buzz::CapturedButton& pressed) {
  // The source has let go of the handler; it must not be cancelled again.
  capturingRow_ = -1;
  capturePoll_->stop();
  const int button = boxButtonFor(row);
  if (button == 0) {
    beep(buzz::BeepKind::Warning);
    refresh();
    return;
  }
  try {
    // The assignment goes first: if it throws a score-log error, bind() is skipped and the
    // bindings stay as they were. A row that already has this number is not assigned again.
    if (teams_.row(row).button != button) console_.assignButton(row, button);
    bind(pressed, button);
    console_.refreshTeams();
  } catch (const buzz::ScoreLogError& e) {
    openScoreLogError(&page_, e);
    console_.refreshTeams();
  }
  refresh();
}

void DeviceAssignColumn::bind(const buzz::CapturedButton& pressed, int button) {
  std::vector<buzz::ButtonBinding> bindings = source_.bindings();
  // Drops both sides of the new pair. With code 3 on box button 1 and code 5 on 2, all of one
  // device, pressing code 3 for box button 2 removes both entries and leaves only code 3 on 2.
  std::erase_if(bindings, [&](const buzz::ButtonBinding& b) {
    return b.button == button || (b.deviceKey == pressed.deviceKey && b.code == pressed.code);
  });
  bindings.push_back(buzz::ButtonBinding{pressed.deviceKey, pressed.code, button});
  source_.setBindings(bindings);
  store_.save(bindings);
}
