/*
 * Polls for input devices once a second until one appears, then hands the source to the console
 * and stops looking. Lamps are subscribed to the console's facts at that point and unsubscribed in
 * the destructor.
 */
#include "app/InputDeviceStarter.h"

#include "console/Console.h"

InputDeviceStarter::InputDeviceStarter(buzz::Console& console, buzz::InputDeviceList& list,
                                       buzz::MillisClock& clock, QObject* parent)
    : QObject(parent),
      console_(console),
      owned_(std::make_unique<buzz::InputDeviceSource>(list, clock, console.out())),
      source_(owned_.get()) {
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, &InputDeviceStarter::look);
  timer_.start();
  look();
}

InputDeviceStarter::~InputDeviceStarter() {
  if (lamps_) console_.facts().unsubscribe(*lamps_);
}

void InputDeviceStarter::look() {
  if (!owned_) return;
  owned_->poll();
  if (owned_->devices().empty()) return;
  timer_.stop();
  // The move empties owned_, which makes any later look return at once; source_ still points to
  // the object for the lamps.
  console_.addSource(std::move(owned_));
  lamps_ = std::make_unique<buzz::BuzzLamps>(*source_);
  console_.facts().subscribe(*lamps_);
  emit startedNow();
}
