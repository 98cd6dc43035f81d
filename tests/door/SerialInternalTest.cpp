/*
 * Drives the serial driver against an emulated machine (UARTs, interrupt controller, CPU vectors)
 * with a fake clock and a fake line. Sent bytes pass through an output ring and the interrupt
 * handler to the UART and the line; received ones come back through an input ring at a pace set by
 * the clock. Masking IRQ 4 stops the handler, which lets a test hold bytes in a ring or in the
 * UART. After moving the clock or the mask, a test calls the driver again to let pending work
 * happen.
 */
#include <gtest/gtest.h>

#include "door/serial/InternalSerial.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

// The clock and line are declared before the driver, so they outlive it on destruction; m refers
// into the driver and must follow it.
struct InternalFixture : ::testing::Test {
  test::FakeClock clock;
  test::FakeLine line;
  InternalSerial driver{clock};
  SerialMachine& m = driver.machine();
  void SetUp() override {
    driver.attachLine(1, &line);
    driver.open(1);
    ASSERT_TRUE(driver.portReady());
  }
  // Changes only bit 4 of the interrupt mask at 0x21, so the other IRQs keep their state. Port 1
  // interrupts through IRQ 4.
  void maskIrq4(bool masked) {
    const uint8_t imr = m.bus().in(0x21);
    m.bus().out(0x21, masked ? imr | 0x10 : imr & ~0x10);
  }
};

TEST_F(InternalFixture, SpeedProgramsTheDivisorAndTheLineSetting) {
  // The divisor is 115200 / speed, with the speed held to 50..115200: 2400 gives 48, 10 becomes 50
  // and gives 2304, 300000 gives 1.
  const std::pair<long, int> cases[] = {{2400, 48}, {38400, 3}, {10, 2304}, {115200, 1}, {300000, 1}, {9600, 12}};
  for (auto [speed, divisor] : cases) {
    driver.setSpeed(speed);
    EXPECT_EQ(m.uart(1).divisor(), divisor) << speed;
  }
  // Six settings but five reports: 300000 ends at the same 115200 already in force, so the line is
  // not told again.
  EXPECT_EQ(line.speeds, (std::vector<long>{2400, 38400, 50, 115200, 9600}));
  EXPECT_EQ(m.uart(1).lcr(), 0x03);  // 8 data bits, no parity, 1 stop bit, latch closed
  EXPECT_EQ(m.uart(1).mcr(), 0x0B);  // DTR, RTS, OUT2
}

TEST_F(InternalFixture, LineControlCodesForParityStopAndDataBits) {
  struct Case {
    int data;
    char parity;
    int stop;
    uint8_t lcr;
  };
  // For example 7, 'e', 2 is 0x02 (7 bits) + 0x04 (2 stop bits) + 0x18 (even parity) = 0x1E.
  // Parity letters work in lower case too, and values out of range fall back to 8, N, 1.
  const Case cases[] = {{8, 'N', 1, 0x03}, {7, 'e', 2, 0x1E}, {5, 'O', 1, 0x08}, {6, 'M', 1, 0x29},
                        {8, 'S', 2, 0x3F}, {9, 'X', 3, 0x03}, {4, 'N', 1, 0x03}};
  for (const auto& c : cases) {
    driver.lineSetting(1, 2400, c.data, c.parity, c.stop);
    EXPECT_EQ(m.uart(1).lcr(), c.lcr) << c.data << c.parity << c.stop;
  }
}

TEST_F(InternalFixture, SendGoesThroughTheRingAndTheTransmitInterrupt) {
  driver.setSpeed(2400);
  driver.sendText("hello\xff");
  EXPECT_EQ(line.sent, "hello\xff");
  EXPECT_EQ(driver.status(1) & 0x0C, 0x04);  // output empty, not full
  EXPECT_EQ(m.uart(1).ier() & 0x02, 0);      // transmit interrupt off again
}

TEST_F(InternalFixture, FullOutputRingHoldsBytesUntilTheInterruptRuns) {
  driver.setSpeed(2400);
  maskIrq4(true);
  // 128 bytes fill the output ring exactly, so one more would have to wait for room that a masked
  // interrupt cannot make.
  for (int i = 0; i < 128; ++i) driver.send(static_cast<uint8_t>(i));
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(driver.status(1) & 0x0C, 0x08);  // full
  line.carrierOn = false;
  driver.send('x');  // no caller: does not wait for room
  line.carrierOn = true;
  maskIrq4(false);
  driver.flush();  // a poll lets the interrupt in
  // 128 and not 129: the 'x' sent without carrier was dropped.
  ASSERT_EQ(line.sent.size(), 128u);
  for (int i = 0; i < 128; ++i) EXPECT_EQ(static_cast<uint8_t>(line.sent[i]), i);
  EXPECT_EQ(driver.status(1) & 0x0C, 0x04);
}

TEST_F(InternalFixture, ReceiveOnEmptyRingGivesZero) {
  // Zero is also a valid byte, so only charWaiting or the status bit tells an empty ring from a
  // received NUL.
  EXPECT_EQ(driver.receive(), 0);
  EXPECT_EQ(driver.status(1) & 0x01, 0x01);
  EXPECT_FALSE(driver.charWaiting());
}

TEST_F(InternalFixture, BytesArriveAtTheProgrammedSpeed) {
  driver.setSpeed(2400);  // 240 characters a second
  line.inject(std::string(100, 'k'));
  int got = 0;
  while (driver.receive() == 'k') got++;
  EXPECT_EQ(got, 1);  // one character so far
  // At 10 bits a character, 102 ms carry 240 * 0.102 = 24.48 characters, so 24 whole ones arrive.
  clock.advanceMs(102);
  while (driver.receive() == 'k') got++;
  EXPECT_EQ(got, 25);  // 24 more after 102 ms
  clock.advanceMs(1000);
  while (driver.receive() == 'k') got++;
  EXPECT_EQ(got, 100);
}

TEST_F(InternalFixture, InputRingOverrunAndLostBytes) {
  driver.setSpeed(115200);
  std::string burst;
  // 52 bytes more than the 2048-byte input ring holds. The ring keeps the oldest bytes, so the
  // tail of the burst is what gets lost.
  for (int i = 0; i < 2100; ++i) burst.push_back(static_cast<char>('A' + i % 26));
  EXPECT_FALSE(driver.charWaiting());  // the wire is idle from here on
  line.inject(burst);
  clock.advanceMs(1000);
  EXPECT_TRUE(driver.charWaiting());
  EXPECT_EQ(driver.status(1) & 0x13, 0x12);  // overrun, bytes lost after it, not empty
  std::string got;
  got.push_back(static_cast<char>(driver.receive()));
  EXPECT_EQ(driver.status(1) & 0x12, 0x00);  // taking a byte clears both
  while (driver.charWaiting()) got.push_back(static_cast<char>(driver.receive()));
  EXPECT_EQ(got, burst.substr(0, 2048));
  EXPECT_EQ(driver.status(1) & 0x01, 0x01);
}

TEST_F(InternalFixture, UartOverrunWhenTheInterruptCannotRun) {
  driver.setSpeed(115200);
  maskIrq4(true);
  driver.flush();  // the wire is idle from here on
  // With the handler masked nobody empties the UART's single receive register, so '2' overwrites
  // '1' before it reaches the ring.
  line.inject("12");
  clock.advanceMs(10);
  driver.flush();
  EXPECT_EQ(m.uart(1).overruns(), 1);
  maskIrq4(false);
  EXPECT_TRUE(driver.charWaiting());
  EXPECT_EQ(driver.receive(), '2');
  EXPECT_FALSE(driver.charWaiting());
}

// No clock step or other driver call separates the change from the check, so a remembered carrier
// state would fail here.
TEST_F(InternalFixture, CarrierFollowsModemStatusBit7Directly) {
  EXPECT_TRUE(driver.carrier());
  line.carrierOn = false;
  EXPECT_FALSE(driver.carrier());
  line.carrierOn = true;
  EXPECT_TRUE(driver.carrier());
}

TEST_F(InternalFixture, PurgeInputEmptiesTheRingAndTheLine) {
  driver.setSpeed(115200);
  line.inject("abcdef");
  clock.advanceMs(1);
  EXPECT_TRUE(driver.charWaiting());
  driver.purgeInput();
  EXPECT_FALSE(driver.charWaiting());
  EXPECT_EQ(line.inputPurges, 1);
  EXPECT_FALSE(line.byteWaiting());
}

TEST_F(InternalFixture, PurgeOutputAndDtr) {
  driver.setSpeed(2400);
  maskIrq4(true);
  // The masked interrupt keeps "abc" in the ring, so the purge has something to discard; without
  // the mask it would already be on the line.
  driver.sendText("abc");
  driver.purgeOutput();
  maskIrq4(false);
  driver.flush();
  EXPECT_EQ(line.sent, "");
  EXPECT_EQ(line.outputPurges, 1);
  driver.setDtr(false);
  EXPECT_EQ(m.uart(1).mcr() & 0x01, 0);
  driver.setDtr(true);
  EXPECT_EQ(line.dtr, (std::vector<bool>{true, false, true}));
}

TEST_F(InternalFixture, DrainIsBoundedAndSkippedWithoutCarrier) {
  driver.setSpeed(38400);
  maskIrq4(true);
  driver.sendText("stuck");
  const int64_t start = clock.monotonicMs();
  driver.drain();
  // The test never moves the clock here, so drain itself lets the time pass and gives up after
  // about two seconds.
  EXPECT_GE(clock.monotonicMs() - start, 2000);
  EXPECT_LT(clock.monotonicMs() - start, 2100);
  line.carrierOn = false;
  const int64_t again = clock.monotonicMs();
  // Without carrier drain returns with no time spent, yet leaves the ring alone: "stuck" still
  // goes out once carrier and interrupt are back.
  driver.drain();
  EXPECT_EQ(clock.monotonicMs(), again);
  line.carrierOn = true;
  maskIrq4(false);
  driver.drain();
  EXPECT_EQ(line.sent, "stuck");
  EXPECT_GE(line.drains, 1);
}

TEST(InternalSerial, OpenAndCloseTakeAndGiveBackTheInterrupt) {
  test::FakeClock clock;
  test::FakeLine line1, line3;
  InternalSerial driver(clock);
  SerialMachine& m = driver.machine();
  driver.attachLine(1, &line1);
  driver.attachLine(3, &line3);
  // IRQ 4 arrives at vector 8 + 4 = 12. Ports 1 and 3 share it, so the old handler may return only
  // when the last of them closes.
  const auto bios = m.cpu().vector(12);
  m.bus().out(0x3F9, 0x05);  // what the UART held before the driver came
  ASSERT_TRUE(driver.openPort(1, 2048, 128));
  EXPECT_FALSE(driver.openPort(1, 2048, 128));  // already open
  EXPECT_EQ(m.cpu().vector(12), driver.handler());
  EXPECT_EQ(m.pic().mask() & 0x10, 0);
  // Receive, line status and modem status (0x01 + 0x04 + 0x08); the transmit interrupt, 0x02,
  // stays off while there is nothing to send.
  EXPECT_EQ(m.uart(1).ier(), 0x0D);
  ASSERT_TRUE(driver.openPort(3, 2048, 128));
  driver.closePort(1);  // port 3 still uses IRQ 4
  EXPECT_EQ(m.cpu().vector(12), driver.handler());
  EXPECT_EQ(m.pic().mask() & 0x10, 0);
  EXPECT_EQ(m.uart(1).ier(), 0x00);  // the value found when port 3 was opened
  driver.closePort(3);
  EXPECT_EQ(m.cpu().vector(12), bios);
  EXPECT_EQ(m.pic().mask() & 0x10, 0x10);
}

TEST(InternalSerial, ReopenInstallsTheHandlerAgainAndCloseKeepsDtr) {
  test::FakeClock clock;
  test::FakeLine line;
  InternalSerial driver(clock);
  SerialMachine& m = driver.machine();
  driver.attachLine(2, &line);
  // Port 2 uses IRQ 3, hence vector 11 and mask bit 0x08.
  const auto bios = m.cpu().vector(11);
  driver.open(2);
  driver.setSpeed(9600);
  driver.close();
  EXPECT_EQ(m.cpu().vector(11), bios);
  EXPECT_EQ(m.pic().mask() & 0x08, 0x08);
  EXPECT_EQ(m.uart(2).mcr(), 0x0B);  // DTR stays up after closing
  driver.open(2);
  EXPECT_TRUE(driver.portReady());
  EXPECT_EQ(m.cpu().vector(11), driver.handler());
  EXPECT_EQ(m.pic().mask() & 0x08, 0);
  // Bytes leave through the interrupt, so this would stay in the ring if the second open had not
  // installed and unmasked the handler.
  driver.sendText("again");
  EXPECT_EQ(line.sent, "again");
}

TEST(InternalSerial, PortsOutsideOneToFourDoNothing) {
  test::FakeClock clock;
  test::FakeLine line;
  InternalSerial driver(clock);
  driver.attachLine(1, &line);
  // A refused port number leaves no port open, so the calls below must neither block nor reach the
  // line attached to port 1.
  driver.open(5);
  EXPECT_FALSE(driver.portReady());
  driver.send('x');
  EXPECT_EQ(driver.receive(), 0);
  EXPECT_FALSE(driver.carrier());
  EXPECT_EQ(line.sent, "");
  auto made = makeSerialPort(false, clock);
  EXPECT_NE(dynamic_cast<InternalSerial*>(made.get()), nullptr);
}

}  // namespace
}  // namespace vx
