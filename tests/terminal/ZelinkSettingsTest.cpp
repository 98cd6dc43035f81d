// ZELINK.CTL, the macro translation and the terminal's command line.
#include <gtest/gtest.h>

#include <string>

#include "terminal/ZelinkSettings.h"
#include "terminal/ZelinkTerminal.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

// An attribute holds the background in the high four bits and the foreground in the low four, so
// 0x70 is 0 on 7. For port and baud, 0 means that the file sets none.
TEST(ZelinkSettings, DefaultsWithoutAnyKey) {
  const ZelinkSettings s = parseZelinkControl("");
  EXPECT_EQ(s.options, 0);
  EXPECT_FALSE(s.sectorScanner);
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.baud, 0);
  for (const std::string& m : s.macros) EXPECT_EQ(m, "");
  const ZelinkColours& c = s.colours;
  EXPECT_EQ(c.headerNorm.attr(), 0x70);
  EXPECT_EQ(c.headerHilight.attr(), 0x07);
  EXPECT_EQ(c.menuHilight.attr(), 0x07);
  EXPECT_EQ(c.footer.attr(), 0x70);
  EXPECT_EQ(c.dialBorder.attr(), 0x3F);  // 15 on 3
  EXPECT_EQ(c.dial.attr(), 0x30);        // 0 on 3
  EXPECT_EQ(c.conHilight.attr(), 0x07);
  EXPECT_EQ(c.rmHilight.attr(), 0x07);
  EXPECT_EQ(c.rm.attr(), 0x70);
}

// Keys count in any letter case and with blanks around them, lines may end in CR LF or LF, and an
// unknown key does no harm. Macros are numbered from 1 in the file but from 0 in the array. Their
// text is translated while reading, so ^M is already a CR here, and the blanks before the text are
// dropped.
TEST(ZelinkSettings, ReadsEveryKindOfLine) {
  const ZelinkSettings s = parseZelinkControl(
      "PORT 3\r\n"  // the title line is not read, whatever it holds
      "  ; a comment\r\n"
      "   headernormfore 14   \r\n"
      "HEADERNORMBACK 1\r\n"
      "DIALBORDERFORE 9\n"
      "RMHILIGHTBACK 4\n"
      "ONELINE\n"
      "SECTSCAN\n"
      "PORT 2\n"
      "BAUD 38400\n"
      "MACRO 1 ATZ^M\n"
      "macro 10   Hello there\n"
      "NOSUCHKEY 5\n");
  EXPECT_EQ(s.colours.headerNorm.fore, 14);
  EXPECT_EQ(s.colours.headerNorm.back, 1);
  EXPECT_EQ(s.colours.dialBorder.fore, 9);
  EXPECT_EQ(s.colours.rmHilight.back, 4);
  EXPECT_EQ(s.options, 1);
  EXPECT_TRUE(s.sectorScanner);
  EXPECT_EQ(s.port, 2);
  EXPECT_EQ(s.baud, 38400);
  EXPECT_EQ(s.macros[0], "ATZ\r");
  EXPECT_EQ(s.macros[9], "Hello there");
}

// 16 and 8 are each one above the highest foreground (15) and background (7). A refused line
// changes nothing, so the result must equal a default object. The title comes first because the
// first line is skipped and would hide the case on it.
TEST(ZelinkSettings, ValuesThatAreNotNumbersOrOutOfRangeLeaveTheSetting) {
  const ZelinkSettings s = parseZelinkControl(
      "title\n"
      "HEADERNORMFORE 16\n"
      "HEADERNORMBACK 8\n"
      "MENUNORMFORE blue\n"
      "FOOTERBACK -1\n"
      "PORT 5\n"
      "PORT 0\n"
      "BAUD 115200\n"
      "BAUD fast\n"
      "MACRO 0 zero\n"
      "MACRO 11 eleven\n"
      "MACRO x text\n");
  const ZelinkSettings d;
  EXPECT_EQ(s.colours.headerNorm.attr(), d.colours.headerNorm.attr());
  EXPECT_EQ(s.colours.menuNorm.attr(), d.colours.menuNorm.attr());
  EXPECT_EQ(s.colours.footer.attr(), d.colours.footer.attr());
  EXPECT_EQ(s.port, 0);
  EXPECT_EQ(s.baud, 0);
  for (const std::string& m : s.macros) EXPECT_EQ(m, "");
}

TEST(ZelinkSettings, MacroTranslations) {
  const struct {
    const char* written;
    // A std::string with the s suffix, because some results contain a NUL, and a plain literal
    // would end there.
    std::string sent;
  } cases[] = {
      {"ATZ^M", "ATZ\r"},
      {"^1x", "^1x"},              // caret and anything but a letter: both stay
      {"end^", "end^"},            // a final caret stays
      {"\\0x41", "\0A"s},          // NUL and the character of the code
      {"a\\0x4", "a\\0x4"},        // too short: the backslash stays
      {"\\0xZZ", "\\0xZZ"},        // not hexadecimal
      {"c:\\dir", "c:\\dir"},      // other backslashes stay
      {"^a^[", "\x01^["},          // lower case letters too; "[" is not a letter
      {"\\0x0d\\0XFF", "\0\r\\0XFF"s},
  };
  for (const auto& c : cases) EXPECT_EQ(translateMacro(c.written), c.sent) << c.written;
  // The result is cut at 255 characters.
  EXPECT_EQ(translateMacro(std::string(300, 'x')).size(), 255u);
}

// The list turns codes 1 to 26 back into a caret and a letter: 13 + 64 is "M". Code 27 has no
// letter and is left as it is, just as translateMacro leaves "^[" alone.
TEST(ZelinkSettings, MacroListShowsControlCharactersAsCarets) {
  EXPECT_EQ(macroListText("ATZ\r"), "ATZ^M");
  EXPECT_EQ(macroListText("\x01\x1a\x1b"), "^A^Z\x1b");
}

// The number may be a word of its own or joined to COM or BAUD, in any letter case. A number out
// of range, a word that is no number and a final COM with nothing after it all leave the 0 that
// stands for "not given".
TEST(ZelinkSettings, CommandLineWords) {
  EXPECT_EQ(parseZelinkCommandLine({"COM", "2", "BAUD", "9600"}).port, 2);
  EXPECT_EQ(parseZelinkCommandLine({"com", "2", "baud", "9600"}).baud, 9600);
  EXPECT_EQ(parseZelinkCommandLine({"COM3"}).port, 3);
  EXPECT_EQ(parseZelinkCommandLine({"baud19200"}).baud, 19200);
  EXPECT_TRUE(parseZelinkCommandLine({"fossil"}).fossil);
  EXPECT_FALSE(parseZelinkCommandLine({"COM", "1"}).fossil);
  const ZelinkCommandLine bad = parseZelinkCommandLine({"COM", "9", "BAUD", "x", "COM"});
  EXPECT_EQ(bad.port, 0);
  EXPECT_EQ(bad.baud, 0);
}

// The speeds form a ring: after 19200 it starts again at 300.
TEST(ZelinkSettings, NextSpeed) {
  EXPECT_EQ(ZelinkTerminal::nextSpeed(300), 1200);
  EXPECT_EQ(ZelinkTerminal::nextSpeed(2400), 4800);
  EXPECT_EQ(ZelinkTerminal::nextSpeed(9600), 14400);
  EXPECT_EQ(ZelinkTerminal::nextSpeed(14400), 19200);
  EXPECT_EQ(ZelinkTerminal::nextSpeed(19200), 300);
  EXPECT_EQ(ZelinkTerminal::nextSpeed(38400), 38400);  // not in the list: it stays
}

}  // namespace
}  // namespace vx
