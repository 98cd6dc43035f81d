// createbench: how long making a new universe takes, at 500, 2000 and 5000 sectors:
// the sector graph with its ports and the port table in memory, and a whole first
// start-up that writes every file into a fresh directory (without its pauses).
// Prints the figures; not a test.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/CreateUniverse.h"
#include "data/StartUp.h"
#include "platform/posix/PosixFileSystem.h"

namespace {

using Ms = std::chrono::duration<double, std::milli>;

// Time stands still on this clock and pauses return at once, so the measured start-up holds work
// and no waiting. The figures themselves come from steady_clock, not from here.
class NoPauseClock final : public vx::Clock {
 public:
  vx::DateTime now() override { return {2026, 12, 22, 2, 10, 0, 0, 0}; }
  int64_t monotonicMs() override { return 0; }
  void pauseMs(int) override {}
};

// Swallows the start-up's messages, which keeps terminal output out of the timing.
class NullScreen final : public vx::StartUpScreen {
 public:
  void write(std::string_view) override {}
  void writeLine(std::string_view) override {}
  void setColour(int) override {}
  void clear() override {}
  void gotoRow(int) override {}
};

// A first start in a new directory holding only the control file and the port names.
double firstStartMs(int sectors, uint64_t seed, const std::string& names) {
  char pattern[] = "/tmp/createbench.XXXXXX";
  // mkdtemp() writes the chosen name over the X's, so the pattern must be a writable array and is
  // copied to dir only afterwards.
  if (!mkdtemp(pattern)) return -1;
  const std::string dir = pattern;
  // The unnamed stream is destroyed at the end of the statement, which closes the file before
  // startUp() reads it. The same holds for the port names below.
  std::ofstream(dir + "/VEXION.CTL") << "NUMSECTORS " << sectors << "\r\nDEADEND 50\r\n";
  std::ofstream(dir + "/PORTNAME.TXT") << names;
  vx::PosixFileSystem fs(dir);
  vx::DataFiles files(fs);
  vx::Universe u;
  vx::SeededRandom random(seed);
  NoPauseClock clock;
  NullScreen screen;
  vx::StartUpContext ctx{fs, files, u, random, clock, screen, vx::kDefaultEditorPassword, {}, false, false};
  // Preparing the directory lies before the timed span and removing it after, so neither counts.
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = vx::startUp(ctx);
  const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
  std::filesystem::remove_all(dir);
  // No real duration is negative, so main() can take -1 as failure.
  return ok ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi() gives 0 for text that is not a number, and max() turns that into one round.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<std::string> names;
  std::string nameText;
  // The same names are kept twice: as a list for makePorts() and as CR LF text for PORTNAME.TXT.
  for (int i = 1; i <= vx::kMaxPortNames; ++i) {
    names.push_back("Port " + std::to_string(i));
    nameText += names.back() + "\r\n";
  }
  std::printf("universe creation in memory (graph, ports, 50 dead ends), %d rounds\n", rounds);
  std::printf("%8s %12s %12s\n", "sectors", "best ms", "mean ms");
  for (int n : {500, 2000, 5000}) {
    double best = 1e9, total = 0;
    for (int r = 0; r < rounds; ++r) {
      // The seed depends on the round alone, so a repeated run builds the same universes and its
      // figures can be compared.
      vx::SeededRandom random(1000 + static_cast<uint64_t>(r));
      const auto t0 = std::chrono::steady_clock::now();
      std::vector<vx::PortRecord> ports =
          vx::makePorts(std::vector<std::string>(names.begin(), names.begin() + vx::portsNeeded(n)), random);
      // Ports and sectors draw from one generator in turn; swapping the two calls would give
      // different universes for the same seed.
      std::vector<vx::SectorRecord> sectors = vx::makeSectors(n, 50, random);
      const double ms = Ms(std::chrono::steady_clock::now() - t0).count();
      best = std::min(best, ms);
      total += ms;
      // Sectors count from 1 and slot 0 is extra, so 500 sectors make 501 records.
      if (sectors.size() != static_cast<size_t>(n) + 1 || ports.empty()) return 1;
    }
    std::printf("%8d %12.3f %12.3f\n", n, best, total / rounds);
  }
  // File rounds are a quarter of the memory rounds: 20 gives 5, while 3 gives 0 and is raised to
  // 1.
  const int fileRounds = std::max(1, rounds / 4);
  std::printf("first start-up writing every file (1500 port names, flushed to disk), %d rounds\n", fileRounds);
  std::printf("%8s %12s %12s\n", "sectors", "best ms", "mean ms");
  for (int n : {500, 2000, 5000}) {
    double best = 1e9, total = 0;
    for (int r = 0; r < fileRounds; ++r) {
      const double ms = firstStartMs(n, 2000 + static_cast<uint64_t>(r), nameText);
      if (ms < 0) {
        std::printf("start-up failed at %d sectors\n", n);
        return 1;
      }
      best = std::min(best, ms);
      total += ms;
    }
    std::printf("%8d %12.3f %12.3f\n", n, best, total / fileRounds);
  }
  return 0;
}
