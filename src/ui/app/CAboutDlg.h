#pragma once

#include <QDialog>

// The About box: icon, title, a line of credits and OK.
class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
};
