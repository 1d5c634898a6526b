#include "teams/RegistrationPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <algorithm>

#include "console/Console.h"
#include "log/LogLine.h"
#include "log/ScoreLogError.h"
#include "teams/NameValidator.h"
#include "widgets/DialogUnits.h"
#include "widgets/ErrorBox.h"
#include "widgets/FontUtil.h"
#include "widgets/OpenModal.h"

using buzzui::duRect;

namespace {

// Template rows: list at x 7, name edit at x 49, one row every 21 units.
constexpr int kRowY[RegistrationPage::kRows] = {16, 37, 58, 79, 100, 121, 142, 163};

// Widens w to its text if the template's width is too small for the font in use.
void fitWidth(QWidget* w) {
  w->resize(std::max(w->width(), w->sizeHint().width()), w->height());
}

// Keeps w at its template place unless the control to its left now reaches it.
void keepRightOf(QWidget* w, const QWidget* left, int gap) {
  const int x = std::max(w->x(), left->geometry().right() + 1 + gap);
  w->move(x, w->y());
}

}  // namespace

RegistrationPage::RegistrationPage(buzz::Console& console, QWidget* parent)
    : QWidget(parent), console_(console) {
  setObjectName(QStringLiteral("teamsPage"));
  setMinimumSize(buzzui::duX(382), buzzui::duY(257));

  // Created in template order, which is also the tab order.
  for (int i = 0; i < kRows; ++i) {
    auto* list = new QComboBox(this);
    list->setObjectName(QStringLiteral("buttonList%1").arg(i));
    // The template's height is that of the dropped list; closed, the list is
    // as tall as the name edit beside it.
    list->setGeometry(duRect(7, kRowY[i], 32, 17));
    connect(list, &QComboBox::activated, this, [this] { OnButtonSelChange(); });
    buttonLists_[static_cast<std::size_t>(i)] = list;

    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("nameEdit%1").arg(i));
    edit->setGeometry(duRect(49, kRowY[i], 247, 17));
    auto* validator = new NameValidator(edit);
    edit->setValidator(validator);
    connect(validator, &NameValidator::refused, this,
            [this, edit](const QString& why) { OnNameRefused(edit, why); });
    edit->installEventFilter(this);
    nameEdits_[static_cast<std::size_t>(i)] = edit;
  }

  resetScore_ = new QPushButton(tr("Обнулить счет"), this);
  resetScore_->setObjectName(QStringLiteral("resetScore"));
  resetScore_->setGeometry(duRect(7, 190, 59, 17));
  connect(resetScore_, &QPushButton::clicked, this, [this] { OnResetScore(); });

  capitalLabel_ = new QLabel(tr("Начальный капитал"), this);
  capitalLabel_->setObjectName(QStringLiteral("capitalLabel"));
  capitalLabel_->setGeometry(duRect(70, 194, 69, 8));
  capitalLabel_->hide();

  capitalEdit_ = new QLineEdit(this);
  capitalEdit_->setObjectName(QStringLiteral("capitalEdit"));
  capitalEdit_->setGeometry(duRect(140, 191, 40, 14));
  // Digits only, like a number edit; the range is checked per keystroke.
  capitalEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), capitalEdit_));
  connect(capitalEdit_, &QLineEdit::inputRejected, this,
          [this] { beep(buzz::BeepKind::Information); });
  connect(capitalEdit_, &QLineEdit::textChanged, this, [this] { OnCapitalChange(); });
  capitalEdit_->installEventFilter(this);
  capitalEdit_->hide();

  buttonHeader_ = new QLabel(tr("Кнопка"), this);
  buttonHeader_->setObjectName(QStringLiteral("buttonHeader"));
  buttonHeader_->setGeometry(duRect(7, 6, 26, 8));

  nameHeader_ = new QLabel(tr("Название команды"), this);
  nameHeader_->setObjectName(QStringLiteral("nameHeader"));
  nameHeader_->setGeometry(duRect(49, 6, 65, 8));

  presentationCaption_ = new QLabel(tr("представление команд"), this);
  presentationCaption_->setObjectName(QStringLiteral("presentationCaption"));
  presentationCaption_->setGeometry(duRect(69, 218, 149, 8));

  presentation_ = new QPushButton(tr("Начать"), this);
  presentation_->setObjectName(QStringLiteral("presentation"));
  presentation_->setGeometry(duRect(7, 215, 59, 14));
  connect(presentation_, &QPushButton::clicked, this, [this] { OnPresentation(); });
}

RegistrationPage::~RegistrationPage() = default;

void RegistrationPage::setBeeper(buzz::Beeper* beeper) {
  beeper_ = beeper;
}

void RegistrationPage::beep(buzz::BeepKind kind) {
  if (beeper_ != nullptr)
    beeper_->beep(kind);
  else
    QApplication::beep();
}

void RegistrationPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!initialised_) OnInitDialog();
}

bool RegistrationPage::OnInitDialog() {
  // The same row font as the game page: Arial, 24 px from top to bottom.
  const QFont rowFont = buzzui::cellHeightFont(QStringLiteral("Arial"), 24, QFont::Normal);

  const buzz::GameFormat& format = console_.format();
  if (format.money) {
    capitalLabel_->show();
    capitalEdit_->show();
  }
  if (format.participants) {
    nameHeader_->setText(tr("Имя участника"));
    presentationCaption_->setText(tr("представление участников"));
  }
  // The template sized its labels for its own dialog font; let them show whole.
  for (QWidget* w :
       std::initializer_list<QWidget*>{buttonHeader_, nameHeader_, resetScore_, capitalLabel_,
                                       presentation_, presentationCaption_})
    fitWidth(w);
  keepRightOf(capitalLabel_, resetScore_, buzzui::duX(4));
  keepRightOf(capitalEdit_, capitalLabel_, buzzui::duX(1));
  keepRightOf(presentationCaption_, presentation_, buzzui::duX(3));

  const int buttons = format.buttonCount;
  for (int i = 0; i < kRows; ++i) {
    QLineEdit* edit = nameEdits_[static_cast<std::size_t>(i)];
    QComboBox* list = buttonLists_[static_cast<std::size_t>(i)];
    edit->setFont(rowFont);
    list->setFont(rowFont);
    // Position p stands for button p; position 0 is the blank item.
    list->addItem(QStringLiteral("  "));
    for (int b = 1; b <= buttons; ++b) list->addItem(QString::number(b));
    list->setCurrentIndex(-1);
  }

  capitalEdit_->setText(QString::number(console_.startingCapital()));
  console_.setPresentationMode(false);
  initialised_ = true;
  console_.refreshTeams();
  return true;
}

void RegistrationPage::refreshFromTable() {
  if (!initialised_) return;
  const buzz::TeamTable& table = console_.teamTable();
  for (int i = 0; i < table.teamCount(); ++i) {
    const buzz::TeamRecord& row = table.row(i);
    QLineEdit* edit = nameEdits_[static_cast<std::size_t>(i)];
    QComboBox* list = buttonLists_[static_cast<std::size_t>(i)];
    const QString name = QString::fromStdString(row.name);
    // A name being typed is not wiped by a refresh that comes from elsewhere
    // (a verdict, say); it goes into the table when the edit loses the focus.
    if (edit->text() != name && !edit->hasFocus()) {
      // The table's name is shown as it is, also one a hand-edited log gave a
      // control character: cleaning it here would rename the team unasked.
      const QValidator* validator = edit->validator();
      edit->setValidator(nullptr);
      edit->setText(name);
      edit->setValidator(validator);
    }
    int position = -1;
    if (row.named() && row.button >= 0 && row.button < list->count()) position = row.button;
    list->setCurrentIndex(position);
  }
}

bool RegistrationPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == capitalEdit_) {
      OnCapitalKillFocus();
    } else {
      for (QLineEdit* edit : nameEdits_) {
        if (watched == edit) {
          OnNameKillFocus();
          break;
        }
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

void RegistrationPage::reportLogError(const buzz::ScoreLogError& e) {
  openScoreLogError(this, e);
  console_.refreshTeams();
}

void RegistrationPage::OnNameKillFocus() {
  try {
    std::array<std::string, kRows> names;
    for (int i = 0; i < kRows; ++i)
      names[static_cast<std::size_t>(i)] =
          nameEdits_[static_cast<std::size_t>(i)]->text().toStdString();
    console_.renameTeams(names);
  } catch (const buzz::ScoreLogError& e) {
    reportLogError(e);
  }
}

void RegistrationPage::OnNameRefused(QLineEdit* edit, const QString& why) {
  beep(buzz::BeepKind::Information);
  QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), why, edit, QRect(),
                     kRefusalTipMs);
}

bool RegistrationPage::listHoldsFocus(int row) const {
  const QComboBox* list = buttonLists_[static_cast<std::size_t>(row)];
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) return false;
  if (focus == list) return true;
  // While its drop-down is open the focus sits in the list's own popup.
  const QAbstractItemView* view = list->view();
  return view != nullptr && view->isVisible() && (focus == view || view->isAncestorOf(focus));
}

int RegistrationPage::focusedButtonListRow() const {
  if (!initialised_) return -1;
  for (int i = 0; i < kRows; ++i) {
    if (listHoldsFocus(i)) return i;
  }
  return -1;
}

void RegistrationPage::focusButtonList(int row) {
  if (!initialised_ || row < 0 || row >= kRows) return;
  buttonLists_[static_cast<std::size_t>(row)]->setFocus(Qt::OtherFocusReason);
}

void RegistrationPage::OnButtonSelChange() {
  try {
    // Only the list the quiz master works in counts; a list moved by the
    // program or by a stray wheel over it changes no row.
    bool assigned = false;
    for (int i = 0; i < kRows; ++i) {
      if (!listHoldsFocus(i)) continue;
      const int position = buttonLists_[static_cast<std::size_t>(i)]->currentIndex();
      if (position < 0) continue;
      console_.assignButton(i, position);
      assigned = true;
    }
    // Puts a list moved by anything else back where the table has it.
    if (!assigned) console_.refreshTeams();
  } catch (const buzz::ScoreLogError& e) {
    reportLogError(e);
  }
}

void RegistrationPage::OnResetScore() {
  auto* box = new QMessageBox(QMessageBox::Question, tr("Вопрос"),
                              tr("Вы уверены, что хотите сбросить текущий счет?"),
                              QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName(QStringLiteral("resetQuestion"));
  QAbstractButton* yes = box->button(QMessageBox::Yes);
  yes->setText(tr("Да"));
  box->button(QMessageBox::No)->setText(tr("Нет"));
  box->setDefaultButton(QMessageBox::Yes);
  box->setEscapeButton(QMessageBox::No);
  openBox(box, this, [this, yes](QAbstractButton* clicked) {
    if (clicked != yes) return;
    try {
      console_.resetScores();
    } catch (const buzz::ScoreLogError& e) {
      reportLogError(e);
    }
  });
}

void RegistrationPage::OnCapitalChange() {
  // The same scan rule as the log's numbers; an empty text does not scan.
  const auto value = buzz::LogLine::scanInt(capitalEdit_->text().toStdString());
  if (value && *value > 0 && *value < 1000) {
    console_.setStartingCapital(*value);
  } else {
    beep(buzz::BeepKind::Information);
  }
}

void RegistrationPage::OnCapitalKillFocus() {
  capitalEdit_->setText(QString::number(console_.startingCapital()));
}

void RegistrationPage::OnPresentation() {
  if (console_.presentationMode()) {
    presentation_->setText(tr("Начать"));
    beep(buzz::BeepKind::Ok);
    console_.setPresentationMode(false);
    return;
  }
  presentation_->setText(tr("Закончить"));
  beep(buzz::BeepKind::Ok);
  try {
    // Every row gives up its button, so each team claims its own afresh: one
    // change for "Отменить".
    console_.releaseButtons();
  } catch (const buzz::ScoreLogError& e) {
    // The presentation did not start; the button must not say it did.
    presentation_->setText(tr("Начать"));
    reportLogError(e);
    return;
  }
  focusButtonList(0);
  console_.setPresentationMode(true);
}

bool RegistrationPage::OnKillActive() {
  if (console_.presentationMode()) OnPresentation();
  return true;
}
