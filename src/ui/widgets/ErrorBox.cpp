#include "widgets/ErrorBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include "log/ScoreLogError.h"
#include "widgets/OpenModal.h"

namespace {

QMessageBox* makeScoreLogErrorBox(QWidget* parent, const buzz::ScoreLogError& e) {
  const QString path = QString::fromStdString(e.path());
  // The absolute path tells the quiz master which folder to look at; the log
  // name is relative to the working directory.
  const QString where = QFileInfo(path).absoluteFilePath();
  QString text =
      QCoreApplication::translate("ErrorBox", "Ошибка файла протокола \"%1\".\n").arg(path);
  if (where != path) text += QCoreApplication::translate("ErrorBox", "Путь: %1\n").arg(where);
  text +=
      QCoreApplication::translate("ErrorBox", "Причина: %1").arg(QString::fromStdString(e.cause()));
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
                              parent);
  box->setObjectName(QStringLiteral("scoreLogError"));
  return box;
}

}  // namespace

QMessageBox* openScoreLogError(QWidget* parent, const buzz::ScoreLogError& e) {
  QMessageBox* box = makeScoreLogErrorBox(parent, e);
  openBox(box, box);
  return box;
}
