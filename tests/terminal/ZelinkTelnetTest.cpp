// The terminal's side of a telnet connection: the server's requests answered, IAC
// doubled, CR sent as CR NUL, and the door's raw bytes left alone.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/posix/TelnetClient.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

class TelnetClientTest : public ::testing::Test {
 protected:
  // Feeds the server's bytes; returns the data, with the answers in replies.
  std::string decode(const std::string& bytes) {
    std::deque<uint8_t> data;
    std::vector<uint8_t> reply;
    codec.decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), data, reply);
    replies = std::string(reply.begin(), reply.end());
    return std::string(data.begin(), data.end());
  }
  std::string encode(const std::string& bytes) {
    std::vector<uint8_t> out;
    codec.encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return std::string(out.begin(), out.end());
  }
  TelnetClient codec;
  std::string replies;
};

TEST_F(TelnetClientTest, DataPassesWithIacUndoubled) {
  EXPECT_EQ(decode("a\xff\xff" "b\r\n"), "a\xff" "b\r\n");
  EXPECT_EQ(replies, "");
}

TEST_F(TelnetClientTest, RequestsAreAnsweredOnceAndOnlyOnChanges) {
  EXPECT_EQ(decode("\xff\xfb\x01x"), "x");  // WILL ECHO
  EXPECT_EQ(replies, "\xff\xfd\x01");       // DO ECHO
  EXPECT_TRUE(codec.serverEchoes());
  decode("\xff\xfb\x01");
  EXPECT_EQ(replies, "");                  // already on
  decode("\xff\xfb\x18");                  // WILL TERMINAL-TYPE
  EXPECT_EQ(replies, "\xff\xfe\x18");      // DONT
  decode("\xff\xfb\x18");
  EXPECT_EQ(replies, "");                  // refused once only
  decode("\xff\xfd\x1f");                  // DO NAWS
  EXPECT_EQ(replies, "\xff\xfc\x1f");      // WONT
  decode("\xff\xfd\x03");                  // DO SUPPRESS-GO-AHEAD
  EXPECT_EQ(replies, "\xff\xfb\x03");      // WILL
  decode("\xff\xfc\x01");                  // WONT ECHO
  EXPECT_EQ(replies, "\xff\xfe\x01");      // DONT, acknowledged
  EXPECT_FALSE(codec.serverEchoes());
}

TEST_F(TelnetClientTest, CommandsAndSubnegotiationsAreRemovedEvenWhenSplit) {
  EXPECT_EQ(decode("a\xff"), "a");
  EXPECT_EQ(decode("\xfa\x18\x01\xff"), "");
  EXPECT_EQ(decode("\xf0" "b\xff\xf1" "c"), "bc");  // SE, then NOP
}

TEST_F(TelnetClientTest, CrNulIsOneCrOnlyFromAServerThatSpeaksTelnet) {
  // A door on a raw socket: a CR followed by a data NUL, as inside a packet.
  EXPECT_EQ(decode("\r\0x"s), "\r\0x"s);
  decode("\xff\xf1");  // the server sent a command: it speaks telnet
  EXPECT_EQ(decode("\r\0x"s), "\rx");
  decode("\xff\xfb\x00"s);  // WILL BINARY: the server's bytes are data again
  EXPECT_EQ(replies, "\xff\xfd\x00"s);
  EXPECT_EQ(decode("\r\0x"s), "\r\0x"s);
}

TEST_F(TelnetClientTest, OurCrGoesOutAsCrNulUnlessWeSendBinary) {
  EXPECT_EQ(encode("a\r\n\xff" "b"), "a\r\0\n\xff\xff" "b"s);
  decode("\xff\xfd\x00"s);  // DO BINARY
  EXPECT_EQ(replies, "\xff\xfb\x00"s);
  EXPECT_TRUE(codec.weSendBinary());
  EXPECT_EQ(encode("a\r\xff"), "a\r\xff\xff");
  decode("\xff\xfe\x00"s);  // DONT BINARY
  EXPECT_EQ(replies, "\xff\xfc\x00"s);
  EXPECT_EQ(encode("\r"), "\r\0"s);
}

TEST(TelnetClientLine, FramesALineAndAnswersThroughIt) {
  auto inner = std::make_unique<test::FakeLine>();
  test::FakeLine* raw = inner.get();
  TelnetClientLine line(std::move(inner));
  raw->inject("\xff\xfb\x01hi\xff\xff");
  EXPECT_TRUE(line.byteWaiting());
  std::string got;
  for (int b = line.receive(); b >= 0; b = line.receive()) got += static_cast<char>(b);
  EXPECT_EQ(got, "hi\xff");
  EXPECT_EQ(raw->takeSent(), "\xff\xfd\x01");
  line.send(std::string("ZELINKON\r"));
  const uint8_t answer[2] = {13, 10};  // a menu value whose bytes are CR and LF
  line.send(answer, 2);
  EXPECT_EQ(raw->takeSent(), "ZELINKON\r\0\r\0\n"s);
  raw->carrierOn = false;
  EXPECT_FALSE(line.carrier());
}

}  // namespace
}  // namespace vx
