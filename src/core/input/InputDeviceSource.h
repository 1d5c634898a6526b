#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "input/ButtonBinding.h"
#include "input/InputDevice.h"
#include "input/InputDeviceList.h"
#include "link/ButtonSource.h"

namespace buzz {

class MillisClock;

// Gamepads, joysticks, arcade encoders and Buzz! handsets as a button source.
//
// Devices. Every poll (hasEvents, and drainInto too) reads each open device and, at most every
// scanIntervalMs, asks the list for devices plugged in since; a device whose
// read says Gone is closed, and what it had already sent still counts. The
// list's messages (a device the user may not read) go to the diagnostic
// stream once each and are kept for the front end (messages()).
//
// Presses. A key going down (value 1) of a code that a binding gives to box
// button 1..12 is a press (on a Buzz! receiver only a handset's big red
// button counts, for the game and for capture); auto-repeat and releases are not. Every press of
// one report (up to kSynReport) shares the report's stamp and leaves in one
// event, its buttons ORed into the mask, so two teams in one report are a
// tie for the engine's draw, as two buttons in one box report are. A report
// cut by kSynDropped counts for nothing, and the device's keys are taken as
// released until they go down again.
//
// Times. The kernel's stamp (InputEvent::timeUs, on the list's nowUs clock)
// is mapped onto the console's clock by an offset measured against
// MillisClock::nowTicks (the narrowest bracket of the recent readings);
// event.time == consoleTicks == that moment in 0.1 ms ticks modulo 2^32, never
// later than the poll that read it. The console puts every source on the
// common clock when this one is added.
//
// Capture: the next key going down of any button of any device, bound or not,
// goes to the capture callback once, and not to the game.
//
// Stop drops the buffered events and returns true; restart returns true and
// heldMask has the bound buttons held down now.
class InputDeviceSource : public ButtonSource {
 public:
  struct Config {
    std::uint32_t scanIntervalMs = 500;
  };
  using CaptureHandler = std::function<void(const CapturedButton&)>;
  using MessageHandler = std::function<void(const std::string&)>;

  // list and clock are not owned and must outlive the source; out is the
  // console's diagnostic stream.
  InputDeviceSource(InputDeviceList& list, MillisClock& clock, std::ostream& out);
  InputDeviceSource(InputDeviceList& list, MillisClock& clock, std::ostream& out,
                    const Config& config);
  ~InputDeviceSource() override;

  // Replaces every binding; presses already buffered keep their buttons.
  void setBindings(std::vector<ButtonBinding> bindings);
  const std::vector<ButtonBinding>& bindings() const { return bindings_; }
  // The next press of any device button goes to handler (once); an empty
  // handler cancels.
  void captureNext(CaptureHandler handler);
  bool capturing() const { return static_cast<bool>(capture_); }

  // Reads the devices now: what hasEvents does. A front end that wants
  // capture while no question polls calls it from its own timer.
  void poll();
  // The devices open now.
  std::vector<InputDeviceIdentity> devices() const;
  // Every message the list gave so far, oldest first (each once).
  const std::vector<std::string>& messages() const { return messages_; }
  // Called with each new message as it comes (during a poll), for a screen.
  void onMessage(MessageHandler handler) { onMessage_ = std::move(handler); }

  // Box button b (1..12) → the device and lamp of the Buzz! handset bound to
  // it; lights that lamp alone (nullopt, or a button bound to no handset:
  // every lamp out).
  void lightHandsetOf(std::optional<int> button);

  // --- ButtonSource ---
  // The kernel's stamp of a report mapped onto the console's clock.
  static constexpr SourceDescriptor kDescriptor{"gamepad", "(геймпад)", true};
  SourceDescriptor descriptor() const override { return kDescriptor; }
  bool hasEvents() override;
  void drainInto(std::vector<SourcedEvent>& out) override;
  bool stop() override;
  bool restart(std::uint16_t& heldMask) override;
  // A report's stamp is on the device before the poll reads it: a small
  // margin for the read itself.
  std::uint32_t holdTicks(std::uint32_t nowTicks) override;

  // The type nibble of the events it hands out (the engine never looks at it).
  static constexpr std::uint16_t kEventType = 0xD000;

 private:
  struct Open;
  void scanIfDue();
  void readAll();
  void readDevice(Open& d);
  void endReport(Open& d, std::int64_t timeUs);
  // A button that may press: on a Buzz! receiver only the handsets' red ones.
  bool counts(const Open& d, std::uint16_t code) const;
  std::uint16_t boxButton(const Open& d, std::uint16_t code) const;
  std::uint32_t toConsoleTicks(std::int64_t timeUs);
  void measureOffset();

  InputDeviceList& list_;
  MillisClock& clock_;
  std::ostream& out_;
  Config config_;
  std::vector<std::unique_ptr<Open>> devices_;
  std::vector<ButtonBinding> bindings_;
  std::vector<SourcedEvent> pending_;
  std::vector<std::string> messages_;
  CaptureHandler capture_;
  MessageHandler onMessage_;
  std::vector<InputEvent> scratch_;
  bool scanned_ = false;
  std::uint32_t lastScanMs_ = 0;
  // consoleTicks = timeUs / 100 + offset_ (mod 2^32), from the narrowest of
  // the readings of the last second.
  std::int64_t offsetTicks_ = 0;
  std::int64_t offsetWidthUs_ = -1;  // -1: not measured yet
  std::uint32_t offsetAtMs_ = 0;
};

}  // namespace buzz
