#pragma once

// What a package or a question list may hold before it is refused. A
// package is hostile input: every count and size a reader meets is held to
// one of these, so a crafted file costs at most these bytes and steps.
// Sizes in bytes; the defaults leave room for a package of many videos.

#include <QtGlobal>

namespace buzz::pack {

struct PackLimits {
  // The archive.
  qint64 maxEntries = 10000;            // files and folders in the zip
  qint64 maxEntryNameBytes = 1024;      // one entry's name, as stored
  qint64 maxContentBytes = 32LL << 20;  // content.xml, inflated
  qint64 maxEntryBytes = 512LL << 20;   // any one entry, inflated
  qint64 maxTotalBytes = 4LL << 30;     // all entries together, as declared
  // The XML.
  int maxXmlDepth = 32;               // elements within elements
  qint64 maxXmlElements = 2'000'000;  // elements in one file
  qint64 maxTextChars = 1LL << 20;    // one text, in UTF-16 units
  // The package.
  int maxRounds = 100;
  int maxThemesPerRound = 500;
  int maxQuestionsPerTheme = 500;
  int maxQuestions = 50000;       // in all rounds
  int maxItemsPerQuestion = 500;  // content items and answers each
  // Pictures (checked before they are decoded).
  int maxImageSide = 16384;            // pixels, either side
  qint64 maxImagePixels = 64LL << 20;  // width x height
  int imageAllocationMb = 512;         // QImageReader's allocation limit
  // A question list.
  qint64 maxListBytes = 16LL << 20;
};

}  // namespace buzz::pack
