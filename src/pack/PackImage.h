#pragma once

// A package's or a list's picture, decoded only after its dimensions are
// read from its header and held to PackLimits (maxImageSide, maxImagePixels),
// with QImageReader's allocation limit set to imageAllocationMb. Qt Gui; the
// rest of src/pack needs Qt Core only.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <string>

#include "PackLimits.h"
#include "PackResult.h"

namespace buzz::pack {

class SiqFile;

// The entry of a package (ContentItem::entry), read and decoded.
PackResult<QImage> loadPackImage(SiqFile& file, const std::string& entry);
// A picture file beside a question list; `file` names the list in messages.
PackResult<QImage> loadImageFile(const QString& path, const QString& file,
                                 const PackLimits& limits = {});
// Bytes already read: `file` and `name` are for the message.
PackResult<QImage> decodeImage(const QByteArray& bytes, const QString& file, const QString& name,
                               const PackLimits& limits = {});

}  // namespace buzz::pack
