#include <gtest/gtest.h>

#include "door/serial/SerialMachine.h"
#include "door/serial/Uart8250.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

TEST(Uart8250, InterruptCausesComeInPriorityOrder) {
  test::FakeLine line;
  Uart8250 uart(0x3F8, 4);
  uart.attach(&line);
  uart.sampleModem();  // carrier seen as present
  uart.read(0x3FE);    // and its change acknowledged
  EXPECT_EQ(uart.read(0x3FA), 0x01);  // nothing enabled, nothing pending
  line.inject("ab");
  uart.write(0x3F9, 0x0F);  // all four causes; enabling the transmitter one raises it
  uart.arriveOne();
  uart.arriveOne();  // the first byte was not read: overrun
  line.carrierOn = false;
  uart.sampleModem();
  EXPECT_EQ(uart.read(0x3FA), 0x06);  // line status
  EXPECT_EQ(uart.read(0x3FD) & 0x03, 0x03);  // data ready and overrun; reading clears overrun
  EXPECT_EQ(uart.read(0x3FA), 0x04);  // received data
  EXPECT_EQ(uart.read(0x3F8), 'b');   // the second byte overwrote the first
  EXPECT_EQ(uart.read(0x3FA), 0x02);  // transmitter empty, ended by this read
  EXPECT_EQ(uart.read(0x3FA), 0x00);  // modem status
  const uint8_t msr = uart.read(0x3FE);
  EXPECT_EQ(msr & 0x88, 0x08);  // carrier gone, and its change
  EXPECT_EQ(uart.read(0x3FA), 0x01);
  EXPECT_EQ(uart.overruns(), 1);
}

TEST(Uart8250, InterruptOutputNeedsOut2) {
  test::FakeLine line;
  Uart8250 uart(0x2F8, 3);
  uart.attach(&line);
  uart.write(0x2F9, 0x02);
  EXPECT_FALSE(uart.interruptLine());
  uart.write(0x2FC, 0x08);
  EXPECT_TRUE(uart.interruptLine());
}

TEST(Uart8250, DivisorLatchSetsTheLineSpeedWhenClosed) {
  test::FakeLine line;
  Uart8250 uart(0x3F8, 4);
  uart.attach(&line);
  uart.write(0x3FB, 0x83);
  uart.write(0x3F8, 0x30);
  uart.write(0x3F9, 0x00);
  EXPECT_TRUE(line.speeds.empty());
  uart.write(0x3FB, 0x03);
  EXPECT_EQ(uart.divisor(), 48);
  EXPECT_EQ(line.speeds, std::vector<long>{2400});
  EXPECT_EQ(uart.ier(), 0);  // the latch writes did not touch the interrupt enable register
}

TEST(Uart8250, WrittenBytesGoStraightToTheLine) {
  test::FakeLine line;
  Uart8250 uart(0x3F8, 4);
  uart.attach(&line);
  uart.write(0x3F8, 'x');
  uart.write(0x3F8, 0xFF);
  EXPECT_EQ(line.sent, "x\xff");
  EXPECT_EQ(uart.read(0x3FD) & 0x60, 0x60);
}

TEST(Pic8259, MaskInServiceAndEndOfInterrupt) {
  Pic8259 pic;
  bool level = true;
  pic.connect(4, [&] { return level; });
  EXPECT_EQ(pic.pending(), -1);  // masked at boot
  pic.write(0x21, pic.read(0x21) & ~0x10);
  EXPECT_EQ(pic.pending(), 4);
  pic.acknowledge(4);
  EXPECT_EQ(pic.pending(), -1);  // in service
  pic.write(0x20, 0x20);
  EXPECT_EQ(pic.pending(), 4);
  level = false;
  EXPECT_EQ(pic.pending(), -1);
}

TEST(Cpu, UnclaimedInterruptIsMaskedByTheBiosStub) {
  Pic8259 pic;
  Cpu cpu(pic);
  bool level = true;
  pic.connect(3, [&] { return level; });
  cpu.cli();
  pic.write(0x21, 0x00);
  EXPECT_EQ(pic.pending(), 3);
  cpu.sti();  // delivered on enabling
  auto stub = std::dynamic_pointer_cast<BiosStub>(cpu.vector(11));
  ASSERT_NE(stub, nullptr);
  EXPECT_EQ(stub->calls(), 1);
  EXPECT_EQ(pic.mask() & 0x08, 0x08);
  EXPECT_EQ(pic.inService(), 0);
}

}  // namespace
}  // namespace vx
