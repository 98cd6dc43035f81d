// The player and team rankings on screen and in the rankings file: order, ties, the
// reference player, the tournament column, the teams ranked, the link markers of the
// full set, and which file names are written.
#include <gtest/gtest.h>

#include <algorithm>

#include "comms/Rankings.h"
#include "data/Files.h"
#include "tests/comms/CommsTestSupport.h"

namespace vx::test {
namespace {

// Checks the ranking tables that rankPlayers shows on screen and writes to the rankings file,
// using a small universe whose values are known. The fixture sets the worth of four players and
// one team, rank() runs the ranking, and the tests compare whole lines, so column widths count as
// well as figures. The file name comes from the general record and has to be set before rank() is
// called. Further tests cover the choice of the reference value, the link calls of the full set,
// and refused or failing files.
std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The Federation is worth 4910000 in the small universe: 35000 fighters in sectors
// 1..7 and Earth (10000 + 15000 fighters) at 98 a fighter.
class RankingsTest : public CommsTest {
 protected:
  void SetUp() override {
    // Bob and Carl are equal to test the order of ties, and both are on team 1, which is therefore
    // worth 6000. Dora is worth nothing and must not be listed.
    worth(1, "ADA", 1000);
    worth(2, "BOB", 3000);
    worth(3, "CARL", 3000);
    worth(4, "DORA", 0);
    team(1, "Star Hawks", "HAWK", {2, 3});
    enter(1);
    door->setLink(&link);
  }
  int rank(BoardSet set = BoardSet::Plain) {
    GameContext c = ctx();
    return run([&] { rankPlayers(c, set); });
  }
  RecordingLink link;
};

// The first column holds the player's team number and stays blank for a player without a team. In
// the team table below, it is the team's own number.
const std::string kPlayerHeader =
    "TM  Name                            Value        Rank (%)\r\n"
    "==  ==============================  ===========  ========\r\n";
const std::string kTeamHeader =
    "##  Name                            Value        Rank (%)\r\n"
    "==  ==============================  ===========  ========\r\n";

TEST_F(RankingsTest, PlayersBestFirstEqualValuesByNumberThenTeams) {
  EXPECT_EQ(-1, rank());
  const std::string expected =
      "\r\nPlayer rankings:\r\n\r\n" + kPlayerHeader +
      "    The Federation" + blanks(18) + "    4910000" + "    163667\r\n" +
      " 1  Bob" + blanks(29) + "       3000" + "       100\r\n" +
      " 1  Carl" + blanks(28) + "       3000" + "       100\r\n" +
      "    Ada" + blanks(29) + "       1000" + "        33\r\n" +
      "\r\nTeam rankings:\r\n\r\n" + kTeamHeader +
      " 1  Star Hawks" + blanks(22) + "       6000" + "       100\r\n" +
      "\r\n";
  // Percentages refer to the best player, Bob with 3000, and not to the Federation. So 4910000 *
  // 100 / 3000 rounds to 163667, and Ada's 1000 gives 33. Names are padded to 32 columns: "Bob"
  // needs 29 blanks and "The Federation" 18.
  EXPECT_EQ(expected, fileText("RANKINGS.VX"));
  std::string onScreen = expected;
  // The file ends its lines with \r\n while text() has \n alone, so the returns are removed before
  // the two are compared.
  onScreen.erase(std::remove(onScreen.begin(), onScreen.end(), '\r'), onScreen.end());
  EXPECT_EQ("<Rank Players>\n" + onScreen, text());
  EXPECT_TRUE(link.calls.empty());
  // Colours: 13 for the titles, 2 for the headers, 15 for the figures, then normal.
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;35mPlayer rankings:"));
  EXPECT_NE(std::string::npos, raw().find("\x1b[0;32mTM  Name"));
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;37m    The Federation"));
}

TEST_F(RankingsTest, TournamentColumnForCallersOnly) {
  // A value other than zero adds the column and is the amount shared out. Bob gets 3000 * 1000 /
  // 7000, rounded to 429, and Ada gets 143. The Federation takes no part and shows dashes.
  universe.general.tournamentValue = 1000;
  EXPECT_EQ(-1, rank());
  const std::string t = fileText("RANKINGS.VX");
  EXPECT_NE(std::string::npos, t.find("TM  Name                            Value        Rank (%)  Tournament\r\n"
                                      "==  ==============================  ===========  ========  ==========\r\n"));
  // The total is the callers' 7000.
  EXPECT_NE(std::string::npos, t.find("    The Federation" + blanks(18) + "    4910000    163667         ---\r\n"));
  EXPECT_NE(std::string::npos, t.find(" 1  Bob" + blanks(29) + "       3000       100         429\r\n"));
  EXPECT_NE(std::string::npos, t.find("    Ada" + blanks(29) + "       1000        33         143\r\n"));
  // The team table has no tournament column.
  EXPECT_NE(std::string::npos, t.find("\r\nTeam rankings:\r\n\r\n" + kTeamHeader));
}

TEST_F(RankingsTest, WithoutAPlayerUpTo95TheLastRankedIsTheReference) {
  // With players 1 to 4 inactive, only player 96 is left besides the Federation. His 500 becomes
  // the 100 percent mark, so the Federation shows 4910000 * 100 / 500 = 982000.
  for (int p = 1; p <= 4; ++p) universe.users[p].active = 0;
  // With a member count of 0 the team is out of the table, whatever its member list still holds.
  universe.teams[1].memberCount = 0;
  worth(96, "LAST", 500);
  EXPECT_EQ(-1, rank());
  const std::string t = fileText("RANKINGS.VX");
  EXPECT_NE(std::string::npos, t.find("    The Federation" + blanks(18) + "    4910000    982000\r\n"));
  EXPECT_NE(std::string::npos, t.find("    Last" + blanks(28) + "        500       100\r\n"));
  EXPECT_NE(std::string::npos, t.find(kTeamHeader + "\r\n"));  // no team of value
}

TEST_F(RankingsTest, OnlyTeams1To20AreRankedBestFirst) {
  // Eve is worth more than the whole of team 1, so her team 21 would head the table if teams above
  // 20 were ranked.
  worth(5, "EVE", 9000);
  worth(6, "FRED", 500);
  team(21, "Late Team", "L", {5});
  team(20, "Small Team", "S", {6});
  EXPECT_EQ(-1, rank());
  const std::string t = fileText("RANKINGS.VX");
  EXPECT_EQ(std::string::npos, t.find("Late Team"));
  // The team table has its own reference, the best team's 6000, so 500 gives 8 percent.
  EXPECT_NE(std::string::npos, t.find(kTeamHeader + " 1  Star Hawks" + blanks(22) + "       6000       100\r\n" +
                                      "20  Small Team" + blanks(22) + "        500         8\r\n\r\n"));
  // Eve (on team 21) is still a ranked player.
  EXPECT_NE(std::string::npos, t.find("21  Eve"));
}

TEST_F(RankingsTest, FullSetSendsStandbyMessagesAndLinkScreens) {
  EXPECT_EQ(-1, rank(BoardSet::Full));
  // For each table the standby message comes first, while the values are worked out, and the
  // screen is opened and closed after it.
  EXPECT_EQ((std::vector<std::string>{"message 1 Standby, VX is calculating player rankings.", "begin 14", "end",
                                      "message 2 Standby, VX is calculating team rankings.", "begin 15", "end"}),
            link.calls);
}

TEST_F(RankingsTest, AnEmptyNameWritesNoFileAndAnOldFileIsReplaced) {
  universe.general.rankingsFile.set("");
  const auto before = fs.list();
  EXPECT_EQ(-1, rank());
  EXPECT_EQ(before.size(), fs.list().size());
  EXPECT_NE(std::string::npos, text().find("Player rankings:"));

  universe.general.rankingsFile.set("rank.txt");
  // The old text is much longer than the new, so anything left of it would show up as "oo" in the
  // check below.
  fs.putText("rank.txt", std::string(5000, 'o'));
  EXPECT_EQ(-1, rank());
  EXPECT_EQ(0u, fileText("rank.txt").find("\r\nPlayer rankings:\r\n"));
  EXPECT_EQ(std::string::npos, fileText("rank.txt").find('o' + std::string(1, 'o')));
}

TEST_F(RankingsTest, NamesThatLeaveTheGameDirectoryOrHitItsFilesAreRefused) {
  for (const std::string& name :
       {std::string("../RANKINGS.VX"), std::string("/tmp/RANKINGS.VX"), std::string("sub/rank.txt"), std::string(".."),
        std::string("."), std::string("a\\b"), std::string("USERS7.VX"), std::string("teams.vx"),
        std::string("GENERAL.VX.new"), std::string("LOG.VX"), std::string(201, 'r'), std::string("bad\x01name")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(rankingsFileNameAllowed(name));
    universe.general.rankingsFile.set(name);
    // The whole file system is compared before and after, so a changed file would be noticed as
    // well as a new one.
    const auto before = fs.snapshot();
    mark();
    EXPECT_EQ(-1, rank());
    EXPECT_EQ(before, fs.snapshot());
    EXPECT_NE(std::string::npos, textSinceMark().find(" 1  Bob"));  // shown all the same
    // The refusal is looked for in screenText(), apart from the caller's own output, where the
    // table appears as usual.
    EXPECT_NE(std::string::npos, screenText().find("refused"));
  }
  for (const char* name : {"RANKINGS.VX", "rank.txt", "BBS-RANK.TXT", "x"}) EXPECT_TRUE(rankingsFileNameAllowed(name));
}

TEST_F(RankingsTest, AFullDiskEndsTheRunAsADataFailureAndLeavesTheOldFile) {
  fs.putText("RANKINGS.VX", "yesterday\r\n");
  // The fault hits writes to names that begin with RANKINGS.VX but are longer. The new table is
  // thus expected to go into a separate file first, which is why the old one survives a failure.
  fs.fault = [](MemFileSystem::Op op, const std::string& path) {
    return op == MemFileSystem::Op::Write && path != "RANKINGS.VX" && path.starts_with("RANKINGS.VX") ? 28 : 0;
  };
  GameContext c = ctx();
  // rankPlayers is called directly and not through run(), so that the exception reaches the test.
  EXPECT_THROW(rankPlayers(c, BoardSet::Plain), DataError);
  EXPECT_TRUE(files.dataFault());
  EXPECT_EQ("yesterday\r\n", fileText("RANKINGS.VX"));
}

}  // namespace
}  // namespace vx::test
