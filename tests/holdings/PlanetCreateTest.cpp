// Making a planet with a genesis device: the new record on disk, the name as typed,
// and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "holdings/Planets.h"
#include "tests/holdings/PlanetTestSupport.h"

namespace vx::test {
namespace {

constexpr const char* kName = "What do you want to name it ? ";

class PlanetCreateTest : public PlanetTest {
 protected:
  // Two devices rather than one, so a test can tell a device spent (1 left) from a refusal that
  // cost nothing (2 left).
  PlanetCreateTest() { me.genesisDevices = 2; }
};

TEST_F(PlanetCreateTest, AGenesisDeviceMakesAPlanetInTheFirstFreeSlot) {
  EXPECT_EQ(-1, create({{kName, "  new terra  \r"}}));
  const std::string t = text();
  // find() must return 0, so the output has to begin with these lines; the final ">" stands below
  // the name prompt on a line of its own.
  EXPECT_EQ(0u, t.find("<Create planet>\nYour planet has been created. What do you want to name it ? \n>"));
  EXPECT_EQ(1, me.genesisDevices);
  EXPECT_EQ(2, here().planet);  // planet 1 is Earth
  EXPECT_EQ("    Johnny made a planet: New Terra\r\n", log());
  EXPECT_EQ((std::vector<int>{15}), link.codes);
  EXPECT_EQ(0, me.turnsLeft - universe.general.turnsPerDay);  // no turn is charged

  // The record is 78 bytes: the active byte, a length byte with 30 name bytes, ten 4-byte numbers
  // and three 2-byte ones, low byte first. The 9 counts the letters and the space of "New Terra",
  // and the unused name bytes are zero.
  const std::vector<uint8_t> expected = {
      0x01,                                                                   // active
      0x09, 'N', 'e', 'w', ' ', 'T', 'e', 'r', 'r', 'a', 0, 0, 0, 0, 0, 0,    // name
      0,    0,   0,   0,   0,   0,   0,   0,   0,   0,   0, 0, 0, 0, 0,       //
      0x00, 0x00, 0x00, 0x00,                                                 // fighters
      0x00, 0x00, 0x00, 0x00,                                                 // fighterProduction
      0x0A, 0x00, 0x00, 0x00,                                                 // ore
      0x0A, 0x00, 0x00, 0x00,                                                 // org
      0x0A, 0x00, 0x00, 0x00,                                                 // eqp
      0x01, 0x00, 0x00, 0x00,                                                 // oreProduction
      0x01, 0x00, 0x00, 0x00,                                                 // orgProduction
      0x01, 0x00, 0x00, 0x00,                                                 // eqpProduction
      0x00, 0x00, 0x00, 0x00,                                                 // mines
      0x00, 0x00, 0x00, 0x00,                                                 // mineProduction
      0x01, 0x00,                                                             // defenseProgram
      0x00, 0x00,                                                             // cloaks
      0x00, 0x00,                                                             // stuns
  };
  EXPECT_EQ(expected, planetOnDisk(2));
}

TEST_F(PlanetCreateTest, AReusedSlotIsOverwrittenWhole) {
  PlanetRecord& old = makePlanet(2, 3, 7, "Old Rock");
  // Slot 1 is Earth's, so clearing this flag makes slot 2 the first free one, and the next planet
  // is made on top of the leftovers below.
  old.active = 0;  // collapsed: the rest of the record stayed
  old.fighters = 900;
  old.mines = 40;
  old.cloaks = 5;
  old.stuns = 2;
  // A new planet starts with production 1, so a 0 here at the end would show that the old value
  // survived.
  old.oreProduction = 0;
  universe.sectors[3].planet = 0;
  EXPECT_EQ(-1, create({{kName, "Phoenix\r"}}));
  const PlanetRecord& p = universe.planets[2];
  EXPECT_EQ(1, p.active);
  EXPECT_EQ("Phoenix", p.name.str());
  EXPECT_EQ(0, p.fighters);
  EXPECT_EQ(0, p.mines);
  EXPECT_EQ(0, p.cloaks);
  EXPECT_EQ(0, p.stuns);
  EXPECT_EQ(1, p.oreProduction);
  EXPECT_EQ(1, p.defenseProgram);
}

TEST_F(PlanetCreateTest, NamesAreTrimmedCutAndCapitalised) {
  struct Case {
    std::string typed, stored;
  };
  // Digits and a minus sign are kept as text, since the name is not read as a number. The last
  // case is cut to 30 characters, the X and 29 more.
  const std::vector<Case> cases = {
      {"ALPHA CENTAURI\r", "Alpha Centauri"},
      {"   \r", ""},
      {"\r", ""},
      {"-5\r", "-5"},
      {"70000\r", "70000"},
      {std::string(300, 'x') + "\r", "X" + std::string(29, 'x')},
  };
  // Each case gets a sector of its own, because a sector that already has a planet refuses
  // another.
  int sector = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    me.genesisDevices = 1;
    me.sector = static_cast<uint16_t>(sector);
    enter(1);
    EXPECT_EQ(-1, create({{kName, c.typed}}));
    const int n = here().planet;
    // Stops on a bad number, because n indexes the planet table on the next line.
    ASSERT_TRUE(Universe::isPlanet(n));
    EXPECT_EQ(c.stored, universe.planets[n].name.str());
    ++sector;
  }
}

// An empty script answers no prompt. A create that reached the name prompt would return 0, as in
// the hang-up test, so the -1 shows that the refusal came first.
TEST_F(PlanetCreateTest, Refusals) {
  state.typeAhead = "L;V";
  here().planet = 1;
  EXPECT_EQ(-1, create({}));
  EXPECT_EQ("<Create planet>\nThere is already a planet here! Only 1 planet to a sector.\n", text());
  EXPECT_EQ("", state.typeAhead);
  EXPECT_EQ(2, me.genesisDevices);

  here().planet = 0;
  me.genesisDevices = 0;
  mark();
  EXPECT_EQ(-1, create({}));
  EXPECT_EQ("<Create planet>\nYou have no genesis device!\n", textSinceMark());
  EXPECT_EQ(0, here().planet);
  EXPECT_EQ("", log());
}

TEST_F(PlanetCreateTest, The501stPlanetCannotBeMade) {
  for (int n = 1; n <= kMaxPlanets; ++n) universe.planets[n].active = 1;
  EXPECT_EQ(-1, create({}));
  EXPECT_EQ("<Create planet>\nSorry, There is an excess of planets in the universe. You cannot create one\n", text());
  EXPECT_EQ(2, me.genesisDevices);
  EXPECT_EQ(0, here().planet);
}

TEST_F(PlanetCreateTest, TheLastFreeSlotIsTaken) {
  // "<" instead of "<=" leaves just slot kMaxPlanets free, the upper end of the table.
  for (int n = 1; n < kMaxPlanets; ++n) universe.planets[n].active = 1;
  EXPECT_EQ(-1, create({{kName, "Omega\r"}}));
  EXPECT_EQ(kMaxPlanets, here().planet);
  EXPECT_EQ("Omega", universe.planets[kMaxPlanets].name.str());
}

// The planet is made and the device spent before the name is asked for, so a lost connection still
// leaves planet 2 in the sector. Create then returns 0 instead of -1.
TEST_F(PlanetCreateTest, AHangUpAtTheNamePromptStillPopsTheMenu) {
  EXPECT_EQ(0, create({}));
  EXPECT_EQ(1, link.pushes);
  EXPECT_EQ(2, here().planet);
  EXPECT_EQ(1, me.genesisDevices);
}

}  // namespace
}  // namespace vx::test
