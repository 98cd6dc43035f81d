/*
 * Feeds hand-built drop files of several bulletin board formats to their readers and checks what
 * each leaves in a DoorState. The readers take the content as a string, or the command line as a
 * list, so the cases need no files on disk. Builders return valid records for the larger formats;
 * a test then changes single fields and compares the state and, where a DropFileResult comes back,
 * the verdict, shown lines or refusal text. Across the formats graphicsMode 1 is plain text and 3
 * is what colour or ANSI callers get.
 */
#include "door/DropFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace vx {
namespace {

// Every line gets the terminator, the last one too. Tests pass a bare LF to show that a reader
// doesn't depend on CRLF.
std::string joinLines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// ---------------------------------------------------------------------------------------
TEST(DropFiles, MicrosoftBinarySingle) {
  // The fourth byte is the exponent, biased by 128; the top bit of the third is the sign, in the
  // place of the mantissa's implied leading 1. For 0x61, 0x8C the mantissa is 0xE1/256 =
  // 0.87890625 and the factor 2^(140-128) = 4096, which gives 3600. One less in the exponent
  // halves that to 1800.
  const struct {
    uint8_t bytes[4];
    double value;
  } cases[] = {
      {{0x00, 0x00, 0x61, 0x8C}, 3600.0},
      {{0x00, 0x00, 0x61, 0x8B}, 1800.0},
      {{0x00, 0x00, 0x00, 0x81}, 1.0},
      {{0x00, 0x00, 0x80, 0x81}, -1.0},
      {{0x00, 0x00, 0x40, 0x82}, 3.0},
      {{0x12, 0x34, 0x56, 0x00}, 0.0},  // exponent 0 is zero whatever the mantissa
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(mbfToDouble(c.bytes), c.value);
}

// ---------------------------------------------------------------------------------------
// DORINFOn.DEF: 1-3 board and sysop, 4 port, 5 speed, 6 skipped, 7-8 name, 9 skipped,
// 10 graphics, 11 security, 12 minutes.
std::string dorInfo(const std::string& port, const std::string& speed, const std::string& graphics,
                    const std::string& first = "John", const std::string& last = "Smith") {
  return joinLines({"THE COPPER KETTLE", "ORRIN", "TALBY", port, speed, "0", first, last, "Springfield", graphics,
                    "100", "45"});
}

// The node number comes from the second argument, not from the file's text. The speed is the
// leading number of its line, and graphics value 2 becomes mode 3.
TEST(DropFiles, DorInfoRemoteCaller) {
  DoorState st;
  readDorInfo(dorInfo("COM2", "19200 BAUD,N,8,1", "2"), "3", st);
  EXPECT_EQ(st.nodeNumber, 3);
  EXPECT_EQ(st.comPort, 2);
  EXPECT_EQ(st.baudRate, 19200);
  EXPECT_FALSE(st.localMode);
  EXPECT_EQ(st.userFirstName, "John");
  EXPECT_EQ(st.userLastName, "Smith");
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_EQ(st.accessLevel, 100);
  EXPECT_EQ(st.minutesAllowed, 45);
}

// Leading blanks are skipped. A line that doesn't begin with a number, an empty line and an
// explicit 0 all give speed 0, and speed 0 means a local session. Port 0 has the same effect by
// itself, even with a speed of 2400.
TEST(DropFiles, DorInfoSpeedLine) {
  const struct {
    const char* line;
    int32_t baud;
    bool local;
  } cases[] = {
      {"9600 BAUD,N,8,1", 9600, false}, {" 9600 BAUD,N,8,1", 9600, false}, {"LOCAL", 0, true},
      {"local baud", 0, true},          {"0 BAUD,N,8,1", 0, true},           {"115200 BAUD,N,8,1", 115200, false},
      {"", 0, true},
  };
  for (const auto& c : cases) {
    DoorState st;
    readDorInfo(dorInfo("COM1", c.line, "2"), "1", st);
    EXPECT_EQ(st.baudRate, c.baud) << c.line;
    EXPECT_EQ(st.localMode, c.local) << c.line;
  }
  DoorState st;
  readDorInfo(dorInfo("COM0", "2400 BAUD", "2"), "1", st);
  EXPECT_TRUE(st.localMode);
  EXPECT_EQ(st.comPort, 0);
}

// The mode is the line's number plus 1, and one more when colourIsOne is set: "1" gives 2 or, with
// the flag, 3. Text that is no number counts as 0.
TEST(DropFiles, DorInfoGraphicsValue) {
  const struct {
    const char* line;
    bool colourIsOne;
    int mode;
  } cases[] = {
      {"1", false, 2}, {"1", true, 3}, {"0", false, 1}, {" 2   ", false, 3}, {"x", false, 1}, {"0", true, 2},
  };
  for (const auto& c : cases) {
    DoorState st;
    st.colourIsOne = c.colourIsOne;
    readDorInfo(dorInfo("COM1", "2400 BAUD", c.line), "1", st);
    EXPECT_EQ(st.graphicsMode, c.mode) << "'" << c.line << "' colourIsOne " << c.colourIsOne;
  }
}

// This reader has no refusal: absent names stay empty, absent numbers are 0, and the absent port
// and speed make the session local. The node text "x" likewise becomes 0.
TEST(DropFiles, DorInfoMissingLinesReadAsEmpty) {
  DoorState st;
  readDorInfo("BOARD\r\nSYSOP\r\n", "x", st);
  EXPECT_EQ(st.nodeNumber, 0);
  EXPECT_EQ(st.userFirstName, "");
  EXPECT_EQ(st.minutesAllowed, 0);
  EXPECT_TRUE(st.localMode);
}

// The node text becomes part of the file name, so one that holds a slash or is ".." gives an empty
// name instead of a path. An empty node text is no error; it just leaves the digit out.
TEST(DropFiles, DorInfoFileNameNeverLeavesTheDirectory) {
  EXPECT_EQ(dorInfoFileName("1"), "DORINFO1.DEF");
  EXPECT_EQ(dorInfoFileName(""), "DORINFO.DEF");
  EXPECT_EQ(dorInfoFileName("/../../etc/passwd"), "");
  EXPECT_EQ(dorInfoFileName("a/b"), "");
  EXPECT_EQ(dorInfoFileName(".."), "");
}

// ---------------------------------------------------------------------------------------
// PCBoard.Sys (PCBoard 14), 128 bytes: 11 graphics, 18..22 speed text, 25..39 first
// name, 84..108 full name, 109..110 minutes (little-endian), 125 port digit.
std::string pcb14(const std::string& speed5, char graphics = 'Y', char port = '1') {
  // speed5 must be exactly five characters, because replace would otherwise change the record's
  // length. Bytes not set here stay blank.
  std::string b(128, ' ');
  b[11] = graphics;
  b.replace(18, 5, speed5);
  // The explicit length keeps the NUL bytes inside the literal, so the field ends in NULs and
  // blanks, both of which the reader has to drop.
  b.replace(25, 15, std::string("john\0\0          ", 15));
  b.replace(84, 25, "  john q public           ");
  b[109] = 0x2C;  // 300 minutes
  b[110] = 0x01;
  b[125] = port;
  return b;
}

// Names come out trimmed and in capitals. The last name is what follows the first word of the full
// name, while the first name comes from its own field. The access level of 50 doesn't come from
// any field the builder sets.
TEST(DropFiles, PcBoard14Record) {
  DoorState st;
  const DropFileResult r = readPcBoard14(pcb14("2400 "), st);
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(st.baudRate, 2400);
  EXPECT_EQ(st.comPort, 1);
  EXPECT_FALSE(st.localMode);
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_EQ(st.userFirstName, "JOHN");
  EXPECT_EQ(st.userLastName, "Q PUBLIC");
  EXPECT_EQ(st.minutesAllowed, 300);
  EXPECT_EQ(st.accessLevel, 50);
  EXPECT_EQ(r.shown, (std::vector<std::string>{"      Port:1 - 1", "      Baud:2400 - 2400 Err:0", "  Time Left:300"}));
}

// The shown line puts the first four characters of the speed field before the resulting speed, so
// "14400" appears as 1440 although 14400 is used. "0120" and "0240" stand for 1200 and 2400. Text
// without a number gives Err:1, speed 0 and port 0, despite the port digit 1 in the record.
TEST(DropFiles, PcBoard14ConnectSpeed) {
  const struct {
    const char* speed;
    int32_t baud;
    int port;
    const char* shown;
  } cases[] = {
      {"14400", 14400, 1, "      Baud:1440 - 14400 Err:0"},
      {"9600\0", 9600, 1, "      Baud:9600 - 9600 Err:0"},
      {"Local", 0, 0, "      Baud:Loca - 0 Err:1"},
      {"0120 ", 1200, 1, "      Baud:0120 - 1200 Err:0"},
      {"0240 ", 2400, 1, "      Baud:0240 - 2400 Err:0"},
  };
  for (const auto& c : cases) {
    DoorState st;
    // With the length given, the NUL in "9600\0" becomes part of the field instead of ending the
    // string.
    const DropFileResult r = readPcBoard14(pcb14(std::string(c.speed, 5)), st);
    EXPECT_EQ(st.baudRate, c.baud) << c.speed;
    EXPECT_EQ(st.comPort, c.port) << c.speed;
    EXPECT_EQ(st.localMode, c.port == 0) << c.speed;
    ASSERT_EQ(r.shown.size(), 3u);
    EXPECT_EQ(r.shown[1], c.shown);
  }
}

TEST(DropFiles, PcBoard14GraphicsAndNames) {
  for (char g : {'N', '7', 'Q'}) {
    DoorState st;
    readPcBoard14(pcb14("2400 ", g), st);
    EXPECT_EQ(st.graphicsMode, 1) << g;
  }
  // A one-word full name is the last name too; an all-blank name keeps one blank.
  std::string b = pcb14("2400 ");
  b.replace(84, 25, std::string(25, ' '));
  b.replace(84, 5, "CHER ");
  b.replace(25, 15, std::string(15, '\0'));
  DoorState st;
  readPcBoard14(b, st);
  EXPECT_EQ(st.userLastName, "CHER");
  // The first name field holds 15 NULs here and trimming leaves one of them, so the result has
  // length 1 and is not empty.
  EXPECT_EQ(st.userFirstName, std::string(1, '\0'));
  // Port 0 means no caller on the line.
  DoorState local;
  readPcBoard14(pcb14("2400 ", 'Y', '0'), local);
  EXPECT_TRUE(local.localMode);
}

// The limit is the full 128 bytes: 127 are refused, while 128 blanks are accepted.
TEST(DropFiles, PcBoardRecordsShorterThan128BytesAreRefused) {
  DoorState st;
  EXPECT_FALSE(readPcBoard14(pcb14("2400 ").substr(0, 127), st).accepted);
  EXPECT_FALSE(readPcBoard14("", st).accepted);
  EXPECT_FALSE(readPcBoard12(std::string(100, ' '), st).accepted);
  EXPECT_TRUE(readPcBoard12(std::string(128, ' '), st).accepted);
}

// ---------------------------------------------------------------------------------------
// PCBOARD.SYS (PCBoard 12), 128 bytes: 10 speed character, 14..38 name, 57 graphics,
// 72/76/80 three Microsoft binary singles.
std::string pcb12(char speed, const std::string& name, char graphics, const std::string& times) {
  // times must be 12 bytes, three singles of 4, or the record's length changes.
  std::string b(128, ' ');
  b[10] = speed;
  b.replace(14, name.size(), name);
  b[57] = graphics;
  b.replace(72, 12, times);
  return b;
}
// The length argument is needed because these values begin with NUL bytes, at which a plain C
// string would end.
const std::string k3600("\x00\x00\x61\x8C", 4);
const std::string k1800("\x00\x00\x61\x8B", 4);
const std::string kZero("\x00\x00\x00\x00", 4);

// The last name joins the remaining words without a blank, so "VAN DYKE" becomes "VANDYKE". The
// port keeps the value it had before the read.
TEST(DropFiles, PcBoard12Record) {
  DoorState st;
  st.comPort = 2;  // from the control file: this layout has no port
  ASSERT_TRUE(readPcBoard12(pcb12('2', "JOHN VAN DYKE", '1', k3600 + k1800 + kZero), st).accepted);
  EXPECT_EQ(st.baudRate, 2400);
  EXPECT_EQ(st.comPort, 2);
  EXPECT_EQ(st.userFirstName, "JOHN");
  EXPECT_EQ(st.userLastName, "VANDYKE");
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_EQ(st.minutesAllowed, 90);  // (1800 + 3600 - 0) / 60
  EXPECT_EQ(st.accessLevel, 0);
  EXPECT_FALSE(st.localMode);
}

// The speed character is a code: 1, 2, 4 and 9 select 1200 to 9600, the unknown x falls back to
// 300, and L marks a local session. The minutes are held between 0 and 255.
TEST(DropFiles, PcBoard12SpeedGraphicsAndTime) {
  const struct {
    char speed;
    int32_t baud;
  } speeds[] = {{'1', 1200}, {'2', 2400}, {'4', 4800}, {'9', 9600}, {'x', 300}};
  for (const auto& s : speeds) {
    DoorState st;
    readPcBoard12(pcb12(s.speed, "A", '0', k3600 + kZero + kZero), st);
    EXPECT_EQ(st.baudRate, s.baud) << s.speed;
    EXPECT_EQ(st.graphicsMode, 1);
    EXPECT_EQ(st.minutesAllowed, 60);
  }
  DoorState local;
  readPcBoard12(pcb12('L', "A", '0', kZero + kZero + kZero), local);
  EXPECT_TRUE(local.localMode);
  EXPECT_EQ(local.minutesAllowed, 0);

  DoorState lots;  // 3600 x 2^5 seconds = 1920 minutes: held at 255
  readPcBoard12(pcb12('9', "A", '0', std::string("\x00\x00\x61\x91", 4) + kZero + kZero), lots);
  EXPECT_EQ(lots.minutesAllowed, 255);
  DoorState negative;  // 0 + 1800 - 3600: no time left
  readPcBoard12(pcb12('9', "A", '0', kZero + k1800 + k3600), negative);
  EXPECT_EQ(negative.minutesAllowed, 0);
}

// ---------------------------------------------------------------------------------------
// chain.txt (WWIV), 23 lines.
std::vector<std::string> chainLines() {
  return {"1",     "Jane Doe", "JD",    "", "30", "F", "0", "01/01/70", "0", "0", "80", "0", "0", "1", "1",
          "5400.00", "C:\\",  "C:\\", "38400", "2", "The Copper Kettle BBS", "Orrin de Talby", ""};
}

TEST(DropFiles, ChainTxt) {
  std::vector<std::string> lines = chainLines();
  lines.resize(23);
  lines[19] = "14400";  // line 20
  lines[20] = "2";      // line 21
  lines[21] = "The Copper Kettle BBS";
  lines[22] = "Orrin de Talby";
  DoorState st;
  readChainTxt(joinLines(lines), st);
  EXPECT_EQ(st.userFirstName, "Jane");
  EXPECT_EQ(st.userLastName, "Doe");
  EXPECT_EQ(st.accessLevel, 80);
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_FALSE(st.localMode);
  EXPECT_EQ(st.minutesAllowed, 90);
  EXPECT_EQ(st.baudRate, 14400);
  EXPECT_EQ(st.comPort, 2);
  EXPECT_EQ(st.bbsName, "The Copper Kettle BBS");
  EXPECT_EQ(st.sysopFirstName, "Orrin");
  EXPECT_EQ(st.sysopLastName, "deTalby");

  lines[1] = "Cher";
  lines[13] = "0";  // line 14: plain text
  lines[14] = "0";  // line 15: local
  DoorState plain;
  readChainTxt(joinLines(lines, "\n"), plain);
  EXPECT_EQ(plain.userFirstName, "Cher");
  EXPECT_EQ(plain.userLastName, "");
  EXPECT_EQ(plain.graphicsMode, 1);
  EXPECT_TRUE(plain.localMode);
}

// Seconds are divided by 60 and rounded to the nearest minute, a half going up: 29 is 0.48 and
// gives 0, 30 is 0.5 and gives 1. The result stays within 0 to 32767, where 99999999 seconds would
// be 1666666 minutes. Text that is no number, exceeds a double or reads as nan or inf gives 0.
TEST(DropFiles, ChainSecondsLeftAsMinutes) {
  const struct {
    const char* text;
    int minutes;
  } cases[] = {
      {"5400.00", 90}, {"5400", 90}, {"  5400.5  ", 90}, {"29", 0},   {"30", 1},      {"-60", 0},
      {"abc", 0},      {"", 0},      {"99999999", 32767}, {"1e400", 0}, {"nan", 0}, {"inf", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(minutesFromSeconds(c.text), c.minutes) << c.text;
}

// ---------------------------------------------------------------------------------------
TEST(DropFiles, InfoBbs) {
  DoorState st;
  // In order: name, speed, port, access level, local flag, a filler, minutes and graphics flag.
  // The last name keeps its inner blank here, where the PCBoard 12 and chain.txt readers join the
  // words.
  readInfoBbs(joinLines({"Jane Q Doe", "2400", "3", "40", "false", "x", "25", "TRUE", "y"}), st);
  EXPECT_EQ(st.userFirstName, "Jane");
  EXPECT_EQ(st.userLastName, "Q Doe");
  EXPECT_EQ(st.baudRate, 2400);
  EXPECT_EQ(st.comPort, 3);
  EXPECT_EQ(st.accessLevel, 40);
  EXPECT_FALSE(st.localMode);
  EXPECT_EQ(st.minutesAllowed, 25);
  EXPECT_EQ(st.graphicsMode, 3);

  DoorState local;
  readInfoBbs(joinLines({"Cher", "0", "0", "40", "True", "x", "25", "true"}), local);
  EXPECT_TRUE(local.localMode);
  EXPECT_EQ(local.userLastName, "");
  EXPECT_EQ(local.graphicsMode, 1) << "only exactly TRUE gives ANSI";
}

TEST(DropFiles, CallInfoBbs) {
  std::vector<std::string> lines(31, "x");
  lines[0] = "Jane Doe";
  lines[3] = "20";
  lines[4] = "33";
  lines[5] = "color";
  lines[27] = "Remote";
  lines[28] = "COM4";
  lines[30] = "9600";
  DoorState st;
  readCallInfoBbs(joinLines(lines), st);
  EXPECT_EQ(st.userFirstName, "Jane");
  EXPECT_EQ(st.userLastName, "Doe");
  EXPECT_EQ(st.accessLevel, 20);
  EXPECT_EQ(st.minutesAllowed, 33);
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_FALSE(st.localMode);
  EXPECT_EQ(st.comPort, 4);
  EXPECT_EQ(st.baudRate, 9600);

  lines[0] = "Cher";
  lines[5] = "MONO";
  lines[27] = "LOCAL";
  DoorState local;
  readCallInfoBbs(joinLines(lines), local);
  EXPECT_EQ(local.userLastName, "");
  EXPECT_EQ(local.graphicsMode, 1);
  EXPECT_TRUE(local.localMode);
}

// The arguments are port, speed and minutes, in that order. Node 1, graphics mode 3 and access
// level 255 are set without an argument for them, and an empty list gives a local session.
TEST(DropFiles, CommandLineOfEdit) {
  DoorState st;
  readCommandLine({"2", "38400", "50"}, st);
  EXPECT_EQ(st.nodeNumber, 1);
  EXPECT_EQ(st.comPort, 2);
  EXPECT_EQ(st.baudRate, 38400);
  EXPECT_EQ(st.minutesAllowed, 50);
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_EQ(st.accessLevel, 255);
  EXPECT_FALSE(st.localMode);
  DoorState local;
  readCommandLine({}, local);
  EXPECT_TRUE(local.localMode);
}

// ---------------------------------------------------------------------------------------
// DOOR32.SYS: comm type, handle, speed, software, record, real name, alias, security,
// minutes, emulation, node.
std::vector<std::string> door32(const std::string& type, const std::string& handle) {
  return {type, handle, "115200", "Mystic 1.12", "17", "Jane Doe", "JD", "30", "55", "1", "4"};
}
// Replaces the check of real descriptors, so no test has to open one: just 5 and 6 count as open.
const HandleCheck kOpen = [](int h) { return h == 5 || h == 6; };

TEST(DropFiles, Door32TelnetSocketWithLfLinesAndExtraLines) {
  std::vector<std::string> lines = door32("2", "5");
  lines.push_back("extra line");
  DoorState st;
  const DropFileResult r = readDoor32Sys(joinLines(lines, "\n"), st, kOpen);
  ASSERT_TRUE(r.accepted) << r.refusal;
  EXPECT_EQ(st.lineKind, LineKind::Socket);
  EXPECT_EQ(st.lineHandle, 5);
  EXPECT_TRUE(st.telnet);
  EXPECT_FALSE(st.localMode);
  EXPECT_EQ(st.baudRate, 115200);
  EXPECT_EQ(st.userFirstName, "Jane");
  EXPECT_EQ(st.userLastName, "Doe");
  EXPECT_EQ(st.accessLevel, 30);
  EXPECT_EQ(st.minutesAllowed, 55);
  EXPECT_EQ(st.graphicsMode, 3);
  EXPECT_EQ(st.nodeNumber, 4);
}

TEST(DropFiles, Door32SerialAndLocal) {
  DoorState serial;
  ASSERT_TRUE(readDoor32Sys(joinLines(door32("1", "6")), serial, kOpen).accepted);
  EXPECT_EQ(serial.lineKind, LineKind::Serial);
  EXPECT_EQ(serial.lineHandle, 6);
  EXPECT_FALSE(serial.telnet);

  // Handle 0 isn't open according to kOpen, yet the file is accepted: a local session doesn't need
  // an open handle.
  std::vector<std::string> lines = door32("0", "0");
  lines[9] = "0";  // ASCII
  DoorState local;
  ASSERT_TRUE(readDoor32Sys(joinLines(lines), local, kOpen).accepted);
  EXPECT_TRUE(local.localMode);
  EXPECT_EQ(local.graphicsMode, 1);
}

// Each case spoils one line of a valid telnet file, and the message names that line. A number must
// fill its whole line, so "1a" fails, and a name of blanks counts as empty.
TEST(DropFiles, Door32Refusals) {
  const struct {
    int line;
    std::string value;
    const char* refusal;
  } cases[] = {
      {1, "3", "DOOR32.SYS, line 1: comm type 3 is not 0 (local), 1 (serial) or 2 (telnet)"},
      {1, "telnet", "DOOR32.SYS, line 1: \"telnet\" is not a number"},
      {2, "9", "DOOR32.SYS, line 2: handle 9 is not an open descriptor"},
      {2, "-1", "DOOR32.SYS, line 2: handle -1 is not an open descriptor"},
      {3, "fast", "DOOR32.SYS, line 3: \"fast\" is not a number"},
      {6, "   ", "DOOR32.SYS, line 6: the user's name is empty"},
      {9, "", "DOOR32.SYS, line 9: \"\" is not a number"},
      {11, "1a", "DOOR32.SYS, line 11: \"1a\" is not a number"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = door32("2", "5");
    lines[static_cast<size_t>(c.line - 1)] = c.value;
    DoorState st;
    const DropFileResult r = readDoor32Sys(joinLines(lines), st, kOpen);
    EXPECT_FALSE(r.accepted) << c.refusal;
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(st.lineKind, LineKind::ComPort) << "nothing taken from a refused file";
  }
  DoorState st;
  // Missing lines read as empty, which for a numeric line is a refusal here; readDorInfo turns
  // them into 0 instead.
  const DropFileResult shortFile = readDoor32Sys("2\r\n5\r\n", st, kOpen);
  EXPECT_EQ(shortFile.refusal, "DOOR32.SYS, line 3: \"\" is not a number");
}

// ---------------------------------------------------------------------------------------
// DOOR.SYS: 1 port, 2 speed, 4 node, 10 name, 15 security, 19 minutes, 20 graphics.
std::vector<std::string> doorSys(const std::string& port) {
  std::vector<std::string> lines(52, "0");
  lines[0] = port;
  lines[1] = "38400";
  lines[3] = "2";
  lines[9] = "Jane Doe";
  lines[14] = "25";
  lines[18] = "40";
  lines[19] = "GR";
  return lines;
}

// Port 0 alone is local, but a STDIO or SOCKET suffix makes the session remote and reports port 1.
// The socket number becomes the handle, and telnet is on for sockets only. Lower case and a
// missing colon after COM1 are accepted.
TEST(DropFiles, DoorSysLineOne) {
  const struct {
    const char* port;
    LineKind kind;
    int comPort;
    bool local;
    int handle;
  } cases[] = {
      {"COM2:", LineKind::ComPort, 2, false, -1},      {"COM0:", LineKind::ComPort, 0, true, -1},
      {"COM0:STDIO", LineKind::Stdio, 1, false, -1},   {"com0:socket5", LineKind::Socket, 1, false, 5},
      {"COM1", LineKind::ComPort, 1, false, -1},
  };
  for (const auto& c : cases) {
    DoorState st;
    const DropFileResult r = readDoorSys(joinLines(doorSys(c.port)), st, kOpen);
    ASSERT_TRUE(r.accepted) << c.port << ": " << r.refusal;
    EXPECT_EQ(st.lineKind, c.kind) << c.port;
    EXPECT_EQ(st.comPort, c.comPort) << c.port;
    EXPECT_EQ(st.localMode, c.local) << c.port;
    EXPECT_EQ(st.lineHandle, c.handle) << c.port;
    EXPECT_EQ(st.telnet, c.kind == LineKind::Socket);
  }
}

TEST(DropFiles, DoorSysFields) {
  std::vector<std::string> lines = doorSys("COM1:");
  DoorState st;
  ASSERT_TRUE(readDoorSys(joinLines(lines, "\n"), st, kOpen).accepted);
  EXPECT_EQ(st.baudRate, 38400);
  EXPECT_EQ(st.nodeNumber, 2);
  EXPECT_EQ(st.userFirstName, "Jane");
  EXPECT_EQ(st.userLastName, "Doe");
  EXPECT_EQ(st.accessLevel, 25);
  EXPECT_EQ(st.minutesAllowed, 40);
  EXPECT_EQ(st.graphicsMode, 3);
  lines[19] = "NG";
  DoorState plain;
  readDoorSys(joinLines(lines), plain, kOpen);
  EXPECT_EQ(plain.graphicsMode, 1);
}

// A socket suffix without a number is an error of form, while SOCKET7 is well formed and fails on
// the descriptor check, hence its different message.
TEST(DropFiles, DoorSysRefusals) {
  const struct {
    int line;
    const char* value;
    const char* refusal;
  } cases[] = {
      {1, "LPT1:", "DOOR.SYS, line 1: \"LPT1:\" is not COMn:, COM0:, COM0:STDIO or COM0:SOCKETn"},
      {1, "COMx:", "DOOR.SYS, line 1: \"COMx:\" is not COMn:, COM0:, COM0:STDIO or COM0:SOCKETn"},
      {1, "COM0:SOCKET", "DOOR.SYS, line 1: \"COM0:SOCKET\" is not COMn:, COM0:, COM0:STDIO or COM0:SOCKETn"},
      {1, "COM0:SOCKET7", "DOOR.SYS, line 1: socket 7 is not an open descriptor"},
      {2, "fast", "DOOR.SYS, line 2: \"fast\" is not a number"},
      {10, "", "DOOR.SYS, line 10: the user's name is empty"},
      {19, "lots", "DOOR.SYS, line 19: \"lots\" is not a number"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = doorSys("COM1:");
    lines[static_cast<size_t>(c.line - 1)] = c.value;
    DoorState st;
    const DropFileResult r = readDoorSys(joinLines(lines), st, kOpen);
    EXPECT_FALSE(r.accepted) << c.refusal;
    EXPECT_EQ(r.refusal, c.refusal);
  }
}

}  // namespace
}  // namespace vx
