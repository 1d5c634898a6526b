#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "link/ButtonEvent.h"
#include "link/BytePort.h"
#include "link/EventBuffer.h"
#include "link/LinkOps.h"
#include "platform/MillisClock.h"
#include "link/PacketCodec.h"
#include "link/PortOpener.h"

namespace buzz {

// The link to the button box, or keyboard emulation when the port is "CON".
//
// Works on an EventBuffer and a MillisClock it is given and does not own; both
// must outlive it. Everything runs on the caller's thread. Like every link
// operation it never throws and reports only through its results.
//
// Command waits: send one byte, then read packets until the awaited reply
// comes or 200 ms (by the clock, unsigned 32-bit difference) have passed; a
// read that starts just before the limit may add up to another 200 ms. Packets
// of another type that come meanwhile are buffered by mcrRestart and
// mcrGetTime and dropped by mcrStop.
//
// Hot-replug: when the port reports itself lost, or a read finds nothing
// although bytes were reported waiting, the link closes the port and acts as
// an unopened one (reads fail at once, mcrPending is 0). mcrPending and
// mcrHasEvents then try to open the same name again about once a second, by
// the clock; a port that could not be opened at all is retried the same way.
// Once a port is back, the next restart of the box works as usual.
class Link : public LinkOps {
 public:
  static constexpr std::uint32_t kReplyWaitMs = 200;
  static constexpr std::uint32_t kReopenEveryMs = 1000;
  static constexpr std::uint8_t kCmdRestart = 'r';
  static constexpr std::uint8_t kCmdStop = 's';
  static constexpr std::uint8_t kCmdTime = 't';

  // opener may be null: then no port name ever opens. Not owned.
  Link(EventBuffer& events, MillisClock& clock, PortOpener* opener);
  ~Link() override;
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  // "CON" in any case selects keyboard mode and opens nothing. Any other name
  // is opened at the baud rate through the opener. Returns true when a port is
  // open now. False is no failure of the link: keyboard mode and an absent
  // device both leave a link that every operation accepts (the absent one is
  // retried). May be called once; later calls are ignored and return the
  // current state.
  bool mcrOpen(std::string_view portName, std::uint32_t baud);

  // Writes the one command byte; true when the port took it.
  bool mcrSendCommand(std::uint8_t command);
  // Bytes waiting on the port; 0 in keyboard mode and without a port. Clears
  // the port's error state. Drives the reopen attempts.
  std::size_t mcrPending();
  // One read of 6 bytes, waiting up to 200 ms; true with the decoded event
  // when all 6 came, else false with ev untouched (the bytes that came are lost).
  bool mcrReadPacket(ButtonEvent& ev);

  // LinkOps. In keyboard mode: mcrHasEvents and mcrDrainEvents look at the
  // buffer only; mcrRestart is true at once, heldMask untouched; mcrGetTime is
  // true at once with the clock's milliseconds; mcrStop is false at once and
  // sends nothing (no box can acknowledge it).
  bool mcrHasEvents() override;
  // Reads every waiting packet into the buffer, then hands out the buffer,
  // oldest first. Reading stops at the first short read, and also once the
  // buffer is full: the rest stays on the port for the next drain, so the
  // drain itself never drops a packet.
  std::vector<ButtonEvent> mcrDrainEvents() override;
  bool mcrStop() override;
  bool mcrRestart(std::uint16_t& heldMask) override;
  bool mcrGetTime(std::uint32_t& boxTime) override;

  // Appends an emulated press of button index+1 (index 0..11), stamped with
  // the clock's milliseconds times 10 modulo 2^32, type MCR_EV_KEY. False when
  // the index is out of range or the buffer is full (the press is dropped).
  bool mcrInjectPress(int index);

  bool keyboardMode() const { return keyboard_; }
  // True while a port is open (not in keyboard mode, not lost).
  bool portOpen() const { return port_ != nullptr; }
  const std::string& portName() const { return name_; }
  // Before mcrOpen the link behaves as one whose port could not be opened,
  // except that it never tries to open anything.
  // Times the port was found lost since construction.
  std::uint64_t lossCount() const { return losses_; }

  // How a command wait passes time when a read fails at once (no port, or it
  // was just lost), so that it does not spin the CPU for 200 ms. Default:
  // sleep that many milliseconds of real time. With a fake clock, advance it
  // here, or a wait without a port never ends.
  void setIdle(std::function<void(std::uint32_t ms)> idle);

 private:
  bool waitForReply(std::uint8_t command, std::uint16_t replyType, bool keepOthers,
                    ButtonEvent& reply);
  // Reads one packet; `got` is the number of bytes that came.
  bool readPacket(ButtonEvent& ev, std::size_t& got);
  void checkLost();
  void dropPort();
  void maybeReopen();

  EventBuffer& events_;
  MillisClock& clock_;
  PortOpener* opener_;
  std::function<void(std::uint32_t)> idle_;
  std::unique_ptr<BytePort> port_;
  std::string name_;
  std::uint32_t baud_ = 0;
  bool opened_ = false;  // mcrOpen ran
  bool keyboard_ = false;
  std::uint32_t lastOpenAttempt_ = 0;
  std::uint64_t losses_ = 0;
};

}  // namespace buzz
