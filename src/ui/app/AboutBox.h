#pragma once

#include <QDialog>

// The About box: icon, title, a line of credits and OK.
class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(QWidget* parent = nullptr);
};
