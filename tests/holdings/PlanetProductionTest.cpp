// The planets' daily production: stocks, growth, fighter and mine production, cloaks
// and stun mines, the limits, and the owners' production reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holdings/Planets.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

// Each test sets up planet records, runs production through the fixture and compares both the
// changed records and the exact report lines sent to the owners. A run adds the current rates to
// the stocks, then derives the next rates from the new stocks and rates, so a test must set
// everything it depends on before calling produce().
const std::vector<std::string> kHeader = {
    "Planet production report:",
    "Sect  Name            Equ       Org       Ore       Fighter  Mines  Clk  Stn",
    "----  --------------  --------  --------  --------  -------  -----  ---  ---",
};

// Comparing the whole vector also pins the line count, so a repeated header or a stray row fails
// the test.
std::vector<std::string> withHeader(const std::vector<std::string>& lines) {
  std::vector<std::string> out = kHeader;
  out.insert(out.end(), lines.begin(), lines.end());
  return out;
}

class PlanetProductionTest : public PlanetTest {
 protected:
  void produce() {
    auto c = ctx();
    producePlanets(c);
  }
};

TEST_F(PlanetProductionTest, StocksGrowAndLargeStocksRaiseProduction) {
  PlanetRecord& p = makePlanet(4, kHere, 1, "Vega");
  p.oreProduction = 100;
  p.ore = 1400;  // 1500 after the day's production: 500 above 10 x 100
  p.orgProduction = 10;
  p.org = 0;
  p.eqpProduction = 20;
  p.eqp = 0;
  p.fighterProduction = 3;
  p.fighters = 7;
  p.mineProduction = 2;
  p.mines = 5;
  produce();
  EXPECT_EQ(1500, p.ore);
  // A tenth of the excess is added to the rate: 100 + 500 / 10 = 150. Organics and equipment stay
  // below ten times their rates, so theirs do not move.
  EXPECT_EQ(150, p.oreProduction);
  EXPECT_EQ(10, p.org);
  EXPECT_EQ(10, p.orgProduction);
  EXPECT_EQ(20, p.eqp);
  EXPECT_EQ(20, p.eqpProduction);
  // The stock grows by the old rate, 7 + 3; the rate of 12 checked below counts from the next run.
  EXPECT_EQ(10, p.fighters);
  EXPECT_EQ(7, p.mines);
  // round(20 + 10 / 2 + 150 / 4) = round(62.5) = 63
  EXPECT_EQ(12, p.fighterProduction);
  // The old rate of 2 is replaced, not kept as a minimum.
  EXPECT_EQ(0, p.mineProduction);
  EXPECT_EQ(0, p.cloaks);
  EXPECT_EQ(0, p.stuns);
  // The Equ, Org and Ore columns show the rise in production, here 150 - 100 = 50 for ore, while
  // Fighter shows the new rate.
  EXPECT_EQ(withHeader({"15    Vega                   0         0        50       12      0    0    0"}), newsOf(1));
}

TEST_F(PlanetProductionTest, CloaksStunsAndTheLimits) {
  PlanetRecord& p = makePlanet(4, kHere, 1, "Fortress World Beyond");
  p.eqpProduction = 100000;
  p.orgProduction = 0;
  p.oreProduction = 0;
  p.eqp = p.org = p.ore = 0;
  p.mineProduction = 2000;
  p.cloaks = 1;
  p.stuns = 5;
  produce();
  EXPECT_EQ(30, p.cloaks);   // 1 + 33, held to maxCloaks
  EXPECT_EQ(15, p.stuns);    // 5 + 10
  EXPECT_EQ(1000, p.mines);  // 2000, held to maxMines
  EXPECT_EQ(20000, p.fighterProduction);
  EXPECT_EQ(100, p.mineProduction);
  // MAX marks a stock held at its limit, and Stn shows the 10 gained, not the 15 in stock. The
  // name is cut to 14 characters.
  EXPECT_EQ(withHeader({"15    Fortress World         0         0         0    20000    MAX  MAX   10"}), newsOf(1));

  // With the limits out of the way, the columns show gains instead of MAX.
  universe.general.maxMines = 30000;
  universe.general.maxCloaks = 30000;
  universe.general.maxStuns = 30000;
  p.eqpProduction = 1'000'000;
  p.eqp = 0;
  produce();
  // OVR here is not a reached limit, since the mines stay far below 30000.
  EXPECT_EQ("15    Fortress World         0         0         0   200000    OVR  333  100", newsOf(1).back());
}

TEST_F(PlanetProductionTest, StocksStopAtOneAndAHalfBillion) {
  PlanetRecord& p = makePlanet(4, kHere, 0, "Vega");
  p.ore = 1'499'999'990;
  p.oreProduction = 1000;
  p.fighters = 1'500'000'000;
  p.fighterProduction = 5;
  produce();
  EXPECT_EQ(1'500'000'000, p.ore);
  EXPECT_EQ(1'500'000'000, p.fighters);
  // The excess is taken from the capped stock: (1'500'000'000 - 10 x 1000) / 10 = 149'999'000.
  EXPECT_EQ(149'999'000 + 1000, p.oreProduction);
}

TEST_F(PlanetProductionTest, ReportsGoToPlayersOnlyWithOneHeaderEach) {
  makePlanet(4, kHere, 1, "Vega");
  makePlanet(5, 16, 101, "Rigel");  // mode 1, still player 1's
  makePlanet(6, 17, 2, "Deneb");
  PlanetRecord& lost = makePlanet(7, 18, 1, "Nowhere");
  universe.sectors[18].planet = 0;  // in no sector
  makePlanet(8, 19, kCabal, "Cabal Outpost");
  makePlanet(9, 20, 0, "Nobody's");
  PlanetRecord& gone = makePlanet(10, 11, 1, "Gone");
  gone.active = 0;
  produce();
  EXPECT_EQ(withHeader({"15    Vega                   0         0         0        0      0    0    0",
                        "16    Rigel                  0         0         0        0      0    0    0",
                        "????  Nowhere                0         0         0        0      0    0    0"}),
            newsOf(1));
  EXPECT_EQ(withHeader({"17    Deneb                  0         0         0        0      0    0    0"}), newsOf(2));
  EXPECT_TRUE(newsOf(kCabal).empty());
  // A planet in no sector still produces: 10 + 1 = 11. The excess of 1 over ten times the rate is
  // too small to raise it.
  EXPECT_EQ(11, lost.ore);
  EXPECT_EQ(10, gone.ore);  // a free slot produces nothing
  // Having no owner stops the report, not the production.
  EXPECT_EQ(11, universe.planets[9].ore);
}

}  // namespace
}  // namespace vx::test
