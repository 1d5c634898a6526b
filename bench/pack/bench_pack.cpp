// The SIQ reader's cost on a package of the size real ones reach, made here:
// 500 media entries (PNG pictures and WAV sounds of incompressible bytes,
// stored as packages store media) under Cyrillic names stored URI-encoded,
// in rounds of 6 themes x 5 prices. Measures, in the same run,
//   (a) open to the grid's data (SiqFile::open: the central directory held to
//       the limits, content.xml inflated and parsed into the QuestionPack)
//       against libzip alone listing the same central directory, and against
//       libzip listing it and inflating content.xml;
//   (b) resident memory of a child process after opening and after reading
//       every media entry on demand, one at a time, against an empty child of
//       the same program, for a small and a large package of one structure;
//   (c) the time to read every media entry so, against libzip alone reading
//       each by its stored name.
// Prints the figures and their ratios.
//   bench-pack [FOLDER] [--runs N] [--small MB] [--large MB]
// FOLDER (default: the system temp folder) gets the packages; they are
// removed at the end. The open times are of a file in the page cache (it has
// just been written): the reader's work, not the disk's.

#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <sys/wait.h>
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "SiqFile.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kMedia = 500;
constexpr int kThemes = 6;
constexpr int kPrices = 5;
constexpr int kRounds = 4;  // 120 questions: 4 to 5 media each

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void put32be(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void put32le(std::string& out, uint32_t v) {
  for (int shift = 0; shift <= 24; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void put16le(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void randomBytes(std::string& out, size_t n, std::mt19937_64& random) {
  const size_t start = out.size();
  out.resize(start + n);
  for (size_t i = 0; i < n; i += 8) {
    const uint64_t word = random();
    std::memcpy(out.data() + start + i, &word, std::min<size_t>(8, n - i));
  }
}

void pngChunk(std::string& out, const char type[5], const std::string& data) {
  put32be(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out.append(type, 4);
  out += data;
  const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.data() + typeAt),
                          4 + data.size());
  put32be(out, static_cast<uint32_t>(crc));
}

// A 1x1 PNG that decodes, grown to `size` bytes by a private ancillary chunk
// of random bytes (decoders skip it; zip cannot shrink it).
std::string picture(size_t size, std::mt19937_64& random) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  put32be(header, 1);
  put32be(header, 1);
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  pngChunk(png, "IHDR", header);
  const unsigned char row[4] = {0, 0x20, 0x80, 0xc0};  // filter byte, one pixel
  unsigned char packed[64];
  uLongf packedSize = sizeof packed;
  compress(packed, &packedSize, row, sizeof row);
  pngChunk(png, "IDAT", std::string(reinterpret_cast<char*>(packed), packedSize));
  const size_t rest = size > png.size() + 24 ? size - png.size() - 24 : 0;
  std::string pad;
  randomBytes(pad, rest, random);
  pngChunk(png, "raNd", pad);
  pngChunk(png, "IEND", {});
  return png;
}

// A mono 16-bit PCM WAV of `size` bytes whose samples are random.
std::string sound(size_t size, std::mt19937_64& random) {
  const uint32_t data = static_cast<uint32_t>((size > 44 ? size - 44 : 0) & ~size_t{1});
  std::string wav = "RIFF";
  put32le(wav, 36 + data);
  wav += "WAVEfmt ";
  put32le(wav, 16);
  put16le(wav, 1);  // PCM
  put16le(wav, 1);
  put32le(wav, 22050);
  put32le(wav, 22050 * 2);
  put16le(wav, 2);
  put16le(wav, 16);
  wav += "data";
  put32le(wav, data);
  randomBytes(wav, data, random);
  return wav;
}

std::string uriEncoded(const std::string& utf8) {
  std::string out;
  for (unsigned char c : utf8) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

struct Media {
  bool picture;
  std::string name;  // as content.xml names it
};

std::string mediaName(int i) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", i);
  return i % 2 == 0 ? "Кадр" + std::string(number) + ".png" : "Звук" + std::string(number) + ".wav";
}

// The package's content.xml (version 4): each question names its media in
// turn, a picture or a sound, then a line of text.
std::string contentXml() {
  const int questions = kRounds * kThemes * kPrices;
  std::vector<std::vector<int>> media(questions);
  for (int i = 0; i < kMedia; ++i) media[i % questions].push_back(i);
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<package name=\"Большой пакет\" version=\"4\" id=\"bench\" "
      "xmlns=\"http://vladimirkhil.com/ygpackage3.0.xsd\">\n"
      "<info><authors><author>Редактор</author></authors></info>\n<rounds>\n";
  int q = 0;
  for (int r = 0; r < kRounds; ++r) {
    xml += "<round name=\"Раунд " + std::to_string(r + 1) + "\"><themes>\n";
    for (int t = 0; t < kThemes; ++t) {
      xml += "<theme name=\"Тема " + std::to_string(t + 1) + "\"><questions>\n";
      for (int p = 1; p <= kPrices; ++p, ++q) {
        xml += "<question price=\"" + std::to_string(100 * p * (r + 1)) + "\"><scenario>";
        for (int m : media[q]) {
          xml += std::string("<atom type=\"") + (m % 2 == 0 ? "image" : "voice") + "\">@" +
                 mediaName(m) + "</atom>";
        }
        xml += "<atom>Вопрос " + std::to_string(q + 1) +
               ": что изображено и что звучит?</atom></scenario>"
               "<right><answer>Ответ " +
               std::to_string(q + 1) + "</answer></right></question>\n";
      }
      xml += "</questions></theme>\n";
    }
    xml += "</themes></round>\n";
  }
  xml += "</rounds>\n</package>\n";
  return xml;
}

bool check(int status, zip_t* archive, const char* what) {
  if (status >= 0) return true;
  std::fprintf(stderr, "bench-pack: %s: %s\n", what, zip_strerror(archive));
  return false;
}

// Writes the package of about `totalBytes` to `path`; the media bytes in all.
int64_t makePackage(const fs::path& path, int64_t totalBytes, uint64_t seed) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return -1;
  std::mt19937_64 random(seed);
  const size_t each = static_cast<size_t>(totalBytes / kMedia);
  int64_t written = 0;
  auto add = [&](const std::string& name, std::string bytes, bool store) {
    void* copy = std::malloc(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer(archive, copy, bytes.size(), 1);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      return check(-1, archive, name.c_str());
    }
    if (store)
      return check(zip_set_file_compression(archive, index, ZIP_CM_STORE, 0), archive, "store");
    return true;
  };
  if (!add("content.xml", contentXml(), false)) return -1;
  for (int i = 0; i < kMedia; ++i) {
    // Entry sizes spread ±25 % around the mean, as real media are.
    const size_t size = each * 3 / 4 + random() % (each / 2 + 1);
    std::string bytes = i % 2 == 0 ? picture(size, random) : sound(size, random);
    written += static_cast<int64_t>(bytes.size());
    const std::string folder = i % 2 == 0 ? "Images/" : "Audio/";
    if (!add(folder + uriEncoded(mediaName(i)), std::move(bytes), true)) return -1;
  }
  if (zip_close(archive) < 0) {
    std::fprintf(stderr, "bench-pack: writing %s: %s\n", path.c_str(), zip_strerror(archive));
    zip_discard(archive);
    return -1;
  }
  return written;
}

// What a game needs before its grid is drawn: the package open and its
// questions in the model. The questions it holds, -1 on a refusal.
int openToGrid(const fs::path& path) {
  auto file = buzz::pack::SiqFile::open(QString::fromStdString(path.string()));
  if (!file) {
    std::fprintf(stderr, "bench-pack: %s\n", qPrintable(file.error().message()));
    return -1;
  }
  int questions = 0;
  for (const auto& round : file.value()->pack().rounds) {
    for (const auto& theme : round.themes) questions += static_cast<int>(theme.questions.size());
  }
  return questions;
}

// libzip alone: the central directory read and every entry stat'ed, and with
// `inflateContent` content.xml inflated too. The entries, -1 on an error.
int64_t libzipList(const fs::path& path, bool inflateContent) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return -1;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  int64_t sum = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) == 0) {
      sum += static_cast<int64_t>(st.size);
    }
  }
  if (inflateContent) {
    zip_file_t* content = zip_fopen(archive, "content.xml", 0);
    if (content == nullptr) return -1;
    std::vector<char> buffer(1 << 16);
    std::string xml;
    for (zip_int64_t got; (got = zip_fread(content, buffer.data(), buffer.size())) > 0;) {
      xml.append(buffer.data(), static_cast<size_t>(got));
    }
    zip_fclose(content);
    sum += static_cast<int64_t>(xml.size());
  }
  zip_discard(archive);
  return sum > 0 ? count : -1;
}

// Every media entry the questions name read whole, one at a time: through
// SiqFile::readEntry, or (`bare`) libzip alone opening each entry by its
// stored name and reading it into a buffer of its size. The bytes, -1 on an
// error.
int64_t readAllMedia(const fs::path& path, bool bare) {
  auto opened = buzz::pack::SiqFile::open(QString::fromStdString(path.string()));
  if (!opened) return -1;
  auto& siq = *opened.value();
  std::vector<std::string> entries;
  for (const auto& round : siq.pack().rounds) {
    for (const auto& theme : round.themes) {
      for (const auto& question : theme.questions) {
        for (const auto& item : question.content) {
          if (!item.entry.empty()) entries.push_back(item.entry);
        }
      }
    }
  }
  int64_t bytes = 0;
  if (!bare) {
    for (const auto& entry : entries) {
      auto read = siq.readEntry(entry, siq.limits().maxEntryBytes);
      if (!read) return -1;
      bytes += read.value().size();
    }
    return bytes;
  }
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return -1;
  for (const auto& entry : entries) {
    const auto slash = entry.find('/');
    const std::string stored = entry.substr(0, slash + 1) + uriEncoded(entry.substr(slash + 1));
    zip_stat_t st;
    zip_file_t* file = zip_fopen(archive, stored.c_str(), 0);
    if (file == nullptr || zip_stat(archive, stored.c_str(), 0, &st) != 0) {
      zip_discard(archive);
      return -1;
    }
    QByteArray buffer(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(file, buffer.data(), st.size);
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(st.size)) {
      zip_discard(archive);
      return -1;
    }
    bytes += got;
  }
  zip_discard(archive);
  return bytes;
}

// This process's resident and peak resident memory, KiB.
std::pair<long, long> memoryKib() {
  std::ifstream status("/proc/self/status");
  long rss = -1, hwm = -1;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::stol(line.substr(6));
  }
  return {rss, hwm};
}

// The child: "empty" prints its memory; "read PATH" opens the package, prints
// its memory, reads every media entry the questions name one at a time
// (each dropped before the next), and prints its memory again.
int child(const std::string& mode, const char* path) {
  if (mode == "empty") {
    const auto [rss, hwm] = memoryKib();
    std::printf("%ld %ld\n", rss, hwm);
    return 0;
  }
  auto file = buzz::pack::SiqFile::open(QString::fromUtf8(path));
  if (!file) return 1;
  auto& siq = *file.value();
  const auto opened = memoryKib();
  int64_t bytes = 0, largest = 0;
  int entries = 0;
  for (const auto& round : siq.pack().rounds) {
    for (const auto& theme : round.themes) {
      for (const auto& question : theme.questions) {
        for (const auto& item : question.content) {
          if (item.entry.empty()) continue;
          auto read = siq.readEntry(item.entry, siq.limits().maxEntryBytes);
          if (!read) {
            std::fprintf(stderr, "bench-pack: %s\n", qPrintable(read.error().message()));
            return 1;
          }
          bytes += read.value().size();
          largest = std::max<int64_t>(largest, read.value().size());
          ++entries;
        }
      }
    }
  }
  const auto after = memoryKib();
  std::printf("%ld %ld %ld %ld %d %lld %lld\n", opened.first, opened.second, after.first,
              after.second, entries, static_cast<long long>(bytes),
              static_cast<long long>(largest));
  return 0;
}

// Runs this program as a child with `args`; its one line of output.
std::string runChild(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

struct Memory {
  long openedRss = 0, openedHwm = 0, readRss = 0, readHwm = 0;
  int entries = 0;
  long long bytes = 0, largest = 0;
};

double mib(long kib) {
  return kib / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--child") {
    return child(argv[2], argc >= 4 ? argv[3] : "");
  }
  fs::path folder = fs::temp_directory_path();
  int runs = 10;
  int64_t smallMb = 20, largeMb = 200;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--small" && i + 1 < argc) {
      smallMb = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--large" && i + 1 < argc) {
      largeMb = std::max(1, std::atoi(argv[++i]));
    } else {
      folder = arg;
    }
  }
  const fs::path work = folder / ("bench-pack-" + std::to_string(getpid()));
  fs::create_directories(work);
  const int64_t sizes[2] = {smallMb, largeMb};
  fs::path paths[2];
  for (int s = 0; s < 2; ++s) {
    paths[s] = work / ("Пакет-" + std::to_string(sizes[s]) + "MB.siq");
    const auto start = Clock::now();
    const int64_t media = makePackage(paths[s], sizes[s] << 20, 7 + s);
    if (media < 0) {
      fs::remove_all(work);
      return 1;
    }
    std::printf(
        "package %lld MB: %d media entries, %.1f MiB of media, content.xml %.1f KiB, "
        "%.1f MiB on disk, made in %.1f s\n",
        static_cast<long long>(sizes[s]), kMedia, media / 1048576.0, contentXml().size() / 1024.0,
        fs::file_size(paths[s]) / 1048576.0, seconds(Clock::now() - start));
  }

  std::printf("\n(a) open to the grid's data, median of %d runs, file in the page cache\n", runs);
  std::printf("%-10s %14s %14s %16s %10s %10s\n", "package", "SiqFile::open", "libzip list",
              "list + content", "/ list", "/ content");
  int failures = 0;
  for (int s = 0; s < 2; ++s) {
    std::vector<double> siq, list, listContent;
    int questions = 0;
    for (int r = 0; r < runs; ++r) {
      // Interleaved, so a burst of load on the shared machine hits all three.
      auto start = Clock::now();
      questions = openToGrid(paths[s]);
      siq.push_back(seconds(Clock::now() - start));
      start = Clock::now();
      const bool listed = libzipList(paths[s], false) == kMedia + 1;
      list.push_back(seconds(Clock::now() - start));
      start = Clock::now();
      const bool inflated = libzipList(paths[s], true) == kMedia + 1;
      listContent.push_back(seconds(Clock::now() - start));
      if (questions != kRounds * kThemes * kPrices || !listed || !inflated) ++failures;
    }
    const double a = median(siq), b = median(list), c = median(listContent);
    std::printf(
        "%-7lld MB %11.2f ms %11.2f ms %13.2f ms %9.1fx %9.1fx   (%d questions; "
        "slowest open %.2f ms; goal <= 1000 ms)\n",
        static_cast<long long>(sizes[s]), a * 1e3, b * 1e3, c * 1e3, a / b, a / c, questions,
        *std::max_element(siq.begin(), siq.end()) * 1e3);
  }

  std::printf("\n(b) resident memory of a child process (VmRSS; peak VmHWM)\n");
  Memory memory[2];
  long emptyRss = 0, emptyHwm = 0;
  {
    const std::string line = runChild({"bench-pack", "--child", "empty"});
    if (std::sscanf(line.c_str(), "%ld %ld", &emptyRss, &emptyHwm) != 2) ++failures;
  }
  for (int s = 0; s < 2; ++s) {
    const std::string line = runChild({"bench-pack", "--child", "read", paths[s].string()});
    Memory& m = memory[s];
    if (std::sscanf(line.c_str(), "%ld %ld %ld %ld %d %lld %lld", &m.openedRss, &m.openedHwm,
                    &m.readRss, &m.readHwm, &m.entries, &m.bytes, &m.largest) != 7 ||
        m.entries != kMedia) {
      ++failures;
    }
  }
  std::printf("%-22s %12s %12s %14s %14s\n", "", "resident", "peak", "over empty", "peak over");
  std::printf("%-22s %8.1f MiB %8.1f MiB\n", "empty process", mib(emptyRss), mib(emptyHwm));
  for (int s = 0; s < 2; ++s) {
    const Memory& m = memory[s];
    char label[64];
    std::snprintf(label, sizeof label, "%lld MB, opened", static_cast<long long>(sizes[s]));
    std::printf("%-22s %8.1f MiB %8.1f MiB %10.1f MiB %10.1f MiB\n", label, mib(m.openedRss),
                mib(m.openedHwm), mib(m.openedRss - emptyRss), mib(m.openedHwm - emptyHwm));
    std::snprintf(label, sizeof label, "%lld MB, %d entries read", static_cast<long long>(sizes[s]),
                  m.entries);
    std::printf(
        "%-22s %8.1f MiB %8.1f MiB %10.1f MiB %10.1f MiB   (%.1f MiB read, the largest "
        "entry %.0f KiB)\n",
        label, mib(m.readRss), mib(m.readHwm), mib(m.readRss - emptyRss), mib(m.readHwm - emptyHwm),
        m.bytes / 1048576.0, m.largest / 1024.0);
  }
  const Memory& small = memory[0];
  const Memory& large = memory[1];
  std::printf(
      "large / small package: media %.1fx; resident over empty, opened %.2fx, after "
      "reading %.2fx; resident after reading / empty process %.2fx (large)\n",
      static_cast<double>(large.bytes) / std::max(1LL, small.bytes),
      static_cast<double>(large.openedRss - emptyRss) / std::max(1L, small.openedRss - emptyRss),
      static_cast<double>(large.readRss - emptyRss) / std::max(1L, small.readRss - emptyRss),
      static_cast<double>(large.readRss) / std::max(1L, emptyRss));
  std::printf(
      "\n(c) every media entry read on demand, one at a time, each run with its open, "
      "median of 3 runs\n");
  std::printf("%-10s %14s %14s %10s\n", "package", "readEntry", "libzip alone", "ratio");
  for (int s = 0; s < 2; ++s) {
    std::vector<double> siq, bare;
    int64_t bytes = 0;
    for (int r = 0; r < 3; ++r) {
      auto start = Clock::now();
      bytes = readAllMedia(paths[s], false);
      siq.push_back(seconds(Clock::now() - start));
      start = Clock::now();
      if (readAllMedia(paths[s], true) != bytes || bytes < 0) ++failures;
      bare.push_back(seconds(Clock::now() - start));
    }
    const double a = median(siq), b = median(bare);
    std::printf("%-7lld MB %11.1f ms %11.1f ms %9.2fx   (%.0f MiB/s; %.2f ms an entry)\n",
                static_cast<long long>(sizes[s]), a * 1e3, b * 1e3, a / b, bytes / 1048576.0 / a,
                a * 1e3 / kMedia);
  }

  fs::remove_all(work);
  if (failures > 0) std::fprintf(stderr, "bench-pack: %d runs failed\n", failures);
  return failures == 0 ? 0 : 1;
}
