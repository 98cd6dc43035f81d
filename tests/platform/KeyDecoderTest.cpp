/*
 * Checks how terminal input bytes become PC key codes, where an extended key is 0 followed by a
 * scan code. Bytes are fed with a time in milliseconds, because an Escape byte may be a key or the
 * start of a sequence, and the gap before the next byte decides. Most cases go through a helper
 * that feeds a whole string and then lets the gap run out; the last test drives the decoder step
 * by step to pin the timing.
 */
#include "platform/KeyDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

// Expiring a full second after the feed settles an Escape still held at the end. The loop tests
// for >= 0 because 0 is a valid first half of an extended key, while -1 means the queue is empty.
std::vector<int> decode(std::string_view bytes) {
  KeyDecoder d;
  d.feed(bytes, 1000);
  d.expire(2000);
  std::vector<int> keys;
  for (int k; (k = d.readKey()) >= 0;) keys.push_back(k);
  return keys;
}

struct Case {
  const char* bytes;
  std::vector<int> keys;
};

TEST(KeyDecoder, TerminalSequencesBecomePcScanCodes) {
  const Case cases[] = {
      {"\x1b[A", {0, 72}}, {"\x1b[B", {0, 80}}, {"\x1b[C", {0, 77}}, {"\x1b[D", {0, 75}},
      {"\x1bOA", {0, 72}}, {"\x1b[1;5A", {0, 72}},
      {"\x1b[5~", {0, 73}}, {"\x1b[6~", {0, 81}},
      {"\x1b[H", {0, 71}}, {"\x1b[F", {0, 79}}, {"\x1b[1~", {0, 71}}, {"\x1b[4~", {0, 79}},
      {"\x1bOH", {0, 71}}, {"\x1bOF", {0, 79}}, {"\x1b[7~", {0, 71}}, {"\x1b[8~", {0, 79}},
      {"\x1b[2~", {0, 82}}, {"\x1b[3~", {0, 83}},
      {"\x1bOP", {0, 59}}, {"\x1bOQ", {0, 60}}, {"\x1bOR", {0, 61}}, {"\x1bOS", {0, 62}},
      {"\x1b[11~", {0, 59}}, {"\x1b[12~", {0, 60}}, {"\x1b[13~", {0, 61}}, {"\x1b[14~", {0, 62}},
      {"\x1b[[A", {0, 59}}, {"\x1b[[B", {0, 60}}, {"\x1b[[C", {0, 61}}, {"\x1b[[D", {0, 62}}, {"\x1b[[E", {0, 63}},
      {"\x1b[15~", {0, 63}}, {"\x1b[17~", {0, 64}}, {"\x1b[18~", {0, 65}}, {"\x1b[19~", {0, 66}},
      {"\x1b[20~", {0, 67}}, {"\x1b[21~", {0, 68}},
      {"\x1b[Z", {0, 15}},
      // Unknown sequences are swallowed whole.
      {"\x1b[99~", {}}, {"\x1b[?1;2c", {}}, {"\x1bOx", {}},
  };
  // The + 1 leaves the ESC byte out of the failure message, so that printing it does not send a
  // sequence to the terminal.
  for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes + 1;
}

TEST(KeyDecoder, EscapeAndALetterIsAltOfThatLetter) {
  // Scan codes run along the keyboard rows, not the alphabet: q to p is 16-25, a to l 30-38, z to
  // m 44-50.
  const std::pair<char, int> letters[] = {
      {'q', 16}, {'w', 17}, {'e', 18}, {'r', 19}, {'t', 20}, {'y', 21}, {'u', 22}, {'i', 23}, {'o', 24},
      {'p', 25}, {'a', 30}, {'s', 31}, {'d', 32}, {'f', 33}, {'g', 34}, {'h', 35}, {'j', 36}, {'k', 37},
      {'l', 38}, {'z', 44}, {'x', 45}, {'c', 46}, {'v', 47}, {'b', 48}, {'n', 49}, {'m', 50}};
  for (auto [letter, scan] : letters) {
    const char lower[] = {27, letter, 0};
    const char upper[] = {27, static_cast<char>(letter - 32), 0};
    EXPECT_EQ(decode(lower), (std::vector<int>{0, scan})) << letter;
    EXPECT_EQ(decode(upper), (std::vector<int>{0, scan})) << letter;
  }
  // The literals are split because digits directly after \x1b would be read as part of the hex
  // escape.
  EXPECT_EQ(decode("\x1b" "1\x1b" "2\x1b" "3"), (std::vector<int>{0, 120, 0, 121, 0, 122}));
}

TEST(KeyDecoder, PlainKeysPassAndDeleteIsBackspace) {
  EXPECT_EQ(decode("aZ\r\x03\x13\x0b\x0e\t"), (std::vector<int>{'a', 'Z', 13, 3, 19, 11, 14, 9}));
  EXPECT_EQ(decode("\x7f"), (std::vector<int>{8}));
  EXPECT_EQ(decode("\x08"), (std::vector<int>{8}));
  // A NUL byte arrives as the pair 0 3, since a lone 0 would look like the start of an extended
  // key.
  EXPECT_EQ(decode(std::string_view("\0", 1)), (std::vector<int>{0, 3}));
}

TEST(KeyDecoder, Utf8BecomesCodePage437OrIsDropped) {
  EXPECT_EQ(decode("\xC3\xA9"), (std::vector<int>{0x82}));            // e acute
  EXPECT_EQ(decode("\xE2\x96\x91" "x"), (std::vector<int>{0xB0, 'x'}));  // light shade
  EXPECT_EQ(decode("\xC2\xA0"), (std::vector<int>{0xFF}));            // no-break space
  EXPECT_EQ(decode("\xE2\x82\xAC" "a"), (std::vector<int>{'a'}));       // euro sign: none
  // The glyph's code page 437 byte is 1, the same value as Ctrl-A, so passing it on would yield a
  // control key.
  EXPECT_EQ(decode("\xE2\x98\xBA"), (std::vector<int>{}));            // smiley glyph is no key
  EXPECT_EQ(decode("\xF0\x9F\x98\x80" "b"), (std::vector<int>{'b'}));   // emoji
  // A lead byte without its continuation is dropped but the 'a' after it is kept; the stray 80 and
  // FF yield nothing.
  EXPECT_EQ(decode("\xC3" "a\x80\xFF"), (std::vector<int>{'a'}));       // broken sequences
}

TEST(KeyDecoder, ALoneEscapeIsToldFromASequenceByTheGap) {
  KeyDecoder d;
  d.feed(27, 100);
  EXPECT_FALSE(d.keyWaiting());
  EXPECT_TRUE(d.holding());
  // The gap is 30 ms, and 130 - 100 just reaches it; the Escape is released at 131.
  d.expire(130);  // exactly the gap: still waiting for more
  EXPECT_FALSE(d.keyWaiting());
  d.expire(131);
  ASSERT_TRUE(d.keyWaiting());
  EXPECT_EQ(d.readKey(), 27);
  EXPECT_EQ(d.readKey(), -1);

  // A byte after the gap is a new key, not part of a sequence.
  d.feed(27, 200);
  // Forty milliseconds have passed, so feed itself settles the held Escape without a call to
  // expire.
  d.feed('[', 240);
  d.feed('A', 241);
  EXPECT_EQ(d.readKey(), 27);
  EXPECT_EQ(d.readKey(), '[');
  EXPECT_EQ(d.readKey(), 'A');

  // Within the gap, byte by byte: one arrow.
  d.feed(27, 300);
  d.feed('[', 320);
  // The gap counts from the latest byte: 340 is 40 ms after the Escape but 20 after the '[', so
  // the sequence goes on.
  d.feed('B', 340);
  EXPECT_EQ(d.readKey(), 0);
  EXPECT_EQ(d.readKey(), 80);

  // ESC ESC: the first is the Escape key; ESC then Enter.
  d.feed("\x1b\x1b\r", 400);
  // Settles anything still held without waiting for the clock.
  d.flush();
  EXPECT_EQ(d.readKey(), 27);
  EXPECT_EQ(d.readKey(), 27);
  EXPECT_EQ(d.readKey(), 13);

  // An interrupted sequence is dropped, what follows the gap is kept.
  d.feed("\x1b[1", 500);
  // The unfinished sequence goes as a whole, Escape included, so 'x' is the sole key left.
  d.feed('x', 600);
  EXPECT_EQ(d.readKey(), 'x');
  EXPECT_EQ(d.readKey(), -1);
}

}  // namespace
}  // namespace vx
