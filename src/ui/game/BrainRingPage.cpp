/*
 * Builds a two-team game page with fixed controls: a name and a score for each side, a colon
 * between the scores, a column of buttons, the question's value and a large clock. The constructor
 * creates and places the controls before the base class finishes construction, and OnInitDialog
 * later gives the scores, names and colon their large fonts. Both steps work on the same rows_
 * entries, of which only the first two get labels here.
 */
#include "game/BrainRingPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "console/Console.h"
#include "widgets/DialogUnits.h"
#include "widgets/DisplayLabel.h"
#include "widgets/FitText.h"
#include "widgets/FontUtil.h"

using buzzui::duRect;

namespace {

// The parent owns the returned label, so callers keep a plain pointer and never delete it. Without
// framed the label keeps QLabel's default of no frame.
QLabel* makeLabel(QWidget* parent, const QString& name, QRect r, Qt::Alignment align, bool framed) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setGeometry(r);
  l->setAlignment(align);
  if (framed) {
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setLineWidth(1);
  }
  return l;
}

}  // namespace

BrainRingPage::BrainRingPage(buzz::Console& console, QWidget* parent)
    : GamePage(console, parent, 108) {
  buildTemplate108();
  finishConstruction();
}

void BrainRingPage::buildTemplate108() {
  const auto centred = Qt::AlignCenter;
  const auto left = Qt::AlignLeft | Qt::AlignVCenter;
  answering_ =
      DisplayLabel::create(this, "answering", "Bidder name", duRect(166, 268, 256, 47), true);
  start_ = new QPushButton(tr("Вопрос"), this);
  start_->setObjectName("start");
  start_->setGeometry(duRect(7, 155, 50, 16));
  start_->setDefault(true);
  restart_ = new QPushButton(tr("Время!"), this);
  restart_->setObjectName("restart");
  restart_->setGeometry(duRect(7, 180, 50, 16));
  sold_ = new QPushButton("Sold", this);
  sold_->setObjectName("sold");
  sold_->setGeometry(duRect(7, 235, 50, 16));
  // Hidden controls are still created and placed, so their pointers are valid when the stacking
  // list below uses them.
  sold_->hide();
  status_ = DisplayLabel::create(this, "status", "sold", duRect(161, 222, 261, 41), true);
  clockTens_ = DisplayLabel::create(this, "clockTens", "60", duRect(164, 159, 124, 191), false);

  TeamRowLabels& r0 = rows_[0];
  TeamRowLabels& r1 = rows_[1];
  r0.button = makeLabel(this, "row0_button", duRect(71, 14, 26, 17), left, true);
  r0.button->hide();
  r0.name = makeLabel(this, "row0_name", duRect(7, 35, 202, 30), centred, false);
  r0.score = makeLabel(this, "row0_score", duRect(51, 63, 103, 70), centred, false);
  r1.button = makeLabel(this, "row1_button", duRect(277, 14, 26, 17), left, true);
  r1.button->hide();
  r1.name = makeLabel(this, "row1_name", duRect(218, 35, 202, 30), centred, false);
  r1.score = makeLabel(this, "row1_score", duRect(271, 63, 103, 70), centred, false);
  reset_ = new QPushButton(tr("Сбросить"), this);
  reset_->setObjectName("reset");
  reset_->setGeometry(duRect(7, 208, 50, 16));
  valueBox_ = new QComboBox(this);
  valueBox_->setObjectName("valueBox");
  const QRect vb = duRect(103, 156, 41, 34);
  // Only the position and width come from the template rectangle; its height of 34 is ignored in
  // favour of the combo box's own size hint.
  valueBox_->setGeometry(vb.x(), vb.y(), vb.width(), valueBox_->sizeHint().height());
  // Its items "1", "2", "3" come from the engine's display.
  valueCaption_ = new QLabel(tr("Стоимость вопроса"), this);
  valueCaption_->setObjectName("valueCaption");
  valueCaption_->setGeometry(duRect(63, 156, 40, 21));
  valueCaption_->setWordWrap(true);
  valueCaption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  clockOnes_ = DisplayLabel::create(this, "clockOnes", "60", duRect(288, 159, 131, 191), false);
  // This spans x 170 to 422 and so overlaps both digit labels, which meet at 288 (164 + 124).
  // Showing it together with them would draw one over the other.
  clockSingle_ = DisplayLabel::create(this, "clockSingle", "60", duRect(170, 159, 252, 191), false);
  x2_ = new QCheckBox("x 2", this);
  x2_->setObjectName("x2");
  x2_->setGeometry(duRect(77, 181, 36, 10));
  // Right-to-left layout puts the check box to the right of its text.
  x2_->setLayoutDirection(Qt::RightToLeft);
  x2_->hide();
  r0.money = makeLabel(this, "row0_money", duRect(7, 15, 51, 17), left, true);
  r0.money->hide();
  r1.money = makeLabel(this, "row1_money", duRect(217, 15, 51, 17), left, true);
  r1.money->hide();
  colon_ = DisplayLabel::create(this, "colon", ":", duRect(214, 63, 8, 70), false);

  // The list repeats the order of creation above, hidden controls included. A control added to
  // this page needs its place here too.
  stackInTemplateOrder({answering_, start_,    restart_,      sold_,      status_,      clockTens_,
                        r0.button,  r0.name,   r0.score,      r1.button,  r1.name,      r1.score,
                        reset_,     valueBox_, valueCaption_, clockOnes_, clockSingle_, x2_,
                        r0.money,   r1.money,  colon_});
  // Rows 2..7, the column headers and the picture checkbox have no control here.
}

// The base class runs first, then the page sets its own fonts.
bool BrainRingPage::OnInitDialog(buzz::TimerHost& timers, GameBoxes& boxes) {
  GamePage::OnInitDialog(timers, boxes);
  scoreFont_ = buzzui::cellHeightFont("Arial", 144, QFont::Bold);
  nameFont_ = buzzui::cellHeightFont("Arial", 48, QFont::Bold);
  // Stops at two because rows_ has labels only at 0 and 1: five teams style both rows, one team
  // styles only row 0.
  for (int i = 0; i < console_.teamTable().teamCount() && i < 2; ++i) {
    buzzui::setFittedFont(rows_[static_cast<std::size_t>(i)].score, scoreFont_, kMinRowPixels);
    buzzui::setFittedFont(rows_[static_cast<std::size_t>(i)].name, nameFont_, kMinRowPixels);
  }
  // Same face, weight and height as the scores, so the colon matches the figures on either side.
  colon_->SetBold(true);
  colon_->SetFace("Arial");
  colon_->SetCharHeight(144);
  return true;
}
