// The whole start-up on an in-memory game directory: first start, second start, the
// refusals, the upgrade of old data, and a crash during the post-creation save.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/CreatePowers.h"
#include "data/CreateUniverse.h"
#include "data/StartUp.h"
#include "tests/support/Fakes.h"
#include "tests/support/MemFileSystem.h"
#include "tests/support/ScriptedRandom.h"

namespace vx {
namespace {

using test::FakeClock;
using test::MemFileSystem;
using Bytes = std::vector<uint8_t>;

// The local screen as a transcript: text as written, "{c}" for a colour change,
// "<clear>" and "<row n>".
class RecordingScreen : public StartUpScreen {
 public:
  void write(std::string_view text) override { out += text; }
  void writeLine(std::string_view text) override {
    out += text;
    out += "\r\n";
  }
  void setColour(int colour) override { out += "{" + std::to_string(colour) + "}"; }
  void clear() override { out += "<clear>"; }
  void gotoRow(int row) override { out += "<row " + std::to_string(row) + ">"; }
  std::string out;
};

// Numbered names, one to a line, so a port's name tells which line of the list it came from.
std::string portNameText(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Port " + std::to_string(i) + "\r\n";
  return text;
}

// Reads a signed 16-bit number, low byte first: the bytes 0x1C 0x01 give 284. at() throws when a
// file is too short, instead of reading past its end.
int get16(const Bytes& b, size_t at) { return static_cast<int16_t>(b.at(at) | (b.at(at + 1) << 8)); }
// The bytes are joined as unsigned values and cast at the end, so a high top byte gives a negative
// number without shifting into a sign bit.
int64_t get32(const Bytes& b, size_t at) {
  return static_cast<int32_t>(uint32_t(b.at(at)) | uint32_t(b.at(at + 1)) << 8 | uint32_t(b.at(at + 2)) << 16 |
                              uint32_t(b.at(at + 3)) << 24);
}
// Reads a counted string: the byte at the offset is the length and the characters follow it.
// Whatever fills the rest of the field is ignored.
std::string countedAt(const Bytes& b, size_t at) { return std::string(b.begin() + at + 1, b.begin() + at + 1 + b.at(at)); }

// One start of the program on a given directory. Seed and clock are fixed, so two runs on equal
// directories do the same work. ctx is declared after the members it is built from, because
// members are constructed in the order of their declaration.
struct Boot {
  explicit Boot(MemFileSystem& fs, uint64_t seed = 42) : files(fs), random(seed), ctx{fs, files, u, random, clock, screen, kDefaultEditorPassword, {}, false, false} {}
  // Records the pause of this start alone, as the difference between two readings of the fake
  // clock.
  bool start() {
    const int64_t before = clock.pausedMs();
    bool ok = startUp(ctx);
    pausedMs = clock.pausedMs() - before;
    return ok;
  }
  DataFiles files;
  Universe u;
  SeededRandom random;
  FakeClock clock;
  RecordingScreen screen;
  StartUpContext ctx;
  int64_t pausedMs = 0;
};

// Version in green, then a bright white rule over the full 80 columns. The jump to row 4 leaves
// row 3 blank.
const std::string kHeader = std::string("{7}<clear>Startup of Vextrion version {2}7.6\r\n{15}") + std::string(80, '\xC4') +
                            "<row 4>";
// One status line: a bright white bullet, then the text in green.
std::string status(const std::string& text) { return "{15} \xFE {2}" + text + "\r\n"; }

// A directory as a sysop sets it up before the first start: the control file and the port names,
// with no data file yet. 1500 names are enough for the universe sizes used here.
MemFileSystem freshDirectory(const std::string& control = "NUMSECTORS 500\r\n", int names = 1500) {
  MemFileSystem fs;
  fs.putText("VEXION.CTL", control);
  fs.putText("PORTNAME.TXT", portNameText(names));
  return fs;
}

// Checks the result of a first start from outside, by file sizes and byte offsets, so a changed
// record layout fails here even if the program still reads back its own files.
TEST(StartUp, FirstStartCreatesEveryFile) {
  MemFileSystem fs = freshDirectory();
  Boot run(fs);
  ASSERT_TRUE(run.start()) << run.screen.out;
  // The transcript also fixes the order in which files are handled: users and general info come
  // first, and ports come before sectors. The log file says "Opening" even when it is new.
  EXPECT_EQ(run.screen.out, kHeader + status("Creating user file.") + status("Creating general info file.") +
                                status("Creating port file.") + status("Creating sector file. (may take a while)") +
                                status("Creating planet file.") + status("Creating team file.") +
                                status("Opening log file.") + status("Creating starbase file.") +
                                status("Creating vault file.") + status("Creating user news file.") +
                                status("Creating spy file.") + "\r\n");
  EXPECT_EQ(run.pausedMs, 2000);
  EXPECT_TRUE(run.ctx.createdUniverse);
  EXPECT_TRUE(run.ctx.dataChanged);

  // Sizes are record count times record size. Most tables keep a record 0, so 500 sectors take 501
  // records. The port file holds 1500 ports plus record 0: one port for each name in the list, not
  // just the 106 that this universe needs.
  const std::map<std::string, size_t> sizes{
      {"USERS7.VX", 101 * 341}, {"GENERAL.VX", 5152},     {"PORTS.VX", 1501 * 57}, {"SECTORS.VX", 501 * 30},
      {"PLANETS6.VX", 501 * 78}, {"TEAMS.VX", 31 * 49},   {"STARBA7.VX", 201 * 121}, {"VAULT.VX", 256 * 454},
      {"USERNEWS.VX", 83},       {"SPY.VX", 2 * 80},      {"LOG.VX", 2},
  };
  for (const auto& [name, size] : sizes) {
    ASSERT_TRUE(fs.get(name)) << name;
    EXPECT_EQ(fs.get(name)->size(), size) << name;
  }
  // The reverse check: a temporary file left behind, or a data file not listed above, fails here.
  for (const auto& [name, bytes] : fs.snapshot()) {
    EXPECT_TRUE(sizes.count(name) || name == "VEXION.CTL" || name == "PORTNAME.TXT") << "unexpected file " << name;
  }

  // The powers, by their offsets in the files.
  const Bytes users = *fs.get("USERS7.VX");
  // The three powers occupy ordinary player records. Record n starts at n * 341, so player 99 is
  // at byte 33759. The name is stored twice, at +4 and at +35.
  for (auto [player, name] : std::vector<std::pair<int, std::string>>{{99, "THE FEDERATION"}, {98, "THE CABAL"}, {97, "RENEGADES"}}) {
    const size_t at = static_cast<size_t>(player) * 341;
    EXPECT_EQ(users[at], 1);
    EXPECT_EQ(countedAt(users, at + 4), name);
    EXPECT_EQ(countedAt(users, at + 35), name);
    EXPECT_EQ(get16(users, at + 221) & 0xFFFF, 9999);
  }
  const Bytes planets = *fs.get("PLANETS6.VX");
  EXPECT_EQ(countedAt(planets, 1), "<None>");  // record 0
  // Planet n starts at n * 78. Planets 1 to 10 belong to the powers, and 11 is the first free one,
  // still named "<None>".
  EXPECT_EQ(countedAt(planets, 78 + 1), "Earth");
  EXPECT_EQ(get32(planets, 78 + 32), 15000);
  // The value at +72 is the player number of the power that holds the planet: 99 for Earth, 97 for
  // Renegade Resort.
  EXPECT_EQ(get16(planets, 78 + 72), 99);
  EXPECT_EQ(get16(planets, 78 + 76), 5);
  EXPECT_EQ(countedAt(planets, 2 * 78 + 1), "CABAL HQ");
  EXPECT_EQ(countedAt(planets, 10 * 78 + 1), "Renegade Resort");
  EXPECT_EQ(get16(planets, 10 * 78 + 72), 97);
  EXPECT_EQ(countedAt(planets, 11 * 78 + 1), "<None>");

  const Bytes sectors = *fs.get("SECTORS.VX");
  // Record 0 is sector 1 as the graph left it: ports and warps, no planet, no fighters.
  EXPECT_TRUE(std::equal(sectors.begin(), sectors.begin() + 16, sectors.begin() + 30));
  // In a 30-byte sector record the planet is at +16, the port at +18, the fighters at +20 and the
  // fighter program at +24.
  EXPECT_EQ(get16(sectors, 16), 0);
  EXPECT_EQ(get16(sectors, 18), 1);
  EXPECT_EQ(get32(sectors, 20), 0);
  EXPECT_EQ(get16(sectors, 30 + 16), 1);  // sector 1: Earth
  EXPECT_EQ(get32(sectors, 30 + 20), 5000);
  EXPECT_EQ(get16(sectors, 30 + 24), 399);
  // Sector n starts at n * 30, so sector 284 is at byte 8520.
  const size_t hq = 284 * 30;  // the default Cabal base of a 500-sector universe
  EXPECT_EQ(get16(sectors, hq + 16), 2);
  EXPECT_EQ(get32(sectors, hq + 20), 35000);
  const size_t wanderer = 464 * 30;
  // Planet 3, the Wanderer, lies in sector 464 as long as the Cabal base is elsewhere.
  EXPECT_EQ(get16(sectors, wanderer + 16), 3);
  EXPECT_EQ(get16(sectors, wanderer + 26), 3);
  EXPECT_EQ(get16(sectors, wanderer + 28), 97);
  const Bytes general = *fs.get("GENERAL.VX");
  // The general file repeats where the Cabal base is: sector 284, planet 2. Both must agree with
  // the sector record checked above.
  EXPECT_EQ(get16(general, 4716), 284);
  EXPECT_EQ(get16(general, 4718), 2);
  EXPECT_EQ(countedAt(general, 4585), "7.6");
  EXPECT_EQ(countedAt(general, 3657), "QUILLMARE");
  const Bytes ports = *fs.get("PORTS.VX");
  EXPECT_EQ(countedAt(ports, 57 + 1), "Port 1");
  // The last name of the list becomes the last port, so no name is dropped or shifted.
  EXPECT_EQ(countedAt(ports, 1500 * 57 + 1), "Port 1500");
}

// Creation must take its random numbers from the generator in the context alone. Equal seeds give
// equal directories, byte for byte. The third run, with seed 8, shows that the seed does reach the
// sector graph and that the equality is not trivial.
TEST(StartUp, SameSeedSameFiles) {
  MemFileSystem a = freshDirectory("NUMSECTORS 2000\r\nDEADEND 20\r\n"), b = freshDirectory("NUMSECTORS 2000\r\nDEADEND 20\r\n");
  Boot ra(a, 7), rb(b, 7);
  ASSERT_TRUE(ra.start());
  ASSERT_TRUE(rb.start());
  EXPECT_EQ(a.snapshot(), b.snapshot());
  MemFileSystem c = freshDirectory("NUMSECTORS 2000\r\nDEADEND 20\r\n");
  Boot rc(c, 8);
  ASSERT_TRUE(rc.start());
  EXPECT_NE(a.get("SECTORS.VX"), c.get("SECTORS.VX"));
}

TEST(StartUp, SecondStartOpensAndWritesNothing) {
  MemFileSystem fs = freshDirectory();
  {
    Boot first(fs);
    ASSERT_TRUE(first.start());
  }
  // Taken after the block has destroyed the first run, so anything written on closing is already
  // in it.
  const auto before = fs.snapshot();
  Boot second(fs);
  ASSERT_TRUE(second.start()) << second.screen.out;
  EXPECT_EQ(second.screen.out,
            kHeader + status("Opening user file.") + status("Opening general info file.") + status("Opening port file.") +
                status("Opening sector file.") + status("Opening planet file.") + status("Opening team file.") +
                status("Opening log file.") + status("Opening starbase file.") + status("Opening vault file.") +
                status("Opening user news file.") + status("Opening spy file.") + "\r\n");
  // Opening intact files of the current version must not set dataChanged, and the snapshot must
  // stay equal to the last byte.
  EXPECT_FALSE(second.ctx.dataChanged);
  EXPECT_EQ(fs.snapshot(), before);
  EXPECT_EQ(second.u.numSectors, 500);
  EXPECT_EQ(second.u.planets[1].name.str(), "Earth");
  EXPECT_EQ(second.files.portCount(), 1500);
}

// Data files of older formats are refused before a current one is opened or created: the message
// follows the header directly and the directory stays as it was.
TEST(StartUp, ConversionRefusals) {
  struct Case {
    std::vector<std::string> files;
    std::string message;
  };
  // The newest old file decides which converters are still to be run. USERS.VX alone needs all
  // three, but with USERS6.VX beside it only LIFTC is left. The lower-case and mixed-case names
  // check that files are found whatever their case.
  const Case cases[] = {
      {{"USERS.VX"}, "User file not converted! Run the LIFTA,LIFTB,LIFTC file converter programs!"},
      {{"users5.vx", "USERS6.VX"}, "User file not converted! Run the LIFTB and LIFTC file converter programs!"},
      {{"USERS6.VX"}, "User file not converted! Run the LIFTC file converter program!"},
      {{"USERS.VX", "USERS6.VX"}, "User file not converted! Run the LIFTC file converter program!"},
      {{"PLANETS.VX"}, "Planet file not converted! Run the LIFTB file converter program!"},
      {{"STARBASE.VX", "STARBA6.VX"}, "Starbase file not converted! Run the LIFTB and LIFTC file converter programs!"},
      {{"Starba6.vx"}, "Starbase file not converted! Run the LIFTC file converter program!"},
  };
  for (const Case& c : cases) {
    MemFileSystem fs = freshDirectory();
    // Ten bytes are too few for a user, planet or starbase record, so the refusal must come from
    // the file's name and not from its contents.
    for (const std::string& name : c.files) fs.put(name, Bytes(10, 1));
    const auto before = fs.snapshot();
    Boot run(fs);
    EXPECT_FALSE(run.start());
    EXPECT_EQ(run.screen.out, kHeader + std::string(9, '\a') + status(c.message)) << c.message;
    EXPECT_EQ(run.pausedMs, 3000);
    EXPECT_EQ(fs.snapshot(), before);
  }
  // Converted data next to the old files starts.
  MemFileSystem fs = freshDirectory();
  // Once USERS7.VX and PLANETS6.VX exist, the old files beside them no longer matter. Both have
  // their full record counts, 101 and 501, so the structure is acceptable too.
  fs.put("USERS.VX", Bytes(231, 0));
  fs.put("USERS5.VX", Bytes(273, 0));
  fs.put("USERS6.VX", Bytes(293, 0));
  fs.put("PLANETS.VX", Bytes(74, 0));
  fs.put("PLANETS6.VX", Bytes(501 * 78, 0));
  fs.put("USERS7.VX", Bytes(101 * 341, 0));
  Boot run(fs);
  EXPECT_TRUE(run.start()) << run.screen.out;
}

TEST(StartUp, ControlFileRefusals) {
  {
    MemFileSystem fs;
    fs.putText("PORTNAME.TXT", portNameText(1500));
    Boot run(fs);
    EXPECT_FALSE(run.start());
    // The control file is read after the user and general files are opened, so those two are
    // already reported when its absence stops the start.
    EXPECT_EQ(run.screen.out, kHeader + status("Creating user file.") + status("Creating general info file.") +
                                  "\a\a\aConfiguration file, VEXION.CTL, is missing!\a\a\a\r\n");
    EXPECT_EQ(run.pausedMs, 3000);
  }
  // One bad line per run, below a comment line: the comment must be skipped and the message must
  // quote the bad line as written. 400 sectors is below the minimum of 500.
  for (const char* line : {"CABALBASE 1", "NUMSECTORS 400", "DEADEND 501"}) {
    MemFileSystem fs = freshDirectory(std::string("; game keys\r\n") + line + "\r\n");
    Boot run(fs);
    EXPECT_FALSE(run.start());
    const std::string tail = "\a\a\a\a\a\r\nInvalid Parameter, " + std::string(line) + "\r\n\a\a\a\a\a\r\n";
    // Stops the test if the output is shorter than the tail. The unsigned subtraction in the next
    // line would otherwise wrap round and make substr throw.
    ASSERT_GE(run.screen.out.size(), tail.size());
    EXPECT_EQ(run.screen.out.substr(run.screen.out.size() - tail.size()), tail);
    // A bad parameter is refused before the port and sector files are created, so a corrected
    // control file still decides the size of the universe.
    EXPECT_FALSE(fs.exists("SECTORS.VX"));
    EXPECT_FALSE(fs.exists("PORTS.VX"));
  }
  // The control file is found whatever its case.
  MemFileSystem fs = freshDirectory();
  // Copied before the removal, because the text is taken from the upper-case name.
  fs.putText("vexion.ctl", fs.text("VEXION.CTL"));
  fs.remove("VEXION.CTL");
  Boot run(fs);
  EXPECT_TRUE(run.start());
}

// Base 1500 would fit the 5000 sectors of the control file, but not the 1000 of the existing
// sector file. The refusal shows that the file on disk sets the range, and that it comes before
// the planet file is created.
TEST(StartUp, ExistingSectorFileDecidesTheCabalRange) {
  MemFileSystem fs = freshDirectory("NUMSECTORS 5000\r\nCABALBASE 1500\r\n");
  // 1001 records are record 0 and 1000 sectors.
  fs.put("SECTORS.VX", Bytes(1001 * 30, 0));  // a 1000-sector universe
  Boot run(fs);
  EXPECT_FALSE(run.start());
  EXPECT_NE(run.screen.out.find("Invalid Parameter, CABALBASE 1500\r\n"), std::string::npos);
  EXPECT_FALSE(fs.exists("PLANETS6.VX"));
}

TEST(StartUp, PortNamesMissingOrTooFew) {
  {
    MemFileSystem fs = freshDirectory();
    fs.remove("PORTNAME.TXT");
    Boot run(fs);
    EXPECT_FALSE(run.start());
    const std::string tail = "\a\a\a\a\a\aPort name file, PORTNAME.TXT is missing! Loadup aborted!\r\n";
    EXPECT_EQ(run.screen.out.substr(run.screen.out.size() - tail.size()), tail);
    // A missing name list pauses for 2000 ms, where the conversion and missing control file
    // refusals pause for 3000.
    EXPECT_EQ(run.pausedMs, 2000);
  }
  {
    MemFileSystem fs = freshDirectory("NUMSECTORS 500\r\n", 105);  // 106 needed
    Boot run(fs);
    EXPECT_FALSE(run.start());
    EXPECT_NE(run.screen.out.find("PORTNAME.TXT, holds 105 names; 106 are needed! Loadup aborted!"), std::string::npos);
    // The names are counted before anything is written to the port or sector file. A half-made
    // universe would otherwise be taken as an existing one at the next start.
    EXPECT_FALSE(fs.exists("PORTS.VX"));
    EXPECT_FALSE(fs.exists("SECTORS.VX"));
  }
  {
    // A port file that already exists must hold the ports of the new universe.
    MemFileSystem fs = freshDirectory("NUMSECTORS 2000\r\n");
    // 201 records are record 0 and 200 ports, fewer than the 425 that 2000 sectors need.
    fs.put("PORTS.VX", Bytes(201 * 57, 0));
    Boot run(fs);
    EXPECT_FALSE(run.start());
    EXPECT_NE(run.screen.out.find("PORTS.VX, holds 200 ports; 425 are needed!"), std::string::npos);
    EXPECT_FALSE(fs.exists("SECTORS.VX"));
    EXPECT_FALSE(fs.exists("PLANETS6.VX"));
  }
  {
    // Exactly the number needed is accepted; the case above with 105 is the other side of the
    // limit.
    MemFileSystem fs = freshDirectory("NUMSECTORS 500\r\n", 106);
    Boot run(fs);
    EXPECT_TRUE(run.start());
  }
}

// Turns a current directory into an old one by editing bytes, then checks that one start brings it
// fully up to date: general file, prices, players, ports and sectors.
TEST(StartUp, UpgradesAnOldGeneralFile) {
  MemFileSystem fs = freshDirectory();
  {
    Boot first(fs);
    ASSERT_TRUE(first.start());
  }
  // An older release's general file: shorter, no version; older device prices.
  Bytes general = *fs.get("GENERAL.VX");
  // The version field starts at 4585 and ends before 4590: one length byte and four characters.
  // Thirty old prices of four bytes follow, so the file ends at 4710 instead of 5152.
  general.resize(4590 + 120);
  for (int d = 1; d <= 30; ++d) {
    const int64_t price = 1000 + d;
    // Writes the price low byte first. Device 1 gets 1001 at 4590, and device 30 gets 1030 at
    // 4706.
    for (int i = 0; i < 4; ++i) general[4590 + 4 * (d - 1) + i] = static_cast<uint8_t>((price >> (8 * i)) & 0xFF);
  }
  // A length of zero is an empty version. It counts as 0, below every step's limit, so the whole
  // upgrade runs.
  general[4585] = 0;  // no version
  fs.put("GENERAL.VX", general);
  Bytes users = *fs.get("USERS7.VX");
  users[5 * 341 + 217] = 9;  // player 5 died 9 times
  fs.put("USERS7.VX", users);
  // The list is changed so that a rebuilt port file can be told from the one the first start made:
  // two new names in front and 202 in all.
  fs.putText("PORTNAME.TXT", "Rebuilt A\r\nRebuilt B\r\n" + portNameText(200));

  Boot run(fs);
  ASSERT_TRUE(run.start()) << run.screen.out;
  EXPECT_TRUE(run.ctx.dataChanged);
  const Bytes g = *fs.get("GENERAL.VX");
  // The short file must grow to its full size, since the new price table lies beyond its old end.
  ASSERT_EQ(g.size(), 5152u);
  EXPECT_EQ(countedAt(g, 4585), "7.6");
  EXPECT_EQ(get32(g, 12), 215000);
  EXPECT_EQ(get32(g, 36), 17500);
  EXPECT_EQ(get32(g, 24), 500);
  // The new table starts at 4742 and has a slot 0, so device d is at 4742 + 4 * d. The old table
  // had no such slot, and a copy that misses this shifts every price by one device.
  EXPECT_EQ(get32(g, 4742 + 4 * 1), 1001);     // device 1 from the old price slots
  EXPECT_EQ(get32(g, 4742 + 4 * 30), 1030);
  // The old table ended at device 30, so later devices can only get defaults.
  EXPECT_EQ(get32(g, 4742 + 4 * 31), 50000);   // device 31: its default
  EXPECT_EQ(get32(g, 4742 + 4 * 53), 250000);
  // Player 5's nine deaths are cleared.
  EXPECT_EQ(get16(*fs.get("USERS7.VX"), 5 * 341 + 217), 0);

  // The port file was built anew from the names, then the first nine ports renamed.
  const Bytes ports = *fs.get("PORTS.VX");
  // Record 0 and one port for each of the 202 names.
  EXPECT_EQ(ports.size(), 203u * 57u);
  // The first byte of a port record is its class: ports 1 to 7 get classes 8 to 14.
  for (int p = 1; p <= 7; ++p) EXPECT_EQ(ports[p * 57], 7 + p) << p;
  EXPECT_EQ(countedAt(ports, 1 * 57 + 1), "Rebuilt A");
  // Two names were put in front, so port 4 takes the fourth line, "Port 2".
  EXPECT_EQ(countedAt(ports, 4 * 57 + 1), "Port 2");
  EXPECT_EQ(countedAt(ports, 8 * 57 + 1), "We-Store-It");
  EXPECT_EQ(ports[8 * 57], 15);
  EXPECT_EQ(countedAt(ports, 9 * 57 + 1), "Sanctuary");
  EXPECT_EQ(ports[9 * 57], 16);
  const Bytes sectors = *fs.get("SECTORS.VX");
  // The nine special ports must be reachable in the sectors of the same number, 1 to 9.
  for (int s = 1; s <= 9; ++s) EXPECT_EQ(get16(sectors, s * 30 + 18), s);

  // A third start finds nothing to upgrade.
  const auto after = fs.snapshot();
  Boot third(fs);
  ASSERT_TRUE(third.start());
  EXPECT_EQ(fs.snapshot(), after);
}

// The upgrade from this version rebuilds the ports, which needs the name list. Its absence must be
// noticed before the first change, or the directory would be left half upgraded.
TEST(StartUp, UpgradeRefusedWithoutPortNamesChangesNothing) {
  MemFileSystem fs = freshDirectory();
  {
    Boot first(fs);
    ASSERT_TRUE(first.start());
  }
  Bytes general = *fs.get("GENERAL.VX");
  // Writes the counted string "6.50": the length 4, then its characters.
  general[4585] = 4;
  general[4586] = '6';
  general[4587] = '.';
  general[4588] = '5';
  general[4589] = '0';
  fs.put("GENERAL.VX", general);
  fs.remove("PORTNAME.TXT");
  const auto before = fs.snapshot();
  Boot run(fs);
  EXPECT_FALSE(run.start());
  EXPECT_NE(run.screen.out.find("Port name file, PORTNAME.TXT is missing! Loadup aborted!"), std::string::npos);
  EXPECT_EQ(fs.snapshot(), before);
}

// Stops a first start before each of its changing operations in turn, and requires the next start
// to succeed on what is left.
TEST(StartUp, CrashDuringCreationLeavesAStartableDirectory) {
  // Count the changing operations of a clean first start.
  int steps = 0;
  {
    MemFileSystem fs = freshDirectory();
    Boot run(fs);
    // Keeps the writes of freshDirectory out of the count, so step 1 is the first change made by
    // the start-up.
    fs.resetCount();
    ASSERT_TRUE(run.start());
    steps = fs.changes();
  }
  // Each run uses the same default seed and directory as the counted one, so it makes the same
  // changes in the same order and every n up to steps is reached.
  for (int n = 1; n <= steps; ++n) {
    MemFileSystem fs = freshDirectory();
    fs.stopBefore(n);
    {
      Boot run(fs);
      EXPECT_THROW(run.start(), test::SimulatedCrash) << "step " << n;
    }
    // Both images are tried for each step, as unfinished writes may leave different contents in
    // each. They are copies, so one restart can't affect the other.
    for (MemFileSystem after : {fs.killImage(), fs.powerLossImage()}) {
      // Zero sets no stop, so this start can run to its end.
      after.stopBefore(0);
      Boot next(after);
      ASSERT_TRUE(next.start()) << "step " << n << "\n" << next.screen.out;
      // Whatever was left, the universe has its powers and planets.
      EXPECT_EQ(next.u.planets[1].name.str(), "Earth") << "step " << n;
      EXPECT_EQ(next.u.users[99].alias.str(), "THE FEDERATION") << "step " << n;
      EXPECT_EQ(next.u.sectors[1].planet, 1) << "step " << n;
      EXPECT_EQ(next.u.general.cabalBase, 284) << "step " << n;
    }
  }
}

// ---- setupPowers with scripted draws ------------------------------------------------

Universe smallUniverse(int n) {
  Universe u;
  u.numSectors = n;
  u.sectors.assign(static_cast<size_t>(n) + 1, SectorRecord{});
  u.planets.fill(freePlanetRecord());
  return u;
}

// Each pair is the bound expected in the call and the number returned; the sector is that number
// plus one. Seven planets are placed with eleven draws, because four hit occupied sectors: 1, 300,
// 284 and 464. Planets 1 to 3 must therefore be in place before the first draw.
TEST(SetupPowers, PlanetsFourToTenDrawFreeSectors) {
  Universe u = smallUniverse(500);
  test::ScriptedRandom r{{499, 0},     // sector 1: Earth's, drawn again
                         {499, 299},   // 300: planet 4
                         {499, 299},   // taken
                         {499, 283},   // 284: the Cabal base
                         {499, 9},     // 10: planet 5
                         {499, 463},   // 464: the Wanderer
                         {499, 464},   // 465: planet 6
                         {499, 1},     {499, 2}, {499, 3}, {499, 4}};
  setupPowers(u, 284, r);
  // Nothing left over means that each occupied sector led to another draw and that no planet was
  // skipped.
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(u.sectors[300].planet, 4);
  EXPECT_EQ(u.sectors[10].planet, 5);
  EXPECT_EQ(u.sectors[465].planet, 6);
  // The last four draws, 1 to 4, put planets 7 to 10 in sectors 2 to 5. The Federation's fighters
  // in sectors 1 to 7 don't stop a planet from being placed there.
  EXPECT_EQ(u.sectors[2].planet, 7);
  EXPECT_EQ(u.sectors[5].planet, 10);
  EXPECT_EQ(u.sectors[284].planet, 2);
  EXPECT_EQ(u.sectors[464].planet, 3);
  for (int s = 1; s <= 7; ++s) {
    EXPECT_EQ(u.sectors[s].fighters, 5000) << s;
    EXPECT_EQ(u.sectors[s].fighterProgram, 399) << s;
  }
  // A planet's defense program is the player number of its power: 98 for the Cabal, 99 for the
  // Federation, 97 for the Renegades.
  EXPECT_EQ(u.planets[7].defenseProgram, 98);
  EXPECT_EQ(u.planets[8].name.str(), "Cabal Command Outpost");
  EXPECT_EQ(u.planets[8].fighters, 2500);
  EXPECT_EQ(u.planets[9].defenseProgram, 98);
  EXPECT_EQ(u.planets[5].defenseProgram, 99);
  EXPECT_EQ(u.planets[10].defenseProgram, 97);
  EXPECT_EQ(u.planets[3].fighters, 15000);
  EXPECT_EQ(u.planets[3].stuns, 5);
}

// Puts the Cabal base on the sector the Wanderer would take, 464 of 500 or 1859 of 2000. The base
// keeps its sector and the Wanderer goes one further, to 465 or 1860.
TEST(SetupPowers, WandererMovesOffTheCabalBase) {
  for (auto [n, base, expected] : std::vector<std::tuple<int, int, int>>{{500, 464, 465}, {2000, 1859, 1860}}) {
    Universe u = smallUniverse(n);
    u.sectors[static_cast<size_t>(expected)].planet = 0;
    SeededRandom r(1);
    setupPowers(u, base, r);
    EXPECT_EQ(u.sectors[static_cast<size_t>(base)].planet, 2);
    EXPECT_EQ(u.sectors[static_cast<size_t>(base)].fighters, 35000);
    // Looks for planet 3 through all sectors, so a failure reports where it really went; 0 means
    // that it was not placed.
    int wanderer = 0;
    for (int s = 1; s <= n; ++s)
      if (u.sectors[static_cast<size_t>(s)].planet == 3) wanderer = s;
    // Planets 4..10 were placed after the Wanderer, so the next sector was free for it.
    EXPECT_EQ(wanderer, expected);
    EXPECT_EQ(u.sectors[static_cast<size_t>(expected)].fighterProgram, 97);
  }
}

}  // namespace
}  // namespace vx
