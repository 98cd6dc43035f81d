// The real vexion: a caller creates a team from the main menu's team menu (TEAMS.VX
// and LOG.VX checked); the rankings file written when play ends; mail to everybody
// shown at the next login and counted in MESSAGES.VX; a destroyed ship's menu sending
// a message and showing the newspaper and the universe report.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

// Plays a caller's sessions against the running game over a pseudo-terminal, then compares both
// the bytes received and the data files left behind. The fixture seeds a directory, starts the
// program on a new line for each call and answers its prompts in order. Each test first creates
// the player Star Rider; two of them then quit, change a file on disk and call again to see how
// the game takes it up. Data files are read after the program has exited, so they hold its final
// state.
constexpr size_t kUserSize = 341;
constexpr size_t kUserSector = 221;

// Prompts are matched with their colour codes, so a reply goes out once the whole prompt has
// arrived.
const std::string kTitleMenu = "]xit ? \x1b[1;37m";
const std::string kMainPrompt = "\x1b[0;36m[ZELINK is off]\r\n\r\n\x1b[1;33mMain Command (?=Help) ? \x1b[1;37m";
const std::string kTeamPrompt = "\r\n\x1b[1;33mTeam menu (?=help) ? \x1b[1;37m";
const std::string kDeadPrompt = "You are dead: command (?=Help) ? \x1b[1;37m";

// A message record of MESSAGES.VX: four counted lines of 80, then to, from, read
// count, year, month, day.
std::string messageRecord(const std::string& text, int to, int from) {
  // Four lines of 1 + 80 bytes fill 0 to 323, and six 16-bit words from 324 bring the record to
  // 336. The text goes into the first line, so it must not exceed 80 characters. The read count at
  // 328 stays zero.
  std::string b(336, '\0');
  b[0] = static_cast<char>(text.size());
  b.replace(1, text.size(), text);
  auto word = [&](size_t at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  word(324, to);
  word(326, from);
  word(330, 2026);
  word(332, 12);
  word(334, 22);
  return b;
}

class CommsCaller : public ::testing::Test {
 protected:
  void SetUp() override { dir.seedDefaults(); }

  // The control file names this line's slave path, so it has to be written before the program
  // starts. A second call replaces the line and the process, so finish the first with quit().
  void call() {
    line = std::make_unique<PtyPair>();
    dir.write("VEXION.CTL", controlFile({"BBSTYPE QUICK", "COMDEVICE 1 " + line->slavePath(), "NUMSECTORS 500"}));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
    vexion = startVexion(dir, {"1"});
  }
  // Waits in 50 ms slices, 100 of them by default, and services the local screen in between: a
  // terminal nobody reads can fill up and block the program before it sends the awaited text.
  bool expect(const std::string& text, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 50) {
      if (line->expect(text, 50)) return true;
      vexion->output().pump(0);
    }
    return false;
  }
  std::string seen() { return visible(line->received().all()); }
  // ASSERT_TRUE leaves just this helper on failure: the reply is not sent, but the calling test
  // carries on.
  void answer(const std::string& prompt, const std::string& reply) {
    ASSERT_TRUE(expect(prompt)) << seen();
    line->send(reply);
  }
  void quit() {
    answer(kMainPrompt, "Q\r");
    answer("Are you sure (Y/N) ? ", "Y\r");
    EXPECT_EQ(0, vexion->waitExit(8000)) << seen();
  }
  void createStarRider() {
    answer(kTitleMenu, "P\r");
    ASSERT_TRUE(expect("Assuming you are a new player.\r\n", 15000)) << seen();
    answer("Would you like to use an alias? \x1b[1;37m", "y\r");
    answer("What would you like your alias to be? (20 chars max) ?", "star rider\r");
    answer("Your name in the game will be Star Rider. Correct? \x1b[1;37m", "y\r");
    answer("\r\n\x1b[0;32mPRESS RETURN", "\r");
  }

  TempDir dir;
  std::unique_ptr<PtyPair> line;
  std::unique_ptr<PtyProcess> vexion;
};

TEST_F(CommsCaller, TeamCreatedFromTheMainMenu) {
  call();
  createStarRider();
  answer(kMainPrompt, "T\r");
  ASSERT_TRUE(expect("\x1b[1;36m<Team menu>\r\n")) << seen();
  answer(kTeamPrompt, "C\r");
  answer("Enter a name for your team : ", "Star Hawks\r");
  answer("Please enter an 8-character password : ", "hawk\r");
  ASSERT_TRUE(expect("\x1b[1;31mTeam created!\r\n")) << seen();
  answer(kTeamPrompt, "L\r");
  ASSERT_TRUE(expect("\x1b[1;37m1. \x1b[0;32mStar Hawks:    \x1b[1;36mSTAR RIDER    \x1b[0;37m\r\n")) << seen();
  answer(kTeamPrompt, "J\r");
  ASSERT_TRUE(expect("You are already on a team!\r\n")) << seen();
  answer(kTeamPrompt, "q\r");
  quit();

  // Team 1 in TEAMS.VX: the name, member 1 the creator, one member, the password.
  const std::string teams = dir.read("TEAMS.VX");
  // The file has room for 30 teams of 49 bytes, 1470 in all, even with one team created.
  ASSERT_EQ(30u * 49, teams.size());
  // Bytes not set below must be zero on disk too, as the whole record is compared. The password
  // was typed in lower case but is stored in capitals behind its length, 4.
  std::string team1(49, '\0');
  team1.replace(0, 11, "\x0aStar Hawks");
  team1[31] = 1;
  team1[39] = 1;
  team1.replace(40, 5, "\x04HAWK");
  EXPECT_EQ(team1, teams.substr(0, 49));
  EXPECT_NE(std::string::npos, dir.read("LOG.VX").find("    Star Rider created the Star Hawks\r\n"));

}

// The tests below wait for the game to call the login mail, the dead player's menu
// entries and the rankings at the end of play through the session's comms hooks.
TEST_F(CommsCaller, RankingsWrittenWhenPlayEnds) {
  call();
  createStarRider();
  answer(kMainPrompt, "T\r");
  answer(kTeamPrompt, "C\r");
  answer("Enter a name for your team : ", "Star Hawks\r");
  answer("Please enter an 8-character password : ", "hawk\r");
  answer(kTeamPrompt, "Q\r");
  quit();
  // The rankings at the end of play, in the default RANKINGS.VX.
  const std::string rankings = dir.read("RANKINGS.VX");
  // Position 0 means the file must begin with this table, with nothing left before it.
  EXPECT_EQ(0u, rankings.find("\r\nPlayer rankings:\r\n\r\n"
                              "TM  Name                            Value        Rank (%)\r\n"
                              "==  ==============================  ===========  ========\r\n"))
      << rankings;
  EXPECT_NE(std::string::npos, rankings.find("\r\n 1  Star Rider                      ")) << rankings;
  EXPECT_NE(std::string::npos, rankings.find("\r\nTeam rankings:\r\n\r\n"
                                             "##  Name                            Value        Rank (%)\r\n"
                                             "==  ==============================  ===========  ========\r\n"
                                             " 1  Star Hawks                      "))
      << rankings;
  line->received().settle(300);
  EXPECT_NE(std::string::npos, line->received().all().find("\x1b[1;36m<Rank Players>\r\n")) << seen();
}

TEST_F(CommsCaller, MailToEverybodyIsShownAtLoginAndCountedOnDisk) {
  call();
  createStarRider();
  quit();
  // Planted between the calls, when the player exists and the program is not running. Recipient 0
  // is shown as All and sender 99 as The Federation.
  dir.write("MESSAGES.VX", messageRecord("Welcome aboard; fly safe", 0, 99));

  call();
  answer(kTitleMenu, "P\r");
  ASSERT_TRUE(expect("Welcome, Star Rider\r\n", 15000)) << seen();
  ASSERT_TRUE(expect("\x1b[1;35mFrom: The Federation\r\n\x1b[1;32m  To: All\r\n\x1b[0;37mRead: 1\r\n")) << seen();
  ASSERT_TRUE(expect("\x1b[1;37mWelcome aboard; fly safe\r\n")) << seen();
  answer("[/] Reread (ENTER=Continue) ? \x1b[1;37m", "\r");
  ASSERT_TRUE(expect("Continue\r\n")) << seen();
  ASSERT_TRUE(expect("What happened to you since your last logon: ")) << seen();
  quit();
  const std::string board = dir.read("MESSAGES.VX");
  ASSERT_EQ(336u, board.size());
  // The count is a little-endian word that started at 0, so one showing leaves the bytes 1 and 0.
  EXPECT_EQ(1, board[328]);
  EXPECT_EQ(0, board[329]);
}

TEST_F(CommsCaller, ADestroyedShipSendsMailAndReadsTheNewspaperAndTheUniverseReport) {
  call();
  createStarRider();
  quit();
  std::string users = dir.read("USERS7.VX");
  // Player 1 is the second record, so the sector word sits at 341 + 221 = 562. 64000 is 0xFA00,
  // stored as 0x00 then 0xFA; with it the next login leads to the dead player's prompt.
  users[kUserSize + kUserSector] = static_cast<char>(64000 & 0xFF);
  users[kUserSize + kUserSector + 1] = static_cast<char>(64000 >> 8);
  dir.write("USERS7.VX", users);

  call();
  answer(kTitleMenu, "P\r");
  answer(kDeadPrompt, "S\r");
  // An empty reply counts as everybody, which the zero recipient on disk confirms below.
  answer("Send message to <User/Team Search String> or <0> for all ? \x1b[1;37m", "\r");
  answer("a blank line quits\r\n------------------------------------------------------\r\n\x1b[1;37m",
         "Gone; back tomorrow\r\r");
  answer("Send this message (Y/N) ? \x1b[1;37m", "y\r");
  ASSERT_TRUE(expect("Message sent.\r\n")) << seen();
  answer(kDeadPrompt, "N\r");
  ASSERT_TRUE(expect("\x1b[1;36m<Display Newspaper>\r\n\x1b[1;37m\r\n")) << seen();
  ASSERT_TRUE(expect("\x1b[0;32mStar Rider logged on.\r\n")) << seen();
  answer(kDeadPrompt, "U\r");
  ASSERT_TRUE(expect("\x1b[0;32mNumber of sectors............ \x1b[1;37m500\r\n")) << seen();
  ASSERT_TRUE(expect("Vextrion Version..... \x1b[1;37m7.6\r\n")) << seen();
  // This menu exits without the Y/N question, so quit() does not fit here.
  answer(kDeadPrompt, "Q\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << seen();

  const std::string board = dir.read("MESSAGES.VX");
  ASSERT_EQ(336u, board.size());
  // 0x13 is 19, the length of the text.
  EXPECT_EQ("\x13Gone; back tomorrow", board.substr(0, 20));
  // The explicit length 4 keeps the zero bytes; without it the string would end at the first one
  // and be empty.
  EXPECT_EQ(std::string("\0\0\x01\0", 4), board.substr(324, 4));  // to everybody, from player 1
}

}  // namespace
}  // namespace vx::test
