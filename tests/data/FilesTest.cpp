// Creating, loading and saving the tables, and the record files kept open in a run.
#include <gtest/gtest.h>

#include <cerrno>

#include "data/Files.h"
#include "data/Save.h"
#include "tests/data/DataTestSupport.h"

namespace vx {
namespace {

using test::Bytes;
using test::Fixture;
using test::MemFileSystem;
using test::r16;
using test::r32;
using test::rstr;

// The first four values match the date the fixture stores in GENERAL.VX. Loading that file with
// this date therefore does not start a new day.
const DateTime kToday{2026, 12, 22, 2, 10, 30, 15, 0};

TEST(Files, NewFilesHaveTheirExactSizesAndDefaults) {
  MemFileSystem fs;
  DataFiles files(fs);
  Universe u;
  createUsers(files, u);
  createGeneral(files, u, "QUILLMARE", kToday);
  createPlanets(files, u);
  createTeams(files, u);
  files.createStarbases();
  files.createVaults();
  files.openNews();
  files.openSpy();

  EXPECT_EQ(Bytes(101 * 341, 0), *fs.get("USERS7.VX"));
  Bytes g = *fs.get("GENERAL.VX");
  ASSERT_EQ(5152u, g.size());
  EXPECT_EQ(250, r16(g, 0));
  EXPECT_EQ(21, r16(g, 2));
  EXPECT_EQ(98, r32(g, 4));
  EXPECT_EQ(27000, r32(g, 16)) << "the reserved number written at creation";
  EXPECT_EQ(200000, r32(g, 52));
  EXPECT_EQ(35000, r32(g, 66));
  EXPECT_EQ(8, r16(g, 80));
  // Company entry i starts at 17 + 65 x i, so 82 is entry 1, and the next two checks read fields
  // 31 and 37 bytes into it. Entry 55 starts at 3592 and ends at 3657, where the next string
  // begins.
  EXPECT_EQ("Genesis, Inc.", rstr(g, 82));
  EXPECT_EQ(5000, r32(g, 82 + 31));
  EXPECT_EQ(250, r32(g, 82 + 37));
  EXPECT_EQ("Amazing Devices, Inc.", rstr(g, 17 + 65 * 5));
  EXPECT_EQ("Genesis, Inc.", rstr(g, 17 + 65 * 55));
  EXPECT_EQ("QUILLMARE", rstr(g, 3657));
  EXPECT_EQ(35, g[4216]);
  EXPECT_EQ(0, g[4222]);
  EXPECT_EQ(2026, r16(g, 4299));
  EXPECT_EQ(12, r16(g, 4301));
  EXPECT_EQ(22, r16(g, 4303));
  EXPECT_EQ(2, r16(g, 4305));
  EXPECT_EQ(1, g[4307]);
  EXPECT_EQ("RANKINGS.VX", rstr(g, 4308));
  EXPECT_EQ(16384, r16(g, 4578));
  EXPECT_EQ("7.6", rstr(g, 4580));
  EXPECT_EQ("7.6", rstr(g, 4585));
  EXPECT_EQ(1137, r16(g, 4716));
  // Three 6-byte reals in a row: 5.0, 99.0 and 10.0, in the encodings that Real48Test lists.
  EXPECT_EQ((Bytes{0x83, 0, 0, 0, 0, 0x20}), Bytes(g.begin() + 4720, g.begin() + 4726));
  EXPECT_EQ((Bytes{0x87, 0, 0, 0, 0, 0x46}), Bytes(g.begin() + 4726, g.begin() + 4732));
  EXPECT_EQ((Bytes{0x84, 0, 0, 0, 0, 0x20}), Bytes(g.begin() + 4732, g.begin() + 4738));
  EXPECT_EQ(100000, r32(g, 4746));       // device 1
  // Device prices are 32-bit values at 4742 + 4 x device, so device 1 is at 4746.
  EXPECT_EQ(250000, r32(g, 4742 + 4 * 53));
  EXPECT_EQ(100000, r32(g, 4742 + 4 * 54));
  // The last four bytes of the 5152-byte record.
  EXPECT_EQ(250, r32(g, 5148));
  for (size_t i = 4223; i < 4285; ++i) ASSERT_EQ(0, g[i]) << "reserved byte " << i;

  Bytes p = *fs.get("PLANETS6.VX");
  ASSERT_EQ(501u * 78, p.size());
  for (int n = 0; n <= 500; ++n) ASSERT_EQ("<None>", rstr(p, static_cast<size_t>(n) * 78 + 1)) << n;
  EXPECT_EQ("<None>", u.planets[500].name.str());
  // A new team file has 31 records, while a later save writes 30, so loading has to accept both
  // lengths.
  EXPECT_EQ(Bytes(31 * 49, 0), *fs.get("TEAMS.VX"));
  EXPECT_EQ(Bytes(201 * 121, 0), *fs.get("STARBA7.VX"));
  EXPECT_EQ(Bytes(256 * 454, 0), *fs.get("VAULT.VX"));
  Bytes news = *fs.get("USERNEWS.VX");
  ASSERT_EQ(83u, news.size());
  EXPECT_EQ(101, r16(news, 0));
  EXPECT_EQ("Player news file.", rstr(news, 2));
  EXPECT_EQ(Bytes(160, 0), *fs.get("SPY.VX"));
  // No temporary name may be left behind once creation is done.
  for (const auto& name : fs.list()) EXPECT_EQ(std::string::npos, name.find(".new")) << name;
}

TEST(Files, AnOlderShortGeneralFileLoadsWithThePresets) {
  MemFileSystem fs;
  // The file stops at 4000, before the version text at 4585 and the date at 4299. Those fields
  // must come from presets or from the day's rollover.
  Bytes g(4000, 0);
  test::w16(g, 0, 123);
  fs.put("GENERAL.VX", g);
  DataFiles files(fs);
  Universe u;
  loadGeneral(files, u, kToday);
  EXPECT_EQ(123, u.general.turnsPerDay) << "the bytes present replace the presets";
  EXPECT_EQ("0000", u.general.dataVersion.str());
  EXPECT_EQ(40, u.general.cabalStayOnHqPlanetPct);
  EXPECT_EQ(10, u.general.cabalAttackTopPlayerPct);
  EXPECT_EQ(1, u.general.autoRelinker);
  EXPECT_EQ(16384, u.general.maxHolds);
  EXPECT_EQ(1137, u.general.cabalBase);
  // The length found on disk is remembered, not the full record size.
  EXPECT_EQ(4000, u.generalFileSize);
  EXPECT_EQ(2026, u.general.lastRunDate[1]) << "a file without a date rolls over to today";

  saveTables(files, u, kGeneralTable);
  Bytes saved = *fs.get("GENERAL.VX");
  EXPECT_EQ(5152u, saved.size()) << "a short file grows to a whole record";
  EXPECT_EQ("0000", rstr(saved, 4585));
}

TEST(Files, TheDayRollsOverOnANewDate) {
  GeneralRecord g;
  g.lastRunDate[1] = 2026;
  g.lastRunDate[2] = 12;
  g.lastRunDate[3] = 21;
  g.minutesToday = 30;
  g.minutesTotal = 100;
  g.timesToday = 4;
  g.timesTotal = 10;
  g.daysActivated = 7;
  // The day's counts move into the totals before they are cleared: 100 + 30 minutes gives 130, and
  // 10 + 4 visits gives 14.
  rollOverDay(g, kToday);
  EXPECT_EQ(22, g.lastRunDate[3]);
  EXPECT_EQ(2, g.lastRunDate[4]);
  EXPECT_EQ(130, g.minutesTotal);
  EXPECT_EQ(0, g.minutesToday);
  EXPECT_EQ(14, g.timesTotal);
  EXPECT_EQ(0, g.timesToday);
  EXPECT_EQ(8, g.daysActivated);
  // The copy already carries today's date, so a second call must leave it alone. Otherwise a
  // restart on the same day would count as another day.
  GeneralRecord same = g;
  same.minutesToday = 5;
  rollOverDay(same, kToday);
  EXPECT_EQ(5, same.minutesToday) << "same date: nothing moves";
}

TEST(Files, TheSectorFileDecidesTheNumberOfSectors) {
  MemFileSystem fs;
  // The fixture writes 1501 records, because record 0 is not a sector. The count is thus the file
  // size divided by 30, less one.
  Fixture::standard(1500).install(fs);
  DataFiles files(fs);
  Universe u;
  loadSectors(files, u);
  EXPECT_EQ(1500, u.numSectors);
  EXPECT_EQ(1499, u.sectors[1500].warps[1]);
  EXPECT_TRUE(u.isSector(1500));
  EXPECT_FALSE(u.isSector(1501));
  // Record 0 exists in the file, yet sector 0 is not handed out.
  EXPECT_EQ(nullptr, u.sectorAt(0));
}

TEST(Files, AShortStarbaseFileIsExtendedWithEmptyRecords) {
  MemFileSystem fs;
  // Patterned bytes make any rewrite of the 150 existing records visible. The 51 added ones must
  // be zero.
  Bytes sb = Fixture::pattern(150 * 121, 3);
  fs.put("STARBA7.VX", sb);
  DataFiles files(fs);
  files.openStarbases();
  Bytes now = *fs.get("STARBA7.VX");
  ASSERT_EQ(201u * 121, now.size());
  EXPECT_TRUE(std::equal(sb.begin(), sb.end(), now.begin())) << "existing records untouched";
  EXPECT_TRUE(std::all_of(now.begin() + 150 * 121, now.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(StarbaseRecord{}, files.readStarbase(200));
}

TEST(Files, TeamsComeFromTheFirstThirtyRecords) {
  for (int records : {30, 31}) {
    MemFileSystem fs;
    Bytes t(static_cast<size_t>(records) * 49, 0);
    // Team files have no record 0: team n is in file record n - 1, so team 30 starts at 29 x 49. A
    // 31st record is ignored on load and dropped by the save.
    test::wstr(t, 29 * 49, "THIRTY");
    if (records == 31) test::wstr(t, 30 * 49, "EXTRA");
    fs.put("TEAMS.VX", t);
    DataFiles files(fs);
    Universe u;
    loadTeams(files, u);
    EXPECT_EQ("THIRTY", u.teams[30].name.str());
    saveTables(files, u, kTeamsTable);
    EXPECT_EQ(30u * 49, fs.get("TEAMS.VX")->size()) << "rewritten with exactly 30 records";
  }
}

TEST(Files, AWholeUniverseRoundTripsByteForByte) {
  MemFileSystem fs;
  Fixture fx = Fixture::standard();
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadUsers(files, u);
  loadGeneral(files, u, kToday);
  loadSectors(files, u);
  loadPlanets(files, u);
  loadTeams(files, u);
  EXPECT_EQ("PLAYER 2", u.users[2].alias.str());
  // 64000 does not fit a signed 16-bit number, so this fails if the field is read as signed.
  EXPECT_EQ(64000, u.users[3].sector);
  EXPECT_EQ("Earth", u.planets[1].name.str());
  EXPECT_EQ(2, u.teams[1].members[2]);
  saveTables(files, u, kAllTables);
  for (const char* name : {"USERS7.VX", "GENERAL.VX", "SECTORS.VX", "PLANETS6.VX", "TEAMS.VX"})
    EXPECT_EQ(fx.files.at(name), *fs.get(name)) << name;

  // One field changes in each of two tables, and the bytes around them must still come from the
  // loaded files.
  u.users[2].credits = 77;
  u.sectors[7].fighters = 5;
  saveTables(files, u, kAllTables);
  Bytes users = *fs.get("USERS7.VX");
  EXPECT_EQ(77, r32(users, 2 * 341 + 87));
  // The alias "PLAYER 2" ends well before this byte, which is still inside the same record.
  // Encoding the record from its fields alone would lose it.
  EXPECT_EQ(0xEE, users[2 * 341 + 35 + 25]) << "a string tail survives";
  EXPECT_EQ(fx.files.at("USERS7.VX")[0], users[0]) << "record 0 stays as it was";
  EXPECT_EQ(5, r32(*fs.get("SECTORS.VX"), 7 * 30 + 20));
}

TEST(Files, RecordFilesMoveWholeRecordsAndRefuseWhatIsNotThere) {
  MemFileSystem fs;
  Fixture::standard().install(fs);
  DataFiles files(fs);
  files.openPorts();
  EXPECT_EQ(20, files.portCount());
  PortRecord p = files.readPort(20);
  EXPECT_EQ("Port 20", p.name.str());
  p.eqp = 12345;
  // Cleared after the open and the read, so the log holds just the one operation that writes the
  // whole record.
  fs.log.clear();
  files.writePort(20, p);
  ASSERT_EQ(1u, fs.log.size());
  EXPECT_EQ(12345, r32(*fs.get("PORTS.VX"), 20 * 57 + 27));

  // Records run from 0 to 20, so 21 is the first one past the end.
  EXPECT_THROW(files.readPort(21), DataError);
  EXPECT_TRUE(files.dataFault()) << "any failure marks the run";
  try {
    files.readStarbase(201);
    FAIL();
  } catch (const DataError& e) {
    EXPECT_EQ("STARBA7.VX", e.file);
    // Failed reads give code 100 and failed writes 101, as the next test shows.
    EXPECT_EQ(100, e.runtimeCode());
    EXPECT_EQ("Data file error (read record 201) on STARBA7.VX: no such record", e.message());
  }
}

TEST(Files, AFailingWriteRaisesANamedErrorAndStopsTheSave) {
  MemFileSystem fs;
  Fixture fx = Fixture::standard();
  fx.install(fs);
  DataFiles files(fs);
  files.openPorts();
  // Set after the ports are opened, so that the fault strikes the write and not the open.
  fs.failAt(1, ENOSPC);
  try {
    files.writePort(1, PortRecord{});
    FAIL();
  } catch (const DataError& e) {
    EXPECT_EQ("PORTS.VX", e.file);
    EXPECT_EQ("write", e.op);
    EXPECT_EQ(101, e.runtimeCode());
    EXPECT_NE(std::string::npos, e.message().find("PORTS.VX"));
  }
  Universe u;
  u.numSectors = 500;
  u.sectors.resize(501);
  auto before = fs.snapshot();
  // The fault raised above is remembered by files, so this save returns without throwing and
  // leaves the disk as it was.
  saveTables(files, u, kAllTables);
  EXPECT_EQ(before, fs.snapshot()) << "nothing is written after a data-file failure";
}

TEST(Files, AMissingFileIsNeverCreatedByAnOpen) {
  MemFileSystem fs;
  DataFiles files(fs);
  EXPECT_THROW(files.openPorts(), DataError);
  EXPECT_FALSE(fs.exists("PORTS.VX"));
  fs.put("USERNEWS.VX", Bytes(83, 0));
  // Only opening fails, and the file itself is still there. openNews creates a missing file, so it
  // must tell "missing" from "cannot be opened", or it would replace the player's news with a new
  // header.
  fs.fault = [](MemFileSystem::Op op, const std::string&) { return op == MemFileSystem::Op::Open ? EACCES : 0; };
  EXPECT_THROW(files.openNews(), DataError) << "an existing file that cannot be opened is not re-created";
  EXPECT_EQ(Bytes(83, 0), *fs.get("USERNEWS.VX"));
}

}  // namespace
}  // namespace vx
