#pragma once

#include <QString>

#include "link/SourceDescriptor.h"

namespace buzznet {

// A phone that reached the console through the relay: its presses are
// marked in the press order (the console's page, the board, the phones'
// "gap"), since its round trip is the internet's. The key stays "phone":
// the game record and its reports count it as any phone.
inline constexpr buzz::SourceDescriptor kOnlinePhone{"phone", "(онлайн)", true};

// What a phone's presses are in the press order, by the transport that
// carried its connection (PeerOrigin::transport): "online" is kOnlinePhone,
// any other the LAN's phone (NetworkSource::kDescriptor, unmarked).
buzz::SourceDescriptor phoneSource(const QString& transport);

}  // namespace buzznet
