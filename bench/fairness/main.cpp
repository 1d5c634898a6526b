// bench-fairness: how often the true first presser wins, phones on simulated
// venue Wi-Fi, beside first-to-arrive arbitration and the box. Prints; not a
// test. See bench/README.md ("Fairness").

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "InProcess.h"
#include "WifiModel.h"

namespace {

using fairness::Devices;
using fairness::Outcome;
using fairness::Schedule;

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(
      std::min<double>(q * static_cast<double>(v.size()), static_cast<double>(v.size() - 1)));
  return v[i];
}

double percent(int part, int whole) {
  return whole == 0 ? NAN : 100.0 * part / whole;
}

void usage() {
  std::fprintf(stderr,
               "usage: bench-fairness [--questions N] [--ties N] [--phones N] [--hold MS]\n"
               "                      [--seed N] [--net wifi|lognormal]\n");
}

}  // namespace

int main(int argc, char** argv) {
  int questions = 2000;
  int ties = 10000;
  int phones = 8;
  double holdMs = 120;
  std::uint64_t seed = 1;
  fairness::WifiModel wifi;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves the loop's own i on to the option's value, so the loop won't read that value as an
    // option. When nothing follows the option, it ends the program with status 2.
    auto next = [&]() -> const char* {
      if (i + 1 >= argc) {
        usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--questions") {
      questions = std::atoi(next());
    } else if (a == "--ties") {
      ties = std::atoi(next());
    } else if (a == "--phones") {
      phones = std::atoi(next());
    } else if (a == "--hold") {
      holdMs = std::atof(next());
    } else if (a == "--net") {
      const std::string net = next();
      if (net == "lognormal") {
        wifi = fairness::WifiModel::lognormal();
      } else if (net != "wifi") {
        usage();
        return 2;
      }
    } else if (a == "--seed") {
      seed = std::strtoull(next(), nullptr, 10);
    } else {
      usage();
      return 2;
    }
  }

  // The model measured the way the console meets it: messages every 30 ms
  // each way on 8 links (so no power save), for an hour of simulated time.
  std::vector<double> upDelays;
  {
    std::mt19937_64 rng(seed);
    std::vector<double> all;
    for (int l = 0; l < 8; ++l) {
      fairness::WifiLink link(wifi, rng());
      // 450,000 ms at one message per 30 ms is 15,000 steps a link, so the 8 links give 120,000
      // upward delays and 240,000 both ways. The printed quantiles use both directions; the
      // ceiling below draws from the upward ones alone, as presses only travel up.
      for (double t = 0; t < 450'000; t += 30) {
        const double d = link.up(t) - t;
        upDelays.push_back(d);
        all.push_back(d);
        all.push_back(link.down(t) - t);
      }
    }
    std::printf(
        "Wi-Fi model, one message: median %.1f ms, p90 %.1f ms, p99 %.0f ms"
        " (plus power save: %.0f ms idle dozes until a %.1f ms beacon)\n",
        quantile(all, 0.5), quantile(all, 0.9), quantile(all, 0.99), wifi.dozeAfterMs,
        wifi.beaconMs);
  }
  std::printf(
      "in-process: %d phones connected, %d questions a gap, longest hold %.0f ms,"
      " pings at the LAN server's pace\n\n",
      phones, questions, holdMs);

  auto schedule = [&](Devices d, double gap, int n) {
    Schedule s;
    s.devices = d;
    s.gapMs = gap;
    s.questions = n;
    s.phones = d == Devices::Box ? 0 : phones;
    // Mixes the gap and the lineup into the seed, so a run can be repeated exactly from --seed
    // while the gaps don't share one seed. Seed 1 with a gap of 5 ms gives 1050 plus seven times
    // the lineup's number.
    s.seed = seed * 1000 + static_cast<std::uint64_t>(gap * 10) + static_cast<int>(d) * 7;
    s.wifi = wifi;
    // A tick is a tenth of a millisecond: the default hold of 120 ms becomes 1200 ticks.
    s.maxHoldTicks = static_cast<std::uint32_t>(holdMs * 10);
    return s;
  };

  // No arbitration that holds a press at most holdMs after it arrived can do
  // better than this: the first press must arrive before the second leaves.
  auto ceiling = [&](double gap) {
    // Seeded afresh on each call, so every gap is judged on the same draws and the ceilings differ
    // by the gap, not by sampling noise.
    std::mt19937_64 rng(seed + 17);
    // Needs upDelays filled first: with no samples, size() - 1 would wrap round to a huge index.
    std::uniform_int_distribution<std::size_t> pick(0, upDelays.size() - 1);
    int ok = 0;
    const int n = 200'000;
    for (int i = 0; i < n; ++i) {
      // The first press leaves at 0, the second at gap. With a gap of 5 and a hold of 120, a
      // second press that takes 4 ms can wait until 129, so a first press that takes 130 ms is
      // lost.
      if (upDelays[pick(rng)] <= gap + upDelays[pick(rng)] + holdMs) ++ok;
    }
    return 100.0 * ok / n;
  };

  std::printf(
      "| true gap | phones, fair order | phones, first to arrive | ceiling |"
      " box (reference) | box and phone | one event, drawn (phones) |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  std::vector<double> told;
  std::vector<double> toldArrival;
  std::vector<double> held;
  std::vector<double> errors;
  int outside = 0;
  int pressesSeen = 0;
  for (double gap : {1.0, 5.0, 15.0, 50.0}) {
    const Outcome ph = fairness::runInProcess(schedule(Devices::Phones, gap, questions));
    const Outcome bx = fairness::runInProcess(schedule(Devices::Box, gap, questions));
    const Outcome mx = fairness::runInProcess(schedule(Devices::Mixed, gap, questions));
    std::printf("| %.0f ms | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.2f %% | %.2f %% |\n", gap,
                percent(ph.firstWon, ph.questions), percent(ph.firstArrivedFirst, ph.questions),
                ceiling(gap), percent(bx.firstWon, bx.questions),
                percent(mx.firstWon, mx.questions), percent(ph.drawn, ph.questions));
    told.insert(told.end(), ph.toldMs.begin(), ph.toldMs.end());
    toldArrival.insert(toldArrival.end(), ph.toldAfterArrivalMs.begin(),
                       ph.toldAfterArrivalMs.end());
    held.insert(held.end(), ph.heldMs.begin(), ph.heldMs.end());
    errors.insert(errors.end(), ph.errorMs.begin(), ph.errorMs.end());
    // Mixed runs count here too, and in pressesSeen, so the two stay a matching pair; the four
    // lists above hold the phones-only runs.
    outside += ph.outsideBound + mx.outsideBound;
    pressesSeen += static_cast<int>(ph.errorMs.size() + mx.errorMs.size());
  }

  // Two phones at the same true moment: the draw should split evenly.
  const Outcome tie = fairness::runInProcess(schedule(Devices::Phones, 0, ties));
  const double n = tie.decided;
  const double a = tie.firstWon;
  const double b = n - a;
  // Pearson's statistic against an even split: 5100 to 4900 out of 10,000 gives 100² / 5000 twice,
  // so 4.00, and erfc turns that into p = 0.05.
  const double chi2 = (a - n / 2) * (a - n / 2) / (n / 2) + (b - n / 2) * (b - n / 2) / (n / 2);
  std::printf(
      "\nties: %d questions, both phones at the same true moment: %.2f %% / %.2f %%,"
      " chi-square %.2f (1 degree of freedom, p = %.2f); one event with both: %.2f %%\n",
      tie.decided, percent(tie.firstWon, tie.decided),
      percent(tie.decided - tie.firstWon, tie.decided), chi2, std::erfc(std::sqrt(chi2 / 2)),
      percent(tie.drawn, tie.decided));

  std::printf("\nphone presses (all gaps): %zu\n", told.size());
  std::printf("  touch to the phone told its result: median %.1f ms, p95 %.1f ms, p99 %.1f ms\n",
              quantile(told, 0.5), quantile(told, 0.95), quantile(told, 0.99));
  std::printf("  arrival to the phone told:          median %.1f ms, p95 %.1f ms, p99 %.1f ms\n",
              quantile(toldArrival, 0.5), quantile(toldArrival, 0.95), quantile(toldArrival, 0.99));
  std::printf("  held in the network source:         median %.1f ms, p95 %.1f ms, max %.1f ms\n",
              quantile(held, 0.5), quantile(held, 0.95), quantile(held, 1.0));
  std::printf("  error bound carried:                median %.2f ms, p95 %.2f ms, p99 %.2f ms\n",
              quantile(errors, 0.5), quantile(errors, 0.95), quantile(errors, 0.99));
  std::printf("  true touch outside its bound:       %d of %d\n", outside, pressesSeen);
  return 0;
}
