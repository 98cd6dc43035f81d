// Text utilities and the hexadecimal display mode.
#include <gtest/gtest.h>

#include "door/TextUtil.h"

namespace vx {
namespace {

struct Pair {
  const char* in;
  const char* out;
};

// The bytes \x84 and \x8e pass through unchanged in both directions, so accented letters are not
// converted.
TEST(TextUtil, UpperAndLowerTouchOnlyLetters) {
  EXPECT_EQ(upperText("abc XYZ 12-\x84"), "ABC XYZ 12-\x84");
  EXPECT_EQ(lowerText("ABC xyz 12-\x8e"), "abc xyz 12-\x8e");
}

// A letter is raised after a space or one of - . , : ; _ but not after an apostrophe. The last
// character stays small ("John q", "A.b"), and so does the first of a two-letter text ("al").
TEST(TextUtil, ProperCase) {
  const Pair cases[] = {
      {"JOHN SMITH", "John Smith"}, {"AL", "al"},           {"JOHN Q", "John q"},
      {"MARY-ANN O'NEIL", "Mary-Ann O'neil"}, {"a.b,c:d;e_fg", "A.B,C:D;E_Fg"}, {"a.b", "A.b"}, {"", ""},
      {"x", "x"}, {"abc", "Abc"},
  };
  for (const Pair& c : cases) EXPECT_EQ(properCase(c.in), c.out) << c.in;
}

// Decimal runs become hex with an h, and a 0 goes in front when the first digit is a letter: 255
// gives 0FFh. Runs already ending in h stay, which also spares "10holds". 1999999999 is still
// converted, 2000000000 is not.
TEST(TextUtil, HexConvert) {
  const Pair cases[] = {
      {"Sector 100", "Sector 64h"},
      {"255 fighters", "0FFh fighters"},
      {"0", "0h"},
      {"1Fh stays", "1Fh stays"},
      {"You have 3000 credits", "You have 0BB8h credits"},
      {"2000000000", "2000000000"},
      {"1999999999", "773593FFh"},
      {"10 holds", "0Ah holds"},
      {"10holds", "10holds"},
      {"-5", "-5h"},
      {"a1b2", "a1hb2h"},
      {"12\r\n34", "0Ch\r\n22h"},
      {"7 and 8H", "7h and 8H"},
      {"no digits", "no digits"},
      {"", ""},
  };
  for (const Pair& c : cases) EXPECT_EQ(hexConvert(c.in), c.out) << c.in;
}

// Runs too long for an integer must not overflow, nor stop the scan: the 5 after one still becomes
// 5h.
TEST(TextUtil, HexConvertLeavesVeryLongDigitRunsAlone) {
  const std::string run(40, '9');
  EXPECT_EQ(hexConvert(run + " x"), run + " x");
  EXPECT_EQ(hexConvert("99999999999999999999999 5"), "99999999999999999999999 5h");
}

// Converts only when the whole text is hex digits plus h and starts with a decimal digit, so FFh
// stays. The result is a signed 32-bit number: 80000000h gives -2147483648.
TEST(TextUtil, HexInput) {
  const Pair cases[] = {
      {"40h", "64"},       {"0BB8h", "3000"},          {"0bb8H", "3000"},  {"7FFFFFFFh", "2147483647"},
      {"80000000h", "-2147483648"},                    {"0h", "0"},        {"12", "12"},
      {"FFh", "FFh"},      {"0FFFFFFFFh", "0FFFFFFFFh"}, {"1G2h", "1G2h"}, {"h", "h"},
      {"", ""},            {"1 2h", "1 2h"},
  };
  for (const Pair& c : cases) EXPECT_EQ(hexInput(c.in), c.out) << c.in;
}

TEST(TextUtil, HexByte) {
  EXPECT_EQ(hexByte(0), "00");
  EXPECT_EQ(hexByte(0x0a), "0A");
  EXPECT_EQ(hexByte(0xff), "FF");
}

// Halves round away from zero, -0.4 gives no "-0", and 1e20 shows that the result may exceed 64
// bits.
TEST(TextUtil, NumberTexts) {
  EXPECT_EQ(plainIntText(7), "7");
  EXPECT_EQ(plainIntText(-32768), "-32768");
  EXPECT_EQ(roundedText(0.5), "1");
  EXPECT_EQ(roundedText(-0.5), "-1");
  EXPECT_EQ(roundedText(-0.4), "0");
  EXPECT_EQ(roundedText(1234567.49), "1234567");
  EXPECT_EQ(roundedText(1e20), "100000000000000000000");
}

// Leading blanks and one sign are accepted; a blank inside, a lone sign, overflow or a value
// outside the given bounds yields nullopt.
TEST(TextUtil, ParseNumber) {
  EXPECT_EQ(parseNumber("42", 0, 100), 42);
  EXPECT_EQ(parseNumber("  -7", -10, 10), -7);
  EXPECT_EQ(parseNumber("+3", 0, 10), 3);
  EXPECT_EQ(parseNumber("101", 0, 100), std::nullopt);
  EXPECT_EQ(parseNumber("4 2", 0, 100), std::nullopt);
  EXPECT_EQ(parseNumber("", 0, 100), std::nullopt);
  EXPECT_EQ(parseNumber("-", 0, 100), std::nullopt);
  EXPECT_EQ(parseNumber("99999999999999999999999", 0, 100), std::nullopt);
}

// Month, day, then year modulo 100, so 2000 ends in "00".
TEST(TextUtil, DateDigitsUseTwoDigitYears) {
  EXPECT_EQ(dateDigits({2026, 3, 5, 0, 0, 0, 0, 0}), "030526");
  EXPECT_EQ(dateDigits({1994, 12, 31, 0, 0, 0, 0, 0}), "123194");
  EXPECT_EQ(dateDigits({2000, 1, 1, 0, 0, 0, 0, 0}), "010100");
}

TEST(TextUtil, ErrorTimeStampPadsEveryField) {
  // The fourth value does not appear in the text; the time starts with the fifth, here 18, 2, 9.
  EXPECT_EQ(errorTimeStamp({1994, 3, 5, 0, 18, 2, 9, 0}), "05 Mar 94  18:02:09");
  EXPECT_EQ(errorTimeStamp({2026, 12, 22, 2, 0, 0, 0, 0}), "22 Dec 26  00:00:00");
  EXPECT_EQ(errorTimeStamp({2001, 1, 9, 2, 9, 59, 1, 0}), "09 Jan 01  09:59:01");
}

}  // namespace
}  // namespace vx
