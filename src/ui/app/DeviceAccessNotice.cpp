#include "app/DeviceAccessNotice.h"

#include <QMessageBox>
#include <QTimer>

#include "input/InputDeviceSource.h"

DeviceAccessNotice::DeviceAccessNotice(buzz::InputDeviceSource& source, QWidget* parent)
    : QObject(parent), source_(source), parent_(parent) {
  timer_ = new QTimer(this);
  timer_->setInterval(kCheckIntervalMs);
  connect(timer_, &QTimer::timeout, this, &DeviceAccessNotice::check);
  timer_->start();
}

DeviceAccessNotice::~DeviceAccessNotice() = default;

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
  shown_ = true;
  timer_->stop();
  QString details;
  for (const std::string& m : messages) details += QString::fromStdString(m) + QLatin1Char('\n');
  box_ = new QMessageBox(QMessageBox::Warning, tr("Геймпады"), text(), QMessageBox::Ok, parent_);
  box_->setObjectName(QStringLiteral("deviceAccessNotice"));
  box_->setDetailedText(details.trimmed());
  box_->setAttribute(Qt::WA_DeleteOnClose);
  box_->setModal(false);
  box_->show();
}
