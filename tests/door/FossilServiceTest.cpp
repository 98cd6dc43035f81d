/*
 * Drives the FOSSIL serial driver over a fake line and clock, partly through the FossilSerial port
 * and partly by raw int14 calls to the service beneath it. A raw request has the function number
 * in AH and the port in DX, and the answer comes back in AX. Port numbers differ by one: COM2 is
 * port 1 in the service. A line must be attached before open() can make the port ready.
 */
#include <gtest/gtest.h>

#include "door/serial/FossilSerial.h"
#include "door/serial/FossilService.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

struct FossilFixture : ::testing::Test {
  test::FakeClock clock;
  test::FakeLine line;
  FossilSerial port{clock};
  void SetUp() override { port.attachLine(2, &line); }
};

TEST_F(FossilFixture, InitialiseAnswersSignatureOnlyWhenTheLineIsThere) {
  port.open(2);
  EXPECT_TRUE(port.portReady());
  EXPECT_EQ(port.fossilPort(), 1);
  port.open(1);  // COM1 has no line
  EXPECT_FALSE(port.portReady());
  port.open(5);
  EXPECT_FALSE(port.portReady());
}

TEST_F(FossilFixture, SpeedCodesAreRecordedAndTheDeviceKeepsItsSpeed) {
  port.open(2);
  const std::pair<long, int> cases[] = {{300, 0x43},  {1200, 0x83}, {2400, 0xA3},  {4800, 0xC3},
                                        {9600, 0xE3}, {19200, 0x03}, {38400, 0x03}, {115200, 0x03}};
  // The top three bits carry the speed and the low five stay 00011, so 300 is 010 00011 = 0x43.
  // The speeds from 19200 up share 000, which gives 0x03.
  for (auto [bps, al] : cases) {
    port.setSpeed(bps);
    EXPECT_EQ(port.service().speedCode(1), al) << bps;
  }
  EXPECT_TRUE(line.speeds.empty());
}

TEST_F(FossilFixture, StatusCarriesDataReadyCarrierAndTheFixedBits) {
  port.open(2);
  Regs r;
  r.ax = 0x0300;
  r.dx = 1;
  port.service().int14(r);
  EXPECT_EQ(r.ah(), 0x60);  // transmitter empty, no data
  EXPECT_EQ(r.al(), 0x88);  // carrier, bit 3
  line.inject("x");
  // AX must be loaded again for each call, since the answer overwrote it; DX still holds the port.
  r.ax = 0x0300;
  port.service().int14(r);
  EXPECT_EQ(r.ah(), 0x61);
  line.carrierOn = false;
  r.ax = 0x0300;
  port.service().int14(r);
  EXPECT_EQ(r.al(), 0x08);
}

TEST_F(FossilFixture, SendReceiveAndTheControlFunctions) {
  port.open(2);
  port.sendText("hi\xff");
  EXPECT_EQ(line.sent, "hi\xff");
  EXPECT_EQ(port.receive(), 0);  // nothing waiting
  line.inject("ab");
  EXPECT_TRUE(port.charWaiting());
  EXPECT_EQ(port.receive(), 'a');
  port.purgeInput();
  EXPECT_FALSE(port.charWaiting());
  EXPECT_EQ(line.inputPurges, 1);
  port.drain();
  port.purgeOutput();
  port.setDtr(false);
  port.setDtr(true);
  port.flush();
  EXPECT_EQ(line.drains, 1);
  EXPECT_EQ(line.outputPurges, 1);
  EXPECT_EQ(line.dtr, (std::vector<bool>{true, false, true}));  // initialise raises DTR
  EXPECT_GE(line.flushes, 1);
  EXPECT_TRUE(port.carrier());
  line.carrierOn = false;
  EXPECT_FALSE(port.carrier());
}

// With no input and the caller gone, a receive returns the timeout bit 0x80 instead of waiting on.
TEST_F(FossilFixture, ReceiveWaitsOnlyWhileTheCallerIsThere) {
  port.open(2);
  line.hangUpWhenDrained = true;
  Regs r;
  r.ax = 0x0200;
  r.dx = 1;
  port.service().int14(r);
  EXPECT_EQ(r.ah(), 0x80);  // timed out: no caller
}

TEST_F(FossilFixture, SendWithoutCarrierReportsTimeout) {
  port.open(2);
  line.carrierOn = false;
  Regs r;
  r.ax = 0x0141;
  r.dx = 1;
  port.service().int14(r);
  EXPECT_TRUE(r.ah() & 0x80);
  EXPECT_EQ(line.sent, "");
}

TEST(MakeSerialPort, FossilChoiceGivesTheServiceDriver) {
  test::FakeClock clock;
  auto port = makeSerialPort(true, clock);
  test::FakeLine line;
  port->attachLine(1, &line);
  port->open(1);
  EXPECT_TRUE(port->portReady());
  port->send('Z');
  EXPECT_EQ(line.sent, "Z");
}

}  // namespace
}  // namespace vx
