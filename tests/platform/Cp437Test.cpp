/*
 * Pins the mapping between code page 437 bytes and Unicode in both directions, then the UTF-8 text
 * made from it. The lookup in each direction yields one character or byte, with an empty optional
 * for a character the page lacks.
 */
#include "platform/Cp437.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Cp437, GlyphsOfTheControlRangeTheHouseAndTheUpperHalf) {
  EXPECT_EQ(cp437::toUnicode(0x00), U'\u0000');
  EXPECT_EQ(cp437::toUnicode(0x01), U'\u263A');
  EXPECT_EQ(cp437::toUnicode(0x07), U'\u2022');
  EXPECT_EQ(cp437::toUnicode(0x0D), U'\u266A');
  EXPECT_EQ(cp437::toUnicode(0x1B), U'\u2190');
  EXPECT_EQ(cp437::toUnicode(0x1F), U'\u25BC');
  EXPECT_EQ(cp437::toUnicode('A'), U'A');
  EXPECT_EQ(cp437::toUnicode(0x7F), U'\u2302');
  EXPECT_EQ(cp437::toUnicode(0x80), U'\u00C7');
  EXPECT_EQ(cp437::toUnicode(0x9E), U'\u20A7');
  EXPECT_EQ(cp437::toUnicode(0xB0), U'\u2591');
  EXPECT_EQ(cp437::toUnicode(0xC4), U'\u2500');
  EXPECT_EQ(cp437::toUnicode(0xC9), U'\u2554');
  EXPECT_EQ(cp437::toUnicode(0xDB), U'\u2588');
  EXPECT_EQ(cp437::toUnicode(0xE1), U'\u00DF');
  EXPECT_EQ(cp437::toUnicode(0xFE), U'\u25A0');
  EXPECT_EQ(cp437::toUnicode(0xFF), U'\u00A0');
}

TEST(Cp437, EveryByteRoundTripsThroughItsGlyph) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    auto back = cp437::fromUnicode(cp437::toUnicode(static_cast<uint8_t>(b)));
    // Must stop the test here, since the next check dereferences the optional.
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(cp437::fromUnicode(U'\u03B2'), 0xE1);  // beta for sharp s
  EXPECT_EQ(cp437::fromUnicode(U'\u20AC'), std::nullopt);
  EXPECT_EQ(cp437::fromUnicode(U'\u00C0'), std::nullopt);
}

TEST(Cp437, Utf8Encoding) {
  EXPECT_EQ(cp437::toUtf8("A\x01\xC4\xFE"), "A\xE2\x98\xBA\xE2\x94\x80\xE2\x96\xA0");
  std::string out;
  cp437::appendUtf8(out, U'\u00E9');
  cp437::appendUtf8(out, U'\U0001F600');
  // U+FFFD, the bytes EF BF BD, goes out in place of the surrogate.
  cp437::appendUtf8(out, 0xD800);  // a lone surrogate is no character
  EXPECT_EQ(out, "\xC3\xA9\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vx
