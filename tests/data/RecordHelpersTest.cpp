// The record helpers: texts of dates and times, owners, teams, friendship, names and
// the player search.
#include <gtest/gtest.h>

#include "data/RecordHelpers.h"
#include "tests/data/DataTestSupport.h"

namespace vx {
namespace {

// Player 7 sits in both team 2 and team 9, which gives teamOf a tie to settle. Player 5 is only in
// team 2, and 50 is in no team at all.
Universe teamsUniverse() {
  Universe u;
  u.teams[2].name.set("ALPHA");
  u.teams[2].members[1] = 5;
  u.teams[2].members[2] = 7;
  u.teams[2].memberCount = 2;
  u.teams[9].name.set("LATER");
  u.teams[9].members[1] = 7;
  u.teams[9].memberCount = 1;
  // Team 4 lists 8 beyond its count: 8 is not a member.
  u.teams[4].members[1] = 6;
  u.teams[4].members[2] = 8;
  u.teams[4].memberCount = 1;
  // A damaged count of 200 is read as 4.
  u.teams[5].members[4] = 11;
  // Slot 4 holds 11 and slot 1 holds 12, so 11 is found only if the cut count still reaches the
  // last slot. Treating the damaged count as 0 would lose both players.
  u.teams[5].members[1] = 12;
  u.teams[5].memberCount = 200;
  return u;
}

TEST(RecordHelpers, DateAndTimeTextsUseTwoDigitsEach) {
  EXPECT_EQ("07/04/91", dateText(DateTime{1991, 7, 4, 4, 9, 5, 30, 0}));
  EXPECT_EQ("12/22/26", dateText(DateTime{2026, 12, 22, 2, 0, 0, 0, 0}));
  EXPECT_EQ("09:05:30", timeText(DateTime{1991, 7, 4, 4, 9, 5, 30, 0}));
  test::FakeClock clock;
  clock.set({2000, 1, 2, 0, 23, 59, 1, 0});
  EXPECT_EQ("01/02/00", dateText(clock));
  EXPECT_EQ("23:59:01", timeText(clock));
}

TEST(RecordHelpers, OwnersTeamsAndFriends) {
  Universe u = teamsUniverse();
  // The last two digits of the code give the owner: 399 gives 99, 217 gives 17, and 300 gives 0,
  // meaning nobody.
  EXPECT_EQ(99, ownerOf(399));
  EXPECT_EQ(0, ownerOf(300));
  EXPECT_EQ(17, ownerOf(217));
  EXPECT_EQ(0, ownerOf(-5)) << "a damaged negative code has no owner";

  EXPECT_EQ(9, teamOf(u, 7)) << "the highest-numbered team wins";
  EXPECT_EQ(2, teamOf(u, 5));
  EXPECT_EQ(0, teamOf(u, 8)) << "listed beyond the member count";
  EXPECT_EQ(0, teamOf(u, 50));
  EXPECT_EQ(5, teamOf(u, 11)) << "a damaged count is cut to 4";

  EXPECT_TRUE(sameTeam(u, 5, 7));
  EXPECT_FALSE(sameTeam(u, 5, 6));
  EXPECT_TRUE(sameTeam(u, 50, 50));
  EXPECT_TRUE(isFriendly(u, 1, 50, 50)) << "oneself, even with no team";
  EXPECT_TRUE(isFriendly(u, 5, 5, 7));

  EXPECT_TRUE(isFriendly(u, 5, 5, 99));
  // The limit is inclusive: with fedsDestroyed at 1000 player 5 is still the Federation's friend,
  // and at 1001 no longer.
  u.users[5].fedsDestroyed = 1000;
  EXPECT_TRUE(isFriendly(u, 5, 5, 99));
  u.users[5].fedsDestroyed = 1001;
  EXPECT_FALSE(isFriendly(u, 5, 5, 99));
  EXPECT_FALSE(isFriendly(u, 5, 7, 99)) << "decided by the current player";
  EXPECT_FALSE(isFriendly(u, 98, 98, 99)) << "the Cabal is the Federation's enemy";
  EXPECT_TRUE(isFriendly(u, 0, 0, 99)) << "no current player";
}

// Codes up to 99 pick a user, and 101 to 130 pick the team numbered code - 100, so 102 reads team
// 2 and 130 team 30. The gaps at 0 and 100 and everything past 130 fall to "nobody".
TEST(RecordHelpers, OwnerNamesAreCapitalisedAndNobodyOutsideTheCodes) {
  Universe u = teamsUniverse();
  u.users[7].alias.set("ZORBA THE GREEK");
  u.users[99].alias.set("THE FEDERATION");
  u.teams[30].name.set("LAST ONES");
  EXPECT_EQ("Zorba The Greek", ownerName(u, 7));
  EXPECT_EQ("The Federation", ownerName(u, 99));
  EXPECT_EQ("Alpha", ownerName(u, 102));
  EXPECT_EQ("Last Ones", ownerName(u, 130));
  for (int code : {0, 100, 131, -1, 200, 30000}) EXPECT_EQ("nobody", ownerName(u, code)) << code;
}

TEST(RecordHelpers, FindUserByNumberOrByPartOfTheAlias) {
  Universe u;
  u.users[3].active = 1;
  u.users[3].alias.set("DARK STAR");
  u.users[9].active = 1;
  u.users[9].alias.set("STARLORD");
  u.users[12].alias.set("STARGHOST");  // not active: never offered
  // The "star" cases walk the matches in user order: Dark Star (3) is refused with n, then
  // Starlord (9) is taken with y. A typed number skips the active check, so 12 is returned
  // although user 12 is inactive.
  struct Case {
    std::string keys;
    int result;
    std::string screen;
  } cases[] = {
      {"12\r", 12, ""},
      {"0\r", 0, ""},
      {"101\r", 0, ""},
      {"-4\r", 0, ""},
      {"\r", 0, ""},
      {"star\rn\ry\r", 9, "Dark Star (Y/N) ? \nStarlord (Y/N) ? \n"},
      {"star\rn\rn\r", 0, "Dark Star (Y/N) ? \nStarlord (Y/N) ? \nNOT FOUND\n"},
      {"zzz\r", 0, "NOT FOUND\n"},
  };
  for (const auto& c : cases) {
    test::LocalConsole local;
    local.keys.push(c.keys);
    EXPECT_EQ(c.result, findUser(*local.console, u)) << c.keys;
    std::string shown = local.text();
    // The typed answers echo after the prompts; compare the prompts only.
    std::string prompts;
    for (size_t at = 0; at < shown.size();) {
      size_t nl = shown.find('\n', at);
      std::string line = shown.substr(at, nl - at);
      size_t q = line.find(" ? ");
      // Keeping q + 3 characters retains " ? " with its last space and drops the echoed key, so
      // "Dark Star (Y/N) ? n" becomes "Dark Star (Y/N) ? ".
      if (q != std::string::npos) prompts += line.substr(0, q + 3) + "\n";
      else if (line == "NOT FOUND") prompts += line + "\n";
      at = nl + 1;
    }
    EXPECT_EQ(c.screen, prompts) << c.keys;
  }
}

}  // namespace
}  // namespace vx
