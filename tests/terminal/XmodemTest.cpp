// Xmodem against a scripted peer: queued answers, or a peer that answers each byte
// the transfer sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/TextScreen.h"
#include "terminal/LinkProtocol.h"
#include "terminal/Xmodem.h"
#include "tests/support/Fakes.h"
#include "tests/support/Pty.h"
#include "tests/terminal/LinkTestSupport.h"

namespace vx {
namespace {

using std::string_literals::operator""s;

// These are strings, so a test can join them with + into a whole conversation. The peers further
// down see single bytes and compare them with the numbers 6 (kAck) and 21 (kNak).
const std::string kAck = "\x06", kNak = "\x15", kCan = "\x18", kEot = "\x04";

// A line whose peer sees every byte sent and may answer at once.
class PeerLine : public test::FakeLine {
 public:
  // The fake line gets the whole buffer first, then the peer is called byte by byte inside this
  // call. An answer that the peer injects is therefore already waiting when send returns, and no
  // thread is needed. The peer also sees the data bytes of a block, not just control bytes.
  void send(const uint8_t* bytes, size_t count) override {
    test::FakeLine::send(bytes, count);
    // Calling an empty std::function throws, so tests that only queue their answers may leave peer
    // unset.
    if (peer)
      for (size_t i = 0; i < count; ++i) peer(bytes[i]);
  }
  using test::FakeLine::send;
  std::function<void(uint8_t)> peer;
};

// Capital letters only, so the data never looks like a control byte or like the filling 0x1A. The
// repeat of 26 does not divide 128, so neighbouring blocks differ and a swapped block shows up.
std::string pattern(size_t size) {
  std::string data;
  for (size_t i = 0; i < size; ++i) data += static_cast<char>('A' + i % 26);
  return data;
}

// A block as a sender puts it on the line; the CRC is CRC-16/XMODEM (high byte first).
std::string block(int number, const std::string& data, bool crc) {
  std::string out;
  // The first byte tells the receiver the length: 0x02 for 1024 data bytes, 0x01 for 128. Any size
  // but 1024 gets 0x01, so callers must pad short data to 128 before the call.
  out += data.size() == 1024 ? '\x02' : '\x01';
  out += static_cast<char>(number);
  // The number and its complement add up to 255: block 3 goes out as 03 FC.
  out += static_cast<char>(255 - number);
  out += data;
  if (crc) {
    // The check covers the data alone, not the three header bytes. A block is thus 3 + 128 + 2 =
    // 133 bytes long with CRC, 132 with the checksum, and 1029 for 1024 data bytes with CRC.
    const uint16_t c = xmodemCrc(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  } else {
    out += static_cast<char>(sum8(data));
  }
  return out;
}

std::string padded(const std::string& data, size_t size = 128) {
  std::string out = data;
  // resize also cuts, so data longer than size would lose its end. "abc" becomes 3 letters and 125
  // filling characters.
  out.resize(size, '\x1A');
  return out;
}

// Members are built in the order of their declaration and several hold on to earlier ones: the
// channel needs the line, the waiter the clock, the keys the screen. The transfer object uses them
// all and must stay last. Since waiter and tests share one fake clock, a test can check to the
// millisecond how long a transfer waited.
class XmodemTest : public ::testing::Test {
 protected:
  XmodemTest() { line.setSpeed(19200); }
  int send(const std::string& name, bool crc = true, bool oneK = false) {
    return xmodem.send(dir.file(name), crc, oneK, name);
  }
  int receive(const std::string& name, bool crc = true) { return xmodem.receive(dir.file(name), crc, -1, name); }

  test::TempDir dir;
  PeerLine line;
  LineChannel channel{line};
  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  TextScreen screen;
  test::PeekingKeys keys{screen};
  Xmodem xmodem{{channel, clock, waiter, &keys, &screen}};
};

// 0x31C3 is the well-known check value of CRC-16/XMODEM for these nine digits. It matters because
// block() computes its CRC with the same function as the transfer, so the other tests would not
// notice a wrong polynomial.
TEST(XmodemCrc, ReferenceValue) {
  const std::string digits = "123456789";
  EXPECT_EQ(xmodemCrc(reinterpret_cast<const uint8_t*>(digits.data()), 9), 0x31C3);
}

// --- sending ---

TEST_F(XmodemTest, ThreeHundredBytesGoAsThreeBlocksTheLastPadded) {
  dir.write("F.TXT", pattern(300));
  // One C starts the transfer in CRC mode, three ACKs answer the blocks and the fourth answers the
  // EOT. All are queued before the start, so the sender must not throw away waiting input when it
  // begins.
  line.inject("C" + kAck + kAck + kAck + kAck);
  EXPECT_EQ(send("F.TXT"), xmodem::kDone);
  const std::string sent = line.takeSent();
  ASSERT_EQ(sent.size(), 3u * 133 + 1);
  EXPECT_EQ(sent.substr(0, 3), "\x01\x01\xFE");
  EXPECT_EQ(sent.substr(133, 3), "\x01\x02\xFD");
  EXPECT_EQ(sent.substr(266, 3), "\x01\x03\xFC");
  // Block 3 starts at 2 * 133 = 266 and its data at 269. The file has 300 - 256 = 44 bytes left,
  // so the filling runs from 313 for 84 bytes, the CRC takes 397 and 398, and the EOT is at 399.
  EXPECT_EQ(sent.substr(269, 44), pattern(300).substr(256));
  EXPECT_EQ(sent.substr(313, 84), std::string(84, '\x1A'));
  EXPECT_EQ(sent.substr(266, 133), block(3, padded(pattern(300).substr(256)), true));
  EXPECT_EQ(sent.substr(399), kEot);
  EXPECT_TRUE(xmodem.stats().crc);
  // The count includes the filling: 3 * 128 = 384, not the 300 bytes of the file.
  EXPECT_EQ(xmodem.stats().bytes, 384);
}

// The receiver's first request picks the check: a NAK in place of C gives one sum byte per block,
// even though the sender was allowed to use CRC.
TEST_F(XmodemTest, ChecksumModeOnNak) {
  dir.write("F.TXT", "abc");
  line.inject(kNak + kAck + kAck);
  EXPECT_EQ(send("F.TXT"), xmodem::kDone);
  EXPECT_EQ(line.takeSent(), block(1, padded("abc"), false) + kEot);
  EXPECT_FALSE(xmodem.stats().crc);
}

TEST_F(XmodemTest, CrcRequestIgnoredWhenNotAllowed) {
  dir.write("F.TXT", "abc");
  line.inject("CC" + kNak + kAck + kAck);
  EXPECT_EQ(send("F.TXT", false), xmodem::kDone);
  EXPECT_EQ(line.takeSent(), block(1, padded("abc"), false) + kEot);
}

// With no data there is no block at all, not even one of filling, so a single ACK is enough.
TEST_F(XmodemTest, EmptyFileSendsOnlyEot) {
  dir.write("E.TXT", "");
  line.inject("C" + kAck);
  EXPECT_EQ(send("E.TXT"), xmodem::kDone);
  EXPECT_EQ(line.takeSent(), kEot);
}

// 2148 is 1024 + 1024 + 100. The rest of 100 goes as a 128-byte block with 28 filling characters,
// and numbering simply continues with 3 after the two long blocks.
TEST_F(XmodemTest, OneKBlocksWhileAtLeast1024BytesRemain) {
  dir.write("K.TXT", pattern(2148));
  line.inject("C" + kAck + kAck + kAck + kAck);
  EXPECT_EQ(send("K.TXT", true, true), xmodem::kDone);
  const std::string sent = line.takeSent();
  ASSERT_EQ(sent.size(), 2u * 1029 + 133 + 1);
  EXPECT_EQ(sent.substr(0, 1029), block(1, pattern(2148).substr(0, 1024), true));
  EXPECT_EQ(sent.substr(1029, 3), "\x02\x02\xFD");
  EXPECT_EQ(sent.substr(2058, 133), block(3, padded(pattern(2148).substr(2048)), true));
}

// Two NAKs make three copies of the same block. The ACK then sets the count for the current block
// back to 0, while the total keeps both errors.
TEST_F(XmodemTest, NakRepeatsTheBlock) {
  dir.write("F.TXT", "abc");
  line.inject("C" + kNak + kNak + kAck + kAck);
  EXPECT_EQ(send("F.TXT"), xmodem::kDone);
  const std::string b = block(1, padded("abc"), true);
  EXPECT_EQ(line.takeSent(), b + b + b + kEot);
  EXPECT_EQ(xmodem.stats().totalErrors, 2);
  EXPECT_EQ(xmodem.stats().blockErrors, 0);
}

TEST_F(XmodemTest, SenderGivesUpABlockAfterTenFailuresInARow) {
  dir.write("F.TXT", "abc");
  // Twelve NAKs are more than the sender may use, so it is the limit of ten tries that ends the
  // transfer and not a lack of answers. Giving up on a block is told to the receiver with two
  // CANs.
  line.inject("C" + std::string(12, '\x15'));
  EXPECT_EQ(send("F.TXT"), xmodem::kTimeout);
  const std::string b = block(1, padded("abc"), true);
  std::string expected;
  for (int i = 0; i < 10; ++i) expected += b;
  EXPECT_EQ(line.takeSent(), expected + kCan + kCan);
}

TEST_F(XmodemTest, SilentReceiverEndsTheStartAfterThirtySeconds) {
  dir.write("F.TXT", "abc");
  EXPECT_EQ(send("F.TXT"), xmodem::kTimeout);
  EXPECT_EQ(line.takeSent(), kCan + kCan);
  EXPECT_EQ(clock.monotonicMs(), 30000);
}

// The C is already waiting, so the start takes no time and the clock shows nothing but the waits
// for an answer to block 1.
TEST_F(XmodemTest, SilentReceiverAfterABlockIsBounded) {
  dir.write("F.TXT", "abc");
  line.inject("C");
  EXPECT_EQ(send("F.TXT"), xmodem::kTimeout);
  EXPECT_EQ(clock.monotonicMs(), 10 * 10000);  // ten tries of 10 s
}

// The block itself was accepted here. After the tenth refused EOT the sender stops without sending
// CANs, unlike when it gives up a block.
TEST_F(XmodemTest, EndGivenUpAfterTenRefusedEots) {
  dir.write("F.TXT", "abc");
  line.inject("C" + kAck + std::string(10, '\x15'));
  EXPECT_EQ(send("F.TXT"), xmodem::kTimeout);
  EXPECT_EQ(line.takeSent(), block(1, padded("abc"), true) + std::string(10, '\x04'));
}

TEST_F(XmodemTest, EndWithoutAnswer) {
  dir.write("F.TXT", "abc");
  line.inject("C" + kAck);
  EXPECT_EQ(send("F.TXT"), xmodem::kTimeout);
}

TEST_F(XmodemTest, TwoCansCancelTheSending) {
  dir.write("F.TXT", "abc");
  line.inject("C" + kCan + kCan);
  EXPECT_EQ(send("F.TXT"), xmodem::kCancelled);
}

TEST_F(XmodemTest, SendingFailures) {
  EXPECT_EQ(send("MISSING.TXT"), xmodem::kFileError);
  dir.write("F.TXT", "abc");
  line.carrierOn = false;
  EXPECT_EQ(send("F.TXT"), xmodem::kNoCarrier);
  line.carrierOn = true;
  line.inject("C");
  line.peer = [&](uint8_t b) {
    if (b == 1) line.carrierOn = false;  // the line drops during the first block
  };
  // The clock must stand still during the next call: a lost carrier has to be noticed at once, not
  // after the 10 s wait for an answer.
  const int64_t before = clock.monotonicMs();
  EXPECT_EQ(send("F.TXT"), xmodem::kNoCarrier);
  EXPECT_EQ(clock.monotonicMs(), before);
}

TEST_F(XmodemTest, LocalKeyStopsTheSending) {
  dir.write("F.TXT", "abc");
  keys.keys.push("x");
  line.peer = [](uint8_t) {};
  EXPECT_EQ(send("F.TXT"), xmodem::kLocalAbort);
}

TEST_F(XmodemTest, ProgressWindowShowsAndGoesAway) {
  dir.write("Vextrion.HLP", "abc");
  // The keyboard, asked during the first wait, copies the screen; the receiver never
  // starts, so the transfer ends after its start wait.
  EXPECT_EQ(xmodem.send(dir.file("Vextrion.HLP"), true, false, "GAME\\Vextrion.HLP"), xmodem::kTimeout);
  ASSERT_EQ(keys.rows.size(), 25u);
  // The window is 43 columns wide: a corner, 41 columns inside and a corner. The text inside
  // therefore starts one column further on, at 19. The name passed to send is split after its last
  // backslash, which stays with the path.
  EXPECT_EQ(keys.rows[5].substr(18, 43), "\xC9" + std::string(41, '\xCD') + "\xBB");
  EXPECT_EQ(keys.rows[6].substr(19, 41), " File Name         : Vextrion.HLP        ");
  EXPECT_EQ(keys.rows[7].substr(19, 41), " File Path         : GAME\\               ");
  EXPECT_EQ(keys.rows[11].substr(19, 21), " Bytes Sent        : ");
  EXPECT_EQ(keys.rows[15].substr(19, 21), " Total Errors      : ");
  EXPECT_NE(keys.rows[16].find("Sending Xmodem....."), std::string::npos);
  EXPECT_EQ(keys.cells[6][30].attr, 0x70);
  EXPECT_EQ(screen.rowText(7), std::string(80, ' '));  // restored
}

// --- receiving ---

TEST_F(XmodemTest, ReceivesWithCrcKeepingThePadding) {
  // n counts the receiver's requests. The C brings block 1, the next two ACKs bring blocks 2 and
  // 3, and the ACK for block 3 makes n 4 and brings the first EOT. The receiver answers that with
  // a NAK, and the line for byte 21 sends the second EOT.
  line.peer = [&, n = 0](uint8_t b) mutable {
    if (b == 'C' || b == 6) {
      ++n;
      if (n <= 3) line.inject(block(n, padded(pattern(300).substr(static_cast<size_t>(n - 1) * 128, 128)), true));
      else line.inject(kEot);
    }
    if (b == 21) line.inject(kEot);
  };
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_EQ(dir.read("GOT.TXT"), pattern(300) + std::string(84, '\x1A'));
  EXPECT_EQ(line.takeSent(), "C" + kAck + kAck + kAck + kNak + kAck);
}

// The receiver is not told about long blocks: it takes the size from the first byte of each block,
// so both sizes may come in one transfer.
TEST_F(XmodemTest, ReceivesOneKBlocks) {
  line.inject(block(1, pattern(1024), true) + block(2, padded("tail"), true) + kEot + kEot);
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_EQ(dir.read("GOT.TXT"), pattern(1024) + padded("tail"));
}

TEST_F(XmodemTest, CrcProbeFallsBackToChecksum) {
  line.peer = [&](uint8_t b) {
    // The first NAK finds the line empty and brings the whole transfer. The NAK that answers the
    // first EOT finds the second EOT still waiting, so nothing is queued twice. The three Cs
    // before it take 3 s each, hence 9000 ms.
    if (b == 21 && !line.byteWaiting()) line.inject(block(1, padded("sum"), false) + kEot + kEot);
  };
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_EQ(line.takeSent(), "CCC" + kNak + kAck + kNak + kAck);
  EXPECT_EQ(clock.monotonicMs(), 9000);
  EXPECT_FALSE(xmodem.stats().crc);
  EXPECT_EQ(dir.read("GOT.TXT"), padded("sum"));
}

TEST_F(XmodemTest, EmptyTransferMakesAnEmptyFile) {
  line.inject(kEot + kEot);
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_TRUE(dir.exists("GOT.TXT"));
  EXPECT_EQ(dir.read("GOT.TXT"), "");
  EXPECT_EQ(line.takeSent(), "C" + kNak + kAck);
}

// A sender repeats a block when the ACK for it got lost. The receiver must acknowledge the copy,
// or the sender would never move on, but must not write it again.
TEST_F(XmodemTest, RepeatedBlockIsAcknowledgedButWrittenOnce) {
  const std::string b1 = block(1, padded("one"), true), b2 = block(2, padded("two"), true);
  line.inject(b1 + b1 + b2 + kEot + kEot);
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_EQ(dir.read("GOT.TXT"), padded("one") + padded("two"));
  EXPECT_EQ(line.takeSent(), "C" + kAck + kAck + kAck + kNak + kAck);
}

// After block 1 the receiver can accept block 2 or a repeat of block 1. Number 3 means that data
// is missing, which no repeat can mend, so it cancels.
TEST_F(XmodemTest, BlockOutOfSequenceCancels) {
  line.inject(block(1, padded("one"), true) + block(3, padded("three"), true));
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kOutOfSequence);
  EXPECT_EQ(line.takeSent(), "C" + kAck + kCan + kCan);
  EXPECT_EQ(dir.read("GOT.TXT"), padded("one"));  // a partly received file stays
}

TEST_F(XmodemTest, DamagedBlockIsRefusedAndSentAgain) {
  std::string bad = block(1, padded("one"), true);
  // Index 10 lies behind the 3 header bytes, so a data byte changes while the CRC stays as it was.
  bad[10] ^= 0x20;
  line.inject(bad + "stale");
  line.peer = [&, sent = 0](uint8_t b) mutable {
    // The good block is injected inside the send of the NAK. The receiver must therefore purge
    // "stale" before it sends the NAK; the other way round it would throw the good block away.
    // sent counts NAKs, so the one for the first EOT brings nothing.
    if (b == 21 && sent++ == 0) line.inject(block(1, padded("one"), true) + kEot + kEot);
  };
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_EQ(dir.read("GOT.TXT"), padded("one"));
  EXPECT_EQ(line.takeSent(), "C" + kNak + kAck + kNak + kAck);
  EXPECT_EQ(line.inputPurges, 1);
  EXPECT_EQ(xmodem.stats().totalErrors, 1);
}

TEST_F(XmodemTest, ReceiverGivesUpOnTheEleventhErrorInARow) {
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kTimeout);
  EXPECT_EQ(line.takeSent(), "CCC" + kNak + std::string(10, '\x15') + kCan + kCan);
  // Three Cs of 3 s, then eleven NAKs of 10 s each: 119000 ms. The eleventh wait without an answer
  // ends it with two CANs.
  EXPECT_EQ(clock.monotonicMs(), 9000 + 11 * 10000);
}

TEST_F(XmodemTest, NoSecondEot) {
  line.inject(block(1, padded("one"), true) + kEot);
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kNoSecondEot);
}

TEST_F(XmodemTest, TwoCansCancelTheReceiving) {
  line.inject(kCan + kCan);
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kCancelled);
}

TEST_F(XmodemTest, ReceivingFailures) {
  EXPECT_EQ(xmodem.receive(dir.file("NO/SUCH/DIR"), true), xmodem::kFileError);
  line.carrierOn = false;
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kNoCarrier);
  line.carrierOn = true;
  line.inject(block(1, padded("one"), true));
  line.hangUpWhenDrained = true;
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kNoCarrier);
}

TEST_F(XmodemTest, LocalKeyStopsTheReceiving) {
  keys.keys.pushExtended(45);
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kLocalAbort);
  // The opening C is already out when the key is seen, and the sender is told with two CANs.
  EXPECT_EQ(line.takeSent(), "C" + kCan + kCan);
  EXPECT_FALSE(keys.keys.keyWaiting());  // both bytes of the extended key taken
}

TEST_F(XmodemTest, ComplementMismatchDropsTheBlockStart) {
  std::string bad = block(1, padded("one"), true);
  bad[2] = 0;  // not 255 - 1
  line.inject(bad);
  line.peer = [&](uint8_t b) {
    // Waiting for an empty line keeps the good block from landing in the middle of the damaged
    // one. It also keeps the NAK for the first EOT from bringing a second copy.
    if (b == 21 && !line.byteWaiting()) line.inject(block(1, padded("one"), true) + kEot + kEot);
  };
  EXPECT_EQ(receive("GOT.TXT"), xmodem::kDone);
  EXPECT_EQ(dir.read("GOT.TXT"), padded("one"));
}

}  // namespace
}  // namespace vx
