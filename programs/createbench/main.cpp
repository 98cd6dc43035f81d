// createbench: how long making a new universe takes (the sector graph with its ports
// and the port table, in memory, without the files), at 500, 2000 and 5000 sectors.
// Prints the figures; not a test.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/CreateUniverse.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  std::vector<std::string> names;
  for (int i = 1; i <= vx::kMaxPortNames; ++i) names.push_back("Port " + std::to_string(i));
  std::printf("universe creation, best and mean of %d rounds\n", rounds);
  std::printf("%8s %12s %12s %12s\n", "sectors", "best ms", "mean ms", "ports ms");
  for (int n : {500, 2000, 5000}) {
    double best = 1e9, total = 0, portsTotal = 0;
    for (int r = 0; r < rounds; ++r) {
      vx::SeededRandom random(1000 + static_cast<uint64_t>(r));
      const auto t0 = std::chrono::steady_clock::now();
      std::vector<vx::PortRecord> ports =
          vx::makePorts(std::vector<std::string>(names.begin(), names.begin() + vx::portsNeeded(n)), random);
      const auto t1 = std::chrono::steady_clock::now();
      std::vector<vx::SectorRecord> sectors = vx::makeSectors(n, 50, random);
      const auto t2 = std::chrono::steady_clock::now();
      const double ms = std::chrono::duration<double, std::milli>(t2 - t0).count();
      portsTotal += std::chrono::duration<double, std::milli>(t1 - t0).count();
      best = std::min(best, ms);
      total += ms;
      if (sectors.size() != static_cast<size_t>(n) + 1 || ports.empty()) return 1;
    }
    std::printf("%8d %12.3f %12.3f %12.3f\n", n, best, total / rounds, portsTotal / rounds);
  }
  return 0;
}
