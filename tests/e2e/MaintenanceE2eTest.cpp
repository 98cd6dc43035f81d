// The daily run as the board's scheduler starts it: "vexion /M" in a game directory with
// three players, its screen lines, MAINT.TXT and the records on disk, and a second run
// on the same day, which does the whole day's work again.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/VtScreen.h"

namespace vx::test {
namespace {

// Starts the program on a scratch game directory, edits its binary record files while it is
// stopped, then compares the screen, the report and the record bytes after each run. The fixture's
// SetUp plants four players and some settings, runMaintenance does one run and returns the rows
// that were shown, and the tests read the files back. The small byte helpers read and write
// little-endian fields at absolute offsets through at(), so an offset past the end of a file
// throws. Edits must be written to disk before the next run starts and read only after the last
// one has ended.
constexpr size_t kUser = 341;
constexpr size_t kPort = 57;

// Keeps the low 16 bits, low byte first: 64000 is 0xFA00 and is stored as 00 FA.
void putU16(std::string& b, size_t at, int v) {
  b.at(at) = static_cast<char>(v & 0xFF);
  b.at(at + 1) = static_cast<char>((v >> 8) & 0xFF);
}
// Goes through unsigned so that a negative value shifts cleanly: -50 becomes CE FF FF FF on disk.
void putI32(std::string& b, size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) b.at(at + static_cast<size_t>(k)) = static_cast<char>((u >> (8 * k)) & 0xFF);
}
// The result is signed, which suits turns and tickets; a sector of 64000 would read back as -1536.
int getI16(const std::string& b, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(b.at(at)) | static_cast<uint8_t>(b.at(at + 1)) << 8);
}
// Starts at the highest byte and shifts down to the lowest, the reverse of putI32's order.
int32_t getI32(const std::string& b, size_t at) {
  uint32_t u = 0;
  for (int k = 3; k >= 0; --k) u = u << 8 | static_cast<uint8_t>(b.at(at + static_cast<size_t>(k)));
  return static_cast<int32_t>(u);
}

// Player n: active, the alias, in the sector, no turns left, no lottery tickets.
void putPlayer(std::string& users, int n, const std::string& alias, int sector) {
  // Player numbers count from 1, so player 1 starts at byte 341 and record 0 is left alone.
  const size_t r = static_cast<size_t>(n) * kUser;
  users.at(r) = 1;
  users.at(r + 35) = static_cast<char>(alias.size());
  // Replaces exactly as many bytes as the alias has, so the file keeps its length and later
  // records stay in place. The length byte before the text tells where the alias ends; older bytes
  // behind it remain.
  users.replace(r + 36, alias.size(), alias);
  putU16(users, r + 1, 0);      // turnsLeft
  putU16(users, r + 209, 0);    // lotteryTickets
  putU16(users, r + 221, sector);
}

// Every row text the sysop's screen showed, in order of first appearance, with the
// colour of its first character.
struct ShownRow {
  std::string text;
  int colour;
};
// Replays the stream on an emulated screen and looks at all rows after each piece, so text that is
// later scrolled away or overwritten is still caught. A row that grows piece by piece can be
// recorded more than once, each time with a longer text, which is why the test matches titles by
// prefix.
std::vector<ShownRow> shownRows(const std::string& stream) {
  VtScreen vt;
  std::vector<ShownRow> rows;
  std::set<std::string> known;
  size_t from = 0;
  for (size_t i = 1; i <= stream.size(); ++i) {
    // A piece ends just before the next escape character or at the end of the stream. Starting at
    // 1 avoids an empty first piece when the stream opens with an escape.
    if (i < stream.size() && stream[i] != '\x1b') continue;
    vt.feed(std::string_view(stream).substr(from, i - from));
    from = i;
    for (int r = 1; r <= vt.rows(); ++r) {
      std::string t = vt.rowText(r);
      // The set lets a text in once, so the colour kept is the one at first sight. For a bullet
      // row, column 1 is the blank before the bullet.
      if (!t.empty() && known.insert(t).second) rows.push_back({t, vt.cell(r, 1).pcForeground()});
    }
  }
  return rows;
}

const std::string kBullet = " \xE2\x96\xA0 ";  // character 254 of code page 437

// Gives the report's start up to the lottery heading, with no payoffs and no lottery lines. The
// caller's account line must bring its own line end, as a blank line follows it directly.
std::string expectedReport(const std::string& accountLine) {
  return "Credit Accounts:\r\n"
         "Name                       Account   Interest\r\n"
         "-------------------------  --------  --------\r\n" +
         accountLine +
         "\r\n"
         "Cabal/Federation Kill Payoffs:\r\n"
         "Name                       Reason                     Amount  \r\n"
         "-------------------------  -------------------------  --------\r\n"
         "\r\n"
         "Lottery:\r\n"
         "Name                       Qt  Desc\r\n"
         "-------------------------  --  -----------------------------------------\r\n";
}

class MaintenanceE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.seedDefaults();
    auto vexion = startVexion(dir, {"/S"}, {"VEXION_SEED=7"});
    ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
    vexion->send("E\r");
    // The program has to be gone before its files are patched, or its own writes could mix with
    // the edits below.
    ASSERT_EQ(0, vexion->waitExit());

    std::string users = dir.read("USERS7.VX");
    putPlayer(users, 1, "ALPHA", 5);
    // The balance that earns interest: 2000 brings 100 on the first run, and 2100 brings 105 on
    // the second.
    putI32(users, 1 * kUser + 91, 2000);  // creditAccount
    putPlayer(users, 2, "BRAVO", 6);
    putI32(users, 2 * kUser + 87, -50);  // credits
    putPlayer(users, 3, "CHARLIE", 7);
    putPlayer(users, 4, "DELTA", 64000);  // destroyed: not counted, no lottery
    // Must follow putPlayer, which sets the tickets to 0; the three tickets still being there
    // afterwards shows that the lottery passed this player by.
    putU16(users, 4 * kUser + 209, 3);
    dir.write("USERS7.VX", users);
    std::string general = dir.read("GENERAL.VX");
    general.at(4222) = 1;              // autoRelinker
    putU16(general, 5146, 7);          // todaysSpecial
    dir.write("GENERAL.VX", general);
    // Taken from the game's own settings, so the checks on turns follow whatever is configured
    // there.
    turnsPerDay = getI16(general, 0);
  }

  // Runs "vexion /M" to its end; the screen's rows as they were shown.
  std::vector<ShownRow> runMaintenance(const std::string& seed) {
    auto vexion = startVexion(dir, {"/M"}, {"VEXION_SEED=" + seed});
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns rows.
    EXPECT_TRUE(vexion->expectText("Returning to", 30000)) << vexion->describe();
    EXPECT_EQ(0, vexion->waitExit(10000));
    EXPECT_FALSE(dir.exists("VEXION.ERR"));
    return shownRows(vexion->output().all());
  }

  TempDir dir;
  int turnsPerDay = 0;
};

TEST_F(MaintenanceE2e, TheNightlyRunShowsItsStepsWritesItsReportAndSavesTheDay) {
  const std::vector<ShownRow> rows = runMaintenance("11");

  const std::vector<std::string> titles = {
      "Running maintenance program",
      "---------------------------",
      kBullet + "Increasing Planets",
      kBullet + "Giving users their turns.",
      kBullet + "Updating ports",
      kBullet + "Paying users for Attack-cabal fighters",
      kBullet + "Starbases are producing",
      kBullet + "Checking for an insufficient number of players",
      kBullet + "Lottery is being carried out",
      kBullet + "Cutting the log file down to size",
      kBullet + "Deleting old messages",
      kBullet + "Sorting/Packing sector warp links",
      kBullet + "Updating vault charges",
      kBullet + "Checking Warps (at #",
  };
  // The position never moves back, so each title must appear after the one before it, while other
  // rows may lie in between.
  size_t at = 0;
  for (const std::string& title : titles) {
    while (at < rows.size() && rows[at].text.rfind(title, 0) != 0) ++at;
    // Has to stop the test here, since the next line indexes rows with this position.
    ASSERT_LT(at, rows.size()) << "not shown in order: " << title;
    EXPECT_EQ(title.rfind(kBullet, 0) == 0 ? 15 : 10, rows[at].colour) << title;
  }

  const std::string report = dir.read("MAINT.TXT");
  const std::string daily = expectedReport("Alpha                          2000       100\r\n");
  // Compares just the start of the report; the sections after it depend on the universe and are
  // looked for by their headings.
  EXPECT_EQ(daily, report.substr(0, daily.size()));
  // The computer-run forces follow: the Cabal still waits (daysUntilCabal starts at 3),
  // the Federation and the Renegades send their groups, the spies report.
  for (const char* section :
       {"\r\nDistributed Donations:\r\nName                       PlayerVal  Percent  Amount\r\n"
        "-------------------------  ---------  -------  --------\r\n",
        "\r\nFederation Planets:\r\nSector  Name                       Ships       Launched\r\n"
        "------  -------------------------  ----------  ----------\r\n",
        "\r\nMoving Federation:\r\nGRP  From  To    Ships\r\n---  ----  ----  ----------\r\n"
        "  1     1     2  ",
        "\r\nMoving Renegades:\r\nGRP  From  To    Ships\r\n---  ----  ----  ----------\r\n  1  ",
        "\r\nSpy Reports\r\nSector  Name                  Info\r\n"
        "------  --------------------  -------------------------------------------\r\n",
        "\r\nCalculating Cabal/Fed/Renegade strengths:\r\n    Federation Fighters = "}) {
    EXPECT_NE(std::string::npos, report.find(section, daily.size())) << section;
  }
  EXPECT_EQ(std::string::npos, report.find("Moving Cabal:")) << "the Cabal waits its days";
  // The last line end must be the final two bytes, so the report may not break off within a line.
  EXPECT_EQ(report.size() - 2, report.rfind("\r\n")) << "whole lines";
  const std::string users = dir.read("USERS7.VX");
  for (int n : {1, 2, 3}) EXPECT_EQ(turnsPerDay, getI16(users, n * kUser + 1)) << "player " << n;
  EXPECT_EQ(2100, getI32(users, 1 * kUser + 91));
  EXPECT_EQ(0, getI32(users, 2 * kUser + 87)) << "negative credits become 0";
  EXPECT_EQ(3, getI16(users, 4 * kUser + 209)) << "a destroyed ship takes no part in the lottery";
  EXPECT_EQ(0, getI16(dir.read("GENERAL.VX"), 5146)) << "today's special is cleared";
  const std::string log = dir.read("LOG.VX");
  EXPECT_NE(std::string::npos, log.find("Lottery drawings in progress\r\n"));
  EXPECT_NE(std::string::npos, log.find("    Total lottery prize value for today: 0 credits.\r\n"));
  EXPECT_NE(std::string::npos, log.find("Moving the Federation\r\n"));
  EXPECT_NE(std::string::npos, log.find("Calculating Cabal/Fed/Renegade strengths:\r\n"));
}

TEST_F(MaintenanceE2e, ASecondRunOnTheSameDayDoesTheDaysWorkAgain) {
  runMaintenance("11");
  std::string users = dir.read("USERS7.VX");
  putU16(users, 2 * kUser + 1, 5);  // Bravo has played since
  dir.write("USERS7.VX", users);
  // Port stocks are saved between the two runs, as the basis for the growth worked out below.
  const std::string ports = dir.read("PORTS.VX");

  runMaintenance("12");

  const std::string report = dir.read("MAINT.TXT");
  const std::string daily = expectedReport("Alpha                          2100       105\r\n");
  EXPECT_EQ(daily, report.substr(0, daily.size())) << "the report is rewritten, not added to";
  // First and last occurrence are the same place, so the first run's section is not still in the
  // file beside the new one.
  EXPECT_EQ(report.find("Moving Federation:"), report.rfind("Moving Federation:"));
  users = dir.read("USERS7.VX");
  EXPECT_EQ(2205, getI32(users, 1 * kUser + 91)) << "a second day's interest";
  EXPECT_EQ(turnsPerDay, getI16(users, 2 * kUser + 1));
  const std::string now = dir.read("PORTS.VX");
  // Equal sizes keep the record offsets valid for both copies.
  ASSERT_EQ(ports.size(), now.size());
  for (size_t n = 11; n <= 13; ++n) {
    const size_t r = n * kPort;
    // eqp at 27 with its production at 43, org at 31 / 47, ore at 35 / 39.
    for (auto [stock, production] : {std::pair<size_t, size_t>{27, 43}, {31, 47}, {35, 39}}) {
      const int64_t p = getI32(ports, r + production);
      // One run adds twice the production, up to ten times the production. With a production of
      // 100, a stock of 500 grows to 700 and one of 950 stops at 1000. The 64-bit sums cannot
      // overflow.
      const int64_t expected = std::min<int64_t>(getI32(ports, r + stock) + 2 * p, 10 * p);
      EXPECT_EQ(expected, getI32(now, r + stock)) << "port " << n << " offset " << stock;
    }
  }
}

}  // namespace
}  // namespace vx::test
