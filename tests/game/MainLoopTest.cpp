// The main command loop: its prompt, quitting, stacked input, hidden words, the
// dispatch of every letter, bad replies, and its own screens (info, help, macro, memory).
#include "game/MainLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "combat/Devices.h"
#include "game/MainLoopScreens.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Scripts wait for this exact text, trailing space included, and the tests also count it to learn
// how often the loop came round. A change of wording in the game's prompt has to be made here and
// in kSector12 together.
constexpr const char* kPrompt = "Main Command (?=Help) ? ";

// The display of the player's sector 12 in the small universe (no random draws).
const std::string kSector12 =
    "Sector: 12\n"
    "Port: Dunmore Station, Selling: Equ\n"
    "Warps lead to: 11, 13, \b\b  \n"
    "[ZELINK is off]\n"
    "\n"
    "Main Command (?=Help) ? ";

// Tests using this fixture queue their replies first, in the order the prompts will appear, then
// call loop() once and inspect the screen, the records or the return value.
class MainLoopTest : public GameTest {
 protected:
  // Player 1 starts in sector 12, so the first display of every test here is kSector12, and a test
  // that never moves sees the same block again at each prompt.
  void SetUp() override {
    addPlayer(1, "JOHN SMITH", "JOHN", 12);
    enter(1);
  }
  // Returns what the session ended with: -1 when the player confirmed the quit, 0 when the script
  // ran out of replies and the caller hung up. The context is taken at the call, so changes to the
  // records or the state belong before it.
  int loop() {
    GameContext g = ctx();
    return run([&] { commandLoop(g); });
  }
  void command(const std::string& reply) { after(kPrompt, reply + "\r"); }
  // Queues both the command and its confirmation. Without it the script runs dry at the next
  // prompt and loop() gives 0 instead of -1.
  void quit() {
    command("Q");
    after("Are you sure (Y/N) ? ", "Y\r");
  }
  // Counts overlapping matches too, because each search restarts one character after the last hit:
  // "aa" occurs twice in "aaa". Searching for text that cannot overlap itself gives the plain
  // number of occurrences.
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(MainLoopTest, ShowsTheSectorAndThePromptAfterTheLinkState) {
  quit();
  EXPECT_EQ(-1, loop());
  EXPECT_EQ(kSector12 + "Q\n<Quit>\nAre you sure (Y/N) ? Y\n\n", text());
  // text() has the colour codes and carriage returns taken out, so colours can only be checked
  // against raw(), where lines end in \r\n.
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;36m[ZELINK is off]\r\n\r\n\x1b[1;33mMain Command (?=Help) ? \x1b[1;37mQ\r\n"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;36m<Quit>\r\n\x1b[1;33mAre you sure (Y/N) ? \x1b[1;37mY\r\n"));
  EXPECT_EQ(12, universe.users[1].sector);
}

TEST_F(MainLoopTest, OnlyExactlyYConfirmsTheQuit) {
  command("q");
  // A reply that merely begins with Y is a refusal, as is the bare Return below; both lead back to
  // the main prompt. The third answer shows that a lower-case y is accepted.
  after("Are you sure (Y/N) ? ", "yes\r");
  command("Q");
  after("Are you sure (Y/N) ? ", "\r");
  command("q");
  after("Are you sure (Y/N) ? ", "y\r");
  EXPECT_EQ(-1, loop());
  EXPECT_EQ(3u, count(text(), "<Quit>"));
  EXPECT_EQ(3u, count(text(), kPrompt));
}

TEST_F(MainLoopTest, UnknownRepliesDiscardStackedInputKnownLettersDoNot) {
  command("X;I");  // X is unknown: the stacked I is dropped
  command("RU;I");  // RU occurs in the letter list: I runs at the next prompt
  quit();
  EXPECT_EQ(-1, loop());
  // Both replies stack an I, so a count of 2 would mean the one behind X had survived.
  EXPECT_EQ(1u, count(text(), "<Info>"));
  EXPECT_THAT(text(), HasSubstr(std::string(kPrompt) + "RU;I\n\n" + kSector12 + "I\n<Info>"));
}

TEST_F(MainLoopTest, PendingMacroKeysAreDiscardedToo) {
  state.macroPlayback = "I\r";
  command("nothing");
  // No quit is queued, so the loop comes back to the prompt, finds the script used up and ends
  // with 0.
  EXPECT_EQ(0, loop());
  EXPECT_EQ("", state.macroPlayback);
}

TEST_F(MainLoopTest, BadRepliesDoNothing) {
  // Covers an empty line, a number too large for 16 bits, a negative one, an overlong run of a
  // valid letter, a letter with a digit stuck to it, and three letters that are not commands.
  for (const std::string& reply : {std::string(), std::string("70000"), std::string("-1"), std::string(300, 'M'),
                                   std::string("m5"), std::string("K"), std::string("N"), std::string("X")})
    command(reply);
  quit();
  // Copied after the setup but before the loop runs, so the comparison at the end covers every
  // field that record equality looks at.
  const UserRecord before = universe.users[1];
  EXPECT_EQ(-1, loop());
  // Eight bad replies each bring the display back once, and the one before the quit makes nine.
  EXPECT_EQ(9u, count(text(), "Sector: 12\n"));
  EXPECT_THAT(text(), Not(HasSubstr("<Move>")));
  EXPECT_EQ(before, universe.users[1]);
}

// J, L and T reach libraries built on the game through hooks, none installed here.
TEST_F(MainLoopTest, LettersOfCommandsNotBuiltYetAnswerNothing) {
  // Upper and lower case are mixed on purpose: the echo keeps the case as typed, and the expected
  // text below is built from the same letters.
  for (const char* letter : {"C", "E", "J", "l", "O", "R", "T", "u", "W"}) {
    command(letter);
  }
  quit();
  const UserRecord before = universe.users[1];
  // The sectors are copied as well, since a command could leave the player alone and still change
  // the map.
  const std::vector<SectorRecord> sectors = universe.sectors;
  EXPECT_EQ(-1, loop());
  // Each answer is followed by the blank line and the next display at once.
  for (const char* letter : {"C", "E", "J", "l", "O", "R", "T", "u", "W"})
    EXPECT_THAT(text(), HasSubstr(std::string(kPrompt) + letter + "\n\n" + kSector12)) << letter;
  EXPECT_EQ(before, universe.users[1]);
  EXPECT_EQ(sectors, universe.sectors);
}

TEST_F(MainLoopTest, MoveAndPortGoThroughTheDispatch) {
  // Sector 13 is one of the warps out of 12, so the move is a single step. P is then given from
  // the new sector, which shows that the loop carries on with the changed position.
  command("m");
  after("Move to what sector? ", "13\r");
  command("P");
  quit();
  EXPECT_EQ(-1, loop());
  EXPECT_THAT(text(), HasSubstr("<Move>"));
  EXPECT_THAT(text(), HasSubstr("\nSector: 13\n"));
  EXPECT_THAT(text(), HasSubstr("<Port>"));
  EXPECT_EQ(13, universe.users[1].sector);
}

TEST_F(MainLoopTest, TheDispatchTableCoversEveryLetterOfThePrompt) {
  // A set ignores order and repeats, so the table may be rearranged freely; a letter missing from
  // it or an extra one fails the test.
  std::set<char> letters;
  for (const CommandEntry& c : commandTable()) letters.insert(c.letter);
  EXPECT_EQ(std::set<char>(std::begin("RUOWTEMIPAFDJLSCYGZVBHQ?"), std::end("RUOWTEMIPAFDJLSCYGZVBHQ?") - 1), letters);
}

TEST_F(MainLoopTest, HiddenWords) {
  // Only this text file is supplied. Z therefore finds no instructions and has to print the
  // message about the missing file instead of ending the session.
  locator.files["MAINT.TXT"] = "Maintenance ran fine.\r\n";
  command("ver");
  command("MEM");
  command("maint");
  command("Z");
  quit();
  EXPECT_EQ(-1, loop());
  EXPECT_THAT(text(), HasSubstr("<Vextrion Version Information>"));
  // The remaining heap is the initial figure less the three data sizes: 655360 - 680 - 34100 -
  // 39000 = 581580. The code buffer is listed but not subtracted. The sector figure is 34 bytes
  // for each of the 20 sectors.
  EXPECT_THAT(text(), HasSubstr(
                          "MEM\n"
                          "<Copy Status>\n"
                          "\n"
                          "  Initial Heap Space (=): 655360 bytes\n"
                          "    Sector data size (-): 680 bytes, 20 sectors\n"
                          "      User data size (-): 34100 bytes\n"
                          "    Planet data size (-): 39000 bytes\n"
                          "Remaining Heap Avail (=): 581580 bytes\n"
                          "  Code buffer size (=): 65536 bytes\n"
                          "\n"));
  EXPECT_THAT(raw(), HasSubstr("\x1b[0;36m  Initial Heap Space (=): \x1b[1;36m655360 bytes\r\n"));
  EXPECT_THAT(text(), HasSubstr("Maintenance ran fine.\n"));
  EXPECT_THAT(text(), HasSubstr("File VXINSTR missing - please inform sysop\n"));
}

TEST_F(MainLoopTest, QuittingOffersTheFusionCell) {
  UserRecord& p = universe.users[1];
  // The cell sits in slot 4, and the turns must land in deviceData at that same index, leaving
  // turnsLeft at 0.
  p.deviceType[4] = kFusionCell;
  p.turnsLeft = 77;
  quit();
  // Queued after quit() because the offer is made only once the quit has been confirmed.
  after("fusion cell (Y/N) ? ", "Y\r");
  EXPECT_EQ(-1, loop());
  EXPECT_THAT(text(), HasSubstr("Are you sure (Y/N) ? Y\n\n"
                                "Do you wish to place your excess turns in your fusion cell (Y/N) ? Y\nDone.\n"));
  EXPECT_EQ(77, p.deviceData[4]);
  EXPECT_EQ(0, p.turnsLeft);
}

TEST_F(MainLoopTest, AHangUpAtThePromptEndsTheProgram) {
  EXPECT_EQ(0, loop());
  EXPECT_EQ(kSector12, text());
}

// A link that is on: counts the time packets and records the menu codes.
class ActiveLink : public LinkHooks {
 public:
  bool active() const override { return true; }
  void sendTime() override { ++timePackets; }
  void pushMenu(uint8_t code) override { menus.push_back(code); }
  // A pop is logged as -1, which no pushed code can equal because codes are unsigned bytes. One
  // list thus shows the order and nesting of pushes and pops.
  void popMenu() override { menus.push_back(-1); }
  void linkOn() override { ++ons; }
  void sendUniverseSize(uint16_t sectors) override { universeSize = sectors; }
  int timePackets = 0, ons = 0, universeSize = 0;
  std::vector<int> menus;
};

TEST_F(MainLoopTest, WithTheLinkOnEveryPromptSendsTheTimeAndItsMenuCode) {
  ActiveLink link;
  door->setLink(&link);
  command("zelinkon");
  quit();
  EXPECT_EQ(-1, loop());
  // The link is a local object, so the door has to let go of it before the test returns and
  // destroys it.
  door->setLink(nullptr);
  EXPECT_THAT(raw(), HasSubstr("[ZELINK is on]\r\n"));
  // One packet for each of the two main prompts, zelinkon and Q; the question about quitting sends
  // none.
  EXPECT_EQ(2, link.timePackets);
  EXPECT_EQ(1, link.ons);
  EXPECT_EQ(20, link.universeSize);
  // 14 around each prompt's input, 15 around the question, and the loop's last pop.
  EXPECT_EQ((std::vector<int>{14, -1, 14, -1, 15, -1, -1}), link.menus);
}

// ---- the loop's own screens --------------------------------------------------------

TEST_F(MainLoopTest, HelpMenuInItsColours) {
  command("?");
  quit();
  loop();
  EXPECT_THAT(text(), HasSubstr(
                          "?\n<Help>\n\n"
                          "             [COMBAT]             [TACTICAL]          [MOVEMENT]            \n"
                          "\n"
                          "        [A] Attack Player      [S] Sensor Scan     [M] Move to Sector       \n"
                          "        [D] Drop Mine          [C] Computer        [L] Land on planet       \n"
                          "        [F] Take/Leave fgtrs   [I] Your info       [P] Dock at port         \n"
                          "        [G] Launch Group       [B] Use Device      [Y] Engage Autopilot     \n"
                          "                               [H] Damage Control  [R] Starbase Transporter \n"
                          "\n"
                          "             [HELP]               [MISC]              [PLANETS]             \n"
                          "\n"
                          "        [?] This menu          [V] Record Macro    [J] Create Planet        \n"
                          "        [Z] Instructions       [W] Plasma device   [O] <Removed>            \n"
                          "                               [Q] Quit to bbs     [U] Starbase maint       \n"
                          "                               [T] Team Menu                                \n"
                          "\n"));
  // Brackets are in normal cyan, the letter in bright white and the description in bright cyan, so
  // the colour changes three times within a single entry.
  EXPECT_THAT(raw(), HasSubstr("\x1b[1;36m        \x1b[0;36m[\x1b[1;37mA\x1b[0;36m]\x1b[1;36m Attack Player      "
                               "\x1b[0;36m[\x1b[1;37mS\x1b[0;36m]\x1b[1;36m Sensor Scan     "));
}

TEST_F(MainLoopTest, PlayerInformation) {
  UserRecord& p = universe.users[1];
  // Each field gets a different value, so two swapped fields on the screen would show up.
  // Fighters, credits, holds, turns and tickets are left as addPlayer() set them.
  p.cargoEqp = 3;
  p.cargoOrg = 4;
  p.cargoOre = 5;
  p.mines = 6;
  p.genesisDevices = 7;
  p.transportPasses = 8;
  p.pulsarBombs = 9;
  p.plasmaDevices = 2;
  p.fedsDestroyed = 1234;
  p.cabalDestroyed = 56;
  // Slots 1, 3 and 9 are filled with gaps between them. The screen skips the empty slots and packs
  // the devices two to a row, so the third one starts a new line.
  p.deviceType[1] = kFusionCell;
  p.deviceType[3] = kAntiCloakingDevice;
  p.deviceType[9] = kPlanetaryAutodetect;
  command("i");
  quit();
  loop();
  // The second column starts in column 35, the second device in column 42.
  auto cols = [](std::string left, const std::string& right, size_t at) {
    // Columns count from 1, so the left part is padded to one character less: for column 35 it
    // becomes 34 characters long.
    left.resize(at - 1, ' ');
    return left + right;
  };
  EXPECT_THAT(text(), HasSubstr("i\n<Info>\n\n" + cols("             Name: John", "Turns left: 250", 42) + "\n" +
                                cols("         Fighters: 200", "          Credits: 35000", 35) + "\n" +
                                cols("      Cargo holds: 25", "            Cargo: Eqp: 3 Org: 4 Ore: 5", 35) + "\n" +
                                cols("     Sector mines: 6", "  Genesis devices: 7", 35) + "\n" +
                                cols(" Transport passes: 8", "     Pulsar bombs: 9", 35) + "\n" +
                                cols("   Plasma Devices: 2", "  Lottery Tickets: 10", 35) + "\n" +
                                "          Devices: \n" +
                                cols("             Fusion Cell", "AntiCloaking Device", 42) + "\n" +
                                "             Planetary Autodetect\n"
                                "\n"
                                "Federation fighters destroyed: 1234\n"
                                "     Cabal fighters destroyed: 56\n"
                                "\n"));
}

TEST_F(MainLoopTest, PlayerInformationWithoutDevices) {
  command("I");
  quit();
  loop();
  // With no device fitted the Devices heading disappears as well, leaving just the blank line. The
  // 14 spaces fill the 20 characters on the left up to column 35.
  EXPECT_THAT(text(), HasSubstr("   Plasma Devices: 0" + std::string(14, ' ') + "  Lottery Tickets: 10\n"
                                "\n"
                                "Federation fighters destroyed: 0\n"));
}

TEST_F(MainLoopTest, MacroRecorder) {
  command("V");
  after("(Y/N) ? ", "y\r");
  // The \x0e is Control-N, which ends the recording and is not stored. The carriage return before
  // it is an ordinary part of the macro, so the text kept is M, return, 5.
  after("1> ", "M\r5\x0e");
  command("v");
  after("(Y/N) ? ", "n\r");
  quit();
  loop();
  EXPECT_THAT(text(), HasSubstr("V\n"
                                "\n"
                                "Record your CTRL-N macro.\n"
                                "\n"
                                "  The CTRL-N macro is a text string that will be displayed whenever\n"
                                "you hit \"Control-N\". It may conatain ANY ascii character that you\n"
                                "wish to place in it.\n"
                                "\n"
                                "Your current macro is: No macro recorded.\n"
                                "\n"
                                "\n"
                                "Do you wish to record a new macro (Y/N) ? y\n"
                                "\n"
                                "OK. Begin you macro on the line below. Type \"Control-N\" when\n"
                                "you are finished. There is a maximum length of 80 characters\n"
                                "in the macro string.\n"
                                "1> "));
  EXPECT_EQ("M\r5", state.macroText);
  // The second V shows the stored macro, with each return in it starting a new numbered line.
  // Answering n leaves the macro as it was.
  EXPECT_THAT(text(), HasSubstr("Your current macro is: 1> M\n2> 5\n\n"));
}

TEST_F(MainLoopTest, EditorIsOnlyForLocalOrRemoteEditorGames) {
  // With this setting at 0 the E command gives no screen of its own: the prompt is followed by a
  // blank line and the next display, and the player record stays the same.
  universe.general.remoteEditor = 0;
  command("E");
  quit();
  const UserRecord before = universe.users[1];
  EXPECT_EQ(-1, loop());
  EXPECT_THAT(text(), HasSubstr(std::string(kPrompt) + "E\n\n" + kSector12));
  EXPECT_EQ(before, universe.users[1]);
}

}  // namespace
}  // namespace vx::test
