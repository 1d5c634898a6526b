/*
 * Opens dialogs without blocking and passes their result to a callback; openBox adapts openModal's
 * integer result to the clicked button.
 */
#include "widgets/OpenModal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <utility>

void openModal(QDialog* dialog, QObject* context, std::function<void(int)> then) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::ApplicationModal);
  if (then) QObject::connect(dialog, &QDialog::finished, context, std::move(then));
  dialog->show();
}

void openBox(QMessageBox* box, QObject* context, std::function<void(QAbstractButton*)> then) {
  // The captured box is still alive here, since Qt defers the delete-on-close to the event loop.
  openModal(box, context, [box, then = std::move(then)](int) {
    if (then) then(box->clickedButton());
  });
}
