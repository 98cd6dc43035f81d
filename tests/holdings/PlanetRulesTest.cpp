// Invasion damage and the collapse, called directly.
#include <gtest/gtest.h>

#include <string>

#include "holdings/Planets.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

class PlanetRulesTest : public PlanetTest {
 protected:
  void damage(int planet, int64_t lost) {
    auto c = ctx();
    invasionDamage(c, planet, lost);
  }
};

TEST_F(PlanetRulesTest, InvasionDamageStartsAt2000LostFighters) {
  PlanetRecord& p = makePlanet(4, kHere, 1, "Vega");
  p.oreProduction = 150;
  p.ore = 5000;
  p.orgProduction = 2000;
  p.org = 100;
  p.eqpProduction = -40;  // a damaged record's production is not raised by the damage
  damage(4, 1999);
  EXPECT_EQ("", text());
  EXPECT_EQ(150, p.oreProduction);
  damage(4, 2000);
  EXPECT_EQ("Planet has been damaged by invasion: \n   100 production of ore\n   100 production of organics\n"
            "   0 production of equipment\n",
            text());
  EXPECT_EQ(50, p.oreProduction);
  EXPECT_EQ(500, p.ore);
  EXPECT_EQ(1900, p.orgProduction);
  EXPECT_EQ(100, p.org);
  EXPECT_EQ(-40, p.eqpProduction);
  EXPECT_EQ("    Vega lost : 100 ore, 100 org, 0 eqp production!\r\n", log());
  EXPECT_EQ(1, p.active);
}

TEST_F(PlanetRulesTest, TheThreeSpecialPlanetsTakeNoDamage) {
  for (int n = 1; n <= 3; ++n) {
    PlanetRecord& p = makePlanet(n, 10 + n, kFederation, "Home");
    damage(n, 1'000'000'000);
    EXPECT_EQ(1, p.oreProduction);
    EXPECT_EQ(1, p.active);
  }
  EXPECT_EQ("", text());
}

TEST_F(PlanetRulesTest, DamageThatLeavesNoProductionCollapsesThePlanet) {
  PlanetRecord& p = makePlanet(4, kHere, 1, "Vega");
  universe.sectors[16].planet = 4;  // a damaged universe may name it twice
  const int64_t before = clock.pausedMs();
  damage(4, 1'000'000);
  EXPECT_NE(std::string::npos, text().find("Planetary structure is not holding! Gravitational field collapsing!\n"));
  EXPECT_EQ(500, clock.pausedMs() - before);
  EXPECT_EQ(0, p.active);
  EXPECT_EQ(0, universe.sectors[kHere].planet);
  EXPECT_EQ(0, universe.sectors[16].planet);
  EXPECT_EQ(1, universe.sectors[1].planet);  // Earth stays
  EXPECT_EQ("    Vega lost : 1 ore, 1 org, 1 eqp production!\r\n    Vega destroyed!\r\n", log());
  // Nothing more happens to a planet that is gone, and numbers that name none are ignored.
  damage(4, 1'000'000);
  damage(0, 1'000'000);
  damage(501, 1'000'000);
  EXPECT_EQ("    Vega lost : 1 ore, 1 org, 1 eqp production!\r\n    Vega destroyed!\r\n", log());
}

}  // namespace
}  // namespace vx::test
