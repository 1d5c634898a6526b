/*
 * Picks the source descriptor for a phone's presses from its connection's transport name; unknown
 * names get the network one.
 */
#include "PhoneSource.h"

#include "OnlinePeer.h"
#include "net/NetworkSource.h"

namespace buzznet {

buzz::SourceDescriptor phoneSource(const QString& transport) {
  return transport == QLatin1String(OnlinePeer::kTransport) ? kOnlinePhone
                                                            : buzz::NetworkSource::kDescriptor;
}

}  // namespace buzznet
