/*
 * Builds a fixed-size dialog whose widgets are placed by hand in dialog units, converted by
 * duRect. All of them are children of the dialog, which deletes them.
 */
#include "app/AboutBox.h"

#include <QLabel>
#include <QPushButton>

#include "BuildInfo.h"
#include "widgets/AppIcon.h"
#include "widgets/DialogUnits.h"

using buzzui::duRect;

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("about");
  setFont(buzzui::dialogFont());
  setWindowTitle("About");
  setFixedSize(duRect(0, 0, 228, 68).size());
  auto* icon = new QLabel(this);
  icon->setGeometry(duRect(11, 17, 20, 20));
  icon->setPixmap(buzzui::appIcon().pixmap(32, 32));
  auto* title = new QLabel(QStringLiteral("buzzpanel %1").arg(buzz::kVersion), this);
  title->setObjectName("title");
  // Keeps Qt from guessing whether the text is rich text.
  title->setTextFormat(Qt::PlainText);
  // Four extra pixels at the bottom give the line more room than its 8 units.
  title->setGeometry(duRect(40, 10, 119, 8).adjusted(0, 0, 0, 4));
  auto* credits = new QLabel(tr("Пульт ведущего командных игр"), this);
  credits->setGeometry(duRect(40, 24, 181, 8).adjusted(0, 0, 0, 4));
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("ok");
  ok->setGeometry(duRect(189, 7, 32, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
