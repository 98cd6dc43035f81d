// The team menu: create, join, rename, password, list, members, quit and the team
// value, with TEAMS.VX checked byte for byte after a save, the log lines, the
// refusals, bad input at every prompt and the menu's own handling of replies.
#include <gtest/gtest.h>

#include "comms/Teams.h"
#include "data/Save.h"
#include "tests/comms/CommsTestSupport.h"

namespace vx::test {
namespace {

// One team record as TEAMS.VX holds it.
std::vector<uint8_t> teamBytes(const std::string& name, std::vector<int> members, int count, const std::string& password) {
  // The name takes bytes 0 to 30, four member words 31 to 38, the count byte 39 and the password
  // 40 to 48, which makes 49.
  std::vector<uint8_t> b(49, 0);
  putCounted(b, 0, name);
  // The third member is at 31 + 2 * 2 = 35. Places missing from the list stay zero.
  for (size_t i = 0; i < members.size(); ++i) putWord(b, 31 + 2 * i, members[i]);
  b[39] = static_cast<uint8_t>(count);
  putCounted(b, 40, password);
  return b;
}

class TeamsTest : public PlainCommsTest {
 protected:
  void SetUp() override {
    // Ada starts with 5 days, so a test can tell an action that restarts the count at 0 from a
    // refusal that leaves it alone.
    worth(1, "ADA", 1000).daysOnTeam = 5;
    worth(2, "BOB", 3000);
    worth(3, "CARL", 500);
    worth(4, "DORA", 0);
    worth(5, "EVE", 0);
    enter(1);
    door->setLink(&link);
  }
  // Runs the menu with the keys; "Q" leaves it.
  std::string menu(const std::string& keys) {
    // Marking first limits the returned text to this run, so a test can open the menu several
    // times and check each visit by itself.
    mark();
    send(keys);
    GameContext c = ctx();
    EXPECT_EQ(-1, run([&] { teamMenu(c); }));
    return textSinceMark();
  }
  // Team t's 49 bytes in TEAMS.VX after the team table is saved.
  std::vector<uint8_t> savedTeam(int t) {
    // The menu changes the team table in memory, so it has to be saved before the bytes can be
    // compared. The file holds 30 records of 49 bytes, and team 2 begins at byte 49.
    saveTables(files, universe, kTeamsTable);
    const std::vector<uint8_t> all = fileBytes("TEAMS.VX");
    EXPECT_EQ(30u * 49, all.size());
    return std::vector<uint8_t>(all.begin() + 49 * (t - 1), all.begin() + 49 * t);
  }
  RecordingLink link;
};

// The prompt begins with a line break, so after output that ends its own line an empty line comes
// before it.
const std::string kPrompt = "\nTeam menu (?=help) ? ";

TEST_F(TeamsTest, CreateTakesTheFirstFreeSlotAndMakesTheCreatorCaptain) {
  EXPECT_EQ("<Team menu>\n" + kPrompt + "C\nEnter a name for your team : Star Hawks\n"
            "Please enter an 8-character password : abc\nTeam created!\n" + kPrompt + "Q\n",
            menu("C\rStar Hawks\rabc\rQ\r"));
  // The password is stored in capitals although "abc" was typed. The creator takes the first
  // member place, which is the captain's.
  EXPECT_EQ(teamBytes("Star Hawks", {1, 0, 0, 0}, 1, "ABC"), savedTeam(1));
  EXPECT_EQ(0, universe.users[1].daysOnTeam);
  EXPECT_NE(std::string::npos, fileText("LOG.VX").find("    Ada created the Star Hawks\r\n"));
  // The push and pop enclose the whole visit, so leaving the menu has to give the link its earlier
  // screen back.
  EXPECT_EQ((std::vector<std::string>{"push 19", "pop"}), link.calls);
}

TEST_F(TeamsTest, CreateReusesAFreedSlotOverwritingNameAndPassword) {
  team(1, "First", "ONE", {2});
  // The count of 0 is what makes a slot free. The name, password and members left behind do not
  // keep it occupied.
  team(2, "Old Name", "OLD", {3, 4}).memberCount = 0;
  menu("C\rNew Name\rnew\rQ\r");
  // Slot 2 is taken before the unused slot 3, and the old members 3 and 4 are cleared as well.
  EXPECT_EQ(teamBytes("New Name", {1, 0, 0, 0}, 1, "NEW"), savedTeam(2));
}

TEST_F(TeamsTest, CreateInputIsCutToTheFieldsAndASemicolonTypesAhead) {
  menu("C\r" + std::string(300, 'n') + "\r" + std::string(300, 'p') + "\rQ\r");
  // The name is cut at 30 characters and the password at 8, which are the sizes of the stored
  // fields.
  EXPECT_EQ(teamBytes(std::string(30, 'n'), {1, 0, 0, 0}, 1, std::string(8, 'P')), savedTeam(1));
  // Clearing the record takes Ada off the team, since a second create would otherwise be refused.
  universe.teams[1] = TeamRecord{};
  // The text after ";" answers the next field, as at every field.
  menu("C\rAb;cd\rQ\r");
  EXPECT_EQ("Ab", universe.teams[1].name.str());
  EXPECT_EQ("CD", universe.teams[1].password.str());
}

TEST_F(TeamsTest, CreateRefusedOnATeamOrWithEverySlotInUse) {
  team(3, "Owls", "X", {1});
  EXPECT_NE(std::string::npos, menu("C\rQ\r").find("C\nYou are already on a team!\n"));
  // A refused create leaves the day count at 5. A failed password in joining does not, as a later
  // test shows.
  EXPECT_EQ(5, universe.users[1].daysOnTeam);
  universe.teams[3] = TeamRecord{};
  // Bob is put on every team, so all 30 slots are in use while Ada herself is on none and gets as
  // far as the search for a slot.
  for (int t = 1; t <= 30; ++t) team(t, "Team", "X", {2});
  EXPECT_NE(std::string::npos, menu("C\rQ\r").find("C\nThere is no room for another team!\n"));
  EXPECT_EQ(5, universe.users[1].daysOnTeam);
}

TEST_F(TeamsTest, JoinWithThePasswordInAnyCase) {
  team(4, "Star Hawks", "HAWK", {2});
  EXPECT_NE(std::string::npos, menu("J\r4\rhawk\rQ\r")
                                   .find("J\nJoin which team number ? 4\nPlease enter team password : hawk\n"
                                         "You are now a member of Star Hawks\n"));
  // The new member goes behind those already there, so Bob remains captain.
  EXPECT_EQ(teamBytes("Star Hawks", {2, 1, 0, 0}, 2, "HAWK"), savedTeam(4));
  EXPECT_EQ(0, universe.users[1].daysOnTeam);
  EXPECT_NE(std::string::npos, fileText("LOG.VX").find("    Ada joined the Star Hawks\r\n"));
}

TEST_F(TeamsTest, JoinWithAWrongPasswordStillStartsTheDayCount) {
  team(4, "Star Hawks", "HAWK", {2});
  // The whole password has to match: one letter more or one fewer fails. The 300 letters test that
  // overlong input is refused like any other wrong entry.
  for (const std::string& typed : {std::string("HAWKS"), std::string("haw"), std::string(""), std::string(300, 'h')}) {
    SCOPED_TRACE(typed);
    // The round before has set the count to 0, so it is put back to 5 to make the next change
    // visible.
    universe.users[1].daysOnTeam = 5;
    EXPECT_NE(std::string::npos, menu("J\r4\r" + typed + "\rQ\r").find("\nIncorrect password!\n"));
    // The count restarts although nobody joined, which the member count of 1 on the next line
    // confirms.
    EXPECT_EQ(0, universe.users[1].daysOnTeam);
    EXPECT_EQ(1, universe.teams[4].memberCount);
  }
}

TEST_F(TeamsTest, JoinRefusesBadNumbersAndFullTeams) {
  // Only whole numbers from 1 to 30 are accepted. "1e1" is not read as 10, and 300 digits must not
  // overflow into a valid team.
  for (const std::string& number : {std::string("abc"), std::string("-1"), std::string("0"), std::string("31"),
                                    std::string("70000"), std::string(""), std::string("1e1"), std::string(300, '1')}) {
    SCOPED_TRACE(number);
    EXPECT_NE(std::string::npos, menu("J\r" + number + "\rQ\r").find("\nInvalid team number!\n"));
    EXPECT_EQ(5, universe.users[1].daysOnTeam);
  }
  // Four members fill a record. The refusal comes right after the number, before any password is
  // asked for.
  team(2, "Full House", "F", {2, 3, 4, 5});
  EXPECT_NE(std::string::npos, menu("J\r2\rQ\r").find("Join which team number ? 2\nThat team is full!\n"));
  EXPECT_EQ(5, universe.users[1].daysOnTeam);
  team(3, "Owls", "X", {1});
  // A player who is on a team is refused before the question for a number, so no reply to it is
  // queued.
  EXPECT_NE(std::string::npos, menu("J\rQ\r").find("J\nYou are already on a team!\n"));
}

TEST_F(TeamsTest, AnEmptyPasswordNeverMatches) {
  // A slot never used has an empty name and password: it cannot be joined.
  EXPECT_NE(std::string::npos, menu("J\r7\r\rQ\r").find("\nIncorrect password!\n"));
  // The refused attempt must not enter Ada in the slot, which would make it look occupied.
  EXPECT_EQ(0, universe.teams[7].memberCount);
  team(8, "Open", "", {2});
  EXPECT_NE(std::string::npos, menu("J\r8\r\rQ\r").find("\nIncorrect password!\n"));
  EXPECT_FALSE(teamPasswordMatches(universe.teams[8], ""));
}

TEST_F(TeamsTest, AFreedSlotCanBeJoinedWithItsOldPassword) {
  // The slot has no members left but still has its name and password, and joining asks only for
  // the password.
  team(6, "Ghosts", "BOO", {3}).memberCount = 0;
  EXPECT_NE(std::string::npos, menu("J\r6\rboo\rQ\r").find("You are now a member of Ghosts\n"));
  EXPECT_EQ(1, universe.teams[6].memberCount);
  // Counting starts again from 0, so Ada takes the first place, over the leftover member 3, and
  // becomes captain.
  EXPECT_EQ(1, universe.teams[6].members[1]);
}

TEST_F(TeamsTest, RenameAndPasswordAreTheCaptains) {
  EXPECT_NE(std::string::npos, menu("N\rQ\r").find("N\nYou are not on a team\n"));
  EXPECT_NE(std::string::npos, menu("P\rQ\r").find("P\nYou are not on a team\n"));
  // The captain is the member in first place. Here that is Bob, so Ada may change neither the name
  // nor the password.
  team(1, "Star Hawks", "HAWK", {2, 1});
  EXPECT_NE(std::string::npos, menu("N\rQ\r").find("N\nYou are not team captain!\n"));
  EXPECT_NE(std::string::npos, menu("P\rQ\r").find("P\nYou are not team captain!\n"));
  // Both refusals must leave the record as it was, byte for byte.
  EXPECT_EQ(teamBytes("Star Hawks", {2, 1, 0, 0}, 2, "HAWK"), savedTeam(1));

  team(1, "Star Hawks", "HAWK", {1, 2});
  EXPECT_NE(std::string::npos, menu("N\rNight Owls\rP\r" + std::string(300, 'z') + "\rQ\r")
                                   .find("N\nEnter new team name : Night Owls\n" + kPrompt +
                                         "P\nEnter new password : zzzzzzzz\n"));
  EXPECT_EQ(teamBytes("Night Owls", {1, 2, 0, 0}, 2, "ZZZZZZZZ"), savedTeam(1));
  // The log line gives both names, so the old one has to be kept until after the new one has been
  // typed.
  EXPECT_NE(std::string::npos, fileText("LOG.VX").find("    Ada renamed the Star Hawks to the Night Owls\r\n"));
}

TEST_F(TeamsTest, ListShowsTeamsInUseAndMembersShowsHisTeam) {
  team(1, "Star Hawks", "HAWK", {1, 2});
  team(2, "Gone", "G", {4}).memberCount = 0;
  team(3, "Owls", "X", {3});
  // Teams keep their slot numbers in the list: with slot 2 freed, the lines are 1 and 3. These are
  // the numbers that joining asks for.
  EXPECT_NE(std::string::npos, menu("L\rQ\r").find("L\n1. Star Hawks:    ADA    BOB    \n3. Owls:    CARL    \n" + kPrompt));
  EXPECT_NE(std::string::npos, menu("M\rQ\r").find("M\nADA\nBOB\n" + kPrompt));
  // Ada's number is still in the member list, but a count of 0 means that nobody is on the team.
  universe.teams[1].memberCount = 0;
  EXPECT_NE(std::string::npos, menu("M\rQ\r").find("M\nYou are not on a team!\n"));
}

TEST_F(TeamsTest, QuitWaitsADayOnALargerTeam) {
  EXPECT_NE(std::string::npos, menu("Z\rQ\r").find("Z\nYou are not on a team!\n"));
  team(1, "Star Hawks", "HAWK", {1, 2, 3});
  // A day count of 0 holds back a member of a team of several. One day is enough, as the second
  // attempt shows.
  universe.users[1].daysOnTeam = 0;
  EXPECT_NE(std::string::npos, menu("Z\rQ\r").find("Z\nSorry, but it will take one day to process the necessary "
                                                   "paperwork to remove\nyou from your team.\n"));
  EXPECT_EQ(3, universe.teams[1].memberCount);

  // A departing captain is followed by the next member.
  universe.users[1].daysOnTeam = 1;
  menu("Z\rQ\r");
  // The remaining members move up, so {1, 2, 3} becomes {2, 3} with zeros behind, and Bob in first
  // place is now captain.
  EXPECT_EQ(teamBytes("Star Hawks", {2, 3, 0, 0}, 2, "HAWK"), savedTeam(1));
  EXPECT_NE(std::string::npos, fileText("LOG.VX").find("    Ada quit the Star Hawks\r\n"));
}

TEST_F(TeamsTest, TheOnlyMemberQuitsAtOnceAndTheSlotKeepsItsNameAndPassword) {
  // Creating the team set Ada's day count to 0, yet she may leave at once because she is its only
  // member.
  menu("C\rSolo\rpw\rZ\rQ\r");
  // The member and the count are cleared while the name and password stay, which is why a freed
  // slot can still be joined with its old password.
  EXPECT_EQ(teamBytes("Solo", {0, 0, 0, 0}, 0, "PW"), savedTeam(1));
  // The freed slot is listed no more.
  EXPECT_EQ("<Team menu>\n" + kPrompt + "L\n" + kPrompt + "Q\n", menu("L\rQ\r"));
}

TEST_F(TeamsTest, TeamValueShowsEachMembersShare) {
  // The name has 26 letters and the table shows 23, so it ends at "w" and the value column stays
  // in line.
  worth(6, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
  team(1, "Star Hawks", "HAWK", {1, 2, 6});
  // Shares are parts of the team's total: 1000 of 4000 is 25 percent and 3000 is 75.
  EXPECT_EQ("<Team menu>\n" + kPrompt + "T\n<Team Value>\n"
            "Ada                            1000   25%\n"
            "Bob                            3000   75%\n"
            "Abcdefghijklmnopqrstuvw           0    0%\n" +
            std::string(40, '-') + "\n"
            "Total:                         4000\n" + kPrompt + "Q\n",
            menu("T\rQ\r"));
  // A team worth nothing gives shares of 0.
  universe.users[1].credits = 0;
  universe.users[2].credits = 0;
  EXPECT_NE(std::string::npos, menu("T\rQ\r").find("Ada                               0    0%\n"));
  universe.teams[1].memberCount = 0;
  EXPECT_NE(std::string::npos, menu("T\rQ\r").find("T\n<Team Value>\nYou are not on a team!\n"));
}

TEST_F(TeamsTest, HelpIsLinkScreen84) {
  EXPECT_EQ("<Team menu>\n" + kPrompt + "?\n<Help>\n\n[C] Create a team\n[J] Join a team\n[L] List active teams\n"
            "[M] List team members\n[N] Rename your team\n[P] Change team password\n[T] Team value\n"
            "[Q] Quit team menu\n[Z] Quit your team\n" + kPrompt + "q\n",
            menu("?\rq\r"));
  // The help screen opens and closes between the menu's push and pop, so help does not end the
  // menu's own screen.
  EXPECT_EQ((std::vector<std::string>{"push 19", "begin 84", "end", "pop"}), link.calls);
}

TEST_F(TeamsTest, UnknownRepliesDropStackedInput) {
  // "X", "?" and the empty reply are no substring of the letters: the "T" after ";" goes.
  for (const std::string& reply : std::vector<std::string>{"X", "?", "", "QT", "-1", "70000", std::string(300, 'x')}) {
    SCOPED_TRACE(reply);
    // The T waits behind the semicolon and would open the team value if it were kept. The Q comes
    // on a line of its own and still leaves the menu.
    const std::string out = menu(reply + ";T\rQ\r");
    EXPECT_EQ(std::string::npos, out.find("<Team Value>"));
    EXPECT_EQ("", state.typeAhead);
  }
  // "CJ" is: nothing runs for it, and the "T" typed ahead answers the next prompt.
  EXPECT_NE(std::string::npos, menu("CJ;T\rQ\r").find(kPrompt + "T\n<Team Value>"));
}

// Uses the base fixture with colour codes, since the input fields tested here consist of escape
// sequences, blanks and backspaces.
class TeamsAnsiTest : public CommsTest {};

TEST_F(TeamsAnsiTest, TeamFieldsAreShownAsInputFields) {
  addPlayer(1, "ADA REAL", "ADA");
  enter(1);
  send("C\rStar\rpw\rQ\r");
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { teamMenu(c); }));
  // Black on grey, 30 blanks and 30 backspaces, before the name is typed.
  EXPECT_NE(std::string::npos, raw().find("Enter a name for your team : \x1b[0;30m\x1b[47m" + std::string(30, ' ') +
                                          std::string(30, '\b') + "Star"));
  // The password field is 8 wide. The blanks paint it and the same number of backspaces bring the
  // cursor back to its start before the typing.
  EXPECT_NE(std::string::npos, raw().find(std::string(8, ' ') + std::string(8, '\b') + "pw"));
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;31mTeam created!\r\n\x1b[0;37m"));
}

}  // namespace
}  // namespace vx::test
