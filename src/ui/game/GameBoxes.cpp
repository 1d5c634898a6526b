/*
 * Opens the game's message boxes without blocking and turns the answers into console commands.
 * Each box is kept in a guarded pointer that says both whether one is open and which one counts. A
 * user's answer finds the pointer still naming its box and is sent with the id taken at opening. A
 * close from the game clears the pointer first, so the closing box finds a mismatch and sends
 * nothing.
 */
#include "game/GameBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <array>

#include "console/Console.h"
#include "log/ScoreLogError.h"
#include "widgets/ErrorBox.h"
#include "widgets/OpenModal.h"

GameBoxes::GameBoxes(buzz::Console& console, QWidget* owner)
    : QObject(owner), console_(console), owner_(owner) {
  setObjectName(QStringLiteral("gameBoxes"));
}

GameBoxes::~GameBoxes() {
  // A box still open answers nothing once its host is going.
  for (QMessageBox* box : {verdictBox_.data(), falseStartBox_.data(), errorBox_.data()}) {
    if (box != nullptr) box->disconnect(this);
  }
}

void GameBoxes::showLogError(const buzz::ScoreLogError& e) {
  // Shares errorBox_ with showError, so an open error of either kind holds back the next one.
  if (errorBox_ == nullptr) errorBox_ = openScoreLogError(owner_, e);
}

void GameBoxes::openVerdict(const buzz::fact::VerdictRequested& request) {
  // An older box goes first and unanswered; its handler no longer finds itself in verdictBox_.
  closeVerdict();
  auto* box = new QMessageBox(QMessageBox::Question, QString::fromStdString(request.caption),
                              QString::fromStdString(request.text), QMessageBox::NoButton, owner_);
  box->setObjectName("verdict");
  static constexpr std::array<const char*, 3> kNames = {"yes", "no", "cancel"};
  static constexpr std::array<QMessageBox::ButtonRole, 3> kRoles = {
      QMessageBox::YesRole, QMessageBox::NoRole, QMessageBox::RejectRole};
  std::array<QPushButton*, 3> buttons{};
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    // An empty choice gets no button and leaves its slot null, so a request with texts for yes and
    // no alone makes a two-button box.
    if (request.choices[k].empty()) continue;
    buttons[k] = box->addButton(QString::fromStdString(request.choices[k]), kRoles[k]);
    buttons[k]->setObjectName(kNames[k]);
  }
  if (buttons[0] != nullptr) box->setDefaultButton(buttons[0]);
  // Esc and the close box count as Cancel.
  if (buttons[2] != nullptr) box->setEscapeButton(buttons[2]);
  verdictBox_ = box;
  // Copied, as the handler runs long after the request reference may have gone.
  const std::uint64_t id = request.id;
  openBox(box, this, [this, box, buttons, id](QAbstractButton* clicked) {
    // Closed by a verdict given elsewhere: that one counted.
    if (verdictBox_ != box) return;
    // Cleared before the command, so that a closeVerdict or openVerdict reached from it does not
    // find this box again.
    verdictBox_ = nullptr;
    buzz::Verdict v = buzz::Verdict::Cancel;
    if (clicked == buttons[0]) v = buzz::Verdict::Yes;
    if (clicked == buttons[1]) v = buzz::Verdict::No;
    console_.command(buzz::cmd::GiveVerdict{id, v});
  });
}

void GameBoxes::closeVerdict() {
  QMessageBox* box = verdictBox_;
  // Cleared before done(): otherwise the handler would still match its box and send a verdict
  // nobody gave.
  verdictBox_ = nullptr;
  if (box != nullptr) box->done(QDialog::Rejected);
}

void GameBoxes::openFalseStart(const std::string& text, const std::string& caption) {
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(caption),
                              QString::fromStdString(text), QMessageBox::Ok, owner_);
  box->setObjectName("falseStart");
  // The box opens on its own fact: the snapshot holds its id.
  const auto& open = console_.facts().snapshot().falseStart;
  const std::uint64_t id = open ? open->id : 0;
  falseStartBox_ = box;
  openBox(box, this, [this, box, id](QAbstractButton*) {
    if (falseStartBox_ != box) return;
    falseStartBox_ = nullptr;
    console_.command(buzz::cmd::DismissFalseStart{id});
  });
}

void GameBoxes::closeFalseStart() {
  QMessageBox* box = falseStartBox_;
  falseStartBox_ = nullptr;
  if (box != nullptr) box->done(QDialog::Accepted);
}

void GameBoxes::showError(const std::string& text, const std::string& caption) {
  // One at a time: presses keep arriving while it is open and may fail again.
  if (errorBox_ != nullptr) return;
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(caption),
                              QString::fromStdString(text), QMessageBox::Ok, owner_);
  errorBox_ = box;
  openBox(box, this);
}
