/*
 * Feeds byte strings and tunes to an AnsiInterpreter and checks what they leave behind:
 * characters, attributes and the cursor on a TextScreen, and pairs of frequency and milliseconds
 * in a recording tone sink. Screen tests go through put(), which hands over one byte per call, so
 * the interpreter has to hold a half-read sequence between calls. Music tests call ansiPlay()
 * directly or wrap the tune in an escape sequence. Colours, cursor and music settings carry over
 * from step to step within a test, so the order of the steps matters.
 */
#include "door/Ansi.h"

#include <gtest/gtest.h>

#include "tests/support/Fakes.h"

namespace vx {
namespace {

using Tones = std::vector<std::pair<int, int>>;

class AnsiTest : public ::testing::Test {
 protected:
  // Iterating as unsigned char keeps bytes above 127 from turning negative on the way to
  // ansiPut().
  void put(const std::string& text) {
    for (unsigned char c : text) ansi.ansiPut(c);
  }
  uint8_t attrAt(int row, int col) const { return screen.cell(row, col).attr; }

  TextScreen screen;
  test::RecordingToneSink tones;
  test::FakeKeys keys;
  // Declared last because members are built in declaration order, and this one is constructed from
  // the three above.
  AnsiInterpreter ansi{screen, tones, &keys};
};

// An attribute byte holds the foreground in bits 0 to 2, brightness in bit 3, the background in
// bits 4 to 6 and blinking in bit 7. ANSI numbers red 1 and blue 4, the screen the other way
// round: 31 gives 4 and bold adds 8, hence 12. Code 44 puts 1 << 4 over the 7 left by the reset,
// hence 0x17.
TEST_F(AnsiTest, ColoursBoldAndReset) {
  put("\x1b[1;31mA");
  EXPECT_EQ(screen.cell(1, 1).ch, 'A');
  EXPECT_EQ(attrAt(1, 1), 12);  // bright red on black
  put("\x1b[0mB");
  EXPECT_EQ(attrAt(1, 2), 7);
  put("\x1b[44mC");
  EXPECT_EQ(attrAt(1, 3), 0x17) << "only the background changes";
  put("\x1b[32mD\x1b[1mE");
  EXPECT_EQ(attrAt(1, 4), 0x12);
  EXPECT_EQ(attrAt(1, 5), 0x1A) << "bold alone gives the bright form of the last foreground";
  put("\x1b[0;5;33mF");
  EXPECT_EQ(attrAt(1, 6), 0x86) << "blinking brown";
  put("\x1b[0;1mG");
  EXPECT_EQ(attrAt(1, 7), 15);
  put("\x1b[0;46mH");
  EXPECT_EQ(attrAt(1, 8), 0x37) << "reset with a background only: light grey on it";
  put("\x1b[0;34mI");
  EXPECT_EQ(attrAt(1, 9), 0x01) << "reset with a foreground only: on black";
}

// Magenta is 5 on the screen, and an empty parameter list adds the bright bit: 5 + 8 = 13.
TEST_F(AnsiTest, NoAttributeNumberGivesTheBrightForm) {
  put("\x1b[35m\x1b[mX");
  EXPECT_EQ(attrAt(1, 1), 13);
  put("\x1b[0m\x1b[99mY");  // an unknown number is no attribute either
  EXPECT_EQ(attrAt(1, 2), 15);
}

// A move that would cross an edge is refused whole, not clamped: 5 up from row 3 leaves row 3,
// while 2 up reaches row 1. A missing count or coordinate counts as 1.
TEST_F(AnsiTest, CursorPositioning) {
  put("\x1b[10;20H");
  EXPECT_EQ(screen.whereY(), 10);
  EXPECT_EQ(screen.whereX(), 20);
  put("\x1b[H");
  EXPECT_EQ(screen.whereY(), 1);
  EXPECT_EQ(screen.whereX(), 1);
  put("\x1b[3;1f\x1b[5A");
  EXPECT_EQ(screen.whereY(), 3) << "up past the top does not move";
  put("\x1b[2A");
  EXPECT_EQ(screen.whereY(), 1);
  put("\x1b[B\x1b[B");
  EXPECT_EQ(screen.whereY(), 3);
  put("\x1b[24B");
  EXPECT_EQ(screen.whereY(), 3) << "down past the bottom does not move";
  put("\x1b[79C");
  EXPECT_EQ(screen.whereX(), 80);
  put("\x1b[C\x1b[5D");
  EXPECT_EQ(screen.whereX(), 75);
  put("\x1b[80D");
  EXPECT_EQ(screen.whereX(), 75);
  put("\x1b[;7H");
  EXPECT_EQ(screen.whereY(), 1);
  EXPECT_EQ(screen.whereX(), 7);
  put("\x1b[100;5H");  // a third digit is not read: row 10, and the column is missing
  EXPECT_EQ(screen.whereY(), 10);
  EXPECT_EQ(screen.whereX(), 1);
}

TEST_F(AnsiTest, SaveAndRestoreTheCursor) {
  put("\x1b[5;6H\x1b[s\x1b[20;30Hx\x1b[u");
  EXPECT_EQ(screen.whereY(), 5);
  EXPECT_EQ(screen.whereX(), 6);
}

// The window starts at screen row 2, so window row r is screen row r + 1: row 23 is screen row 24,
// the last one inside.
TEST_F(AnsiTest, PositionsAreRelativeToTheWindow) {
  screen.setWindow(1, 2, 80, 24);
  put("\x1b[1;1HA");
  EXPECT_EQ(screen.cell(2, 1).ch, 'A');
  put("\x1b[23;1H\x1b[B");
  EXPECT_EQ(screen.cursorRow(), 24) << "cannot leave the window";
  put("\x1b[25;1H");
  EXPECT_EQ(screen.cursorRow(), 24) << "a position outside the window is ignored";
}

// Only the escape is lost; the byte after it is handled afresh, so it can be shown or can itself
// start a sequence.
TEST_F(AnsiTest, EscapeNotFollowedByBracketIsDropped) {
  put("\x1b" "x");
  EXPECT_EQ(screen.rowText(1).substr(0, 2), "x ");
  put("\x1b\x1b[1;1HZ");
  EXPECT_EQ(screen.cell(1, 1).ch, 'Z');
}

TEST_F(AnsiTest, UnknownFinalsKeepCollectingAndCarriageReturnDiscards) {
  put("ab\x1b[KHello");  // "K" is unknown: the "H" ends the sequence (cursor home)
  EXPECT_EQ(screen.rowText(1).substr(0, 5), "ello ");
  // The cursor stands in column 5 after "ello". Had the CR been carried out, Q would have landed
  // in column 1.
  put("\x1b[2;3Xyz\rQ");
  EXPECT_EQ(screen.cell(1, 5).ch, 'Q') << "the CR ended the sequence and was not shown";
}

TEST_F(AnsiTest, ClearingTabsAndFormFeed) {
  put("hello\x1b[2J");
  EXPECT_EQ(screen.rowText(1).substr(0, 5), "     ");
  put("\tA");
  EXPECT_EQ(screen.cell(1, 8).ch, 'A');
  put("\x0c");
  EXPECT_EQ(screen.rowText(1).substr(0, 9), "         ");
  EXPECT_EQ(screen.whereX(), 1);
  screen.setWindow(1, 1, 5, 25);
  put("ab\t");  // a window narrower than a tab stop does not hang
  SUCCEED();
}

// Both sequences must still end at their final letter after 400 parameter bytes. The second has
// nothing but empty parameters, which mean row 1, column 1, so A shows that the H was obeyed.
TEST_F(AnsiTest, OverlongSequencesAreCapped) {
  put("\x1b[" + std::string(400, '1') + "m");
  put("\x1b[" + std::string(400, ';') + "HA");
  EXPECT_EQ(screen.cell(1, 1).ch, 'A');
}

// --- music ---

TEST_F(AnsiTest, NoteTimings) {
  ansi.ansiPlay("T120 L4 C");
  EXPECT_EQ(tones.tones, (Tones{{1048, 437}, {0, 62}}));
  tones.tones.clear();
  ansi.ansiPlay("O3 C");
  EXPECT_EQ(tones.tones, (Tones{{524, 437}, {0, 62}}));
  EXPECT_GE(tones.stops(), 1) << "the speaker is off at the end";
}

// Each case gets a fresh interpreter, since tempo, octave and length would otherwise leak into the
// next tune. The null key source leaves no key that could cut a tune short.
TEST_F(AnsiTest, MusicCommands) {
  // Lengths follow from the 500 ms quarter. A dot stretches only the sounding part, 437.5 x 1.5 =
  // 656, and leaves the gap at 62. ML sounds the full 500, MS three quarters of it. Notes count
  // from 1, so N37 is 3 x 12 + 1, the C of octave 3. P100 is held to a 64th, 2000 / 64 = 31.
  const struct {
    const char* tune;
    Tones tones;
  } cases[] = {
      {"C#", {{1112, 437}, {0, 62}}},
      {"C-", {{988, 437}, {0, 62}}},
      {"C.", {{1048, 656}, {0, 62}}},
      {"C8", {{1048, 218}, {0, 31}}},
      {"l8 c", {{1048, 218}, {0, 31}}},
      {"C0", {{1048, 437}, {0, 62}}},
      {"L0 C", {{1048, 437}, {0, 62}}},
      {"T0 C", {{1048, 437}, {0, 62}}},
      {"T60 C", {{1048, 875}, {0, 125}}},
      {"ML C", {{1048, 500}}},
      {"MS C", {{1048, 375}, {0, 125}}},
      {"Ms C", {{1048, 437}, {0, 62}}},
      {"MF C", {{1048, 437}, {0, 62}}},
      {"N37", {{524, 437}, {0, 62}}},
      {"N0", {{0, 437}}},
      {"N85", {}},
      {"P0", {{0, 2000}}},
      {"P4", {{0, 500}}},
      {"P100", {{0, 31}}},
      {"O9C", {{1048, 437}, {0, 62}}},
      {"O93C", {{1048, 437}, {0, 62}}},
      {"O0 < C", {{65, 437}, {0, 62}}},
      {"O6 > B#", {{7904, 437}, {0, 62}}},
      {"xyz 12 C", {{1048, 437}, {0, 62}}},
  };
  for (const auto& c : cases) {
    AnsiInterpreter fresh(screen, tones, nullptr);
    tones.tones.clear();
    fresh.ansiPlay(c.tune);
    EXPECT_EQ(tones.tones, c.tones) << c.tune;
  }
}

TEST_F(AnsiTest, MusicStateIsKeptBetweenTunesUntilInit) {
  ansi.ansiPlay("T60 O2 L8");
  tones.tones.clear();
  ansi.ansiPlay("C");
  EXPECT_EQ(tones.tones, (Tones{{262, 437}, {0, 62}}));
  ansi.ansiInit();
  tones.tones.clear();
  ansi.ansiPlay("C");
  EXPECT_EQ(tones.tones, (Tones{{1048, 437}, {0, 62}}));
}

TEST_F(AnsiTest, MusicSequenceMayHoldAnyLetter) {
  put("x\x1b[MFT120 CDEFGAB H J\x0eY");
  ASSERT_EQ(tones.tones.size(), 14u);
  EXPECT_EQ(tones.tones[0], (std::pair<int, int>{1048, 437}));
  EXPECT_EQ(tones.tones[12], (std::pair<int, int>{1976, 437}));
  EXPECT_EQ(screen.rowText(1).substr(0, 3), "xY ") << "the tune is not shown";
  tones.tones.clear();
  put("\x1b[MC\rZ");
  EXPECT_TRUE(tones.tones.empty()) << "a CR abandons a tune";
  EXPECT_EQ(screen.cell(1, 3).ch, 'Z');
}

TEST_F(AnsiTest, ALocalKeyStopsATune) {
  keys.push("k");
  ansi.ansiPlay("CDEFGAB");
  EXPECT_TRUE(tones.tones.empty());
  EXPECT_EQ(keys.pending(), 1u) << "the key stays for the console";
}

}  // namespace
}  // namespace vx
