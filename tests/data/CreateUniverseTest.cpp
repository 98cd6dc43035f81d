/*
 * Pins down how a new universe is built, from single port records up to whole sector tables. Small
 * cases feed a scripted list of draws, each a range and its result, so the order and range of the
 * random calls are tested along with the values they lead to. Larger cases run real seeds at 500,
 * 2000 and 5000 sectors and check rules that must hold whatever was drawn. Draw order matters
 * throughout, because one random source is passed from step to step and an extra draw would shift
 * everything after it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/CreateUniverse.h"
#include "tests/support/ScriptedRandom.h"

namespace vx {
namespace {

using test::ScriptedRandom;

// A seeded source that also records the n of every draw.
class RecordingRandom : public Random {
 public:
  explicit RecordingRandom(uint64_t seed) : inner_(seed) {}
  // The range is noted before the draw is passed on, so ns keeps call order and the results are
  // those of a plain SeededRandom with the same seed.
  int below(int n) override {
    ns.push_back(n);
    return inner_.below(n);
  }
  std::vector<int> ns;

 private:
  SeededRandom inner_;
};

TEST(CreatePorts, DrawOrderAndRanges) {
  // Class is draw + 1, production 50 + draw and price 100 + draw, with the goods taken as
  // equipment, ore, organics. So 399 gives ore production 449, and stock is ten times that, 4490.
  ScriptedRandom r{{3, 0}, {400, 0}, {400, 399}, {400, 5}, {10, 9}, {10, 0}, {10, 4}};
  PortRecord p = drawPort(r, "Vorn Exchange");
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(p.class_, 1);
  EXPECT_EQ(p.eqpProduction, 50);
  EXPECT_EQ(p.eqp, 500);
  EXPECT_EQ(p.oreProduction, 449);
  EXPECT_EQ(p.ore, 4490);
  EXPECT_EQ(p.orgProduction, 55);
  EXPECT_EQ(p.org, 550);
  EXPECT_EQ(p.eqpPricePct, 109);
  EXPECT_EQ(p.orePricePct, 100);
  EXPECT_EQ(p.orgPricePct, 104);
  EXPECT_EQ(p.name.str(), "Vorn Exchange");
  // The record's bytes, from the port layout.
  std::vector<uint8_t> b = encodeRecord(p);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[1], 13);
  // Little-endian fields whose order differs from the draw order: stocks as equipment 500,
  // organics 550, ore 4490; production as ore 449, equipment 50, organics 55; then 16-bit prices
  // 109, 100 and 104.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 27, b.begin() + 57),
            (std::vector<uint8_t>{0xF4, 0x01, 0, 0, 0x26, 0x02, 0, 0, 0x8A, 0x11, 0, 0, 0xC1, 0x01, 0, 0,
                                  0x32, 0, 0, 0, 0x37, 0, 0, 0, 0x6D, 0, 0x64, 0, 0x68, 0}));
}

TEST(CreatePorts, RecordZeroThenOnePortPerName) {
  ScriptedRandom r;
  // Seven draws serve one port. Record 0 must take none, or Alpha's class would not come from the
  // first pair, where 2 gives class 3.
  for (int i = 0; i < 2; ++i) r.add({{3, 2}, {400, 1}, {400, 2}, {400, 3}, {10, 1}, {10, 2}, {10, 3}});
  std::vector<PortRecord> ports = makePorts({"Alpha", "Beta"}, r);
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0], PortRecord{});
  EXPECT_EQ(ports[1].class_, 3);
  EXPECT_EQ(ports[2].name.str(), "Beta");
  EXPECT_EQ(ports[2].orgPricePct, 103);
}

TEST(PortNames, CutToTwentyFiveAndAtMost1500) {
  std::vector<std::string> names = portNamesFromText("One\r\nA name that is far too long for a port\nThree");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "One");
  // Exactly 25 characters are left. Both line endings are accepted, and the last line needs none.
  EXPECT_EQ(names[1], "A name that is far too lo");
  EXPECT_EQ(names[2], "Three");
  std::string many;
  for (int i = 0; i < 1600; ++i) many += "P" + std::to_string(i) + "\n";
  names = portNamesFromText(many);
  ASSERT_EQ(names.size(), 1500u);
  EXPECT_EQ(names.back(), "P1499");
  // The names are A, an empty one and B. The 0x1A byte ends the text, so " junk" does not become a
  // fourth name.
  EXPECT_EQ(portNamesFromText("A\n\nB\n\x1a junk").size(), 3u);  // an empty line names a port too
}

TEST(PortsNeeded, RoundedShareOfTheSectors) {
  // The results fit a share of 0.2125: 500 gives 106.25, cut to 106, and 5000 gives 1062.5, which
  // goes up to 1063. Rounding halves to even would give 1062 there.
  EXPECT_EQ(portsNeeded(500), 106);
  EXPECT_EQ(portsNeeded(520), 111);  // 110.5 rounds up
  EXPECT_EQ(portsNeeded(2000), 425);
  EXPECT_EQ(portsNeeded(5000), 1063);
}

TEST(WandererSector, InsideEveryUniverse) {
  // Below 2000 sectors the number shrinks in proportion and is chopped: 1859 x 1000 / 2000 is
  // 929.5, giving 929, and 500 sectors give 464.
  EXPECT_EQ(wandererSector(2000), 1859);
  EXPECT_EQ(wandererSector(5000), 1859);
  EXPECT_EQ(wandererSector(1000), 929);
  EXPECT_EQ(wandererSector(500), 464);
}

// A small hand-made table for the dead-end rounds.
std::vector<SectorRecord> starTable(int n) {
  // One entry more than there are sectors, so a sector's number is its index.
  std::vector<SectorRecord> t(static_cast<size_t>(n) + 1);
  return t;
}

// Writes both directions, since cutting a link has to find the way back in the other sector, in
// whatever slot it sits.
void link(std::vector<SectorRecord>& t, int a, int ka, int b, int kb) {
  t[a].warps[ka] = static_cast<uint16_t>(b);
  t[b].warps[kb] = static_cast<uint16_t>(a);
}

TEST(CreateDeadEnds, KeepsTheLastNonEmptyDrawnSlot) {
  std::vector<SectorRecord> t = starTable(500);
  link(t, 50, 1, 49, 1);
  link(t, 50, 2, 51, 1);
  link(t, 50, 5, 300, 8);
  link(t, 50, 8, 400, 3);  // slot 8 is never drawn: always cut
  // The sector is 20 + draw, here 50. The range is 480 because the lowest 20 numbers, 0 to 19, are
  // left out of 500.
  ScriptedRandom r{{480, 30}};
  // Draws 2 (slot 3, empty), 4 (slot 5), then 2 (slot 3, empty) for the rest: slot 5 stays.
  r.add(7, 2);
  r.add(7, 4);
  for (int i = 0; i < 13; ++i) r.add(7, 2);
  std::vector<int> rounds;
  createDeadEnds(t, 500, 1, r, [&](int s) { rounds.push_back(s); });
  // A round uses up its 15 slot draws even after it has found a warp to keep.
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(rounds, std::vector<int>{50});
  EXPECT_EQ(t[50].warps[5], 300);
  EXPECT_EQ(t[300].warps[8], 50);
  for (int k : {1, 2, 3, 4, 6, 7, 8}) EXPECT_EQ(t[50].warps[k], 0) << k;
  EXPECT_EQ(t[49].warps[1], 0);
  EXPECT_EQ(t[51].warps[1], 0);
  EXPECT_EQ(t[400].warps[3], 0);
}

TEST(CreateDeadEnds, RoundWithoutAWarpInTheDrawnSlotsMakesNothing) {
  std::vector<SectorRecord> t = starTable(2500);
  link(t, 1999, 8, 12, 1);
  // With 2500 sectors the range still stops at 2000, so it is 1980 and the highest draw gives
  // sector 1999.
  ScriptedRandom r{{1980, 1979}};
  // The draws pass through 0 to 6 twice and so try slots 1 to 7, while the only warp sits in slot
  // 8. The round must then leave the link whole.
  for (int i = 0; i < 15; ++i) r.add(7, i % 7);
  createDeadEnds(t, 2500, 1, r);
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(t[1999].warps[8], 12);
  EXPECT_EQ(t[12].warps[1], 1999);
}

TEST(CreateDeadEnds, CountOutsideOneToFiftyDrawsNothing) {
  std::vector<SectorRecord> t = starTable(2000);
  ScriptedRandom none;
  createDeadEnds(t, 2000, 0, none);
  createDeadEnds(t, 2000, 51, none);
  createDeadEnds(t, 2000, 60, none);
  EXPECT_EQ(none.drawn(), 0);
  // Fifty is the largest count accepted. The table has no warps, yet each round still takes its 16
  // draws, 800 in total.
  ScriptedRandom fifty;
  for (int i = 0; i < 50; ++i) {
    fifty.add(1980, i);
    for (int k = 0; k < 15; ++k) fifty.add(7, 0);
  }
  createDeadEnds(t, 2000, 50, fifty);
  EXPECT_EQ(fifty.remaining(), 0u);
}

// ---- whole universes on real seeds ----------------------------------------------------

class UniverseInvariants : public ::testing::TestWithParam<int> {};

TEST_P(UniverseInvariants, GraphAndPorts) {
  const int n = GetParam();
  SeededRandom r(20260000 + n);
  std::vector<SectorRecord> t = makeSectors(n, 0, r);
  ASSERT_EQ(t.size(), static_cast<size_t>(n) + 1);
  // Entry 0 is a copy of sector 1, not an empty record.
  EXPECT_EQ(t[0], t[1]);

  // Sector 1 is linked both ways with 2..9.
  for (int s = 2; s <= 9; ++s) {
    EXPECT_EQ(t[1].warps[s - 1], s);
    bool back = false;
    for (int k = 1; k <= 8; ++k) back |= t[s].warps[k] == 1;
    EXPECT_TRUE(back) << s;
  }
  // Every warp lies in range and has a way back, as often as it goes.
  for (int s = 1; s <= n; ++s) {
    for (int k = 1; k <= 8; ++k) {
      const int w = t[s].warps[k];
      if (w == 0) continue;
      // These two must stop the test on failure, because w is used as an index just below.
      ASSERT_GE(w, 1);
      ASSERT_LE(w, n);
      int there = 0, back = 0;
      for (int m = 1; m <= 8; ++m) {
        there += t[s].warps[m] == w;
        back += t[w].warps[m] == s;
      }
      // For a warp to its own sector both counts look at the same slots and cannot differ.
      if (w != s) {
        EXPECT_EQ(there, back) << s << " -> " << w;
      }
    }
  }
  // Ports 1..P, each once, 1..10 in sectors 1..10.
  const int p = portsNeeded(n);
  std::set<int> seen;
  for (int s = 1; s <= n; ++s) {
    const int port = t[s].port;
    if (port == 0) continue;
    EXPECT_TRUE(seen.insert(port).second) << port;
    EXPECT_GE(port, 1);
    EXPECT_LE(port, p);
    if (s <= 10) {
      EXPECT_EQ(port, s);
    }
    if (port > 10) {
      // The draw of random(N - 7) is shifted by 7, which gives sectors 7 to N - 1.
      EXPECT_GE(s, 7);
      EXPECT_LE(s, n - 1);
    }
  }
  // Ports are distinct and lie in 1..p, so a count of p proves that no number is missing.
  EXPECT_EQ(static_cast<int>(seen.size()), p);
  for (int s = 1; s <= n; ++s) {
    EXPECT_EQ(t[s].planet, 0);
    EXPECT_EQ(t[s].fighters, 0);
  }
}

TEST_P(UniverseInvariants, DeadEndsCutOnlyTheirOwnLinks) {
  const int n = GetParam();
  SeededRandom a(77 + n), b(77 + n);
  std::vector<SectorRecord> plain = makeSectors(n, 0, a);
  // The same draws continue into 25 dead-end rounds.
  std::vector<SectorRecord> cut = plain;
  std::vector<SectorRecord> withEnds = makeSectors(n, 25, b);
  std::vector<int> ends;
  createDeadEnds(cut, n, 25, a, [&](int s) { ends.push_back(s); });
  // makeSectors refreshes entry 0 after the dead ends, while createDeadEnds alone does not. The
  // copy is repeated here so the two tables can be compared whole.
  cut[0] = cut[1];
  EXPECT_EQ(cut, withEnds);
  ASSERT_EQ(ends.size(), 25u);
  std::set<int> endSet(ends.begin(), ends.end());
  for (int s : ends) {
    EXPECT_GE(s, 20);
    EXPECT_LE(s, std::min(n, 2000) - 1);
  }
  // A link that lost its way back touches a dead-end sector.
  for (int s = 1; s <= n; ++s) {
    for (int k = 1; k <= 8; ++k) {
      const int w = withEnds[s].warps[k];
      if (w == 0) continue;
      bool back = false;
      for (int m = 1; m <= 8; ++m) back |= withEnds[w].warps[m] == s;
      if (!back) {
        EXPECT_TRUE(endSet.count(s) || endSet.count(w)) << s << " -> " << w;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, UniverseInvariants, ::testing::Values(500, 2000, 5000));

TEST(MakeSectors, DrawRangesInOrder) {
  const int n = 500;
  RecordingRandom r(99);
  makeSectors(n, 3, r);
  size_t i = 0;
  const auto& ns = r.ns;
  // Ports 11..106, one draw of random(N - 7) per try.
  int placed = 0;
  while (i < ns.size() && ns[i] == n - 7) ++i, ++placed;
  EXPECT_GE(placed, portsNeeded(n) - 10);
  // Links and rewiring draw random(N - 1), the rewiring's slot random(2); then the
  // dead ends: random(480) and 15 x random(7) per round.
  const size_t tail = 3 * 16;
  // Also keeps the unsigned subtraction in the loop below from wrapping round.
  ASSERT_GT(ns.size(), i + tail);
  int twos = 0;
  for (size_t k = i; k < ns.size() - tail; ++k) {
    ASSERT_TRUE(ns[k] == n - 1 || ns[k] == 2) << k << ": " << ns[k];
    twos += ns[k] == 2;
  }
  EXPECT_EQ(twos, 250);
  for (size_t round = 0; round < 3; ++round) {
    // Rounds start 16 draws apart: one for the sector, then 15 for slots.
    const size_t at = ns.size() - tail + 16 * round;
    EXPECT_EQ(ns[at], 480);
    for (size_t k = 1; k < 16; ++k) EXPECT_EQ(ns[at + k], 7);
  }
}

TEST(MakeSectors, SameSeedSameUniverse) {
  SeededRandom a(5), b(5), c(6);
  EXPECT_EQ(makeSectors(2000, 10, a), makeSectors(2000, 10, b));
  // Source a has already moved on, so the comparison needs a fresh one with seed 5.
  SeededRandom d(5);
  EXPECT_NE(makeSectors(2000, 10, c), makeSectors(2000, 10, d));
}

}  // namespace
}  // namespace vx
