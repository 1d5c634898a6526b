/*
 * Builds the start dialog at fixed positions in dialog units and turns the user's choice into the
 * result of exec. The constructor fills the port list first and then selects in it, so a
 * preselected port the system did not report can still be found. The enter method stores the port
 * before it calls done, so the caller can read it once exec returns.
 */
#include "app/GameChoiceDialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/FormatNames.h"
#include "widgets/AppIcon.h"
#include "widgets/DialogUnits.h"

using buzzui::duRect;

GameChoiceDialog::GameChoiceDialog(const QString& preselectedPort, int preselectedGame,
                                   const QStringList& extraPorts, QWidget* parent)
    : QDialog(parent) {
  setObjectName("chooseGame");
  setFont(buzzui::dialogFont());
  // A caption and no close box: the dialog ends only through its two buttons or Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(tr("Выберите игру"));
  setWindowIcon(buzzui::appIcon());
  setFixedSize(duRect(0, 0, 147, 119).size());

  auto* group = new QGroupBox(tr("Игра"), this);
  group->setGeometry(duRect(7, 7, 74, 80));

  radios_ = new QButtonGroup(this);
  // The id given to the button group is what enter later reads back; the object name and position
  // have no part in the choice.
  auto addRadio = [this](int id, const char* name, const QString& text, QRect r) {
    auto* b = new QRadioButton(text, this);
    b->setObjectName(name);
    b->setGeometry(r);
    radios_->addButton(b, id);
    return b;
  };
  // Template order; on screen they read Брейнцион, Своя Игра, Брейн-Ринг, Мультибрейн.
  addRadio(kBrainzionId, "game1", FormatNames::name(1), duRect(12, 18, 52, 10));
  addRadio(kBrainRingId, "game2", FormatNames::name(2), duRect(12, 51, 65, 10));
  addRadio(kOwnGameId, "game3", FormatNames::name(3), duRect(12, 34, 51, 10));

  enterButton_ = new QPushButton(tr("Войти"), this);
  enterButton_->setObjectName("enter");
  enterButton_->setGeometry(duRect(83, 12, 50, 14));
  enterButton_->setDefault(true);
  auto* leave = new QPushButton(tr("Покинуть"), this);
  leave->setObjectName("leave");
  leave->setGeometry(duRect(84, 37, 50, 14));

  portList_ = new QComboBox(this);
  portList_->setObjectName("port");
  const QRect listRect = duRect(30, 96, 41, 25);
  // The height comes from the combo box's own size hint, so the 25 units in listRect go unused.
  portList_->setGeometry(listRect.x(), listRect.y(), listRect.width(),
                         portList_->sizeHint().height());
  portList_->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("CON")});
  for (const QString& p : extraPorts) {
    // The match ignores case but needs the whole text, so a reported "com1" adds nothing beside
    // "COM1", while "/dev/ttyS0" becomes a new entry.
    if (portList_->findText(p, Qt::MatchFixedString) < 0) portList_->addItem(p);
  }
  if (!preselectedPort.isEmpty() && portList_->findText(preselectedPort, Qt::MatchFixedString) < 0)
    portList_->addItem(preselectedPort);
  // Device paths are longer than the template's list; let the drop-down show them whole.
  portList_->view()->setMinimumWidth(portList_->view()->sizeHintForColumn(0) + 24);
  const int preselect = portList_->findText(preselectedPort, Qt::MatchFixedString);
  // Only an empty preselectedPort is still not found here, since other names were added above;
  // index 1 then picks COM2. With "com1" the search gives 0, which is COM1.
  portList_->setCurrentIndex(preselect >= 0 ? preselect : 1);

  auto* portLabel = new QLabel(tr("Порт"), this);
  portLabel->setGeometry(duRect(9, 97, 18, 8));
  addRadio(kMultiBrainId, "game4", FormatNames::name(4), duRect(12, 70, 61, 10));

  const int ids[] = {kBrainzionId, kBrainRingId, kOwnGameId, kMultiBrainId};
  // Clamped before it indexes ids: 3 takes ids[2], the button 1041, while 0 or 7 becomes 1 and
  // takes ids[0].
  const int game = (preselectedGame >= 1 && preselectedGame <= 4) ? preselectedGame : 1;
  radios_->button(ids[game - 1])->setChecked(true);

  connect(enterButton_, &QPushButton::clicked, this, &GameChoiceDialog::enter);
  // The same result as Esc gives, since QDialog rejects with 0; portName_ stays empty on both ways
  // out.
  connect(leave, &QPushButton::clicked, this, [this] { done(0); });
}

void GameChoiceDialog::enter() {
  // The list items are already upper case; device paths must keep their case.
  portName_ = portList_->currentText();
  // The ids do not follow the screen order, so each is mapped by name: 1041 stands second on
  // screen yet returns 3.
  switch (radios_->checkedId()) {
    case kBrainzionId:
      done(1);
      break;
    case kBrainRingId:
      done(2);
      break;
    case kOwnGameId:
      done(3);
      break;
    case kMultiBrainId:
      done(4);
      break;
    default:
      break;  // one button is always ticked
  }
}
