/*
 * Checks how the control file's text turns into door settings. The text is cut into lines, and
 * each line's key and values change one DoorState that starts with its defaults, so a later line
 * overrides an earlier one. Unknown keys and out-of-range table entries are passed over, but a bad
 * BBSTYPE or STATUS stops the reading and hands back that line. The tests go through a helper that
 * applies a text to a fresh state, so no case depends on another.
 */
#include "door/ControlFile.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Without a result pointer a refused line fails the test and names the line; a test that expects a
// refusal passes the pointer and checks for itself.
DoorState apply(const std::string& text, ControlFileResult* result = nullptr) {
  DoorState st;
  const ControlFileResult r = applyControlFile(text, st);
  if (result) *result = r;
  else EXPECT_TRUE(r.ok) << r.badLine;
  return st;
}

TEST(ControlFile, EmptyFileLeavesEveryDefault) {
  const DoorState st = apply("");
  const DoorState defaults;
  EXPECT_EQ(st.sysopFirstName, "ORRIN");
  EXPECT_EQ(st.sysopLastName, "TALBY");
  EXPECT_EQ(st.bbsName, "The Copper Kettle bbs");
  EXPECT_EQ(st.bbsType, BbsType::None);
  EXPECT_EQ(st.comPort, 1);
  EXPECT_EQ(st.maxMinutes, 999);
  EXPECT_TRUE(st.useFossil);
  EXPECT_TRUE(st.statusLineOn);
  EXPECT_TRUE(st.localColour);
  EXPECT_EQ(st.foreRemap, defaults.foreRemap);
  EXPECT_EQ(st.backRemap, defaults.backRemap);
  EXPECT_EQ(st.defaultFore, 7);
  EXPECT_EQ(st.statusBack, 7);
}

TEST(ControlFile, EveryKeyOfTheTable) {
  const DoorState st = apply(
      "QUIET\r\n"
      "FORCECOM 3\r\n"
      "MONO\r\n"
      "SYSOPFIRST jane\r\n"
      "SYSOPLAST doe\r\n"
      "BBSNAME copper\r\n"
      "BBSTYPE PCB14\r\n"
      "STATUS OFF\r\n"
      "MAXTIME 60\r\n"
      "INTERNAL\r\n"
      "STARFORE 14\r\n"
      "STATBACK 1\r\n"
      "FOREGROUND 10\r\n"
      "BACKGROUND 4\r\n"
      "FILTERALLOW\r\n"
      "COLOR1\r\n"
      "43LINE\r\n");
  EXPECT_TRUE(st.quietLocal);
  EXPECT_EQ(st.comPort, 3);
  // COLOR1 comes later in the text but does not undo MONO; it sets a flag of its own, and COLOR is
  // the key that brings local colour back.
  EXPECT_FALSE(st.localColour);
  EXPECT_EQ(st.sysopFirstName, "JANE");
  EXPECT_EQ(st.sysopLastName, "DOE");
  EXPECT_EQ(st.bbsName, "COPPER");
  EXPECT_EQ(st.bbsType, BbsType::PcBoard14);
  EXPECT_FALSE(st.statusLineOn);
  EXPECT_EQ(st.maxMinutes, 60);
  EXPECT_FALSE(st.useFossil);
  EXPECT_EQ(st.statusFore, 14);
  EXPECT_EQ(st.statusBack, 1);
  EXPECT_EQ(st.defaultFore, 10);
  EXPECT_EQ(st.defaultBack, 4);
  EXPECT_TRUE(st.filterAllowed);
  EXPECT_TRUE(st.colourIsOne);
  EXPECT_TRUE(st.tallScreen);

  EXPECT_EQ(apply("MONO\nCOLOR\n").localColour, true);
  EXPECT_EQ(apply("COMPORT 4\n").comPort, 4);
  EXPECT_TRUE(apply("STATUS OFF\nSTATUS ON\n").statusLineOn);
}

TEST(ControlFile, BbsTypeValues) {
  const struct {
    const char* value;
    BbsType type;
  } cases[] = {
      {"EDIT", BbsType::CommandLine}, {"PCB14", BbsType::PcBoard14}, {"PCB12", BbsType::PcBoard12},
      {"WWIV", BbsType::Wwiv},        {"QUICK", BbsType::DorInfo},   {"RBBS", BbsType::DorInfo},
      {"PHOENIX", BbsType::Phoenix},  {"WILDCAT", BbsType::Wildcat}, {"DOOR32", BbsType::Door32},
      {"DOORSYS", BbsType::DoorSys},  {"quick", BbsType::DorInfo},
  };
  for (const auto& c : cases) EXPECT_EQ(apply(std::string("BBSTYPE ") + c.value + "\n").bbsType, c.type) << c.value;
}

TEST(ControlFile, BadBbsTypeOrStatusReportsTheWholeLineAsRead) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"QUIET\r\n  BbsType  Maximus extra \r\nMONO\r\n", "  BbsType  Maximus extra "},
      {"BBSTYPE\n", "BBSTYPE"},
      {"STATUS maybe\n", "STATUS maybe"},
      {"STATUS\n", "STATUS"},
  };
  // The line comes back with its blanks and letter case but without its line end. A missing value
  // is refused like a wrong one. In the first case MONO follows the bad line and must not take
  // effect.
  for (const auto& c : cases) {
    ControlFileResult r;
    const DoorState st = apply(c.text, &r);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.badLine, c.line);
    EXPECT_TRUE(st.localColour) << "reading stops at the bad line";
  }
}

TEST(ControlFile, CommentsBlanksAndCase) {
  // A ';' as first or second character skips the line; blanks around words are ignored.
  const DoorState st = apply(";QUIET\n ;MONO\nI;NTERNAL\n\n   \n   maxtime   77   \nsysopfirst   ada  lovelace\n");
  EXPECT_FALSE(st.quietLocal);
  EXPECT_TRUE(st.localColour);
  EXPECT_TRUE(st.useFossil);
  EXPECT_EQ(st.maxMinutes, 77);
  EXPECT_EQ(st.sysopFirstName, "ADA");
}

TEST(ControlFile, OneWordValuesCutToTheFieldWidth) {
  // The value ends at the first blank, so the rest of the name is dropped. Names are cut at 30
  // characters and the board name at 70.
  EXPECT_EQ(apply("BBSNAME The Copper Kettle\n").bbsName, "THE");
  EXPECT_EQ(apply("SYSOPFIRST " + std::string(40, 'x') + "\n").sysopFirstName, std::string(30, 'X'));
  EXPECT_EQ(apply("BBSNAME " + std::string(80, 'b') + "\n").bbsName, std::string(70, 'B'));
  // A key without its value empties the field; the default does not survive.
  EXPECT_EQ(apply("SYSOPLAST\n").sysopLastName, "");
}

TEST(ControlFile, NumbersThatDoNotParseCountAsZeroAndTheLastWins) {
  EXPECT_EQ(apply("MAXTIME abc\n").maxMinutes, 0);
  // The whole word has to be a number: 12x gives 0, not 12. A port of 999 is out of range and
  // gives 0 too.
  EXPECT_EQ(apply("MAXTIME 12x\n").maxMinutes, 0);
  EXPECT_EQ(apply("FORCECOM\n").comPort, 0);
  EXPECT_EQ(apply("FORCECOM 999\n").comPort, 0);
  EXPECT_EQ(apply("MAXTIME 10\nMAXTIME 20\n").maxMinutes, 20);
  EXPECT_EQ(apply("FORCECOM 2\nCOMPORT 3\n").comPort, 3);
  // Game keys belong to the game; the door ignores them.
  const DoorState st = apply("MAXSESSION 5\nNUMSECTORS 1000\nWHATEVER 1\n");
  EXPECT_EQ(st.maxMinutes, 999);
}

TEST(ControlFile, RemapsOnlyWithinTheirTables) {
  // Foreground entries and values run from 0 to 15, background entries from 0 to 7. Entry 3 keeps
  // 11 because the later 16 is ignored, not cut down.
  DoorState st = apply("REMAPFORE 3 11\nREMAPFORE 3 16\nREMAPFORE 16 3\nREMAPBACK 8 1\nREMAPBACK 7 2\nREMAPBACK 2\n");
  EXPECT_EQ(st.foreRemap[3], 11);
  for (int c = 0; c < 16; ++c) {
    if (c != 3) {
      EXPECT_EQ(st.foreRemap[c], c);
    }
  }
  EXPECT_EQ(st.backRemap[7], 2);
  EXPECT_EQ(st.backRemap[2], 0) << "a missing third word counts as 0";
  EXPECT_EQ(st.backRemap[1], 1);
}

TEST(ControlFile, LineHandOverKeys) {
  // Port 5 is outside the table and is dropped. The word stdio is stored in upper case, whereas a
  // path keeps its case because file names depend on it. Naming stdio for one port leaves the
  // separate STDIO key off.
  DoorState st = apply("COMDEVICE 2 /dev/ttyUSB0\ncomdevice 1 stdio\nCOMDEVICE 5 /dev/x\nCOMDEVICE 3\n");
  EXPECT_EQ(st.comDevice[2], "/dev/ttyUSB0") << "the path is kept as written";
  EXPECT_EQ(st.comDevice[1], "STDIO");
  EXPECT_EQ(st.comDevice[3], "");
  EXPECT_EQ(st.comDevice[4], "");
  EXPECT_FALSE(st.stdioKey);
  EXPECT_TRUE(apply("stdio\n").stdioKey);
}

TEST(ControlFile, LineEndings) {
  // LF, CR LF, lone CR; Ctrl-Z ends a DOS text file; a last line without line end counts.
  EXPECT_EQ(textLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // An empty line in the middle counts, but the final line end does not start another one.
  EXPECT_EQ(textLines("a\n\nb\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(textLines("a\n\x1a" "junk\n"), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(apply("QUIET").quietLocal);
}

}  // namespace
}  // namespace vx
