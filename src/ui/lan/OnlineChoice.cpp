/*
 * Keeps between runs whether online play was on and through which relay. remember stores the
 * address unchecked, so relay() tests it on each read.
 */
#include "lan/OnlineChoice.h"

#include <QSettings>
#include <QUrl>

#include "RelayListener.h"
#include "app/UserSettings.h"

namespace {
const QString kOn = QStringLiteral("online/on");
const QString kRelay = QStringLiteral("online/relay");
}  // namespace

OnlineChoice::OnlineChoice(const QString& file) : settings_(openUserSettings(file)) {}

OnlineChoice::~OnlineChoice() = default;

bool OnlineChoice::on() const {
  // A stored "on" counts only with a usable address.
  return settings_->value(kOn).toBool() && !relay().isEmpty();
}

QString OnlineChoice::relay() const {
  const QString text = settings_->value(kRelay).toString().trimmed();
  if (text.size() > 512 || !buzznet::RelayListener::acceptable(QUrl(text))) return {};
  return text;
}

void OnlineChoice::remember(bool on, const QString& relay) {
  settings_->setValue(kOn, on);
  settings_->setValue(kRelay, relay.trimmed());
  // Written out now rather than when settings_ is destroyed.
  settings_->sync();
}
