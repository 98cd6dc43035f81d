// routebench: how long the route search takes on a 5000-sector universe made as a new
// game makes it (50 dead ends): 1000 random pairs searched with warps only, then again
// with an Sb-Aware Autopilot and a Starbase Teleporter over 150 starbases; each from
// both ends with an index of the warps (as many searches over one universe use it) and
// forward only (as a single search does). Also what building the index and the
// player's transporter list costs. Prints the figures; not a test.
// Usage: routebench [rounds]   (each round searches the 1000 pairs once)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/CreateUniverse.h"
#include "data/Records.h"
#include "data/Tables.h"
#include "game/Route.h"
#include "platform/Random.h"

namespace {

using Us = std::chrono::duration<double, std::micro>;

constexpr int kSectors = 5000;
constexpr int kPairs = 1000;
constexpr int kStarbases = 150;
constexpr int kPlayer = 1;

struct Figures {
  double bestUs = 1e18;
  double totalUs = 0;
  int found = 0;
  long hops = 0;
};

void searchPairs(const vx::Universe& u, const std::vector<std::pair<int, int>>& pairs,
                 const vx::TransporterMap* transporters, const vx::RouteIndex* index, int rounds, Figures& f) {
  vx::RouteFinder finder;
  const std::vector<uint16_t> excluded{0, 0, 0, 0, 0};
  for (int r = 0; r < rounds; ++r) {
    int found = 0;
    long hops = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& [from, to] : pairs) {
      const vx::RouteResult result = finder.find(u, kPlayer, from, to, excluded, transporters, index);
      if (result.found()) {
        ++found;
        hops += static_cast<long>(result.route.size()) - 1;
      }
    }
    const double us = Us(std::chrono::steady_clock::now() - t0).count() / kPairs;
    f.bestUs = std::min(f.bestUs, us);
    f.totalUs += us;
    f.found = found;
    f.hops = hops;
  }
}

void print(const char* what, const Figures& f, int rounds) {
  std::printf("%-28s %10.2f %10.2f %8d %10.2f\n", what, f.bestUs, f.totalUs / rounds, f.found,
              f.found ? static_cast<double>(f.hops) / f.found : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  vx::SeededRandom random(20260501);
  vx::Universe u;
  u.numSectors = kSectors;
  u.sectors = vx::makeSectors(kSectors, 50, random);

  // Starbases in random sectors without a port: a third the player's, the rest priced
  // from 0 to 2000, every tenth closed (64000).
  std::vector<vx::StarbaseRecord> bases(vx::kMaxStarbases + 1);
  for (int n = 1; n <= kStarbases; ++n) {
    int sector;
    do sector = 1 + random.below(kSectors);
    while (u.sectors[static_cast<size_t>(sector)].port != 0);
    u.sectors[static_cast<size_t>(sector)].port = static_cast<int16_t>(vx::kStarbasePortBase + n);
    vx::StarbaseRecord& b = bases[static_cast<size_t>(n)];
    b.active = 1;
    b.owner = static_cast<uint8_t>(n % 3 == 0 ? kPlayer : 2);
    b.transportPrice = static_cast<uint16_t>(n % 10 == 0 ? vx::kClosedTransportPrice : random.below(2001));
  }

  std::vector<std::pair<int, int>> pairs;
  while (pairs.size() < static_cast<size_t>(kPairs)) {
    const int from = 1 + random.below(kSectors), to = 1 + random.below(kSectors);
    if (from != to) pairs.emplace_back(from, to);
  }

  const auto t0 = std::chrono::steady_clock::now();
  vx::TransporterMap map;
  for (int r = 0; r < 100; ++r)
    map = vx::buildTransporterMap(u, kPlayer, 1000, true, [&](int n) { return bases[static_cast<size_t>(n)]; });
  const double buildUs = Us(std::chrono::steady_clock::now() - t0).count() / 100;

  const auto t1 = std::chrono::steady_clock::now();
  for (int r = 0; r < 99; ++r) vx::RouteIndex scratch(u);
  const vx::RouteIndex index(u);
  const double indexUs = Us(std::chrono::steady_clock::now() - t1).count() / 100;

  std::printf("route search, %d sectors, %d random pairs, %d rounds (target: under 50 us a route)\n", kSectors,
              kPairs, rounds);
  std::printf("%-28s %10s %10s %8s %10s\n", "", "best us", "mean us", "found", "mean hops");
  Figures warps, hopsToo, warpsForward, hopsForward;
  searchPairs(u, pairs, nullptr, &index, rounds, warps);
  print("warps only", warps, rounds);
  searchPairs(u, pairs, &map, &index, rounds, hopsToo);
  print("with starbase hops", hopsToo, rounds);
  searchPairs(u, pairs, nullptr, nullptr, rounds, warpsForward);
  print("warps only, forward", warpsForward, rounds);
  searchPairs(u, pairs, &map, nullptr, rounds, hopsForward);
  print("with starbase hops, forward", hopsForward, rounds);
  std::printf("warp index built in %.2f us; transporter list of %zu entries built in %.2f us (starbases from memory)\n",
              indexUs, map.links.size(), buildUs);
  if (warps.found != warpsForward.found || hopsToo.hops != hopsForward.hops) {
    std::printf("the two searches disagree\n");
    return 1;
  }
  return warps.found > 0 && hopsToo.found > 0 ? 0 : 1;
}
