// Login: finding and creating the player, the time and play-window rules, the second
// chance of a destroyed ship, the news, resuming, sanctuary and banking turns.
#include "game/Login.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "combat/Devices.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The whole login runs in one go against replies queued beforehand, so the after() calls of a test
// must come before login().
class LoginTest : public GameTest {
 protected:
  int login() {
    GameContext c = ctx();
    // The name is qualified because this method hides the function it calls. The result is -1 when
    // login returns and play can go on, and 0 when it ended the program.
    return run([&] { vx::login(c); });
  }
  // Queues one smooth pass through the creation dialogue. An empty alias means answering n to the
  // first question, so a test that wants an empty reply at the alias prompt has to script it
  // itself.
  void answerNewPlayer(const std::string& alias = "") {
    if (alias.empty()) {
      after("Would you like to use an alias? ", "n\r");
    } else {
      after("Would you like to use an alias? ", "y\r");
      after("(20 chars max) ?", alias + "\r");
    }
    after("Correct? ", "y\r");
    after("PRESS RETURN", "\r");
  }
};

// Compared as a whole, so blanks and line breaks count. The caller's name appears in proper case
// although the record keeps it in capitals.
const char* const kWelcomeText =
    "\n"
    "   Welcome to the world of Vextrion, John Smith. The\n"
    "Intervextrion Traders Guild extends its greetings and best wishes\n"
    "for your success. Although the Galaxy is a bit dangerous with the war\n"
    "going on right now, if you play your cards right, you should be able\n"
    "to survive and prosper. \n"
    "   Your ship has been created and placed in the Federations home\n"
    "base sector, #1. Your Vextrion Instructional Manual (VXIM)\n"
    "has been placed linked into your On-Board Computer System and is\n"
    "accessable with the \"Z\" command. It is our suggestion that you\n"
    "immediately review all of the material contained in the VXIM before\n"
    "you explore to deep. It's a dangerous universe out there.\n"
    "   Alpha Centauri has been generous to give you 10 FREE LOTTERY\n"
    "TICKETS which will be drawn in the daily lottery.\n"
    "\n"
    "PRESS RETURN\n";

// Compares all the output from the cleared screen to the last line, then the new record field by
// field. text() leaves out the colour codes and has plain line ends; raw(), used in the next test,
// keeps both.
TEST_F(LoginTest, NewPlayerWithoutAliasSeesTheWholeCreationDialogue) {
  answerNewPlayer();
  EXPECT_EQ(-1, login());
  const std::string expected = std::string(
                                   "\x0c"
                                   "Standby. Searching user list........\n"
                                   "\n"
                                   "Couldn't find your user record. Assuming you are a new player.\n"
                                   "Would you like to use an alias? n\n"
                                   "Your name in the game will be John Smith. Correct? y\n") +
                               kWelcomeText + "\n";
  EXPECT_EQ(expected, text());

  // Asserted, because the checks below read record 1 and would mean nothing if another record had
  // been taken.
  ASSERT_EQ(1, session.currentPlayer);
  EXPECT_EQ(1, session.currentSector);
  const UserRecord& p = universe.users[1];
  EXPECT_EQ(1, p.active);
  EXPECT_EQ("JOHN SMITH", p.realName.str());
  // Without an alias the real name takes its place, in capitals; only the display turns it into
  // John Smith.
  EXPECT_EQ("JOHN SMITH", p.alias.str());
  EXPECT_EQ("12/22/26", p.lastDateOn.str());
  EXPECT_EQ(25, p.holds);
  EXPECT_EQ(200, p.fighters);
  EXPECT_EQ(35000, p.credits);
  EXPECT_EQ(250, p.turnsLeft);
  EXPECT_EQ(10, p.lotteryTickets);
  EXPECT_EQ(0, p.timesDied);
  EXPECT_EQ(1, p.sector);
  // The first play window opens with the login itself, which the fixture's clock puts at 10:00.
  EXPECT_EQ(10, p.windowHour);
  EXPECT_EQ(0, p.windowMinute);
  EXPECT_EQ("John Smith logged on.\r\n", fs.text("LOG.VX"));
}

TEST_F(LoginTest, CreationTextsCarryTheirColours) {
  answerNewPlayer();
  login();
  // 2 the search line, 11 the new-player line, 14 the questions with answers in 15,
  // 3 the welcome and 2 "PRESS RETURN".
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;32mStandby. Searching user list........\r\n"));
  // Colours from 8 up are sent as bright ones: 11 is 8 + 3 and gives 1;36, where plain 3 gives
  // 0;36 in the welcome text below.
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;36mCouldn't find your user record. Assuming you are a new player.\r\n"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;33mWould you like to use an alias? \x1b[1;37mn\r\n"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;36m\r\n   Welcome to the world of Vextrion, John Smith. The\r\n"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;32mPRESS RETURN\r\n"));
}

// The blanks at both ends are dropped and the rest is stored in capitals; the question, the
// welcome and the log turn it back into proper case.
TEST_F(LoginTest, AliasIsUpperCasedTrimmedAndShownInProperCase) {
  answerNewPlayer("  star rider  ");
  login();
  EXPECT_THAT(text(), HasSubstr("What would you like your alias to be? (20 chars max) ?"));
  EXPECT_THAT(text(), HasSubstr("Your name in the game will be Star Rider. Correct? y\n"));
  EXPECT_THAT(text(), HasSubstr("   Welcome to the world of Vextrion, Star Rider. The\n"));
  EXPECT_EQ("STAR RIDER", universe.users[1].alias.str());
  EXPECT_EQ("Star Rider logged on.\r\n", fs.text("LOG.VX"));
}

// The limit in the prompt is enforced: of 300 typed characters 20 reach the record.
TEST_F(LoginTest, AliasFieldTakesAtMostTwentyCharacters) {
  answerNewPlayer(std::string(300, 'q'));
  login();
  EXPECT_EQ(std::string(20, 'Q'), universe.users[1].alias.str());
}

// A taken name or a no leads back to the alias question, so each round is scripted from there. The
// check for taken names comes after the confirmation, which is why even those rounds need a y.
TEST_F(LoginTest, TakenNamesAndNoAtCorrectAskAgain) {
  addPlayer(4, "Ada Byron", "ZED");
  after("Would you like to use an alias? ", "y\r");
  after("(20 chars max) ?", "ada byron\r");  // another's real name, in another case
  after("Correct? ", "y\r");
  after("Would you like to use an alias? ", "y\r");
  after("(20 chars max) ?", "zed\r");  // another's alias
  after("Correct? ", "y\r");
  after("Would you like to use an alias? ", "y\r");
  after("(20 chars max) ?", "Nova\r");
  after("Correct? ", "no\r");  // anything but Y asks again
  after("Would you like to use an alias? ", "y\r");
  after("(20 chars max) ?", "\r");  // empty: every free record has that name
  after("Correct? ", "y\r");
  after("Would you like to use an alias? ", "y\r");
  after("(20 chars max) ?", "Nova\r");
  after("Correct? ", "Y\r");
  after("PRESS RETURN", "\r");
  login();
  EXPECT_EQ("NOVA", universe.users[1].alias.str());
  EXPECT_EQ("ZED", universe.users[4].alias.str());
  // With no reply left over, each scripted round was really asked.
  EXPECT_EQ(0u, line.pendingSteps());
}

// Three rounds fail and the fourth succeeds without an alias. The two questions judge replies
// differently: the alias question goes by the first letter, so 300 times Y is a yes, while the
// confirmation wants a single Y and takes 300 of them as a no.
TEST_F(LoginTest, BadRepliesInTheCreationDialogueAskAgain) {
  after("Would you like to use an alias? ", "70000\r");  // not Y: no alias
  after("Correct? ", "-1\r");
  after("Would you like to use an alias? ", "\r");
  after("Correct? ", std::string(300, 'y') + "\r");  // not exactly Y
  after("Would you like to use an alias? ", std::string(300, 'Y') + "\r");  // begins with Y: an alias
  after("(20 chars max) ?", "  \r");  // blanks only: the empty name, always taken
  after("Correct? ", "y\r");
  after("Would you like to use an alias? ", "N\r");
  after("Correct? ", "y\r");
  after("PRESS RETURN", std::string(300, 'x') + "\r");
  EXPECT_EQ(-1, login());
  EXPECT_EQ(0u, line.pendingSteps());
  EXPECT_EQ("JOHN SMITH", universe.users[1].alias.str());
  // The refused rounds must not have used up a record of their own.
  EXPECT_EQ(0, universe.users[2].active);
}

// The semicolon stacks two commands on one line. If q outlived the unknown x, the menu would quit
// at once and the second reply would still be pending at the end.
TEST_F(LoginTest, UnknownDeadMenuRepliesDropStackedInput) {
  addPlayer(1, "JOHN SMITH", "JOHN", kDeadSector);
  after("You are dead: command (?=Help) ? ", "x;q\r");  // the stacked q is dropped
  after("You are dead: command (?=Help) ? ", "Q\r");
  EXPECT_EQ(0, login());
  EXPECT_EQ(0u, line.pendingSteps());
}

// The real name keeps all 12 + 1 + 12 = 25 characters. The alias is cut at 20, which leaves 7
// letters of the surname.
TEST_F(LoginTest, LongRealNameWithoutAliasGivesTwentyCharacters) {
  state.userFirstName = "ABCDEFGHIJKL";
  state.userLastName = "MNOPQRSTUVWX";
  answerNewPlayer();
  login();
  EXPECT_EQ("ABCDEFGHIJKL MNOPQRSTUVWX", universe.users[1].realName.str());
  EXPECT_EQ("ABCDEFGHIJKL MNOPQRS", universe.users[1].alias.str());
}

// Records 1 and 3 are in use, so the gap at 2 is filled before anything behind 3.
TEST_F(LoginTest, NewPlayerTakesTheLowestFreeRecord) {
  addPlayer(1, "Ada Byron", "ADA");
  addPlayer(3, "Bob Stone", "BOB");
  answerNewPlayer();
  login();
  EXPECT_EQ(2, session.currentPlayer);
  EXPECT_EQ("JOHN SMITH", universe.users[2].realName.str());
}

// With records 1 to 96 in use login ends without asking anything, so no replies are queued. Record
// 96 is compared whole and record 100 is checked as well, to show that the caller was written
// neither over the last player nor beyond.
TEST_F(LoginTest, FullUsersFileEndsTheProgram) {
  for (int n = 1; n <= 96; ++n) addPlayer(n, "Player " + std::to_string(n), "P" + std::to_string(n));
  const UserRecord before = universe.users[96];
  EXPECT_EQ(0, login());
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;31mThe users file is full. Sorry. Try again some other day.\r\n"));
  EXPECT_EQ(before, universe.users[96]);
  EXPECT_EQ(0, universe.users[100].active);
}

// Records 2 and 7 both match and the later one is used. Record 9 differs in case and does not
// match, unlike the check for taken names, which ignores case.
TEST_F(LoginTest, ExistingPlayerIsWelcomedAndTheLastMatchWins) {
  addPlayer(2, "JOHN SMITH", "OLD ONE", 5);
  addPlayer(7, "JOHN SMITH", "STAR RIDER", 12);
  addPlayer(9, "john smith", "OTHER CASE", 3);  // case counts
  EXPECT_EQ(-1, login());
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;36mWelcome, Star Rider\r\n"));
  EXPECT_EQ(7, session.currentPlayer);
  EXPECT_EQ(12, session.currentSector);
  EXPECT_EQ("Star Rider logged on.\r\n", fs.text("LOG.VX"));
}

// The caller's real name equals that of a computer power, yet a fresh record is made and the
// power's own stays in sanctuary. An alias is given because the names of such records count as
// taken, as NameTaken shows for the Cabal.
TEST_F(LoginTest, ComputerPowersAreNeverACallersRecord) {
  state.userFirstName = "THE";
  state.userLastName = "FEDERATION";
  answerNewPlayer("Fed Fan");
  login();
  EXPECT_EQ(1, session.currentPlayer);
  EXPECT_EQ(kSanctuarySector, universe.users[kFederation].sector);
}

// The call ends before the logon line is written, so the log stays empty.
TEST_F(LoginTest, CallWithoutMinutesEnds) {
  addPlayer(1, "JOHN SMITH", "JOHN");
  state.minutesAllowed = 0;
  EXPECT_EQ(0, login());
  EXPECT_THAT(text(), HasSubstr("Sorry, but you are out of time for today. Please call back tomorrow.\n"));
  EXPECT_EQ("", fs.text("LOG.VX"));
}

// One login at a given time, against a window that began at 10:00 with 30 minutes of play and a
// wait of 60. The last four values are what the record and the door must hold afterwards;
// minutesLeft is looked at only when the caller is let in.
struct WindowCase {
  const char* name;
  int hour, minute;      // now
  const char* lastDate;  // the player's last login
  int used;              // minutes used in the window that began at 10:00
  bool refused;
  const char* message;   // the refusal, or ""
  int windowHour, windowMinute, usedAfter, minutesLeft;
};

class PlayWindowTest : public GameTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(PlayWindowTest, FollowsTheWindowRules) {
  const WindowCase& c = GetParam();
  setClock({2026, 12, 22, 2, c.hour, c.minute, 0, 0});
  session.maxSession = 30;
  session.waitTime = 60;
  // The reference stays on the record that login changes, so the window checks at the end read the
  // updated values.
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN");
  p.lastDateOn.set(c.lastDate);
  p.windowHour = 10;
  p.windowMinute = 0;
  p.minutesUsed = static_cast<uint8_t>(c.used);
  GameContext g = ctx();
  const int code = run([&] { vx::login(g); });
  // The rules are announced to each caller while the limits are on, whether or not he is then let
  // in.
  EXPECT_THAT(text(), HasSubstr("This system allows you to play for up to 30 minutes, then you\n"
                                "must wait 60 minutes before you may play for another 30 minutes.\n"));
  if (c.refused) {
    EXPECT_EQ(0, code);
    EXPECT_THAT(text(), HasSubstr(c.message));
  } else {
    EXPECT_EQ(-1, code);
    EXPECT_EQ(c.minutesLeft, door->doorMinutesLeft());
  }
  EXPECT_EQ(c.windowHour, p.windowHour);
  EXPECT_EQ(c.windowMinute, p.windowMinute);
  EXPECT_EQ(c.usedAfter, p.minutesUsed);
}

// The wait counts from the start of the window. At 10:45 there are 60 - 45 = 15 minutes to go. At
// 11:00 it is 0 but still a refusal, because the elapsed time must exceed the wait; 11:01 opens a
// new window. Another day opens one even inside the wait. With 12 of the 30 minutes used, 18 are
// left.
INSTANTIATE_TEST_SUITE_P(
    Windows, PlayWindowTest,
    ::testing::Values(
        WindowCase{"UsedUpCallsBackLater", 10, 45, "12/22/26", 30, true,
                   "You do not have any time left. You may call back in 15 minutes.\n", 10, 0, 30, 0},
        WindowCase{"ElapsedEqualToWaitStartsNoWindow", 11, 0, "12/22/26", 30, true,
                   "You do not have any time left. You may call back in 0 minutes.\n", 10, 0, 30, 0},
        WindowCase{"AfterTheWaitANewWindowBegins", 11, 1, "12/22/26", 30, false, "", 11, 1, 0, 30},
        WindowCase{"ANewDayBeginsANewWindow", 10, 20, "12/21/26", 30, false, "", 10, 20, 0, 30},
        WindowCase{"PartlyUsedWindowLimitsTheCall", 10, 20, "12/22/26", 12, false, "", 10, 0, 12, 18}),
    [](const auto& info) { return std::string(info.param.name); });

// With one of the two settings at zero no rules are printed, the 200 minutes already used are
// ignored and the call keeps its full 60.
TEST_F(LoginTest, WindowLimitsAreOffWhenEitherKeyIsZero) {
  session.maxSession = 30;
  session.waitTime = 0;
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN");
  p.minutesUsed = 200;
  EXPECT_EQ(-1, login());
  EXPECT_THAT(text(), Not(HasSubstr("This system allows")));
  EXPECT_EQ(60, door->doorMinutesLeft());
}

// The four replies cover help, a ranking, an unknown command and quitting. The record is then
// compared whole, so a visit to the dead menu may not change anything in it, and no logon is
// logged.
TEST_F(LoginTest, DeadShipTheSameDayGetsOnlyTheDeadMenu) {
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN", kDeadSector);
  after("You are dead: command (?=Help) ? ", "?\r");
  after("You are dead: command (?=Help) ? ", "L\r");
  after("You are dead: command (?=Help) ? ", "x\r");
  after("You are dead: command (?=Help) ? ", "q\r");
  const UserRecord before = p;
  EXPECT_EQ(0, login());
  EXPECT_THAT(text(), HasSubstr("\nYou appear to be quite dead. I suggest calling back tomorrow.\n"
                                "However, you may still preform a few tasks.\n\n"));
  EXPECT_THAT(text(), HasSubstr("<Help>\n[L] Rank players\n[N] Newspaper\n[Q] Quit/Logoff\n[R] Read mail\n"
                                "[S] Send message\n[U] Universe Specs\n"));
  EXPECT_EQ(0u, line.pendingSteps());
  EXPECT_EQ(before, p);
  EXPECT_EQ("", fs.text("LOG.VX"));
}

// The restart puts back the starting equipment and clears mines, devices, damage and shares. The
// death count stays at 1, since a later restart is judged by it, and the 10 lottery tickets of a
// new player are not given again.
TEST_F(LoginTest, DeadShipTheNextDayRestartsWithoutPenaltyAfterTheFirstDeath) {
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN", kDeadSector);
  p.lastDateOn.set("12/21/26");
  p.timesDied = 1;
  p.credits = 5;
  p.mines = 40;
  p.deviceType[3] = kFusionCell;
  p.systemDamage[2] = 7;
  p.shares[9] = 100;
  after("PRESS RETURN", "\r");
  EXPECT_EQ(-1, login());
  EXPECT_THAT(text(), HasSubstr("\nThe Traders Guild is most upset with your loss of your ship.\n"
                                "They will agree to give you a second chance with no penalty, but\n"
                                "should you die again, the Traders Guild will not be as forgiving.\n"
                                "\nPRESS RETURN\n"));
  EXPECT_EQ(35000, p.credits);
  EXPECT_EQ(200, p.fighters);
  EXPECT_EQ(25, p.holds);
  EXPECT_EQ(0, p.mines);
  EXPECT_EQ(0, p.lotteryTickets);
  EXPECT_EQ(0, p.deviceType[3]);
  EXPECT_EQ(0, p.systemDamage[2]);
  EXPECT_EQ(0, p.shares[9]);
  EXPECT_EQ(1, p.timesDied);
  EXPECT_EQ(1, p.sector);
  EXPECT_EQ(1, session.currentSector);
  EXPECT_EQ("12/22/26", p.lastDateOn.str());
}

// A penalty of 32% leaves 68% of each starting value: 1000 credits become 680, 200 fighters become
// 136 and 25 holds become 17. The death count itself is not raised by the restart.
TEST_F(LoginTest, DeadShipAfterTheSecondDeathGetsThePenalty) {
  universe.general.startingCredits = 1000;
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN", kDeadSector);
  p.lastDateOn.set("12/21/26");
  p.timesDied = 2;
  after("PRESS RETURN", "\r");
  EXPECT_EQ(-1, login());
  EXPECT_THAT(text(), HasSubstr("\nThe Traders Guild is most upset with your loss of your ship.\n"
                                "Due to the fact that investment in a trader who has a recurring\n"
                                "habit of death is not profitable to the traders guild, we have\n"
                                "decided to issue a 32% penalty on your starting equipment.\n"
                                "THE TRADERS GUILD WILL NOT PERMIT FAILURE!\n"
                                "\nPRESS RETURN\n"));
  EXPECT_EQ(680, p.credits);
  EXPECT_EQ(136, p.fighters);
  EXPECT_EQ(17, p.holds);
  EXPECT_EQ(2, p.timesDied);
}

// Both values are brought up to 1 and so get the restart without a penalty. Record 1 is set up
// again as a dead ship for each round.
TEST_F(LoginTest, DeathCountBelowOneCountsAsOne) {
  for (int died : {0, -7}) {
    UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN", kDeadSector);
    p.lastDateOn.set("12/21/26");
    p.timesDied = static_cast<int16_t>(died);
    after("PRESS RETURN", "\r");
    login();
    EXPECT_EQ(1, p.timesDied) << died;
    EXPECT_EQ(35000, p.credits) << died;
    // Puts the line back on for the next round, which logs in through the same fixture.
    line.carrierOn = true;
  }
}

// The listed values fit 65 - 65 / died, rounded: 4 deaths give 48.75 and so 49, while the halves
// 32.5 and 58.5 go down to 32 and 58. The penalty therefore climbs fast at first and levels off at
// 65, even for the largest count a 16-bit field can hold.
TEST(RestartPenalty, FiguredInSixByteReals) {
  const std::pair<int, int> cases[] = {{2, 32}, {3, 43}, {4, 49}, {10, 58}, {100, 64}, {32767, 65}};
  for (auto [died, penalty] : cases) EXPECT_EQ(penalty, restartPenalty(died)) << died;
}

// The last argument is the record to leave out, the caller's own. Record 5 holds NOVA, so the name
// is taken for record 1 but free for record 5. Records not in use count too, and so do those of
// the computer powers.
TEST(NameTaken, ComparesAliasesAndRealNamesOfOtherRecordsIgnoringCase) {
  GameFixture g;
  g.addPlayer(5, "Ada Byron", "NOVA");
  g.universe.users[5].active = 0;  // in use or not
  EXPECT_TRUE(nameIsTaken(g.universe, "nova", 1));
  EXPECT_TRUE(nameIsTaken(g.universe, "ADA BYRON", 1));
  EXPECT_FALSE(nameIsTaken(g.universe, "nova", 5));
  EXPECT_TRUE(nameIsTaken(g.universe, "the cabal", 1));
  EXPECT_FALSE(nameIsTaken(g.universe, "Nobody Here", 1));
}

// ---- news -------------------------------------------------------------------------

class NewsTest : public GameTest {
 protected:
  // Appends records 1 to 5 behind the header, which is record 0. Reading an item adds 100 to its
  // player number, so the 101 is news that player 1 has already seen, while 201 fits neither the
  // unread nor the read mark of player 1. The tests below refer to the items by these record
  // numbers.
  void SetUp() override {
    addPlayer(1, "JOHN SMITH", "JOHN");
    addPlayer(2, "ADA BYRON", "ADA");
    enter(1);
    for (auto [player, text] : std::initializer_list<std::pair<int, const char*>>{
             {1, "You logged on 12/21/26 09:00:00"}, {2, "For Ada"}, {1, "Ada attacked you"}, {101, "Seen before"},
             {201, "Damaged mark"}}) {
      UserNewsRecord r;
      r.player = static_cast<int16_t>(player);
      r.text.set(text);
      files.news.append(r);
    }
  }
  int newsPlayer(int n) { return files.news.read(n).player; }
  void show(bool all) {
    GameContext g = ctx();
    showPlayerNews(g, all);
  }
};

// A logon line is printed at the margin in a colour of its own, other news is indented by two
// blanks. Record 2 belongs to Ada and must be neither shown nor marked.
TEST_F(NewsTest, UnreadNewsIsShownOnceAndMarkedRead) {
  show(false);
  EXPECT_EQ(
      "\nWhat happened to you since your last logon: \n"
      "You logged on 12/21/26 09:00:00\n"
      "  Ada attacked you\n"
      "\n",
      text());
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;32mYou logged on 12/21/26 09:00:00\r\n\x1b[1;37m  Ada attacked you\r\n"));
  EXPECT_EQ(101, newsPlayer(1));
  EXPECT_EQ(2, newsPlayer(2));
  EXPECT_EQ(101, newsPlayer(3));
  EXPECT_EQ(101, newsPlayer(0));  // the header stays
  // The second showing goes back to the file, so it proves that the marks were saved.
  mark();
  show(false);
  EXPECT_EQ("\nWhat happened to you since your last logon: \nNothing\n\n", textSinceMark());
}

// The header carries 101 as well and so looks like read news of player 1; it has to be left out by
// its position. The item marked 201 is neither shown nor changed.
TEST_F(NewsTest, ShowAllAddsReadNewsButNeverTheHeaderAndRewritesOnlyUnread) {
  show(true);
  EXPECT_EQ(
      "\nWhat happened to you since your last logon: \n"
      "You logged on 12/21/26 09:00:00\n"
      "  Ada attacked you\n"
      "  Seen before\n"
      "\n",
      text());
  EXPECT_THAT(text(), Not(HasSubstr("Player news file.")));
  EXPECT_EQ(101, newsPlayer(4));  // read before: not marked again
  EXPECT_EQ(201, newsPlayer(5));
  EXPECT_EQ(101, newsPlayer(0));
}

// The news is shown first and the logon line appended afterwards. This call therefore sees
// Nothing, and the line waits as unread news for the next one.
TEST_F(LoginTest, PlayGameAddsTheLogonNewsAfterShowingTheNews) {
  addPlayer(1, "JOHN SMITH", "JOHN", 5);
  setClock({2026, 12, 22, 2, 9, 5, 7, 0});
  after("Main Command (?=Help) ? ", "Q\r");
  after("Are you sure (Y/N) ? ", "Y\r");
  GameContext g = ctx();
  EXPECT_EQ(-1, run([&] { playGame(g); }));
  EXPECT_THAT(text(), HasSubstr("What happened to you since your last logon: \nNothing\n\n\nSector: 5\n"));
  // The count includes the header at 0, so the newest record is one below it.
  const UserNewsRecord last = files.news.read(files.news.count() - 1);
  EXPECT_EQ(1, last.player);
  EXPECT_EQ("You logged on 12/22/26 09:05:07", last.text.str());
}

// ---- resuming, sanctuary and the fusion cell ------------------------------------------

struct ResumeCase {
  const char* name;
  // The sector saved in the player's record. A value such as 10005 stands for a starbase and is
  // looked up among the sectors' port values.
  uint16_t sector;
  int starbasePort;  // a sector 15 port value, 0 = leave it
  uint16_t expected;
};

class ResumeTest : public GameTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, PlacesTheShip) {
  const ResumeCase& c = GetParam();
  // Two sectors get the same starbase, so that the choice between them shows: 15 has to win over
  // 13.
  if (c.starbasePort != 0) {
    universe.sectors[13].port = static_cast<int16_t>(c.starbasePort);
    universe.sectors[15].port = static_cast<int16_t>(c.starbasePort);
  }
  addPlayer(1, "JOHN SMITH", "JOHN", c.sector);
  enter(1);
  GameContext g = ctx();
  resumePlacement(g);
  EXPECT_EQ(c.expected, session.currentSector);
}

// 10006 is found in no sector, so the ship goes to sector 1. 10250 is found in two, but a starbase
// number above 200 is not followed and leads to sector 1 as well. So do 0 and 4000, which are no
// sectors of the universe.
INSTANTIATE_TEST_SUITE_P(Placements, ResumeTest,
                         ::testing::Values(ResumeCase{"SanctuaryToThePortNineSector", kSanctuarySector, 0, 9},
                                           ResumeCase{"StarbaseToItsHighestSector", 10005, 10005, 15},
                                           ResumeCase{"StarbaseNowhereToSectorOne", 10006, 10005, 1},
                                           ResumeCase{"StarbaseAbove200ToSectorOne", 10250, 10250, 1},
                                           ResumeCase{"OrdinarySectorStays", 17, 0, 17},
                                           ResumeCase{"NoSectorToSectorOne", 0, 0, 1},
                                           ResumeCase{"BeyondTheUniverseToSectorOne", 4000, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ship in sanctuary comes back at port 9, which the fixture keeps in sector 9. With that port
// gone sector 1 is the fallback.
TEST_F(LoginTest, SanctuaryWithoutPortNineIsSectorOne) {
  universe.sectors[9].port = 0;
  addPlayer(1, "JOHN SMITH", "JOHN", kSanctuarySector);
  enter(1);
  GameContext g = ctx();
  resumePlacement(g);
  EXPECT_EQ(1, session.currentSector);
}

// A yes moves both the session and the record to sanctuary, so that the next login resumes from
// there, and raises the flag that ends play.
TEST_F(LoginTest, SanctuaryLogoffOnYesEndsTheLoop) {
  addPlayer(1, "JOHN SMITH", "JOHN", 9);
  enter(1);
  after("Log off in sanctuary (Y/N) ? ", "y\r");
  GameContext g = ctx();
  run([&] { sanctuaryLogoff(g); });
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;36mLog off in sanctuary (Y/N) ? \x1b[1;37my\r\n"));
  EXPECT_EQ(kSanctuarySector, session.currentSector);
  EXPECT_EQ(kSanctuarySector, universe.users[1].sector);
  EXPECT_TRUE(session.endRequested);
}

// The reply has to be Y alone, in either case. Even yes counts as a no, and the ship stays where
// it is.
TEST_F(LoginTest, SanctuaryLogoffOnAnythingElseStays) {
  addPlayer(1, "JOHN SMITH", "JOHN", 9);
  enter(1);
  after("Log off in sanctuary (Y/N) ? ", "yes\r");
  GameContext g = ctx();
  run([&] { sanctuaryLogoff(g); });
  EXPECT_EQ(9, session.currentSector);
  EXPECT_FALSE(session.endRequested);
}

// The 2,000,000 credits alone lift the player's value over the limit. The refusal comes in place
// of the question, so no reply is queued and the output is nothing but the refusal.
TEST_F(LoginTest, SanctuaryIsRefusedToTheRich) {
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN", 9);
  p.credits = 2000000;
  enter(1);
  GameContext g = ctx();
  run([&] { sanctuaryLogoff(g); });
  EXPECT_EQ(
      "Sanctuary is only available to players whose value is rated at less\n"
      "than 1,000,000 points and whose team value is rated at less than\n"
      "1,000,000 points. You application for sanctuary has been turned\n"
      "down.\n",
      text());
  EXPECT_FALSE(session.endRequested);
}

// The two stored values are the turns in the cell of slot 6 before and after. asked tells whether
// the question may appear at all.
struct BankCase {
  const char* name;
  int turns;
  int cellDamage;  // of the cell in slot 6 (slot 2 holds a damaged cell)
  int stored;
  const char* answer;
  bool asked;
  int turnsAfter, storedAfter;
};

class BankTest : public GameTest, public ::testing::WithParamInterface<BankCase> {};

// The damaged cell sits in the lower slot, so a search that stopped at the first cell it met would
// fail. The working one in slot 6 has to be found behind it.
TEST_P(BankTest, StoresTurnsInTheWorkingCell) {
  const BankCase& c = GetParam();
  UserRecord& p = addPlayer(1, "JOHN SMITH", "JOHN");
  p.turnsLeft = static_cast<int16_t>(c.turns);
  p.deviceType[2] = kFusionCell;
  p.deviceDamage[2] = 3;
  p.deviceType[6] = kFusionCell;
  p.deviceDamage[6] = static_cast<int16_t>(c.cellDamage);
  p.deviceData[6] = static_cast<uint16_t>(c.stored);
  enter(1);
  // Queued for the rows without a question too. There it stays unused, and the empty output below
  // confirms it.
  after("fusion cell (Y/N) ? ", std::string(c.answer) + "\r");
  GameContext g = ctx();
  run([&] { bankExcessTurns(g); });
  const std::string question = "Do you wish to place your excess turns in your fusion cell (Y/N) ? ";
  if (c.asked) {
    EXPECT_THAT(text(), HasSubstr(question));
  } else {
    EXPECT_EQ("", text());
  }
  EXPECT_EQ(c.turnsAfter, p.turnsLeft);
  EXPECT_EQ(c.storedAfter, p.deviceData[6]);
  // The damaged cell must stay empty whatever happens to the other one.
  EXPECT_EQ(0, p.deviceData[2]);
}

// A cell holds at most 32767 turns. From 32600 there is room for 167, so 500 - 167 = 333 stay with
// the player. A full cell is still offered but takes nothing, while zero or negative turns bring
// no question.
INSTANTIATE_TEST_SUITE_P(
    Cells, BankTest,
    ::testing::Values(BankCase{"YesStoresAll", 120, 0, 30, "y", true, 0, 150},
                      BankCase{"NoKeepsTurns", 120, 0, 30, "n", true, 120, 30},
                      BankCase{"OnlyWhatFitsBelowTheLimit", 500, 0, 32600, "Y", true, 333, 32767},
                      BankCase{"FullCellTakesNothing", 50, 0, 32767, "Y", true, 50, 32767},
                      BankCase{"DamagedCellIsNotAsked", 120, 4, 30, "Y", false, 120, 30},
                      BankCase{"NoTurnsNoQuestion", 0, 0, 30, "Y", false, 0, 30},
                      BankCase{"NegativeTurnsNoQuestion", -5, 0, 30, "Y", false, -5, 30}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vx::test
