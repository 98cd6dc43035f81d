// The data files under the real vexion: the write-back at the end of a run, an
// interrupted save completed or thrown away by the next start, damaged files refused by
// name without a byte changed, and out-of-range numbers reported as warnings.
#include <gtest/gtest.h>

#include <map>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

const char* const kTables[] = {"USERS7.VX", "GENERAL.VX", "SECTORS.VX", "PLANETS6.VX", "TEAMS.VX"};
const char* const kDataFiles[] = {"USERS7.VX", "GENERAL.VX", "SECTORS.VX", "PLANETS6.VX", "TEAMS.VX", "PORTS.VX",
                                  "STARBA7.VX", "VAULT.VX",  "USERNEWS.VX", "SPY.VX",     "LOG.VX"};

// A game directory after a first start (universe created) that ended with "E".
void createUniverse(TempDir& dir) {
  dir.seedDefaults();
  auto vexion = startVexion(dir, {"/S"}, {"VEXION_SEED=7"});
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->send("E\r");
  ASSERT_EQ(0, vexion->waitExit());
}

std::map<std::string, std::string> dataFiles(const TempDir& dir) {
  std::map<std::string, std::string> out;
  for (const char* name : kDataFiles) out[name] = dir.read(name);
  return out;
}

void setU16(std::string& bytes, size_t off, int v) {
  bytes.at(off) = static_cast<char>(v & 0xFF);
  bytes.at(off + 1) = static_cast<char>((v >> 8) & 0xFF);
}

// The records of a table file whose first byte (`active`) was 0 before: byte for byte
// the same now, and the file the same size.
void expectInactiveRecordsKept(const std::string& before, const std::string& now, size_t size, const char* name) {
  ASSERT_EQ(before.size(), now.size()) << name;
  for (size_t at = 0; at + size <= before.size(); at += size) {
    if (before[at] != 0) continue;
    EXPECT_EQ(before.substr(at, size), now.substr(at, size)) << name << " record " << at / size;
  }
}

TEST(DataE2e, TheEndOfARunWritesTheTablesBackByteForByte) {
  TempDir dir;
  createUniverse(dir);
  auto before = dataFiles(dir);
  // The daily run (stopped early: the new game has no players) gives the powers their
  // turns and the planets their production; everything else is written back unchanged.
  auto vexion = startVexion(dir, {"/M"});
  EXPECT_TRUE(vexion->expectText("Standby, Returning to bbs...........", 15000)) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit());
  for (const char* t : kTables) {
    std::string now = dir.read(t);
    if (std::string(t) == "TEAMS.VX") {
      EXPECT_EQ(30u * 49, now.size()) << "the save writes exactly 30 teams";
      EXPECT_EQ(before[t].substr(0, 30 * 49), now);
    } else if (std::string(t) == "USERS7.VX") {
      ASSERT_EQ(before[t].size(), now.size());
      for (int n = 97; n <= 99; ++n) now.replace(n * 341 + 1, 2, before[t].substr(n * 341 + 1, 2));  // turnsLeft
      EXPECT_EQ(before[t], now) << t;
    } else if (std::string(t) == "PLANETS6.VX") {
      expectInactiveRecordsKept(before[t], now, 78, t);
    } else {
      EXPECT_EQ(before[t], now) << t;
    }
  }
  EXPECT_FALSE(dir.exists("SAVE.VXJ"));
  EXPECT_FALSE(dir.exists("USERS7.VX.new"));
}

TEST(DataE2e, AnInterruptedSaveIsFinishedOrThrownAwayByTheNextStart) {
  TempDir dir;
  createUniverse(dir);
  std::string users = dir.read("USERS7.VX");
  users[5 * 341 + 36] = 'Q';  // a changed byte in player 5's alias
  dir.write("USERS7.VX.new", users);
  dir.write("SAVE.VXJ", "VEXTRION SAVE\r\nUSERS7.VX\r\nEND\r\n");
  const std::string general = dir.read("GENERAL.VX");
  dir.write("GENERAL.VX.new", "half a general record");
  auto vexion = startVexion(dir, {"/S"});
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
  EXPECT_EQ(users, dir.read("USERS7.VX")) << "the committed set was completed";
  EXPECT_EQ(general, dir.read("GENERAL.VX")) << "a leftover outside the set was thrown away";
  EXPECT_FALSE(dir.exists("SAVE.VXJ"));
  EXPECT_FALSE(dir.exists("USERS7.VX.new"));
  EXPECT_FALSE(dir.exists("GENERAL.VX.new"));

  dir.write("TEAMS.VX.new", std::string(30 * 49, 'x'));
  dir.write("SAVE.VXJ", "VEXTRION SAVE\r\nTEAMS.VX\r\n");  // cut short: never committed
  const std::string teams = dir.read("TEAMS.VX");
  vexion = startVexion(dir, {"/S"});
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
  EXPECT_EQ(teams, dir.read("TEAMS.VX"));
  EXPECT_FALSE(dir.exists("TEAMS.VX.new"));
}

TEST(DataE2e, ADamagedFileIsNamedAndNothingChanges) {
  TempDir dir;
  createUniverse(dir);
  dir.write("PLANETS6.VX", dir.read("PLANETS6.VX") + "x");
  auto before = dataFiles(dir);
  auto vexion = startVexion(dir, {"/S"});
  EXPECT_TRUE(vexion->expectText("PLANETS6.VX is damaged", 15000)) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit(10000));
  EXPECT_EQ(before, dataFiles(dir));
}

TEST(DataE2e, NumbersOutOfRangeAreWarnedAboutAndTheGameStillOpens) {
  TempDir dir;
  createUniverse(dir);
  std::string sectors = dir.read("SECTORS.VX");
  setU16(sectors, 12 * 30 + 14, 9000);  // sector 12, warp slot 8
  dir.write("SECTORS.VX", sectors);
  auto vexion = startVexion(dir, {"/S"});
  EXPECT_TRUE(vexion->expectText("Warning: SECTORS.VX sector 12: warp 8 leads to 9000", 15000)) << vexion->describe();
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
  EXPECT_EQ(sectors, dir.read("SECTORS.VX")) << "the warning repairs nothing by itself";
}

}  // namespace
}  // namespace vx::test
