/*
 * Feeds libzip from a QIODevice through a callback source, checks the whole listing against the
 * limits at opening, and inflates single entries on demand. open fills entries_, folded_ and
 * names_ in one pass and hands out an archive only when no entry was refused. find turns a
 * requested name into a stored one, which declaredSize, read and copy then look up exactly. read
 * is copy into a memory buffer, so the checks on inflated bytes live in copy alone.
 */
#include "ZipArchive.h"

#include <zip.h>

#include <QBuffer>
#include <algorithm>

#include "EntryName.h"

namespace buzz::pack {

// libzip reads the archive through this: a seekable QIODevice, owned here.
struct ZipArchive::Source {
  std::unique_ptr<QIODevice> device;
  // Taken once at opening, so reads, seeks and the size reported to libzip are all measured
  // against the same length.
  zip_uint64_t size = 0;
  zip_uint64_t position = 0;
  zip_error_t error{};

  static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    return static_cast<Source*>(self)->handle(data, len, cmd);
  }

  // libzip learns only -1 from a failed command and asks for the reason with ZIP_SOURCE_ERROR, so
  // the code has to be kept in error until then.
  zip_int64_t fail(int code) {
    zip_error_set(&error, code, 0);
    return -1;
  }

  zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        position = 0;
        return 0;
      case ZIP_SOURCE_READ: {
        // Zero tells libzip the data has ended. The test also keeps the unsigned subtraction below
        // from wrapping round.
        if (position >= size) return 0;
        const zip_uint64_t want = std::min(len, size - position);
        // ZIP_SOURCE_SEEK moves only the number in position, so the device has to be brought there
        // before each read.
        if (!device->seek(static_cast<qint64>(position))) return fail(ZIP_ER_SEEK);
        const qint64 got = device->read(static_cast<char*>(data), static_cast<qint64>(want));
        if (got < 0) return fail(ZIP_ER_READ);
        // A short read moves position by what really came, and the next read goes on from there.
        position += static_cast<zip_uint64_t>(got);
        return got;
      }
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        if (len < sizeof(zip_stat_t)) return fail(ZIP_ER_INVAL);
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = size;
        st->valid |= ZIP_STAT_SIZE;
        // For this command success is the number of bytes filled in, not 0.
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error, data, len);
      case ZIP_SOURCE_FREE:
        // The ZipArchive owns this object through source_; deleting it here as well would free it
        // twice.
        return 0;
      case ZIP_SOURCE_SEEK: {
        // Works out the target from the start, the current position or the end, and sets error
        // when it falls outside 0 to size. With position 200 and size 1000, 50 bytes on from the
        // current position gives 250.
        const zip_int64_t to = zip_source_seek_compute_offset(position, size, data, len, &error);
        if (to < 0) return -1;
        position = static_cast<zip_uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(position);
      case ZIP_SOURCE_SUPPORTS:
        // Tells libzip what handle answers. No write command is in the list, and -1 ends it.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        return fail(ZIP_ER_OPNOTSUPP);
    }
  }
};

ZipArchive::ZipArchive(QString file, std::unique_ptr<Source> source)
    : file_(std::move(file)), source_(std::move(source)) {}

ZipArchive::~ZipArchive() {
  // Closes without writing anything back. This runs before the members are destroyed, so Source is
  // still alive if libzip calls it while closing.
  if (archive_ != nullptr) zip_discard(archive_);
}

PackError ZipArchive::error(PackError::Code code, const QString& detail, qint64 limit) const {
  PackError e;
  e.code = code;
  e.file = file_;
  e.detail = detail;
  e.limit = limit;
  return e;
}

PackResult<std::unique_ptr<ZipArchive>> ZipArchive::open(std::unique_ptr<QIODevice> device,
                                                         const QString& file,
                                                         const PackLimits& limits) {
  auto source = std::make_unique<Source>();
  zip_error_init(&source->error);
  // The size must be read before device is moved away on the next line. A negative size counts as
  // empty.
  source->size = static_cast<zip_uint64_t>(std::max<qint64>(device->size(), 0));
  source->device = std::move(device);
  std::unique_ptr<ZipArchive> self(new ZipArchive(file, std::move(source)));
  // The Source stays at the same heap address when its unique_ptr moves, so libzip can hold this
  // pointer as long as the archive lives.
  Source& src = *self->source_;

  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* zs = zip_source_function_create(&Source::call, &src, &err);
  if (zs == nullptr) {
    // The text belongs to err, so it is copied into the PackError before zip_error_fini releases
    // it.
    PackError e = self->error(PackError::Code::NotZip, QString::fromUtf8(zip_error_strerror(&err)));
    zip_error_fini(&err);
    return e;
  }
  // ZIP_CHECKCONS: the local headers must agree with the central directory.
  self->archive_ = zip_open_from_source(zs, ZIP_RDONLY | ZIP_CHECKCONS, &err);
  if (self->archive_ == nullptr) {
    // A failed open leaves zs with the caller. After a successful one the archive owns it, and it
    // must not be freed here.
    zip_source_free(zs);
    PackError e = self->error(PackError::Code::NotZip, QString::fromUtf8(zip_error_strerror(&err)));
    zip_error_fini(&err);
    return e;
  }
  zip_error_fini(&err);

  const zip_int64_t count = zip_get_num_entries(self->archive_, 0);
  if (count < 0) return self->error(PackError::Code::NotZip, QString());
  // Tested before the loop, so an archive with too many entries is refused without walking them.
  if (count > limits.maxEntries) {
    return self->error(PackError::Code::TooManyEntries, QString(), limits.maxEntries);
  }
  qint64 total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(self->archive_, index, ZIP_FL_ENC_GUESS);
    if (raw == nullptr) return self->error(PackError::Code::NotZip, QString());
    const QByteArray stored(raw);
    if (stored.size() > limits.maxEntryNameBytes) {
      return self->error(PackError::Code::BadEntryName,
                         QString::fromUtf8(stored.left(80)) + QStringLiteral("…"));
    }
    const auto name = decodeEntryName(stored);
    if (!name) {
      return self->error(PackError::Code::BadEntryName, QString::fromUtf8(stored));
    }
    zip_stat_t st;
    if (zip_stat_index(self->archive_, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0) {
      return self->error(PackError::Code::EntryDamaged, *name);
    }
    // Compared unsigned, so a huge declared size cannot turn negative and slip under the limit.
    // The casts to qint64 below rely on this test.
    if (st.size > static_cast<zip_uint64_t>(limits.maxEntryBytes)) {
      return self->error(PackError::Code::EntryTooLarge, *name, limits.maxEntryBytes);
    }
    // The sum is tested after each entry, so it passes the limit by one entry at most: with a
    // limit of 100, sizes 60 and 50 stop at 110. Folders count too, as they are skipped only
    // afterwards.
    total += static_cast<qint64>(st.size);
    if (total > limits.maxTotalBytes) {
      return self->error(PackError::Code::PackageTooLarge, QString(), limits.maxTotalBytes);
    }
    if (name->endsWith(u'/')) continue;  // a folder: nothing to read
    // Only an exact repeat is refused; names that differ in case alone both get an entry.
    if (self->entries_.contains(*name)) {
      return self->error(PackError::Code::DuplicateEntry, *name);
    }
    self->entries_.insert(*name, Entry{index, static_cast<qint64>(st.size)});
    self->folded_.insert(name->toCaseFolded(), *name);  // the first of a case-twin pair wins
    self->names_.append(*name);
  }
  return self;
}

std::optional<QString> ZipArchive::find(const QString& name) const {
  // The exact name goes first, so "A.JPG" and "a.jpg" in one archive can each be reached. Whatever
  // is returned is a key of entries_.
  if (entries_.contains(name)) return name;
  const auto it = folded_.constFind(name.toCaseFolded());
  if (it != folded_.constEnd()) return *it;
  return std::nullopt;
}

qint64 ZipArchive::declaredSize(const QString& name) const {
  const auto it = entries_.constFind(name);
  return it == entries_.constEnd() ? -1 : it->size;
}

PackResult<QByteArray> ZipArchive::read(const QString& name, qint64 maxBytes) {
  QByteArray bytes;
  // The declared size may lie: room for it is made as the bytes come, past
  // the first few megabytes.
  const qint64 declared = std::min(declaredSize(name), maxBytes);
  // A declared 3 MiB is reserved whole, 50 MiB only up to 8 MiB. An absent name gives -1 and
  // reserves nothing; copy then reports it.
  if (declared > 0) bytes.reserve(std::min<qint64>(declared, 8 << 20));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  auto copied = copy(name, buffer, maxBytes);
  if (!copied) return copied.error();
  buffer.close();
  return bytes;
}

PackResult<qint64> ZipArchive::copy(const QString& name, QIODevice& sink, qint64 maxBytes) {
  const auto it = entries_.constFind(name);
  if (it == entries_.constEnd()) return error(PackError::Code::NoSuchEntry, name);
  const Entry entry = *it;
  if (entry.size > maxBytes) return error(PackError::Code::EntryTooLarge, name, maxBytes);

  zip_stat_t st;
  // Asked again for the encryption and compression methods, so that these two cases get their own
  // codes instead of the general one a failed zip_fopen_index gives.
  if (zip_stat_index(archive_, entry.index, 0, &st) != 0) {
    return error(PackError::Code::EntryDamaged, name);
  }
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE) {
    return error(PackError::Code::EntryEncrypted, name);
  }
  if ((st.valid & ZIP_STAT_COMP_METHOD) != 0 &&
      zip_compression_method_supported(static_cast<zip_int32_t>(st.comp_method), 0) == 0) {
    return error(PackError::Code::EntryCompression, name);
  }
  zip_file_t* in = zip_fopen_index(archive_, entry.index, 0);
  if (in == nullptr) return error(PackError::Code::EntryDamaged, name);

  // Never more than declared, never more than the caller allows: one byte past
  // either is enough to know the entry lies.
  const qint64 allowed = std::min(entry.size, maxBytes);
  constexpr qint64 kChunk = 64 * 1024;
  QByteArray chunk(kChunk, Qt::Uninitialized);
  qint64 total = 0;
  std::optional<PackError::Code> failure;
  QString sinkError;
  for (;;) {
    // The extra byte uncovers an entry longer than declared. For 100,000 declared bytes the reads
    // ask for 65,536 and then 34,465: an honest entry returns 34,464 and then 0, a longer one
    // brings the total to 100,001 and is refused. It also keeps want at 1 or more, so 0 can only
    // mean the end.
    const qint64 want = std::min(kChunk, allowed - total + 1);
    const zip_int64_t got = zip_fread(in, chunk.data(), static_cast<zip_uint64_t>(want));
    if (got < 0) {
      failure = PackError::Code::EntryDamaged;
      break;
    }
    if (got == 0) {
      // An entry that ends early is as damaged as one that runs over.
      if (total != entry.size) failure = PackError::Code::EntryDamaged;
      break;
    }
    total += got;
    if (total > entry.size) {
      failure = PackError::Code::EntryDamaged;
      break;
    }
    if (total > maxBytes) {
      failure = PackError::Code::EntryTooLarge;
      break;
    }
    // Written only after the checks above, so the extra byte never reaches the sink.
    if (sink.write(chunk.constData(), got) != got) {
      failure = PackError::Code::CannotOpen;
      sinkError = sink.errorString();
      break;
    }
  }
  // Each way out of the loop is a break, so the entry is closed here whatever happened.
  zip_fclose(in);
  if (!failure) return total;
  // When the sink failed, the detail is its own message rather than the entry's name.
  if (*failure == PackError::Code::CannotOpen) return error(*failure, sinkError);
  return error(*failure, name, *failure == PackError::Code::EntryTooLarge ? maxBytes : 0);
}

}  // namespace buzz::pack
