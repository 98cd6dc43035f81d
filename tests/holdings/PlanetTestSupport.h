// A small universe for the planet tests: the current player "JOHNNY" (player 1) in
// sector 15, which holds no port, a rival "JANEY" (player 2), helpers that place
// planets and starbases, run a command over a scripted caller, and read back the
// planet file, the log and the news.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/AuxFiles.h"
#include "data/Save.h"
#include "door/LinkHooks.h"
#include "game/GameContext.h"
#include "holdings/Planets.h"
#include "tests/support/GameFixture.h"

namespace vx::test {

// Counts the link markers a command sets, so every way out can be checked to undo them.
class CountingLink : public LinkHooks {
 public:
  void pushMenu(uint8_t code) override {
    ++pushes;
    codes.push_back(code);
  }
  void popMenu() override { ++pops; }
  void beginScreen(int n) override {
    ++begun;
    screens.push_back(n);
  }
  void endScreen() override { ++ended; }
  int pushes = 0, pops = 0, begun = 0, ended = 0;
  std::vector<int> codes, screens;
};

using Script = std::vector<std::pair<std::string, std::string>>;

class PlanetTest : public GameTest {
 protected:
  static constexpr int kHere = 15;

  PlanetTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", kHere)), rival(addPlayer(2, "JANE DOE", "JANEY", 13)) {
    enter(1);
    door->setLink(&link);
  }

  // An existing planet n in the sector with the program code, stocks 10 and
  // productions 1 (as a genesis device makes them).
  PlanetRecord& makePlanet(int n, int sector, int code, const std::string& name) {
    PlanetRecord& p = universe.planets[n];
    p = PlanetRecord{};
    p.active = 1;
    p.name.set(name);
    p.ore = p.org = p.eqp = 10;
    p.oreProduction = p.orgProduction = p.eqpProduction = 1;
    p.defenseProgram = static_cast<int16_t>(code);
    universe.sectors[static_cast<size_t>(sector)].planet = static_cast<int16_t>(n);
    return p;
  }

  // Starbase n guarding planets in the sector for its owner.
  void makeStarbase(int n, int sector, int owner, int32_t phasers) {
    StarbaseRecord b{};
    b.active = 1;
    b.name.set("Fortress");
    b.owner = static_cast<uint8_t>(owner);
    b.phasers = phasers;
    b.shields = 100;
    b.planetaryProtection = 1;
    files.writeStarbase(n, b);
    universe.sectors[static_cast<size_t>(sector)].port = static_cast<int16_t>(kStarbasePortBase + n);
  }

  // Runs the command with the caller's answers; checks that the link markers balance.
  template <typename F>
  int command(F&& f, const Script& script) {
    for (const auto& [trigger, reply] : script) after(trigger, reply);
    auto c = ctx();
    int rc = run([&] { f(c); });
    EXPECT_EQ(link.pushes, link.pops);
    EXPECT_EQ(link.begun, link.ended);
    EXPECT_FALSE(session.onPlanet);
    return rc;
  }
  int land(const Script& script) { return command(landOnPlanet, script); }
  int create(const Script& script) { return command(createPlanet, script); }

  SectorRecord& here() { return universe.sectors[static_cast<size_t>(session.currentSector)]; }
  std::string log() { return fs.text(kLogFile); }

  // The news lines of a player, in order.
  std::vector<std::string> newsOf(int player) {
    std::vector<std::string> out;
    for (int n = 1; n < files.news.count(); ++n) {
      const UserNewsRecord r = files.news.read(n);
      if (r.player == player) out.push_back(r.text.str());
    }
    return out;
  }

  // Record n of PLANETS6.VX after the planet table is saved.
  std::vector<uint8_t> planetOnDisk(int n) {
    saveTables(files, universe, kPlanetsTable);
    const auto bytes = fs.get(kPlanetsFile);
    EXPECT_TRUE(bytes.has_value());
    if (!bytes || bytes->size() < static_cast<size_t>(n + 1) * PlanetRecord::kSize) return {};
    const auto from = bytes->begin() + static_cast<std::ptrdiff_t>(n * PlanetRecord::kSize);
    return std::vector<uint8_t>(from, from + static_cast<std::ptrdiff_t>(PlanetRecord::kSize));
  }

  // A mine hit with no damage to the ship: 300 + f fighters and 7 + h holds lost.
  void plainHit(int f = 0, int h = 0) { random.add({{25, 0}, {100, 50}, {100, 50}, {200, f}, {6, h}}); }
  // n draws of below(100) giving the value.
  void draws100(int n, int value) {
    for (int i = 0; i < n; ++i) random.add(100, value);
  }

  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }

  static constexpr const char* kCommandPrompt = "Planet command ? ";
  static constexpr const char* kForce = "Do you wish to force landing (Y/N) ?";

  CountingLink link;
  UserRecord& me;
  UserRecord& rival;
};

}  // namespace vx::test
