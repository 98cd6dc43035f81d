// The real vexion played by a caller over a line and by the sysop in local mode: a new
// player's creation, the first sector display, the prompt, help, info, a move, quitting,
// the next call resuming, a destroyed ship on the same and on a later day, and the
// play-window limits at fixed clock times.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

// Drives the program through its prompts, then checks or changes the player's record on disk
// between calls. In the caller tests, call() sets up a new line and starts a process, answer() and
// expect() carry the dialogue, and quit() waits for the process to end. UserFile then takes a copy
// of USERS7.VX, which is how a test puts a ship in a special state for the next call. The order
// matters: read after the process has ended, save before the next call, and take a new copy after
// it. The last test does without a line and talks to the local console directly.
constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// USERS7.VX: record n at n x 341; the fields the tests look at, by offset.
constexpr size_t kUserSize = 341;
// Text fields begin with a length byte. The real name at 4 therefore has room for 30 characters
// before the alias at 35, and the date at 66 has room for 8 before the holds at 75.
constexpr size_t kActive = 0, kTurns = 1, kMinutesUsed = 3, kRealName = 4, kAlias = 35, kLastDate = 66,
                 kHolds = 75, kFighters = 83, kCredits = 87, kTimesDied = 217, kSector = 221, kWindowHour = 339,
                 kWindowMinute = 340;

// Works on a copy read at construction: setters change memory, and save() writes the whole file
// back. A copy taken before a call knows nothing of what that call wrote. The accessors do not
// check the range, so has(n) comes first where a record may be absent, and the directory must
// outlive the object.
class UserFile {
 public:
  explicit UserFile(const TempDir& dir) : dir_(dir), bytes_(dir.read("USERS7.VX")) {}
  // Record 0 takes up the first 341 bytes, so player 1 exists once the file has 682.
  bool has(int n) const { return bytes_.size() >= (static_cast<size_t>(n) + 1) * kUserSize; }
  uint8_t byte(int n, size_t at) const { return static_cast<uint8_t>(bytes_[n * kUserSize + at]); }
  // Unsigned, so the sector 64000 of a destroyed ship comes back as 64000.
  int u16(int n, size_t at) const { return byte(n, at) | (byte(n, at + 1) << 8); }
  // Joins two 16-bit halves as unsigned and converts last, so the top bit is never shifted into a
  // signed value.
  int32_t i32(int n, size_t at) const {
    return static_cast<int32_t>(static_cast<uint32_t>(u16(n, at)) | (static_cast<uint32_t>(u16(n, at + 2)) << 16));
  }
  std::string text(int n, size_t at) const { return bytes_.substr(n * kUserSize + at + 1, byte(n, at)); }
  void setByte(int n, size_t at, uint8_t v) { bytes_[n * kUserSize + at] = static_cast<char>(v); }
  void setU16(int n, size_t at, int v) {
    setByte(n, at, static_cast<uint8_t>(v & 0xFF));
    setByte(n, at + 1, static_cast<uint8_t>((v >> 8) & 0xFF));
  }
  // Writes the length and the characters but leaves the rest of the field as it was. The length is
  // not checked against the field, so a longer text would run into the next one.
  void setText(int n, size_t at, const std::string& t) {
    setByte(n, at, static_cast<uint8_t>(t.size()));
    for (size_t i = 0; i < t.size(); ++i) setByte(n, at + 1 + i, static_cast<uint8_t>(t[i]));
  }
  void save() const { dir_.write("USERS7.VX", bytes_); }

 private:
  const TempDir& dir_;
  std::string bytes_;
};

// The prompts include the colour code sent after them, so a match means that the program has got
// as far as the input itself.
const std::string kTitleMenu = "]xit ? \x1b[1;37m";
const std::string kMainPrompt = "\x1b[0;36m[ZELINK is off]\r\n\r\n\x1b[1;33mMain Command (?=Help) ? \x1b[1;37m";

const char* const kWelcome =
    "\r\n"
    "   Welcome to the world of Vextrion, Star Rider. The\r\n"
    "Intervextrion Traders Guild extends its greetings and best wishes\r\n"
    "for your success. Although the Galaxy is a bit dangerous with the war\r\n"
    "going on right now, if you play your cards right, you should be able\r\n"
    "to survive and prosper. \r\n"
    "   Your ship has been created and placed in the Federations home\r\n"
    "base sector, #1. Your Vextrion Instructional Manual (VXIM)\r\n"
    "has been placed linked into your On-Board Computer System and is\r\n"
    "accessable with the \"Z\" command. It is our suggestion that you\r\n"
    "immediately review all of the material contained in the VXIM before\r\n"
    "you explore to deep. It's a dangerous universe out there.\r\n"
    "   Alpha Centauri has been generous to give you 10 FREE LOTTERY\r\n"
    "TICKETS which will be drawn in the daily lottery.\r\n";

class PlayCaller : public ::testing::Test {
 protected:
  void SetUp() override { dir.seedDefaults(); }

  // One call: a fresh line, the control file naming it, the drop file, the program.
  void call(std::vector<std::string> env = {}, std::vector<std::string> extraKeys = {}) {
    // The line comes first because the control file must name its slave path, and the program
    // reads that file when it starts.
    line = std::make_unique<PtyPair>();
    std::vector<std::string> keys{"BBSTYPE QUICK", "COMDEVICE 1 " + line->slavePath(), "NUMSECTORS 500"};
    // The control file is written anew for each call, so a test that needs extra keys must pass
    // them every time.
    keys.insert(keys.end(), extraKeys.begin(), extraKeys.end());
    dir.write("VEXION.CTL", controlFile(keys));
    dir.write("DORINFO1.DEF", dorInfo("Ada", "Byron", 2, 60));
    vexion = startVexion(dir, {"1"}, std::move(env));
  }
  // Waits for the caller to see text, reading the sysop's console meanwhile so the
  // program never waits for its local screen to drain.
  bool expect(const std::string& text, int ms = 5000) {
    // Splits the wait into 50 ms slices, up to 100 of them for the default 5000 ms, and empties
    // the console after each slice that brought no match.
    for (int waited = 0; waited < ms; waited += 50) {
      if (line->expect(text, 50)) return true;
      vexion->output().pump(0);
    }
    return false;
  }
  std::string seen() { return visible(line->received().all()); }
  // Sends the reply only once the prompt has arrived. A failed ASSERT leaves this helper but not
  // the test that called it, so the first failure in the output is the one to look at.
  void answer(const std::string& prompt, const std::string& reply) {
    ASSERT_TRUE(expect(prompt)) << seen();
    line->send(reply);
  }
  void play() { answer(kTitleMenu, "P\r"); }
  // Returns after the process has ended or the wait has run out; tests read and edit the record
  // files after this.
  void quit() {
    answer(kMainPrompt, "Q\r");
    answer("Are you sure (Y/N) ? ", "Y\r");
    EXPECT_EQ(0, vexion->waitExit(8000)) << seen();
  }
  // Needs a call() that stands at the title menu, and leaves the program on its way to the first
  // sector display. The alias is typed in small letters on purpose: it is shown as Star Rider and
  // stored as STAR RIDER.
  void createStarRider() {
    play();
    ASSERT_TRUE(expect("\x1b[0;32mStandby. Searching user list........\r\n\r\n", 15000)) << seen();
    ASSERT_TRUE(expect("\x1b[1;36mCouldn't find your user record. Assuming you are a new player.\r\n")) << seen();
    answer("\x1b[1;33mWould you like to use an alias? \x1b[1;37m", "y\r");
    answer("What would you like your alias to be? (20 chars max) ?", "star rider\r");
    answer("Your name in the game will be Star Rider. Correct? \x1b[1;37m", "y\r");
    ASSERT_TRUE(expect(kWelcome)) << seen();
    answer("\r\n\x1b[0;32mPRESS RETURN", "\r");
  }
  static bool fakeTimeAvailable() { return std::filesystem::exists(kFakeTimeLibrary); }
  // The @ makes the clock start at the given time and run on from there, while the monotonic clock
  // stays real so that waits measured on it keep their length.
  static std::vector<std::string> at(const std::string& when) {
    // In a sanitizer build the preloaded clock library comes before the sanitizer's
    // runtime, which the runtime accepts only when told to.
    return {std::string("LD_PRELOAD=") + kFakeTimeLibrary, "FAKETIME=@" + when, "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
  }

  // Members are destroyed in reverse order, so the process goes first, then its line, and the
  // directory last.
  TempDir dir;
  std::unique_ptr<PtyPair> line;
  std::unique_ptr<PtyProcess> vexion;
};

TEST_F(PlayCaller, NewPlayerCreatesAShipPlaysQuitsAndResumesOnTheNextCall) {
  call();
  createStarRider();
  ASSERT_TRUE(expect("\x1b[1;34mWhat happened to you since your last logon: \r\n\x1b[1;37mNothing\r\n\r\n")) << seen();
  // The first display of a fresh universe: Earth's sector with the Federation's guard.
  ASSERT_TRUE(expect("\x1b[1;31mSector: 1\r\n")) << seen();
  ASSERT_TRUE(expect("\x1b[1;31mFighters in Sector: 5000 (Belong to The Federation )\r\n")) << seen();
  ASSERT_TRUE(expect("\x1b[0;32mWarps lead to: ")) << seen();
  ASSERT_TRUE(expect(kMainPrompt)) << seen();
  const std::string display = line->received().all();
  // 15 is the length of the searched text, so this points at the first digit. The last occurrence
  // is taken, which is the display now on screen.
  const size_t warpsAt = display.rfind("Warps lead to: ") + 15;
  // Takes the digits up to the first other character: a list that begins "2, 7" gives "2". The
  // universe is random, so the test moves to whatever warp is listed first.
  const std::string firstWarp = display.substr(warpsAt, display.find_first_not_of("0123456789", warpsAt) - warpsAt);
  ASSERT_FALSE(firstWarp.empty()) << seen();

  line->send("?\r");
  ASSERT_TRUE(expect("\x1b[1;36m<Help>\r\n\r\n")) << seen();
  ASSERT_TRUE(expect("\x1b[1;37mM\x1b[0;36m]\x1b[1;36m Move to Sector       \r\n")) << seen();
  ASSERT_TRUE(expect("[\x1b[1;37mT\x1b[0;36m]\x1b[1;36m Team Menu                                \r\n")) << seen();
  answer(kMainPrompt, "i\r");
  ASSERT_TRUE(expect("\x1b[1;36m<Info>\r\n\r\n\x1b[0;36m             Name: \x1b[1;37mStar Rider")) << seen();
  ASSERT_TRUE(expect("Turns left: \x1b[1;37m250\r\n")) << seen();
  ASSERT_TRUE(expect("     Cabal fighters destroyed: 0\r\n")) << seen();

  answer(kMainPrompt, "M\r");
  answer("Move to what sector? ", firstWarp + "\r");
  ASSERT_TRUE(expect("\x1b[1;31mSector: " + firstWarp + "\r\n")) << seen();
  quit();
  // Gives the farewell text time to come through the line after the process has ended.
  line->received().settle(300);
  EXPECT_NE(std::string::npos, line->received().all().find("Standby, Returning to bbs...........\r\n")) << seen();

  UserFile users(dir);
  ASSERT_TRUE(users.has(1));
  EXPECT_EQ(1, users.byte(1, kActive));
  EXPECT_EQ("STAR RIDER", users.text(1, kAlias));
  // One move was made, which costs one of the 250 turns shown by the info command.
  EXPECT_EQ(249, users.u16(1, kTurns));
  EXPECT_EQ(std::stoi(firstWarp), users.u16(1, kSector));
  EXPECT_EQ(10, users.u16(1, 209));  // the ten free lottery tickets
  // Checks the length alone, as this call runs on the real date.
  EXPECT_EQ(8u, users.text(1, kLastDate).size());
  EXPECT_EQ(0, users.byte(2, kActive));

  // The next call finds the player and resumes where the ship was left.
  call();
  play();
  ASSERT_TRUE(expect("\x1b[1;36mWelcome, Star Rider\r\n", 15000)) << seen();
  ASSERT_TRUE(expect("\x1b[0;32mYou logged on ")) << seen();
  ASSERT_TRUE(expect("\x1b[1;31mSector: " + firstWarp + "\r\n")) << seen();
  quit();
  EXPECT_NE(std::string::npos, dir.read("LOG.VX").find("Star Rider logged on.\r\n"));
}

TEST_F(PlayCaller, ALoggedOffInSanctuaryShipReappearsAtTheSanctuaryPort) {
  call();
  createStarRider();
  quit();
  UserFile users(dir);
  // Places the ship in sector 9999 while the program is not running; the next call has to bring it
  // back to a normal sector.
  users.setU16(1, kSector, 9999);
  users.save();
  call();
  play();
  ASSERT_TRUE(expect("Welcome, Star Rider\r\n", 15000)) << seen();
  ASSERT_TRUE(expect("\x1b[1;31mSector: 9\r\n")) << seen();  // port 9 is in sector 9
  quit();
  // Reads the file again, because the earlier copy still holds the 9999 set above.
  EXPECT_EQ(9, UserFile(dir).u16(1, kSector));
}

TEST_F(PlayCaller, ADestroyedShipGetsTheDeadMenuTodayAndAPenalisedShipLater) {
  call();
  createStarRider();
  quit();
  UserFile users(dir);
  // Sector 64000 marks the ship as destroyed. The last date stays as the first call wrote it, so
  // to the program the loss happened today.
  users.setU16(1, kSector, 64000);
  users.setU16(1, kTimesDied, 2);
  users.save();
  // Taken after the save, so it contains the edits and can be compared with the file after the
  // dead player's visit.
  const std::string before = dir.read("USERS7.VX");

  call();
  play();
  ASSERT_TRUE(expect("\x1b[0;36m\r\nYou appear to be quite dead. I suggest calling back tomorrow.\r\n"
                     "However, you may still preform a few tasks.\r\n\r\n",
                     15000))
      << seen();
  answer("You are dead: command (?=Help) ? \x1b[1;37m", "?\r");
  ASSERT_TRUE(expect("[U] Universe Specs\r\n")) << seen();
  answer("You are dead: command (?=Help) ? \x1b[1;37m", "q\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << seen();
  EXPECT_EQ(64000, UserFile(dir).u16(1, kSector));
  // Compares the whole 341 bytes of record 1: a visit to the dead menu must leave the player's
  // record as it was.
  EXPECT_EQ(before.substr(kUserSize, kUserSize), dir.read("USERS7.VX").substr(kUserSize, kUserSize));

  // A later day: the second chance, 32% less after the second death.
  UserFile later(dir);
  // An old date is enough to make the next call count as another day; the sector and the death
  // count stay as they are.
  later.setText(1, kLastDate, "01/01/90");
  later.save();
  call();
  play();
  ASSERT_TRUE(expect("The Traders Guild is most upset with your loss of your ship.\r\n", 15000)) << seen();
  ASSERT_TRUE(expect("decided to issue a 32% penalty on your starting equipment.\r\n"
                     "THE TRADERS GUILD WILL NOT PERMIT FAILURE!\r\n"))
      << seen();
  answer("PRESS RETURN", "\r");
  ASSERT_TRUE(expect("\x1b[1;31mSector: 1\r\n")) << seen();
  quit();
  UserFile after(dir);
  EXPECT_EQ(1, after.u16(1, kSector));
  // After the 32% penalty 68% is left: 35000 credits give 23800, 200 fighters give 136 and 25
  // holds give 17.
  EXPECT_EQ(23800, after.i32(1, kCredits));
  EXPECT_EQ(136, after.i32(1, kFighters));
  EXPECT_EQ(17, after.u16(1, kHolds));
  // The new ship does not reset the count or add to it.
  EXPECT_EQ(2, after.u16(1, kTimesDied));
  EXPECT_EQ(0, after.u16(1, 209));  // no lottery tickets the second time
}

TEST_F(PlayCaller, PlayWindowLimitsAtFixedClockTimes) {
  if (!fakeTimeAvailable()) GTEST_SKIP() << "libfaketime is not installed";
  const std::vector<std::string> keys{"MAXSESSION 30", "WAITTIME 60"};
  call(at("2026-12-22 09:30:00"), keys);
  createStarRider();
  ASSERT_TRUE(expect("This system allows you to play for up to 30 minutes, then you\r\n"
                     "must wait 60 minutes before you may play for another 30 minutes.\r\n"))
      << seen();
  quit();
  // The window began at 10:00 and its 30 minutes are used up.
  UserFile users(dir);
  // The faked clock reaches the record, so the two later calls fall on the same day and the window
  // limits apply to them.
  EXPECT_EQ("12/22/26", users.text(1, kLastDate));
  users.setByte(1, kWindowHour, 10);
  users.setByte(1, kWindowMinute, 0);
  users.setByte(1, kMinutesUsed, 30);
  users.save();

  call(at("2026-12-22 10:45:00"), keys);
  play();
  // The window opened at 10:00 and the wait of 60 minutes counts from there, so at 10:45 there are
  // 15 minutes to go.
  ASSERT_TRUE(expect("You do not have any time left. You may call back in 15 minutes.\r\n", 15000)) << seen();
  // The program ends by itself here, so quit() with its prompts would not fit.
  EXPECT_EQ(0, vexion->waitExit(8000)) << seen();
  // A refused call must not change the minutes already used.
  EXPECT_EQ(30, UserFile(dir).byte(1, kMinutesUsed));

  // One minute past the end of the wait, so a new window opens at 11:01 with no minutes used,
  // which the last three checks read back.
  call(at("2026-12-22 11:01:00"), keys);
  play();
  ASSERT_TRUE(expect("Welcome, Star Rider\r\n", 15000)) << seen();
  quit();
  UserFile after(dir);
  EXPECT_EQ(11, after.byte(1, kWindowHour));
  EXPECT_EQ(1, after.byte(1, kWindowMinute));
  EXPECT_EQ(0, after.byte(1, kMinutesUsed));
}

// Runs without the fixture: the control file names no line device, and keys and screen go through
// the program's own console. When the alias is refused, the real name is stored in both name
// fields.
TEST(PlayLocal, TheSysopCreatesAPlayerAndQuits) {
  TempDir dir;
  dir.seedDefaults();
  dir.write("VEXION.CTL", controlFile({"NUMSECTORS 500"}));
  auto vexion = startVexion(dir, {"/S"});
  ASSERT_TRUE(vexion->expectText("]xit ? ", 15000)) << vexion->describe();
  vexion->send("P\r");
  ASSERT_TRUE(vexion->expectText("Would you like to use an alias? ")) << vexion->describe();
  vexion->send("n\r");
  ASSERT_TRUE(vexion->expectText("Your name in the game will be Orrin Talby. Correct? ")) << vexion->describe();
  vexion->send("y\r");
  ASSERT_TRUE(vexion->expectText("PRESS RETURN")) << vexion->describe();
  vexion->send("\r");
  ASSERT_TRUE(vexion->expectText("Main Command (?=Help) ? ")) << vexion->describe();
  EXPECT_TRUE(vexion->screen().contains("Sector: 1")) << vexion->screen().text();
  EXPECT_TRUE(vexion->screen().contains("[ZELINK is off]")) << vexion->screen().text();
  vexion->send("S\r");
  ASSERT_TRUE(vexion->expectText("[-------------------------------------]")) << vexion->describe();
  // Waits for the prompt to return after the scan, so that the quit command is not sent into the
  // middle of its output.
  ASSERT_TRUE(vexion->expectText("Main Command (?=Help) ? ")) << vexion->describe();
  vexion->send("q\r");
  ASSERT_TRUE(vexion->expectText("Are you sure (Y/N) ? ")) << vexion->describe();
  vexion->send("y\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();
  UserFile users(dir);
  ASSERT_TRUE(users.has(1));
  EXPECT_EQ("ORRIN TALBY", users.text(1, kRealName));
  EXPECT_EQ("ORRIN TALBY", users.text(1, kAlias));
  EXPECT_EQ(1, users.u16(1, kSector));
}

}  // namespace
}  // namespace vx::test
