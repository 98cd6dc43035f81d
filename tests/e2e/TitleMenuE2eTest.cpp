// The real vexion as a sysop and a caller meet it: start-up exits, the local start,
// the title screen and menu, the status line, the sysop's keys, the caller's line.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

// Drives the program through pseudo-terminals, and the tests wait for known output before they
// type, so a key is not sent ahead of its prompt. Local tests read the program's own terminal as a
// parsed screen. Caller tests share a fixture that adds a second terminal pair as the caller's
// line, where raw bytes, colour codes included, are compared; the sysop's screen stays a separate
// view. Every test ends by requiring exit code 0, also where the session is cut off by a signal or
// a hang-up.
const std::string kMenu =
    "\x1b[0;36mVextrion: [\x1b[1;37mP\x1b[0;36m]lay Game, [\x1b[1;37mR\x1b[0;36m]ead Instructions, or "
    "[\x1b[1;37mE\x1b[0;36m]xit ? \x1b[1;37m";
// The same prompt as kMenu without colour codes, for the parsed screen, where codes have become
// attributes. It stops before the trailing blank.
const std::string kMenuText = "Vextrion: [P]lay Game, [R]ead Instructions, or [E]xit ?";

TEST(VexionStart, OptionHelpListsTheSwitchesAndEnds) {
  TempDir dir;
  dir.seedDefaults();
  auto vexion = startVexion(dir, {"/?"});
  EXPECT_TRUE(vexion->expectText("Hatchworks -=- Command Line options")) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit());
  const VtScreen& screen = vexion->screen();
  EXPECT_TRUE(screen.contains("            /L - Local mode")) << screen.text();
  EXPECT_TRUE(screen.contains("            /M - Maintenance (optional)"));
  EXPECT_TRUE(screen.contains("            /S - Sysop Fast-Logon"));
}

TEST(VexionStart, MissingControlFileIsReportedAndNothingIsCreated) {
  TempDir dir;
  // The directory is not seeded here, so there is no control file to find.
  auto vexion = startVexion(dir, {"/S"});
  EXPECT_TRUE(vexion->expectText("Configuration file, VEXION.CTL, is missing!")) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit(8000));
  // The control file is checked before the data start-up, so a failed start leaves no game behind.
  EXPECT_FALSE(dir.exists("GENERAL.VX"));
}

TEST(VexionStart, InvalidParameterShowsTheWholeLine) {
  TempDir dir;
  dir.seedDefaults();
  dir.write("VEXION.CTL", "  bbstype   Fidonet  extra\n");
  auto vexion = startVexion(dir, {});
  // The line is quoted unchanged: one blank after the comma plus the line's own two leading blanks
  // make the three expected here.
  EXPECT_TRUE(vexion->expectText("Invalid Parameter,   bbstype   Fidonet  extra")) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit(8000));
}

TEST(VexionLocal, SysopFastLogonShowsTitleAndMenuAndExits) {
  TempDir dir;
  dir.seedDefaults();
  auto vexion = startVexion(dir, {"/S"});
  // The title, then the data start-up making a new universe, then the menu.
  ASSERT_TRUE(vexion->expectText("Version 7.6")) << vexion->describe();
  ASSERT_TRUE(vexion->expectText("A Game of Inter-Vextrion Trading")) << vexion->describe();
  ASSERT_TRUE(vexion->expectText("Creating sector file.")) << vexion->describe();
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  const VtScreen& screen = vexion->screen();
  EXPECT_TRUE(screen.contains(kMenuText)) << screen.text();
  // The status line: the sysop's name, the title and node centred, the minutes left.
  vexion->output().settle(300);
  const std::string status = vexion->screen().rowText(25);
  // Position 0 means the name begins in the first column; the other two texts may stand anywhere
  // in the row.
  EXPECT_EQ(0u, status.find("ORRIN TALBY")) << status;
  EXPECT_NE(std::string::npos, status.find("Vextrion - Node 1")) << status;
  // Only the minutes are matched, since the seconds run on. The start-up has to take less than a
  // minute for this to hold.
  EXPECT_NE(std::string::npos, status.find("119:")) << status;
  vexion->send("e\r");
  EXPECT_EQ(0, vexion->waitExit());
  EXPECT_FALSE(dir.exists("VEXION.ERR"));
  EXPECT_TRUE(dir.exists("SECTORS.VX"));
  const std::string users = dir.read("USERS7.VX");
  // "E" writes nothing back: the user file stands as the start-up created it.
  EXPECT_EQ(101u * 341u, users.size());
}

TEST(VexionLocal, TheEditorPasswordOfANewGameIsASetting) {
  for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
           {"", "QUILLMARE"}, {"EDITORPASSWORD Sesame42", "SESAME42"}}) {
    TempDir dir;
    dir.seedDefaults();
    if (!key.empty()) dir.write("VEXION.CTL", controlFile({key}));
    auto vexion = startVexion(dir, {"/S"});
    ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
    vexion->send("E\r");
    EXPECT_EQ(0, vexion->waitExit());
    const std::string general = dir.read("GENERAL.VX");
    // Guards the reads below: byte 3657 holds the length and the text starts at 3658, so an
    // eight-letter word needs at least 3657 + 1 + 8 = 3666 bytes. The text is stored in capitals,
    // whatever its case in the control file.
    ASSERT_GE(general.size(), 3657u + 1 + expected.size());
    EXPECT_EQ(static_cast<char>(expected.size()), general[3657]) << key;
    EXPECT_EQ(expected, general.substr(3658, expected.size())) << key;
  }
}

TEST(VexionLocal, ASecondProgramOnTheSameDirectoryIsRefused) {
  TempDir dir;
  dir.seedDefaults();
  auto first = startVexion(dir, {"/S"});
  ASSERT_TRUE(first->expectText("]xit ? ", 15000)) << first->describe();
  // Read while the first program sits at its menu and before the second starts, so a difference
  // later can only come from the refused start.
  const std::string before = dir.read("GENERAL.VX");
  auto second = startVexion(dir, {"/S"});
  EXPECT_TRUE(second->expectText("The game is in use, please try again later.")) << second->describe();
  EXPECT_EQ(0, second->waitExit());
  EXPECT_EQ(before, dir.read("GENERAL.VX"));
  // The first program must still answer after the refusal.
  first->send("E\r");
  EXPECT_EQ(0, first->waitExit());
}

TEST(VexionLocal, LocalModeAsksForTheNameAndReadsTheInstructions) {
  TempDir dir;
  dir.seedDefaults();
  // The number selects the node shown in the status line, and /L asks for the name that /S takes
  // for granted.
  auto vexion = startVexion(dir, {"3", "/L"});
  ASSERT_TRUE(vexion->expectText("Please enter your first name:")) << vexion->describe();
  vexion->send("jane\r");
  ASSERT_TRUE(vexion->expectText("Please enter your last name:")) << vexion->describe();
  vexion->send("doe\r");
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->output().settle(300);  // the status line is drawn as the menu waits for a key
  // The name was typed in small letters and is shown in capitals.
  EXPECT_NE(std::string::npos, vexion->screen().rowText(25).find("JANE DOE"));
  EXPECT_NE(std::string::npos, vexion->screen().rowText(25).find("Vextrion - Node 3"));
  vexion->send("r\r");
  EXPECT_TRUE(vexion->expectText("How to play Vextrion")) << vexion->describe();
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST(VexionLocal, SysopKeysShowTheirScreensAndAdjustTime) {
  TempDir dir;
  dir.seedDefaults();
  auto vexion = startVexion(dir, {"/S"});
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  // An Alt key arrives as ESC followed by the letter.
  vexion->send("\x1bi");  // Alt-I
  ASSERT_TRUE(vexion->expectText("Hit any key")) << vexion->describe();
  EXPECT_TRUE(vexion->screen().contains("- Current system information -")) << vexion->screen().text();
  EXPECT_TRUE(vexion->screen().contains("         User: ORRIN TALBY"));
  vexion->send(" ");
  vexion->output().settle(300);
  EXPECT_TRUE(vexion->screen().contains(kMenuText)) << "the screen comes back: " << vexion->screen().text();
  vexion->send("\x1bh");  // Alt-H
  ASSERT_TRUE(vexion->expectText("Any key to continue")) << vexion->describe();
  EXPECT_TRUE(vexion->screen().contains("- - - Hatchworks Help - - -"));
  vexion->send("x");
  vexion->output().settle(300);
  // Each arrow adds two minutes, so the 119 shown at the start becomes 119 + 3 x 2 = 125.
  vexion->send("\x1b[A\x1b[A\x1b[A");  // three up arrows: six more minutes
  vexion->output().settle(1500);
  EXPECT_NE(std::string::npos, vexion->screen().rowText(25).find("125:")) << vexion->screen().rowText(25);
  // The literal is split because c is a hex digit and would become part of the escape; the i and h
  // used above are not.
  vexion->send("\x1b" "c");  // Alt-C: chat
  ASSERT_TRUE(vexion->expectText("Chat mode enabled. ESC exits.")) << vexion->describe();
  vexion->send("hello\x1b");
  // Lets the ESC be taken alone as the end of the chat. With the e right behind it, the two bytes
  // would be the same as Alt-E.
  vexion->output().settle(300);
  vexion->send("e\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST(VexionLocal, TerminateSignalEndsALocalSessionAsALostCarrier) {
  TempDir dir;
  dir.seedDefaults();
  auto vexion = startVexion(dir, {"/S"});
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  // The signal is handled as an orderly end: both messages appear and the exit code is 0, where an
  // unhandled SIGTERM would kill the process.
  vexion->signal(SIGTERM);
  EXPECT_TRUE(vexion->expectText("Carrier Dropped, returning to BBS.", 3000)) << vexion->describe();
  EXPECT_TRUE(vexion->expectText("Standby, Returning to bbs", 3000)) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit(3000));
}

// The shell is there only to redirect standard input. The path after the script becomes $0, and
// exec replaces the shell, so the later signal reaches the program itself.
TEST(VexionLocal, ALocalStartWithoutAKeyboardDoesNotWaitForTheName) {
  TempDir dir;
  dir.seedDefaults();
  // Standard input is not a terminal: the console is headless and has no keyboard.
  PtyProcess vexion({"/bin/sh", "-c", "exec \"$0\" /L </dev/null", binPath("vexion")}, {.cwd = dir.path()});
  // Polls for the file instead of a prompt, as the headless console shows none, and keeps reading
  // the output meanwhile.
  for (int i = 0; i < 100 && !dir.exists("GENERAL.VX"); ++i) vexion.output().settle(50);
  EXPECT_TRUE(dir.exists("GENERAL.VX")) << "the start-up went past the name prompt";
  vexion.signal(SIGTERM);
  EXPECT_EQ(0, vexion.waitExit(4000));
}

// Gives each test a caller on a serial line: the test holds one end of the pair and the program
// opens the other by its path.
class VexionCaller : public ::testing::Test {
 protected:
  // Writes the control file and the caller's drop file before starting the program, which reads
  // them at start-up. The minutes become the caller's time limit, and extraKeys are added after
  // the fixture's own settings.
  void startCaller(const std::string& first, const std::string& last, int graphics, int minutes,
                   std::vector<std::string> extraKeys = {}) {
    dir.seedDefaults();
    std::vector<std::string> keys{"BBSTYPE QUICK", "COMDEVICE 1 " + line.slavePath()};
    keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
    dir.write("VEXION.CTL", controlFile(keys));
    dir.write("DORINFO1.DEF", dorInfo(first, last, graphics, minutes));
    vexion = startVexion(dir, {"1"});
  }
  TempDir dir;
  PtyPair line;
  // Declared last and so destroyed first, while the line and the directory still exist.
  std::unique_ptr<PtyProcess> vexion;
};

TEST_F(VexionCaller, SeesTheTitleInColourAndLeaves) {
  startCaller("Ada", "Byron", 2, 60);
  ASSERT_TRUE(line.expect(kMenu, 15000)) << visible(line.received().all());
  const std::string& seen = line.received().all();
  // The title clears the sysop's screen only: the caller gets no form feed.
  EXPECT_EQ(std::string::npos, seen.find('\x0c')) << visible(seen);
  EXPECT_NE(std::string::npos, seen.find("\x1b[0;37m\x1b[40m\x1b[1;37m\r\n\r\n")) << visible(seen);
  EXPECT_NE(std::string::npos, seen.find("\x1b[0;34m                             Version 7.6\r\n")) << visible(seen);
  EXPECT_NE(std::string::npos,
            seen.find("\x1b[1;32m\r\n                  A Game of Inter-Vextrion Trading\r\n\x1b[0;37m\r\n"))
      << visible(seen);
  line.send("R\r");
  // The echo is awaited first, so the texts below are matched in the order the caller gets them.
  ASSERT_TRUE(line.expect("R\r\n", 3000)) << "the answer is echoed: " << visible(line.received().all());
  ASSERT_TRUE(line.expect("How to play Vextrion", 3000)) << visible(line.received().all());
  ASSERT_TRUE(line.expect(kMenu, 3000)) << visible(line.received().all());
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
  EXPECT_NE(std::string::npos, vexion->screen().text().find("De-initializing fossil.")) << vexion->screen().text();
}

TEST_F(VexionCaller, TheGameSetsTheNormalColourTo7WhateverTheControlFileSays) {
  startCaller("Ada", "Byron", 2, 60, {"FOREGROUND 3"});
  ASSERT_TRUE(line.expect(kMenu, 15000)) << visible(line.received().all());
  // The door's start sends the control file's colours; the game's screens then use 7.
  EXPECT_NE(std::string::npos, line.received().all().find("\x1b[0;36m\x1b[40m\x1b[1;37m\r\n\r\n"))
      << visible(line.received().all());
  line.send("R\r");
  ASSERT_TRUE(line.expect("How to play Vextrion", 3000)) << visible(line.received().all());
  ASSERT_TRUE(line.expect(kMenu, 3000)) << visible(line.received().all());
  // The end of the instructions restores the normal colour, 7.
  const std::string& seen = line.received().all();
  // kMenu itself begins with the code for colour 3, so the code is looked for directly in front of
  // the whole prompt. Colour 7 shows as 0;37 and colour 3 as 0;36.
  EXPECT_NE(std::string::npos, seen.find("\x1b[0;37m" + kMenu)) << visible(seen);
  EXPECT_EQ(std::string::npos, seen.find("\x1b[0;36m" + kMenu)) << visible(seen);
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST_F(VexionCaller, ASysopTerminalNobodyReadsDoesNotHoldUpTheCaller) {
  startCaller("Ada", "Byron", 2, 60);
  ASSERT_TRUE(line.expect(kMenu, 15000)) << visible(line.received().all());
  // From here on nobody reads the sysop's terminal, while the caller asks for the
  // instructions forty times: far more local output than the terminal can hold.
  std::string reads;
  // A semicolon separates answers sent in one line. Forty of these and the final R make 41
  // requests, hence 41 menus after the one already seen.
  for (int i = 0; i < 40; ++i) reads += "R;";
  line.send(reads + "R\r");
  // Each match is used up, so the loop counts separate menus, and it stops at the first one that
  // fails to come.
  int menus = 0;
  while (menus < 41 && line.expect(kMenu, 6000)) ++menus;
  EXPECT_EQ(41, menus) << "the caller got every screen";
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit(8000));
}

// Plays the terminal's side of the handshake, answering each request only once it has arrived.
// Once the link is on, F with 3 or 15 replaces the codes 0;36 and 1;37 of kMenu. In that literal
// \x01 stands apart from F, a hex digit that the escape would absorb.
TEST_F(VexionCaller, ZelinkonAtTheTitleMenuSwitchesTheLinkOnAndOff) {
  using namespace std::string_literals;
  startCaller("Ada", "Byron", 2, 60);
  ASSERT_TRUE(line.expect(kMenu, 15000)) << visible(line.received().all());
  line.send("zelinkon\r");
  // The game's identity as screen 255, then the terminal's version and options, asked twice.
  ASSERT_TRUE(line.expect("\x01S", 3000)) << visible(line.received().all());
  line.received().settle(100);
  line.send("\x06");
  for (const char* answer : {"\x16", "\x16"}) {
    ASSERT_TRUE(line.expect("\x01V", 3000)) << visible(line.received().all());
    line.send(answer);
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(line.expect("\x01I", 3000)) << visible(line.received().all());
    // The s suffix keeps the zero byte; as a plain C string the answer would be empty.
    line.send("\x00"s);
  }
  // With the link on, colours travel as link codes.
  EXPECT_TRUE(line.expect("\x01" "F\x03Vextrion: [\x01" "F\x0fP\x01" "F\x03]lay Game", 5000))
      << visible(line.received().all());
  line.send("ZELINKOFF\r");
  EXPECT_TRUE(line.expect("\x01OFF\x01OFF", 3000)) << visible(line.received().all());
  EXPECT_TRUE(line.expect(kMenu, 3000)) << "plain colours again: " << visible(line.received().all());
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST_F(VexionCaller, HangingUpEndsTheCall) {
  startCaller("Ada", "Byron", 2, 60);
  ASSERT_TRUE(line.expect(kMenu, 15000)) << visible(line.received().all());
  line.hangUp();
  // The line is gone, so the message can only be read on the sysop's screen.
  EXPECT_TRUE(vexion->expectText("Carrier Dropped, returning to BBS.", 4000)) << vexion->describe();
  EXPECT_EQ(0, vexion->waitExit(4000));
}

TEST_F(VexionCaller, NoTimeLeftEndsTheCall) {
  // With zero minutes the call ends by itself, without a key from the caller.
  startCaller("Ada", "Byron", 2, 0);
  EXPECT_TRUE(line.expect("(*** Time limit exceeded ***)\r\n\r\n", 8000)) << visible(line.received().all());
  EXPECT_EQ(0, vexion->waitExit());
}

TEST_F(VexionCaller, TheHexadecimalCallerSeesHexNumbers) {
  startCaller("Talen", "Morvik", 2, 60);
  ASSERT_TRUE(line.expect(kMenu, 15000)) << visible(line.received().all());
  // Graphics and minutes are the same as in the colour test, so the name alone selects this mode.
  // The digits 7 and 6 look alike in both bases; the h marks them as hexadecimal.
  EXPECT_NE(std::string::npos, line.received().all().find("Version 7h.6h")) << visible(line.received().all());
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST_F(VexionCaller, PlainTextCallerGetsNoColourCodes) {
  startCaller("Ada", "Byron", 0, 60);
  // kMenu contains colour codes and could not match here, so the plain end of the prompt is
  // awaited.
  ASSERT_TRUE(line.expect("]xit ? ", 8000)) << visible(line.received().all());
  EXPECT_EQ(std::string::npos, line.received().all().find('\x1b')) << visible(line.received().all());
  line.send("E\r");
  EXPECT_EQ(0, vexion->waitExit());
}

}  // namespace
}  // namespace vx::test
