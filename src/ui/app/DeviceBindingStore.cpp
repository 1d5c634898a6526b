#include "app/DeviceBindingStore.h"

#include <QSettings>
#include <algorithm>

#include "app/UserSettings.h"
#include "input/InputEvent.h"

namespace {

const QString kArray = QStringLiteral("inputDevices");
const QString kDevice = QStringLiteral("device");
const QString kCode = QStringLiteral("code");
const QString kButton = QStringLiteral("button");

// A key is "vvvv:pppp:" and a serial or a physical path: short, printable.
constexpr int kMaxKeyLength = 512;
// More than any set of devices could bind: a settings file edited by hand
// does not make the console read without end.
constexpr int kMaxBindings = 256;

bool plausibleKey(const QString& key) {
  if (key.size() < 12 || key.size() > kMaxKeyLength || key[4] != QLatin1Char(':') ||
      key[9] != QLatin1Char(':'))
    return false;
  for (QChar c : key) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return true;
}

}  // namespace

DeviceBindingStore::DeviceBindingStore(const QString& file) : settings_(openUserSettings(file)) {}

DeviceBindingStore::~DeviceBindingStore() = default;

std::vector<buzz::ButtonBinding> DeviceBindingStore::load() const {
  std::vector<buzz::ButtonBinding> out;
  const int n = std::min(settings_->beginReadArray(kArray), kMaxBindings);
  for (int i = 0; i < n; ++i) {
    settings_->setArrayIndex(i);
    const QString key = settings_->value(kDevice).toString();
    bool codeOk = false;
    bool buttonOk = false;
    const uint code = settings_->value(kCode).toUInt(&codeOk);
    const int button = settings_->value(kButton).toInt(&buttonOk);
    if (!plausibleKey(key) || !codeOk || code > 0xFFFF ||
        !buzz::input::isButtonCode(static_cast<std::uint16_t>(code)) || !buttonOk || button < 1 ||
        button > 12)
      continue;
    out.push_back(buzz::ButtonBinding{key.toStdString(), static_cast<std::uint16_t>(code), button});
  }
  settings_->endArray();
  return out;
}

void DeviceBindingStore::save(const std::vector<buzz::ButtonBinding>& bindings) {
  settings_->remove(kArray);
  settings_->beginWriteArray(kArray, static_cast<int>(bindings.size()));
  for (int i = 0; i < static_cast<int>(bindings.size()); ++i) {
    const buzz::ButtonBinding& b = bindings[static_cast<std::size_t>(i)];
    settings_->setArrayIndex(i);
    settings_->setValue(kDevice, QString::fromStdString(b.deviceKey));
    settings_->setValue(kCode, b.code);
    settings_->setValue(kButton, b.button);
  }
  settings_->endArray();
  // A crash a moment later must still find it.
  settings_->sync();
}
