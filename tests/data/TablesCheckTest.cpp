// The start-up checks: broken structure refused by file name, numbers that cannot be
// indexes reported as warnings, and the game lock.
#include <gtest/gtest.h>

#include "data/Lock.h"
#include "data/TablesCheck.h"
#include "tests/data/DataTestSupport.h"

namespace vx {
namespace {

using test::Bytes;
using test::Fixture;
using test::MemFileSystem;

// A complete directory and an empty one both give an empty problem list.
TEST(TablesCheck, AGoodDirectoryPasses) {
  MemFileSystem fs;
  Fixture::standard().install(fs);
  EXPECT_TRUE(checkFileStructure(fs).empty());
  MemFileSystem empty;
  EXPECT_TRUE(checkFileStructure(empty).empty()) << "absent files are created, not refused";
}

TEST(TablesCheck, BrokenStructureIsRefusedNamingTheFile) {
  // Each case spoils one file of a good directory. A size can be wrong in two ways: it is no
  // multiple of the record size (34442 is 101 * 341 + 1), or it gives a record count outside the
  // limits. Sector records include record 0, so 500 records are only 499 sectors and 5002 are
  // 5001, one too few and one too many.
  struct Case {
    std::string file;
    size_t size;
    std::string text;
  } cases[] = {
      {"USERS7.VX", 101 * 341 + 1, "USERS7.VX is damaged: its 34442 bytes are not a whole number of 341-byte records."},
      {"USERS7.VX", 100 * 341, "USERS7.VX is damaged: it holds 100 records; at least 101 are needed."},
      {"SECTORS.VX", 500 * 30, "SECTORS.VX is damaged: it holds 500 records; a universe has 500 to 5000 sectors."},
      {"SECTORS.VX", 5002 * 30, "SECTORS.VX is damaged: it holds 5002 records; a universe has 500 to 5000 sectors."},
      {"GENERAL.VX", 0, "GENERAL.VX is damaged: the file is empty."},
      {"PORTS.VX", 10 * 57, "PORTS.VX is damaged: it holds 10 records; at least 11 are needed."},
      {"PLANETS6.VX", 501 * 78 - 2, "PLANETS6.VX is damaged: its 39076 bytes are not a whole number of 78-byte records."},
      {"TEAMS.VX", 29 * 49, "TEAMS.VX is damaged: it holds 29 records; at least 30 are needed."},
      {"VAULT.VX", 255 * 454, "VAULT.VX is damaged: it holds 255 records; at least 256 are needed."},
      {"USERNEWS.VX", 84, "USERNEWS.VX is damaged: its 84 bytes are not a whole number of 83-byte records."},
      {"SPY.VX", 81, "SPY.VX is damaged: its 81 bytes are not a whole number of 80-byte records."},
      {"MESSAGES.VX", 335, "MESSAGES.VX is damaged: its 335 bytes are not a whole number of 336-byte records."},
      {"STARBA7.VX", 121 * 3 + 5, "STARBA7.VX is damaged: its 368 bytes are not a whole number of 121-byte records."},
  };
  for (const auto& c : cases) {
    MemFileSystem fs;
    Fixture::standard().install(fs);
    fs.put(c.file, Bytes(c.size, 0));
    auto problems = checkFileStructure(fs);
    // Exactly one problem: the other files are still good and must not be blamed.
    ASSERT_EQ(1u, problems.size()) << c.file;
    EXPECT_EQ(c.text, problems[0]);
    EXPECT_TRUE(fs.log.empty()) << "nothing written";
  }
  MemFileSystem fs;
  Fixture::standard().install(fs);
  // 5001 records are 5000 sectors, the upper limit.
  fs.put("SECTORS.VX", Bytes(5001 * 30, 0));
  fs.put("STARBA7.VX", Bytes(150 * 121, 0));
  EXPECT_TRUE(checkFileStructure(fs).empty()) << "5000 sectors, and a short starbase file that opening extends";
}

// Versions are compared as decimal fractions in thousandths, not part by part: "7.36" is 7360 and
// so older than "7.6" with 7600. Empty text and "0000" both give 0, the oldest. Trailing letters,
// a lone point or a second point give no value.
TEST(TablesCheck, DataVersionsAreNumbers) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"7.6", 7600}, {"7.36", 7360}, {"7.04", 7040}, {"0000", 0}, {"", 0}, {"5", 5000},
               {"6.0", 6000}, {"abc", std::nullopt}, {"7.6x", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(c.value, parseDataVersion(c.text)) << c.text;
  GeneralRecord g;
  g.dataVersion.set("X.1");
  EXPECT_EQ("GENERAL.VX is damaged: its data version \"X.1\" is not a number.", checkDataVersion(g).value_or(""));
  g.dataVersion.set("0000");
  EXPECT_FALSE(checkDataVersion(g));
}

// Plants eight bad numbers, one per kind, in files of correct size. Loading must succeed, each
// number must be warned about, and the accessors must refuse to use it as an index.
TEST(TablesCheck, NumbersThatCannotBeIndexesAreWarnedAboutAndGuarded) {
  MemFileSystem fs;
  Fixture fx = Fixture::standard();
  // Sector n starts at n * 30 with two-byte warps, so slot 3 is at +4.
  Bytes& sec = fx.files["SECTORS.VX"];
  test::w16(sec, 12 * 30 + 4, 9000);   // sector 12, warp slot 3
  test::w16(sec, 13 * 30 + 16, 501);   // planet
  test::w16(sec, 14 * 30 + 18, 21);    // port beyond the 20 of the file
  // Port numbers above 10000 mean starbases: 10201 is starbase 201.
  test::w16(sec, 15 * 30 + 18, 10201); // starbase 201
  test::w16(sec, 16 * 30 + 24, -3);    // fighter program
  Bytes& teams = fx.files["TEAMS.VX"];
  // Team records have no record 0: team 3 is at 2 * 49, unlike sectors, players and starbases,
  // which start at n times their size.
  teams[2 * 49 + 39] = 9;              // team 3 member count
  Bytes& users = fx.files["USERS7.VX"];
  // Device slots are two bytes each from +231, so slot 3 is at +235.
  test::w16(users, 4 * 341 + 231 + 2 * 2, 101);  // player 4, device slot 3
  Bytes& bases = fx.files["STARBA7.VX"];
  bases[7 * 121 + 89] = 100;           // starbase 7 owner
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadUsers(files, u);
  loadSectors(files, u);
  loadPlanets(files, u);
  loadTeams(files, u);
  // The port count and the starbase owners are taken from the open files and not from the
  // universe, so both must be open before the warnings are collected.
  files.openPorts();
  files.openStarbases();
  auto warnings = indexWarnings(u, files);
  const std::vector<std::string> expected = {
      "Warning: SECTORS.VX sector 12: warp 3 leads to 9000, beyond the 500 sectors.",
      "Warning: SECTORS.VX sector 13: planet 501 is no planet number.",
      "Warning: SECTORS.VX sector 14: port 21 is neither a port of PORTS.VX nor a starbase.",
      "Warning: SECTORS.VX sector 15: port 10201 is neither a port of PORTS.VX nor a starbase.",
      "Warning: SECTORS.VX sector 16: fighter program -3 is negative.",
      "Warning: TEAMS.VX team 3: member count 9 is above 4.",
      "Warning: USERS7.VX player 4: device slot 3 holds device 101, beyond 100.",
      "Warning: STARBA7.VX starbase 7: owner 100 is not a player number.",
  };
  // The order is fixed as well: sectors, teams, players, then starbases.
  EXPECT_EQ(expected, warnings);
  // A limit of 2 gives three lines, because the count of the remaining 8 - 2 = 6 is added after
  // them.
  EXPECT_EQ(3u, indexWarnings(u, files, 2).size()) << "two lines and a count of the rest";
  EXPECT_EQ("Warning: 6 more numbers out of range.", indexWarnings(u, files, 2).back());

  // The guards: each bad number reads as "none".
  EXPECT_EQ(0, u.warpTarget(u.sectors[12], 3));
  EXPECT_EQ(nullptr, u.planetAt(u.sectors[13].planet));
  EXPECT_FALSE(portOf(u.sectors[14], files.portCount()));
  EXPECT_FALSE(starbaseOf(u.sectors[15]));
  // Port 20 is the last in the file and still valid, so the guard cuts off at 21 and not before.
  EXPECT_EQ(20, portOf(u.sectors[20], files.portCount()).value_or(0));
  // A member count is cut to the four places a team has instead of being read as none.
  EXPECT_EQ(4, validMemberCount(u.teams[3]));
}

// While the first lock object lives, a second attempt gets no lock and has inUse set, which tells
// a held lock from another failure. Destroying the object frees the directory for the next holder.
TEST(GameLock, ASecondHolderIsRefused) {
  MemFileSystem fs;
  GameLockResult first = lockGameDirectory(fs);
  ASSERT_NE(nullptr, first.lock);
  GameLockResult second = lockGameDirectory(fs);
  EXPECT_EQ(nullptr, second.lock);
  EXPECT_TRUE(second.inUse);
  EXPECT_STREQ("The game is in use, please try again later.", kGameInUseText);
  first.lock.reset();
  EXPECT_NE(nullptr, lockGameDirectory(fs).lock);
}

}  // namespace
}  // namespace vx
