#pragma once

// Why a package, one of its entries or a question list was refused. A value,
// never an exception: the readers return it in a PackResult. `message()` is
// the sentence a quiz master is shown; it names the file and the problem.

#include <QString>

namespace buzz::pack {

struct PackError {
  enum class Code {
    CannotOpen,          // the file cannot be opened or read
    NotZip,              // not a zip archive, or a damaged one
    TooManyEntries,      // more entries than PackLimits::maxEntries
    BadEntryName,        // a name that climbs out, is absolute, has "\" or a drive...
    DuplicateEntry,      // two entries with one name once decoded
    EntryTooLarge,       // an entry over its limit, declared or inflated
    PackageTooLarge,     // the entries together over PackLimits::maxTotalBytes
    EntryDamaged,        // inflating failed, a CRC mismatch, bytes other than declared
    EntryEncrypted,      // an encrypted entry
    EntryCompression,    // a compression method this build cannot inflate
    NoContent,           // no content.xml in the archive
    NoSuchEntry,         // an entry asked for that the archive lacks
    XmlMalformed,        // not well-formed XML, or bad encoding
    XmlDoctype,          // a DOCTYPE (DTDs and entities are never read)
    XmlTooDeep,          // elements nested deeper than PackLimits::maxXmlDepth
    XmlTooLarge,         // too many elements, or one text too long
    NotAPackage,         // the root is not <package>
    UnsupportedVersion,  // a SIQ version other than 4 or 5
    TooManyItems,        // rounds, themes, questions or items over their limits
    BadValue,            // a price, a duration or a parameter that is not valid
    BadContent,          // a content item of a kind not known
    MissingMedia,        // a question names an entry the archive lacks
    NoRounds,            // a package without a round
    ImageTooLarge,       // a picture of absurd dimensions
    ImageUnreadable,     // a picture that cannot be decoded
    ListTooLarge,        // a question list over PackLimits::maxListBytes
    ListEncoding,        // a question list that is not UTF-8 text
    ListSyntax,          // a line the list format does not allow
    ListNoQuestions,     // a list without a question
    BadPicturePath,      // a list's picture that climbs out or is absolute
  };

  Code code = Code::CannotOpen;
  QString file;      // the package or list as the quiz master knows it ("Пакет.siq")
  QString detail;    // the entry, the element, the value or the library's words
  qint64 line = 0;   // the line in content.xml or in the list; 0 when none
  qint64 limit = 0;  // the limit that was passed, when one was
  QString value;     // the offending measure, when there is one ("40000×40000")

  // "«Пакет.siq»: в архиве нет content.xml", in the console's words.
  QString message() const;
};

}  // namespace buzz::pack
