// The route search on hand-made graphs: ties, the 18-hop limit, excluded sectors,
// starbase transporter hops and their prices, warps that lead nowhere, the safety flag,
// and the listing of a route.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "combat/Devices.h"
#include "game/Route.h"
#include "platform/Random.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

constexpr int kMe = 1;

// A universe of n sectors with the given warps (slot order as listed).
Universe graph(int n, const std::map<int, std::vector<int>>& warps) {
  Universe u;
  u.numSectors = n;
  u.sectors.assign(static_cast<size_t>(n) + 1, SectorRecord{});
  for (const auto& [s, ws] : warps) {
    int slot = 1;
    for (int w : ws) u.sectors[static_cast<size_t>(s)].warps[slot++] = static_cast<uint16_t>(w);
  }
  return u;
}

// A chain 1 -> 2 -> ... -> n.
Universe chain(int n) {
  std::map<int, std::vector<int>> warps;
  for (int s = 1; s < n; ++s) warps[s] = {s + 1};
  return graph(n, warps);
}

// Searches forward only and from both ends with an index; both must give the same.
RouteResult search(const Universe& u, int from, int to, std::vector<uint16_t> excluded = {},
                   const TransporterMap* transporters = nullptr) {
  RouteFinder finder;
  const RouteResult forward = finder.find(u, kMe, from, to, excluded, transporters);
  const RouteIndex index(u);
  const RouteResult both = finder.find(u, kMe, from, to, excluded, transporters, &index);
  EXPECT_EQ(forward.outcome, both.outcome) << from << " -> " << to;
  EXPECT_EQ(forward.route, both.route) << from << " -> " << to;
  EXPECT_EQ(forward.sectors, both.sectors) << from << " -> " << to;
  EXPECT_EQ(forward.safe, both.safe) << from << " -> " << to;
  return forward;
}

TEST(Route, TiesGoToTheLowerPredecessorThenTheLowerSlot) {
  // 1 reaches 4 (slot 1) before 2 (slot 2), but level 1 is expanded in ascending order,
  // so 2 claims 9 first.
  Universe u = graph(10, {{1, {4, 2}}, {4, {9}}, {2, {9}}});
  RouteResult r = search(u, 1, 9);
  ASSERT_TRUE(r.found());
  EXPECT_EQ((Route{1, 2, 9}), r.route);

  // Warps are followed before transporter hops: from the player's starbase in 2 the
  // warp reaches 3 although a starbase there is in the list too.
  Universe v = chain(6);
  v.sectors[2].port = kStarbasePortBase + 1;
  v.sectors[3].port = kStarbasePortBase + 2;
  StarbaseRecord own;
  own.owner = kMe;
  TransporterMap m = buildTransporterMap(v, kMe, 1000, false, [&](int) { return own; });
  EXPECT_EQ((Route{2, 3, 4}), search(v, 2, 4, {}, &m).route);

  // Longer routes lose to shorter ones whatever their numbers.
  Universe w = graph(10, {{1, {2, 9}}, {2, {3}}, {3, {10}}, {9, {10}}});
  EXPECT_EQ((Route{1, 9, 10}), search(w, 1, 10).route);
}

TEST(Route, EighteenHopsAreFoundNineteenAreNot) {
  Universe u = chain(25);
  RouteResult r18 = search(u, 1, 19);
  ASSERT_TRUE(r18.found());
  EXPECT_EQ(19u, r18.route.size());
  for (size_t k = 0; k < r18.route.size(); ++k) EXPECT_EQ(k + 1, r18.route[k]);
  RouteResult r19 = search(u, 1, 20);
  EXPECT_EQ(RouteOutcome::noRoute, r19.outcome);
  EXPECT_TRUE(r19.route.empty());
  // A destination nothing leads to, and one in a cut-off part of the graph.
  EXPECT_EQ(RouteOutcome::noRoute, search(graph(5, {{1, {2}}, {2, {1}}}), 1, 4).outcome);
}

TEST(Route, ExcludedSectorsAreNeverExpanded) {
  // The short way passes 3; with 3 excluded the route goes round by 5 and 6.
  Universe u = graph(10, {{1, {3, 5}}, {3, {4}}, {5, {6}}, {6, {4}}});
  EXPECT_EQ((Route{1, 3, 4}), search(u, 1, 4).route);
  EXPECT_EQ((Route{1, 5, 6, 4}), search(u, 1, 4, {0, 3, 0, 0, 0}).route);
  // With the only way excluded there is none.
  EXPECT_EQ(RouteOutcome::noRoute, search(u, 1, 4, {3, 6}).outcome);
  // An excluded start or destination gives "No solution." at once.
  EXPECT_EQ(RouteOutcome::excluded, search(u, 1, 4, {4}).outcome);
  EXPECT_EQ(RouteOutcome::excluded, search(u, 1, 4, {0, 0, 0, 0, 1}).outcome);
}

TEST(Route, WarpsBeyondTheUniverseAreSkipped) {
  Universe u = graph(6, {{1, {9999, 7, 0, 3}}, {3, {65535, 6}}});
  RouteResult r = search(u, 1, 6);
  ASSERT_TRUE(r.found());
  EXPECT_EQ((Route{1, 3, 6}), r.route);
  // A sector table shorter than the universe's count: the missing sectors lead nowhere.
  Universe v = graph(6, {{1, {2}}, {2, {6}}});
  v.numSectors = 8;
  v.sectors[2].warps[2] = 8;
  EXPECT_EQ((Route{1, 2, 6}), search(v, 1, 6).route);
  EXPECT_EQ(RouteOutcome::noRoute, search(v, 1, 8).outcome);
  EXPECT_EQ(RouteOutcome::noRoute, search(v, 0, 6).outcome);
}

TEST(Route, SafetyFlagSeesHostileProgramZeroForcesAfterTheStart) {
  Universe u = chain(6);
  u.users[2].active = 1;
  u.teams[1].members[1] = kMe;
  u.teams[1].members[2] = 2;
  u.teams[1].memberCount = 2;
  auto at = [&](int s) -> SectorRecord& { return u.sectors[static_cast<size_t>(s)]; };

  EXPECT_TRUE(search(u, 1, 5).safe);
  at(1).fighters = 500;  // the start does not count
  at(1).fighterProgram = 3;
  EXPECT_TRUE(search(u, 1, 5).safe);
  at(3).fighters = 10;
  at(3).fighterProgram = 2;  // a team-mate's
  at(4).mines = 5;
  at(4).mineProgram = 101;  // mode 1 is no guard
  at(5).fighters = 0;
  at(5).fighterProgram = 9;  // an empty stack
  EXPECT_TRUE(search(u, 1, 5).safe);
  at(4).mineProgram = 98;  // the Cabal's mines
  EXPECT_FALSE(search(u, 1, 5).safe);
  at(4).mineProgram = 0;  // nobody's: hostile too
  EXPECT_FALSE(search(u, 1, 5).safe);
  at(4).mines = 0;
  at(5).fighters = 1;  // the destination counts
  EXPECT_FALSE(search(u, 1, 5).safe);
  EXPECT_TRUE(search(u, 1, 4).safe);
}

// A universe with starbases: sector 2 holds starbase 1 (the player's), sector 8
// starbase 2 (price 900), sector 12 starbase 3 (price 1500), sector 15 starbase 4
// (price 64000); the sectors are a chain 1 -> 2 -> ... -> 20.
struct Bases {
  Bases() : u(chain(20)) {
    put(2, 1, kMe, 5000);
    put(8, 2, 7, 900);
    put(12, 3, 7, 1500);
    put(15, 4, 7, 64000);
  }
  void put(int sector, int n, int owner, uint16_t price) {
    u.sectors[static_cast<size_t>(sector)].port = static_cast<int16_t>(kStarbasePortBase + n);
    bases[n].active = 1;
    bases[n].owner = static_cast<uint8_t>(owner);
    bases[n].transportPrice = price;
  }
  TransporterMap map(uint16_t limit, bool teleporter = false) {
    return buildTransporterMap(u, kMe, limit, teleporter, [&](int n) {
      ++reads[n];
      return bases[n];
    });
  }
  Universe u;
  std::map<int, StarbaseRecord> bases;
  std::map<int, int> reads;
};

TEST(Route, TransporterListHoldsPort5ThenStarbasesWithThePlayersPrices) {
  Bases b;
  b.u.sectors[6].port = 5;
  b.u.sectors[9].port = 5;  // only the first port-5 sector counts
  b.u.sectors[17].port = kStarbasePortBase + 201;  // not a starbase number
  b.u.sectors[18].port = kStarbasePortBase + 3;    // a second sector naming starbase 3
  TransporterMap m = b.map(1000);
  ASSERT_EQ(6u, m.links.size());
  const std::vector<std::pair<int, int>> expected{{0, 6}, {1, 2}, {2, 8}, {3, 12}, {4, 15}, {3, 18}};
  const std::vector<int> prices{0, 0, 900, 1500, 64000, 1500};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, m.links[i].starbase) << i;
    EXPECT_EQ(expected[i].second, m.links[i].sector) << i;
    EXPECT_EQ(prices[i], m.links[i].price) << i;
  }
  EXPECT_EQ(6, m.federationSector);
  EXPECT_EQ(1, b.reads[3]);  // each starbase is read once
  EXPECT_EQ(0, b.reads[201]);
  // Which starbases send ships on: the player's, and those cheaper than 64000.
  EXPECT_EQ(1, m.sendsFrom[2]);
  EXPECT_EQ(1, m.sendsFrom[8]);
  EXPECT_EQ(0, m.sendsFrom[15]);
  EXPECT_EQ(0, m.sendsFrom[17]);
}

TEST(Route, TransporterListStopsAt200Entries) {
  Universe u = chain(500);
  for (int s = 1; s <= 250; ++s) u.sectors[static_cast<size_t>(s)].port = static_cast<int16_t>(kStarbasePortBase + 1 + s % 200);
  u.sectors[300].port = 5;
  TransporterMap m = buildTransporterMap(u, kMe, 1000, false, [](int) { return StarbaseRecord{}; });
  ASSERT_EQ(200u, m.links.size());
  EXPECT_EQ(300, m.links[0].sector);
  EXPECT_EQ(199, m.links.back().sector);
  EXPECT_EQ(1, m.sendsFrom[250]);  // a starbase beyond the list still sends ships on
}

TEST(Route, TransporterHopsRespectThePriceLimit) {
  Bases b;
  // From the player's own starbase in sector 2: every starbase priced within the limit.
  TransporterMap m1000 = b.map(1000);
  RouteResult r = search(b.u, 2, 10, {}, &m1000);
  ASSERT_TRUE(r.found());
  EXPECT_EQ((Route{2, 10002, 9, 10}), r.route);
  EXPECT_EQ((Route{2, 8, 9, 10}), r.sectors);  // the battle-group form
  // 1500 is above the limit, so starbase 3 is flown to.
  TransporterMap m1000b = b.map(1000);
  EXPECT_EQ((Route{2, 10002, 9, 10, 11, 12, 13}), search(b.u, 2, 13, {}, &m1000b).route);
  TransporterMap m1500 = b.map(1500);
  EXPECT_EQ((Route{2, 10003, 13}), search(b.u, 2, 13, {}, &m1500).route);
  // 64000 is closed whatever the limit.
  TransporterMap open = b.map(65534);
  EXPECT_EQ((Route{2, 10003, 13, 14, 15, 16}), search(b.u, 2, 16, {}, &open).route);
  // Without a transporter map it is warps only.
  EXPECT_EQ(RouteOutcome::noRoute, search(b.u, 1, 20).outcome);
}

TEST(Route, WarpsReachBeforeTransportersAndHopsChainOn) {
  Bases b;
  // From 7 the warp reaches 8 first; starbase 2 (900) sends on to starbase 3 only with a
  // limit of 1500, and a hostile starbase at 64000 (15) sends nobody.
  TransporterMap m = b.map(1500);
  RouteResult r = search(b.u, 7, 14, {}, &m);
  ASSERT_TRUE(r.found());
  EXPECT_EQ((Route{7, 8, 10003, 13, 14}), r.route);
  b.u.sectors[15].warps[1] = 0;  // a dead end at the closed starbase
  EXPECT_EQ(RouteOutcome::noRoute, search(b.u, 15, 1, {}, &m).outcome);
}

TEST(Route, TeleporterHopsFromTheStartAndPort5SendsToEveryStarbase) {
  Bases b;
  TransporterMap none = b.map(1000, false);
  EXPECT_EQ(RouteOutcome::noRoute, search(b.u, 19, 9, {}, &none).outcome);
  TransporterMap tele = b.map(1000, true);
  EXPECT_EQ((Route{19, 10002, 9}), search(b.u, 19, 9, {}, &tele).route);
  // The Federation's service at port 5 (sector 5) reaches starbases too.
  b.u.sectors[5].port = 5;
  TransporterMap fed = b.map(1000);
  EXPECT_EQ((Route{4, 5, 10002, 9}), search(b.u, 4, 9, {}, &fed).route);
  // A teleporter from the start can land at port 5's sector: "BASE0".
  b.u.sectors[4].warps[1] = 0;
  TransporterMap tele2 = b.map(1000, true);
  EXPECT_EQ((Route{4, 10000, 6}), search(b.u, 4, 6, {}, &tele2).route);
}

// The search as the rules state it, step by step: every sector of the last level
// expanded in ascending order, every level to the end, no shortcuts.
Route literalSearch(const Universe& u, int from, int to, const std::vector<uint16_t>& excluded,
                    const TransporterMap* t, bool& found) {
  const int n = u.numSectors;
  std::vector<int> pred(static_cast<size_t>(n) + 2, 0), level(pred.size(), 0), link(pred.size(), 255);
  auto isEx = [&](int s) { return std::find(excluded.begin(), excluded.end(), s) != excluded.end(); };
  found = false;
  if (isEx(from) || isEx(to)) return {};
  auto hop = [&](int s, int L) {
    for (const StarbaseLink& l : t->links)
      if (pred[l.sector] == 0 && l.price <= t->priceLimit && l.price != 64000) {
        pred[l.sector] = s;
        level[l.sector] = L;
        link[l.sector] = l.starbase;
      }
  };
  auto expand = [&](int s, int L) {
    if (isEx(s)) return;
    for (int k = 1; k <= 8; ++k) {
      int w = u.sectors[static_cast<size_t>(s)].warps[k];
      if (w != 0 && w <= n && pred[w] == 0) {
        pred[w] = s;
        level[w] = L;
        link[w] = 255;
      }
    }
    if (t && !t->links.empty() && (t->sendsFrom[s] || s == t->federationSector)) hop(s, L);
  };
  pred[from] = n + 1;
  int L = 1;
  expand(from, L);
  if (t && t->teleporter) hop(from, L);
  while (pred[to] == 0 && L < 18) {
    ++L;
    for (int s = 1; s <= n; ++s)
      if (level[s] == L - 1 && pred[s] != 0 && s != from) expand(s, L);
  }
  if (pred[to] == 0) return {};
  found = true;
  Route r(static_cast<size_t>(L) + 1);
  r[0] = static_cast<uint16_t>(from);
  int at = to;
  for (int k = L; k >= 1; --k) {
    r[static_cast<size_t>(k)] = static_cast<uint16_t>(link[at] == 255 ? at : 10000 + link[at]);
    at = pred[at];
  }
  return r;
}

TEST(Route, BothSearchesAgreeWithTheStepByStepSearchOnRandomUniverses) {
  SeededRandom random(77);
  for (int round = 0; round < 4; ++round) {
    const int n = 600;
    std::map<int, std::vector<int>> warps;
    for (int s = 1; s <= n; ++s) {
      const int count = 1 + random.below(3);  // sparse, so routes are long and ties common
      for (int k = 0; k < count; ++k) warps[s].push_back(1 + random.below(n + 20));  // some lead nowhere
    }
    Universe u = graph(n, warps);
    for (int b = 1; b <= 12; ++b) u.sectors[static_cast<size_t>(1 + random.below(n))].port = static_cast<int16_t>(kStarbasePortBase + b);
    u.sectors[static_cast<size_t>(1 + random.below(n))].port = 5;
    std::map<int, StarbaseRecord> bases;
    for (int b = 1; b <= 12; ++b) {
      bases[b].owner = static_cast<uint8_t>(b % 3 == 0 ? kMe : 7);
      bases[b].transportPrice = static_cast<uint16_t>(b % 4 == 0 ? 64000 : 300 * b);
    }
    const TransporterMap map = buildTransporterMap(u, kMe, 2000, round % 2 == 1, [&](int b) { return bases[b]; });
    const std::vector<uint16_t> excluded{static_cast<uint16_t>(1 + random.below(n)), 0,
                                         static_cast<uint16_t>(1 + random.below(n))};
    RouteFinder finder;
    const RouteIndex index(u);
    int foundCount = 0, hopCount = 0, tried = 0;
    for (int pair = 0; pair < 300; ++pair) {
      const int from = 1 + random.below(n), to = 1 + random.below(n);
      if (from == to) continue;
      const TransporterMap* t = pair % 2 ? &map : nullptr;
      bool found = false;
      const Route expected = literalSearch(u, from, to, {excluded.begin(), excluded.end()}, t, found);
      const RouteResult r = finder.find(u, kMe, from, to, excluded, t);
      ASSERT_EQ(found, r.found()) << from << " -> " << to;
      ASSERT_EQ(expected, r.route) << from << " -> " << to;
      const RouteResult both = finder.find(u, kMe, from, to, excluded, t, &index);
      ASSERT_EQ(expected, both.route) << from << " -> " << to << " from both ends";
      ++tried;
      foundCount += found;
      for (size_t k = 1; k < r.route.size(); ++k) hopCount += r.route[k] >= 10000;
    }
    // Both outcomes and transporter hops occur, so the comparison means something.
    EXPECT_GT(foundCount, tried / 4);
    EXPECT_LT(foundCount, tried);
    EXPECT_GT(hopCount, 10);
  }
}

TEST(Route, ListingShowsBasesAndDropsTheLastDash) {
  EXPECT_EQ(" 12 - 13 - BASE4 - 27 ", routeText({12, 13, 10004, 27}));
  EXPECT_EQ(" 4 - BASE0 - 6 ", routeText({4, 10000, 6}));
  EXPECT_EQ(" 7 ", routeText({7}));
  EXPECT_EQ("", routeText({}));
}

// The game's own search: the current player's devices, the session's excluded sectors
// and the starbase file, with the messages of a failed search.
class FindRouteTest : public GameTest {
 protected:
  FindRouteTest() : me(addPlayer(kMe, "JOHN SMITH", "JOHNNY", 1)) { enter(kMe); }
  UserRecord& me;
};

TEST_F(FindRouteTest, MessagesOfAFailedSearch) {
  auto c = ctx();
  RouteResult r = findRoute(c, 1, 5);
  EXPECT_EQ((Route{1, 2, 3, 4, 5}), r.route);
  EXPECT_EQ("", text());
  EXPECT_FALSE(findRoute(c, 1, 20).found());  // 19 hops
  EXPECT_EQ("No Solution!!!!\n", text());
  mark();
  session.excludedSectors = {0, 0, 3, 0, 0};
  EXPECT_FALSE(findRoute(c, 1, 5).found());
  EXPECT_EQ("No Solution!!!!\n", textSinceMark());
  mark();
  session.excludedSectors = {5, 0, 0, 0, 0};
  EXPECT_FALSE(findRoute(c, 1, 5).found());
  EXPECT_EQ("No solution.\n", textSinceMark());
}

TEST_F(FindRouteTest, TheSbAwareAutopilotUsesTheStarbaseFile) {
  StarbaseRecord base;
  base.active = 1;
  base.owner = 7;
  base.transportPrice = 500;
  files.writeStarbase(3, base);
  universe.sectors[18].port = kStarbasePortBase + 3;
  auto c = ctx();
  // Without the device, or with it damaged or switched off (65535), warps only.
  EXPECT_FALSE(findRoute(c, 1, 20).found());
  ASSERT_TRUE(installDevice(me, kSbAwareAutopilot));
  ASSERT_TRUE(installDevice(me, kStarbaseTeleporter));
  EXPECT_EQ(65535, me.deviceData[1]);
  EXPECT_FALSE(findRoute(c, 1, 20).found());
  me.deviceData[1] = 500;
  me.deviceDamage[1] = 3;
  EXPECT_FALSE(findRoute(c, 1, 20).found());
  me.deviceDamage[1] = 0;
  EXPECT_EQ((Route{1, 10003, 19, 20}), findRoute(c, 1, 20).route);
  // The highest-numbered working autopilot sets the limit.
  ASSERT_TRUE(installDevice(me, kSbAwareAutopilot));
  me.deviceData[3] = 499;  // starbase 3 is too dear now: the Federation's port 5 it is
  Route viaPort5{1, 10000};
  for (uint16_t n = 6; n <= 20; ++n) viaPort5.push_back(n);
  EXPECT_EQ(viaPort5, findRoute(c, 1, 20).route);
}

}  // namespace
}  // namespace vx::test
