#include "data/Real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

using Bytes = std::array<uint8_t, 6>;

struct EncodeCase {
  double value;
  Bytes bytes;
};

TEST(Real48, EncodesTheDocumentedValues) {
  const EncodeCase cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {5.0, {0x83, 0, 0, 0, 0, 0x20}},
      {10.0, {0x84, 0, 0, 0, 0, 0x20}},
      {99.0, {0x87, 0, 0, 0, 0, 0x46}},
      {0.65, {0x80, 0x66, 0x66, 0x66, 0x66, 0x26}},
      {-1.0, {0x81, 0, 0, 0, 0, 0x80}},
      {0.0, {0, 0, 0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0, 0, 0}},
      // Ties go to the even fraction: 1 + 2^-40 is half a unit above 1.0 ...
      {1.0 + std::ldexp(1.0, -40), {0x81, 0, 0, 0, 0, 0}},
      // ... and 1 + 3 x 2^-40 half a unit above an odd fraction, so it rounds up.
      {1.0 + 3 * std::ldexp(1.0, -40), {0x81, 0x02, 0, 0, 0, 0}},
      // A fraction of all ones that rounds up carries into the exponent.
      {2.0 - std::ldexp(1.0, -45), {0x82, 0, 0, 0, 0, 0}},
      // Above the largest value: saturates. Below 2^-128: flushed to 0. NaN: 0.
      {1e39, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {-1e39, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {std::numeric_limits<double>::infinity(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
      {std::ldexp(1.0, -129), {0, 0, 0, 0, 0, 0}},
      {std::ldexp(1.0, -128), {0x01, 0, 0, 0, 0, 0}},
      {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.bytes, Real48Field::fromDouble(c.value).bytes) << c.value;
  }
}

TEST(Real48, DecodesExactlyAndKeepsNonCanonicalZeroBytes) {
  Real48Field f{{0x87, 0, 0, 0, 0, 0x46}};
  EXPECT_EQ(99.0, f.toDouble());
  Real48Field third{{0x7F, 0xAA, 0xAA, 0xAA, 0xAA, 0x2A}};
  EXPECT_EQ(std::ldexp(1.0 + 183251937962.0 / 549755813888.0, -2), third.toDouble());

  Real48Field odd{{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}};
  EXPECT_EQ(0.0, odd.toDouble()) << "exponent 0 is zero whatever the other bytes hold";
  Real48Field copy = odd;
  EXPECT_EQ((Bytes{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}), copy.bytes) << "raw bytes kept";
  EXPECT_TRUE(odd.value().isZero());
}

TEST(Real48, ArithmeticChopsToFortyBits) {
  // 1/3 in 6 bytes: the fraction 0x2AAAAAAAAA.AB.. is chopped, not rounded up.
  EXPECT_EQ((Bytes{0x7F, 0xAA, 0xAA, 0xAA, 0xAA, 0x2A}), (Real(1) / Real(3)).toBytes());
  // 1 - 2^-100 chops to the largest value below 1.
  Real tiny = Real::fromDouble(std::ldexp(1.0, -100));
  EXPECT_EQ((Bytes{0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), (Real(1) - tiny).toBytes());
  EXPECT_EQ((Bytes{0x81, 0, 0, 0, 0, 0}), (Real(1) + tiny).toBytes());
  EXPECT_EQ(Real(7), Real(3) + Real(4));
  EXPECT_EQ(Real(-1), Real(3) - Real(4));
  EXPECT_EQ(Real(12), Real(3) * Real(4));
  EXPECT_EQ(Real(0), Real(3) / Real(0)) << "a zero divisor gives 0 instead of a crash";
  EXPECT_EQ(int64_t{2147483647} * 2, (Real(2147483647) * Real(2)).round());
  EXPECT_TRUE(Real(-2) < Real(1));
  EXPECT_TRUE(Real(-2) < Real(-1));
  EXPECT_TRUE(Real(0) < Real::fromDouble(0.001));
  EXPECT_EQ(Real::largest(), Real::largest() * Real(2)) << "overflow saturates";
  EXPECT_TRUE((Real::fromDouble(std::ldexp(1.0, -120)) * Real::fromDouble(std::ldexp(1.0, -20))).isZero());
}

TEST(Real48, RoundsHalvesAwayFromZeroAndTruncatesTowardZero) {
  const struct {
    double v;
    int64_t rounded, truncated;
  } cases[] = {{2.5, 3, 2}, {-2.5, -3, -2}, {0.49, 0, 0}, {-0.5, -1, 0}, {-2.7, -3, -2}, {1e6, 1000000, 1000000}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.rounded, Real::fromDouble(c.v).round()) << c.v;
    EXPECT_EQ(c.truncated, Real::fromDouble(c.v).trunc()) << c.v;
  }
}

// The restart penalty after repeated deaths: round(0.65 x (100 - 100 / n)), worked in
// 6-byte arithmetic. Plain doubles give 33 for n = 2 and 59 for n = 10.
TEST(Real48, DeathPenaltyComesOutAsTheGameComputesIt) {
  const struct {
    int n;
    int64_t penalty;
  } cases[] = {{2, 32}, {3, 43}, {4, 49}, {10, 58}};
  for (const auto& c : cases) {
    Real penalty = Real::fromDouble(0.65) * (Real(100) - Real(100) / Real(c.n));
    EXPECT_EQ(c.penalty, penalty.round()) << "n = " << c.n;
  }
  // Starting credits of 1,000 with the 32% penalty become 680.
  Real factor = (Real(100) - Real(32)) / Real(100);
  EXPECT_EQ(680, (Real(1000) * factor).round());
}

// The daily run's kill payoff and interest, worked in 6-byte reals: 1200 kills at a
// fighter cost of 98, 10% and multiplier 99 pay 11,672; interest is 5% of the account.
TEST(Real48, MaintenanceWorkedExamplesComeOutExactly) {
  Real x = Real(98) * Real::fromDouble(10.0) / Real(100) * Real(500);
  Real total;
  for (int block = 0; block < 1200 / 500; ++block) {
    total += x;
    x = x * Real::fromDouble(99.0) / Real(100);
  }
  total += (x / Real(500)) * Real(1200 % 500);
  EXPECT_EQ(11672, total.round());
  EXPECT_EQ(50, (Real(1000) * Real::fromDouble(0.05)).round());
  EXPECT_EQ(-5, (Real(-100) * Real::fromDouble(0.05)).round());
}

TEST(Real48, SaturatingIntegerStores) {
  EXPECT_EQ(2147483647, saturateToInt32(int64_t{1} << 40));
  EXPECT_EQ(-2147483647 - 1, saturateToInt32(-(int64_t{1} << 40)));
  EXPECT_EQ(32767, saturateToInt16(40000));
  EXPECT_EQ(-5, saturateToInt16(-5));
  EXPECT_EQ(2147483647, satAdd32(2147483000, 1000));
  EXPECT_EQ(-32768, satAdd16(-32000, -1000));
  EXPECT_EQ(65535, satAddU16(65000, 1000));
  EXPECT_EQ(16384, satAddU16(16000, 1000, 16384));
  EXPECT_EQ(0, satAddU16(5, -10));
}

}  // namespace
}  // namespace vx
