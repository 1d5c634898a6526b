#include "app/GameChoiceDialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>
#include <vector>

#include "app/FormatNames.h"
#include "widgets/AppIcon.h"
#include "widgets/DialogUnits.h"

using buzzui::duRect;

namespace {

// Where the template puts the radio of a built-in format.
struct TemplateRadio {
  buzz::GameType type;
  int id;
  QRect place;  // dialog units
};

// Template order (which is also the tab order, the port list coming before
// the last); on screen they read Брейнцион, Своя Игра, Брейн-Ринг, Мультибрейн.
constexpr TemplateRadio kTemplateRadios[] = {
    {buzz::GameType::Brainzion, GameChoiceDialog::kBrainzionId, {12, 18, 52, 10}},
    {buzz::GameType::BrainRing, GameChoiceDialog::kBrainRingId, {12, 51, 65, 10}},
    {buzz::GameType::OwnGame, GameChoiceDialog::kOwnGameId, {12, 34, 51, 10}},
    {buzz::GameType::MultiBrain, GameChoiceDialog::kMultiBrainId, {12, 70, 61, 10}},
};
constexpr int kTemplateLastRadio = 3;  // the one created after the port list

// A format the template does not place: one line below the last, as wide as
// the group lets it be.
constexpr int kOtherRadioTop = 86;
constexpr int kRadioPitch = 16;
constexpr QRect kOtherRadio{12, kOtherRadioTop, 67, 10};

const TemplateRadio* templateRadio(buzz::GameType type) {
  for (const TemplateRadio& t : kTemplateRadios) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

}  // namespace

GameChoiceDialog::GameChoiceDialog(const QString& preselectedPort, int preselectedGame,
                                   const QStringList& extraPorts, QWidget* parent,
                                   const buzz::FormatCatalog& catalog)
    : QDialog(parent) {
  std::vector<const buzz::GameFormat*> others;
  for (const buzz::GameFormat* f : catalog.all()) {
    if (templateRadio(f->type) == nullptr) others.push_back(f);
  }
  // Each format the template lacks adds a line to the group and the dialog.
  const int grow = kRadioPitch * static_cast<int>(others.size());

  setObjectName("chooseGame");
  setFont(buzzui::dialogFont());
  // A caption and no close box: the dialog ends only through its two buttons or Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(tr("Выберите игру"));
  setWindowIcon(buzzui::appIcon());
  setFixedSize(duRect(0, 0, 147, 119 + grow).size());

  auto* group = new QGroupBox(tr("Игра"), this);
  group->setGeometry(duRect(7, 7, 74, 80 + grow));

  radios_ = new QButtonGroup(this);
  auto addRadio = [this](int id, const buzz::GameFormat& f, QRect r) {
    auto* b = new QRadioButton(FormatNames::name(f), this);
    b->setObjectName(QStringLiteral("game%1").arg(static_cast<int>(f.type)));
    b->setGeometry(duRect(r.x(), r.y(), r.width(), r.height()));
    radios_->addButton(b, id);
    numberOfId_.insert(id, static_cast<int>(f.type));
  };
  auto addTemplateRadios = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      const TemplateRadio& t = kTemplateRadios[k];
      if (const buzz::GameFormat* f = catalog.find(t.type)) addRadio(t.id, *f, t.place);
    }
  };
  addTemplateRadios(0, kTemplateLastRadio);

  enterButton_ = new QPushButton(tr("Войти"), this);
  enterButton_->setObjectName("enter");
  enterButton_->setGeometry(duRect(83, 12, 50, 14));
  enterButton_->setDefault(true);
  auto* leave = new QPushButton(tr("Покинуть"), this);
  leave->setObjectName("leave");
  leave->setGeometry(duRect(84, 37, 50, 14));

  portList_ = new QComboBox(this);
  portList_->setObjectName("port");
  const QRect listRect = duRect(30, 96 + grow, 41, 25);
  portList_->setGeometry(listRect.x(), listRect.y(), listRect.width(),
                         portList_->sizeHint().height());
  portList_->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("CON")});
  for (const QString& p : extraPorts) {
    if (portList_->findText(p, Qt::MatchFixedString) < 0) portList_->addItem(p);
  }
  if (!preselectedPort.isEmpty() && portList_->findText(preselectedPort, Qt::MatchFixedString) < 0)
    portList_->addItem(preselectedPort);
  // Device paths are longer than the template's list; let the drop-down show them whole.
  portList_->view()->setMinimumWidth(portList_->view()->sizeHintForColumn(0) + 24);
  const int preselect = portList_->findText(preselectedPort, Qt::MatchFixedString);
  portList_->setCurrentIndex(preselect >= 0 ? preselect : 1);

  auto* portLabel = new QLabel(tr("Порт"), this);
  portLabel->setGeometry(duRect(9, 97 + grow, 18, 8));
  addTemplateRadios(kTemplateLastRadio, static_cast<int>(std::size(kTemplateRadios)));
  for (std::size_t k = 0; k < others.size(); ++k) {
    addRadio(kOtherFormatIds + static_cast<int>(k), *others[k],
             kOtherRadio.translated(0, kRadioPitch * static_cast<int>(k)));
  }

  // The preselected format's button, else the top one.
  QAbstractButton* wanted = nullptr;
  QAbstractButton* top = nullptr;
  for (QAbstractButton* b : radios_->buttons()) {
    if (numberOfId_.value(radios_->id(b)) == preselectedGame) wanted = b;
    if (top == nullptr || b->y() < top->y()) top = b;
  }
  if (QAbstractButton* ticked = wanted != nullptr ? wanted : top) ticked->setChecked(true);

  connect(enterButton_, &QPushButton::clicked, this, &GameChoiceDialog::enter);
  connect(leave, &QPushButton::clicked, this, [this] { done(0); });
}

void GameChoiceDialog::enter() {
  // The list items are already upper case; device paths must keep their case.
  portName_ = portList_->currentText();
  // One button is always ticked.
  if (radios_->checkedId() != -1) done(numberOfId_.value(radios_->checkedId()));
}
