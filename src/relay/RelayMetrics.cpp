/*
 * Writes the relay's figures in the Prometheus text format. Each metric gets its HELP and TYPE
 * lines first and its samples after them; gauges come from the Now the caller fills in, counters
 * from the object's own totals. Two label tables tie the Drop and Refusal enums to the reasons
 * written out.
 */
#include "RelayMetrics.h"

namespace buzzrelay {

namespace {

// Indexed by Drop, so the order must follow the enum's. One name too many does not compile; one
// too few leaves a null pointer at the end.
constexpr std::array<const char*, static_cast<std::size_t>(RelayMetrics::Drop::Count)> kDrops{
    "flood", "too_large", "binary", "console_away", "unread", "bad_frame"};
// Same rule as kDrops, for Refusal: a new enum value needs its name at the same position.
constexpr std::array<const char*, static_cast<std::size_t>(RelayMetrics::Refusal::Count)> kRefusals{
    "bad_room",     "bad_secret",     "too_many_attempts", "too_many_rooms", "full",
    "foreign_host", "foreign_origin", "bad_request",       "timeout"};

// Called once per metric name, before its samples, as the format allows one HELP and one TYPE line
// for each.
void metric(QByteArray& out, const char* name, const char* type, const char* help) {
  out += QByteArray("# HELP ") + name + ' ' + help + '\n';
  out += QByteArray("# TYPE ") + name + ' ' + type + '\n';
}

void sample(QByteArray& out, const char* name, const QByteArray& labels, std::uint64_t value) {
  out += name;
  // Labels go in as written, with no escaping, so a quote or backslash within a value is the
  // caller's to escape. With to="peer" and 5, the line ends in {to="peer"} 5.
  if (!labels.isEmpty()) out += '{' + labels + '}';
  out += ' ' + QByteArray::number(static_cast<qulonglong>(value)) + '\n';
}

}  // namespace

QByteArray RelayMetrics::text(const Now& now) const {
  QByteArray out;
  metric(out, "buzzpanel_relay_rooms", "gauge", "Rooms held, with their console or waiting.");
  sample(out, "buzzpanel_relay_rooms", {}, static_cast<std::uint64_t>(now.rooms));
  metric(out, "buzzpanel_relay_rooms_waiting", "gauge",
         "Rooms whose console is away, within their grace period.");
  sample(out, "buzzpanel_relay_rooms_waiting", {}, static_cast<std::uint64_t>(now.roomsWaiting));
  metric(out, "buzzpanel_relay_rooms_opened_total", "counter", "Rooms opened.");
  sample(out, "buzzpanel_relay_rooms_opened_total", {}, roomsOpened_);
  metric(out, "buzzpanel_relay_rooms_moved_total", "counter",
         "Rooms taken over between replicas: in, for their console; out, by another.");
  sample(out, "buzzpanel_relay_rooms_moved_total", "way=\"in\"", roomsIn_);
  sample(out, "buzzpanel_relay_rooms_moved_total", "way=\"out\"", roomsOut_);
  metric(out, "buzzpanel_relay_connections", "gauge", "WebSocket connections open, by kind.");
  sample(out, "buzzpanel_relay_connections", "kind=\"console\"",
         static_cast<std::uint64_t>(now.consoles));
  sample(out, "buzzpanel_relay_connections", "kind=\"peer\"",
         static_cast<std::uint64_t>(now.peers));
  metric(out, "buzzpanel_relay_connections_total", "counter", "WebSocket connections accepted.");
  sample(out, "buzzpanel_relay_connections_total", {}, connections_);
  metric(out, "buzzpanel_relay_frames_total", "counter", "Frames forwarded, by direction.");
  sample(out, "buzzpanel_relay_frames_total", "to=\"console\"", toConsole_);
  sample(out, "buzzpanel_relay_frames_total", "to=\"peer\"", toPeer_);
  metric(out, "buzzpanel_relay_drops_total", "counter",
         "Frames dropped or connections cut, by reason.");
  // Reasons still at 0 are written too, so each series exists before its first event.
  for (std::size_t i = 0; i < kDrops.size(); ++i)
    sample(out, "buzzpanel_relay_drops_total", QByteArray("reason=\"") + kDrops[i] + '"',
           drops_[i]);
  metric(out, "buzzpanel_relay_refusals_total", "counter",
         "Requests and joins refused, by reason.");
  for (std::size_t i = 0; i < kRefusals.size(); ++i)
    sample(out, "buzzpanel_relay_refusals_total", QByteArray("reason=\"") + kRefusals[i] + '"',
           refusals_[i]);
  return out;
}

}  // namespace buzzrelay
