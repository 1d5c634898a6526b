/*
 * Turns the source's messages into one warning box. Both the message handler and the constructor
 * queue check on the event loop. The first check that finds messages builds the box, and the
 * shown_ flag makes later ones return at once.
 */
#include "app/DeviceAccessNotice.h"

#include <QMessageBox>
#include <QTimer>

#include "input/InputDeviceSource.h"

DeviceAccessNotice::DeviceAccessNotice(buzz::InputDeviceSource& source, QWidget* parent)
    : QObject(parent), source_(source), parent_(parent) {
  // Not from inside the source's poll: the box opens once it has returned.
  source_.onMessage(
      [this](const std::string&) { QTimer::singleShot(0, this, &DeviceAccessNotice::check); });
  // Catches messages that came before the handler was set, for which it is not called.
  QTimer::singleShot(0, this, &DeviceAccessNotice::check);
}

DeviceAccessNotice::~DeviceAccessNotice() {
  // The handler captures this, so it must go before the notice does.
  source_.onMessage({});
}

QMessageBox* DeviceAccessNotice::box() const {
  return box_.data();
}

QString DeviceAccessNotice::text() {
  return tr(
      "Геймпад подключён, но его кнопки недоступны: у пользователя нет прав на "
      "чтение устройства.\n\n"
      "Что сделать: установите пакет buzzpanel (его правило udev открывает геймпады "
      "тому, кто сидит за компьютером) и подключите геймпад заново. Или добавьте "
      "пользователя в группу, названную в подробностях (обычно input), командой "
      "sudo usermod -aG input $USER и войдите в систему снова.");
}

void DeviceAccessNotice::check() {
  const auto& messages = source_.messages();
  if (shown_ || messages.empty()) return;
  // Stays set after the box closes, so later messages open no second one.
  shown_ = true;
  QString details;
  for (const std::string& m : messages) details += QString::fromStdString(m) + QLatin1Char('\n');
  box_ = new QMessageBox(QMessageBox::Warning, tr("Геймпады"), text(), QMessageBox::Ok, parent_);
  box_->setObjectName(QStringLiteral("deviceAccessNotice"));
  box_->setDetailedText(details.trimmed());
  // Closing deletes the box, and the QPointer box_ then turns null by itself.
  box_->setAttribute(Qt::WA_DeleteOnClose);
  box_->setModal(false);
  box_->show();
}
