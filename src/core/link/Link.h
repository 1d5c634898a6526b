#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/BoxClockMap.h"
#include "link/ButtonEvent.h"
#include "link/ButtonSource.h"
#include "link/BytePort.h"
#include "link/EventBuffer.h"
#include "link/PacketCodec.h"
#include "link/PortOpener.h"
#include "platform/MillisClock.h"

namespace buzz {

// The link to the button box over a serial port: the console's box source.
// Keyboard mode is not its business: for "CON" (isKeyboardPort) the console
// builds a KeyboardSource instead.
//
// Buffers the box's events in an EventBuffer of its own, between a command
// wait that met them and the next drain. Uses a MillisClock it is given and
// does not own, which must outlive it. Everything runs on the caller's thread.
// Like every link operation it never throws and reports only through its
// results.
//
// Command waits: send one byte, then read packets until the awaited reply
// comes or 200 ms (by the clock, unsigned 32-bit difference) have passed; a
// read that starts just before the limit may add up to another 200 ms. Packets
// of another type that come meanwhile are buffered by sendRestart and
// readBoxTime and dropped by sendStop. Without an open port (never opened, the
// device absent, or lost before or during the wait) a command fails at once:
// nothing could answer it, and a wait would only freeze the console.
//
// Hot-replug: when the port reports itself lost, or a read finds nothing
// although bytes were reported waiting, the link closes the port and acts as
// an unopened one (reads fail at once, pendingBytes is 0). pendingBytes and
// eventsWaiting then try to open the same name again about once a second, by
// the clock; a port that could not be opened at all is retried the same way.
// Once a port is back, the next restart of the box works as usual.
class Link : public ButtonSource {
 public:
  static constexpr std::uint32_t kReplyWaitMs = 200;
  static constexpr std::uint32_t kReopenEveryMs = 1000;
  static constexpr std::uint8_t kCmdRestart = 'r';
  static constexpr std::uint8_t kCmdStop = 's';
  static constexpr std::uint8_t kCmdTime = 't';

  // opener may be null: then no port name ever opens. Not owned.
  Link(MillisClock& clock, PortOpener* opener);
  ~Link() override;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // Opens the name at the baud rate through the opener, whatever the name.
  // Returns true when a port is open now. False is no failure of the link: an
  // absent device leaves a link that every operation accepts, and the name is
  // retried. May be called once; later calls are ignored and return the
  // current state.
  bool open(std::string_view portName, std::uint32_t baud);

  // Writes the one command byte; true when the port took it.
  bool sendCommand(std::uint8_t command);
  // Bytes waiting on the port; 0 without a port. Clears the port's error
  // state. Drives the reopen attempts.
  std::size_t pendingBytes();
  // One read of 6 bytes, waiting up to 200 ms; true with the decoded event
  // when all 6 came, else false with ev untouched (the bytes that came are lost).
  bool readPacket(ButtonEvent& ev);

  // True while events are buffered or bytes wait on the port.
  bool eventsWaiting();
  // Reads every waiting packet into the buffer, then hands out the buffer,
  // oldest first. Reading stops at the first short read, and also once the
  // buffer is full: the rest stays on the port for the next drain, so the
  // drain itself never drops a packet.
  std::vector<ButtonEvent> drainEvents();
  // Sends "s"; on the acknowledgement empties the buffer and returns true.
  bool sendStop();
  // Sends "r"; on the reply stores the mask of the buttons held down.
  bool sendRestart(std::uint16_t& heldMask);
  // Sends "t"; on the reply stores the box's clock (0.1 ms ticks).
  bool readBoxTime(std::uint32_t& boxTime);

  // ButtonSource. drainInto gives each event the console moment of its box
  // stamp while the clock map is on and has a sample; otherwise the whole
  // batch gets the console's clock at the start of the drain (milliseconds
  // times 10, modulo 2^32): every packet read was already waiting then.
  // hasEvents first takes a due clock sample (see mapClock); restart takes
  // one after every successful restart while the map is on.
  // The serial box: 0.1 ms stamps of its own clock, mapped onto the console's
  // only while the common clock is on.
  static constexpr SourceDescriptor kDescriptor{"box", "", false};
  SourceDescriptor descriptor() const override { return kDescriptor; }
  bool hasEvents() override;
  void drainInto(std::vector<SourcedEvent>& out) override;
  bool stop() override { return sendStop(); }
  bool restart(std::uint16_t& heldMask) override;
  // While the map is on: kTransitTicks. A press reaches the poll within the
  // wire time, the USB adapter's latency and one poll period of its stamp.
  std::uint32_t holdTicks(std::uint32_t nowTicks) override;

  // --- The box's clock on the console's (phones play) ---
  // Up to 30 ms from the box's stamp to the poll that drains it: 1 ms on the
  // wire, up to 16 ms in a USB adapter's buffer, one 10 ms poll period.
  static constexpr std::uint32_t kTransitTicks = 300;
  // Off (the default, and always with the box alone) the link never sends the
  // time command. On, it samples the box's clock with it: after each
  // restart (between questions), and from hasEvents whenever the map says a
  // sample is due and the gate says now is a safe moment. Turning it off
  // forgets the samples.
  void mapClock(bool on);
  bool clockMapped() const { return mapOn_; }
  // When an idle sample may be taken (the console: no question running).
  // Without a gate, samples come only with restarts.
  void setClockGate(std::function<bool()> safeNow);
  // One time command, now; false when the box did not answer (the map then
  // waits BoxClockMap::kRetryTicks before the next idle sample).
  bool sampleClock();
  const BoxClockMap& clockMap() const { return map_; }

  // True while a port is open (not lost). Before open the link behaves as
  // one whose port could not be opened, except that it never tries to open
  // anything.
  bool portOpen() const { return port_ != nullptr; }
  const std::string& portName() const { return name_; }
  // Times the port was found lost since construction.
  std::uint64_t lossCount() const { return losses_; }
  // The events a command wait kept for the next drain, and what a full buffer
  // dropped. Read only.
  const EventBuffer& buffer() const { return events_; }

  // How a command wait passes time when a read on an open port fails at once
  // (a line error that nothing clears during the wait), so that it does not
  // spin the CPU for 200 ms. Default: sleep that many milliseconds of real
  // time. With a fake clock, advance it here, or such a wait never ends.
  void setIdle(std::function<void(std::uint32_t ms)> idle);

 private:
  bool waitForReply(std::uint8_t command, std::uint16_t replyType, bool keepOthers,
                    ButtonEvent& reply);
  // Reads one packet; `got` is the number of bytes that came.
  bool readPacket(ButtonEvent& ev, std::size_t& got);
  void checkLost();
  void dropPort();
  void maybeReopen();

  EventBuffer events_;
  MillisClock& clock_;
  PortOpener* opener_;
  std::function<void(std::uint32_t)> idle_;
  std::unique_ptr<BytePort> port_;
  std::string name_;
  std::uint32_t baud_ = 0;
  bool opened_ = false;  // open ran
  std::uint32_t lastOpenAttempt_ = 0;
  std::uint64_t losses_ = 0;
  BoxClockMap map_;
  bool mapOn_ = false;
  std::function<bool()> clockGate_;
};

}  // namespace buzz
