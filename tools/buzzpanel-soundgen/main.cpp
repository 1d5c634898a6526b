// Writes the console's default sound cues as 16-bit mono PCM WAV files, all
// synthesised here (tones, chirps, noise bursts), so the console has sound out
// of the box without shipping recordings.
//
// Usage: buzzpanel-soundgen OUTPUT_DIR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

using Samples = std::vector<double>;  // -1..1

// A fixed generator, so every build writes the same bytes.
class Noise {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

Samples silence(double seconds) {
  return Samples(static_cast<std::size_t>(seconds * kRate), 0.0);
}

// A tone sliding from f0 to f1 with a few harmonics, shaped by an attack and an
// exponential decay so it never clicks at its ends.
Samples tone(double f0, double f1, double seconds, double decay, double harmonics = 0.3) {
  Samples s(static_cast<std::size_t>(seconds * kRate));
  double phase = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = f0 + (f1 - f0) * t / seconds;
    phase += kTwoPi * f / kRate;
    const double attack = std::min(1.0, t / 0.005);
    const double release = std::min(1.0, (seconds - t) / 0.01);
    const double env = attack * release * std::exp(-decay * t);
    s[i] = env *
           (std::sin(phase) + harmonics * std::sin(2 * phase) +
            harmonics * 0.5 * std::sin(3 * phase)) /
           (1.0 + 1.5 * harmonics);
  }
  return s;
}

Samples noiseBurst(double seconds, double decay, Noise& noise, double lowpass = 0.3) {
  Samples s(static_cast<std::size_t>(seconds * kRate));
  double y = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    y += lowpass * (noise.next() - y);
    s[i] = y * std::exp(-decay * t) * std::min(1.0, (seconds - t) / 0.005);
  }
  return s;
}

Samples mix(const Samples& a, const Samples& b, double gainB = 1.0) {
  Samples out(std::max(a.size(), b.size()), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i) out[i] += a[i];
  for (std::size_t i = 0; i < b.size(); ++i) out[i] += gainB * b[i];
  return out;
}

Samples concat(std::initializer_list<Samples> parts) {
  Samples out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

bool writeWav(const std::string& path, const Samples& samples, double volume = 0.7) {
  std::ofstream f(path, std::ios::binary);
  if (!f) return false;
  auto u32 = [&f](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&f](std::uint16_t v) {
    f.put(static_cast<char>(v & 0xFF));
    f.put(static_cast<char>(v >> 8));
  };
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + dataBytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(dataBytes);
  for (double x : samples) {
    const double v = std::clamp(x * volume, -1.0, 1.0);
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))));
  }
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: buzzpanel-soundgen OUTPUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  Noise noise;
  struct Cue {
    std::string name;
    Samples samples;
  };
  std::vector<Cue> cues;

  // The auction hammer: a wooden knock, a low thump under a short noise crack.
  cues.push_back({"hammer", mix(tone(180, 90, 0.35, 14, 0.6), noiseBurst(0.08, 60, noise), 0.8)});
  // False start: a falling buzz.
  cues.push_back({"window", tone(520, 260, 0.6, 2.5, 0.9)});
  // The signal lasts exactly one second: the answer window opens when it ends.
  cues.push_back({"1sec", tone(1000, 1000, 1.0, 0.0, 0.1)});
  // Unanswered question: a pop, then a sagging whistle.
  cues.push_back(
      {"balloon", concat({noiseBurst(0.06, 40, noise, 0.6), tone(700, 300, 0.45, 3, 0.2)})});
  cues.push_back({"beep", tone(880, 880, 0.3, 2, 0.1)});
  // New topic: three rising notes.
  cues.push_back(
      {"newtopic", concat({tone(523, 523, 0.16, 4), silence(0.03), tone(659, 659, 0.16, 4),
                           silence(0.03), tone(784, 784, 0.3, 3)})});
  cues.push_back({"bummer", concat({tone(300, 280, 0.22, 3, 0.8), silence(0.04),
                                    tone(220, 180, 0.35, 3, 0.8)})});
  // One voice per team row, each at its own pitch so the hall hears who pressed.
  const double clickPitch[8] = {660, 740, 830, 880, 990, 1110, 1245, 1320};
  const double gongPitch[8] = {392, 523, 440, 587, 494, 659, 349, 698};
  for (int i = 0; i < 8; ++i) {
    cues.push_back(
        {"click" + std::to_string(i), mix(tone(clickPitch[i], clickPitch[i], 0.15, 25, 0.4),
                                          noiseBurst(0.01, 200, noise, 0.8), 0.5)});
  }
  for (int i = 0; i < 8; ++i) {
    cues.push_back({"hammer" + std::to_string(i),
                    mix(tone(gongPitch[i], gongPitch[i], 0.7, 4, 0.5),
                        tone(gongPitch[i] * 2.76, gongPitch[i] * 2.76, 0.7, 9, 0.0), 0.3)});
  }

  for (const auto& cue : cues) {
    const std::string path = dir + "/" + cue.name + ".wav";
    if (!writeWav(path, cue.samples)) {
      std::fprintf(stderr, "buzzpanel-soundgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
