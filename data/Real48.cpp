// The 6-byte real: exact decoding, chopped arithmetic, saturating storage.
#include "data/Real48.h"

#include <cmath>
#include <limits>

namespace vx {

namespace {

constexpr int kSigBits = 40;                 // hidden bit + 39-bit fraction
// This bit is set in each nonzero significand, so the file need not store it. 1.0 is sig 2^39 with
// exp -39, giving exponent byte 129.
constexpr uint64_t kHidden = uint64_t{1} << 39;
constexpr uint64_t kSigMax = (uint64_t{1} << 40) - 1;
// value = sig x 2^exp with sig in [2^39, 2^40); the file's exponent byte is exp + 168.
constexpr int kBias = 168;

// The halves are tested for 0 first because __builtin_clzll is undefined there. The result is 0
// for 0, 1 for 1 and 65 for 2^64.
int bitLength(unsigned __int128 m) {
  auto hi = static_cast<uint64_t>(m >> 64);
  if (hi != 0) return 128 - __builtin_clzll(hi);
  auto lo = static_cast<uint64_t>(m);
  return lo == 0 ? 0 : 64 - __builtin_clzll(lo);
}

}  // namespace

// The one rounding rule of the arithmetic: keep the top 40 bits, drop the rest (toward
// zero). Results below the smallest 6-byte value become 0; above the largest they stay
// at the largest (the original arithmetic stopped the program there).
Real Real::make(bool neg, int exp, unsigned __int128 magnitude) {
  Real r;
  if (magnitude == 0) return r;
  // Moves the top bit to bit 39 and adjusts exp so the value stays the same. Magnitude 5 with exp
  // 0 has length 3, is shifted left by 37 and gets exp -37.
  int len = bitLength(magnitude);
  if (len > kSigBits) {
    magnitude >>= (len - kSigBits);
    exp += len - kSigBits;
  } else if (len < kSigBits) {
    magnitude <<= (kSigBits - len);
    exp -= kSigBits - len;
  }
  // The range is tested after the shift, which changed exp. Exponent byte 0 is reserved for zero,
  // leaving 1 to 255.
  int e = exp + kBias;
  if (e < 1) return r;
  if (e > 255) {
    r = largest();
    r.neg_ = neg;
    return r;
  }
  r.neg_ = neg;
  r.exp_ = exp;
  r.sig_ = static_cast<uint64_t>(magnitude);
  return r;
}

Real Real::largest() {
  Real r;
  r.sig_ = kSigMax;
  r.exp_ = 255 - kBias;
  return r;
}

Real Real::fromInt(int64_t v) {
  bool neg = v < 0;
  // Negating in unsigned arithmetic also gives the right magnitude for the smallest int64_t, whose
  // positive counterpart does not fit.
  uint64_t m = neg ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  return make(neg, 0, m);
}

Real Real::fromDouble(double d) {
  if (std::isnan(d) || d == 0.0) return Real{};
  bool neg = std::signbit(d);
  if (std::isinf(d)) {
    Real r = largest();
    r.neg_ = neg;
    return r;
  }
  int k = 0;
  double f = std::frexp(std::fabs(d), &k);  // |d| = f x 2^k, f in [0.5, 1)
  // A double has 53 significant bits, so this scaling is exact; dropping 13 of them leaves the 40
  // kept here.
  auto m53 = static_cast<uint64_t>(std::ldexp(f, 53));
  uint64_t q = m53 >> 13;
  uint64_t rem = m53 & 0x1FFF;
  // Rounds to nearest, unlike make, which chops. 0x1000 is exactly half of the dropped part, and
  // such a tie goes to the even q.
  if (rem > 0x1000 || (rem == 0x1000 && (q & 1) != 0)) q++;
  int exp = k - 53 + 13;
  if (q > kSigMax) {  // rounding carried into the exponent
    q >>= 1;
    exp++;
  }
  if (exp + kBias < 1) return Real{};  // below 2^-128: flushed to 0
  return make(neg, exp, q);
}

Real Real::fromBytes(const std::array<uint8_t, 6>& b) {
  Real r;
  // An exponent byte of 0 means zero, whatever the other five bytes hold.
  if (b[0] == 0) return r;
  uint64_t f = uint64_t{b[1]} | uint64_t{b[2]} << 8 | uint64_t{b[3]} << 16 | uint64_t{b[4]} << 24 |
               uint64_t{static_cast<uint8_t>(b[5] & 0x7F)} << 32;
  r.sig_ = kHidden | f;
  r.exp_ = int{b[0]} - kBias;
  r.neg_ = (b[5] & 0x80) != 0;
  return r;
}

std::array<uint8_t, 6> Real::toBytes() const {
  std::array<uint8_t, 6> b{};
  if (sig_ == 0) return b;
  // Removes the hidden bit that fromBytes puts back. 1.0 leaves f = 0 and bytes 129, 0, 0, 0, 0,
  // 0; for -1.0 the last byte is 128.
  uint64_t f = sig_ - kHidden;
  b[0] = static_cast<uint8_t>(exp_ + kBias);
  b[1] = static_cast<uint8_t>(f);
  b[2] = static_cast<uint8_t>(f >> 8);
  b[3] = static_cast<uint8_t>(f >> 16);
  b[4] = static_cast<uint8_t>(f >> 24);
  b[5] = static_cast<uint8_t>(((f >> 32) & 0x7F) | (neg_ ? 0x80 : 0));
  return b;
}

double Real::toDouble() const {
  if (sig_ == 0) return 0.0;
  double v = std::ldexp(static_cast<double>(sig_), exp_);
  return neg_ ? -v : v;
}

int64_t Real::trunc() const {
  if (sig_ == 0) return 0;
  int64_t mag;
  if (exp_ >= 0) {
    // A 40-bit significand shifted left by 23 just fits in the 63 value bits of int64_t; larger
    // exponents saturate by sign.
    if (exp_ > 23) return neg_ ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    mag = static_cast<int64_t>(sig_ << exp_);
  } else {
    int s = -exp_;
    // Shifting a 64-bit value by 64 or more is undefined, hence the separate case. The sign is
    // applied afterwards, so -2.7 gives -2.
    mag = s >= 64 ? 0 : static_cast<int64_t>(sig_ >> s);
  }
  return neg_ ? -mag : mag;
}

int64_t Real::round() const {
  if (sig_ == 0) return 0;
  if (exp_ >= 0) return trunc();
  int s = -exp_;
  if (s > kSigBits) return 0;  // magnitude below 0.5
  // Adding the highest dropped bit rounds halves away from zero. For 2.5, exp is -38: the shift
  // gives 2, the next bit is 1, and the result is 3; -2.5 gives -3.
  auto mag = static_cast<int64_t>((sig_ >> s) + ((sig_ >> (s - 1)) & 1));
  return neg_ ? -mag : mag;
}

Real Real::operator-() const {
  Real r = *this;
  // Zero is left without a sign, so negating it cannot produce a second form of zero.
  if (r.sig_ != 0) r.neg_ = !r.neg_;
  return r;
}

namespace {
// Comparing exponents first is valid because both significands are normalised; zero must be
// handled by the caller beforehand.
bool magnitudeLess(int ea, uint64_t sa, int eb, uint64_t sb) { return ea != eb ? ea < eb : sa < sb; }
}  // namespace

Real operator+(const Real& x, const Real& y) {
  if (x.sig_ == 0) return y;
  if (y.sig_ == 0) return x;
  const Real* a = &x;
  const Real* b = &y;
  // The larger magnitude goes into a, so ma - mb cannot go below zero and a's sign is the sign of
  // the result.
  if (magnitudeLess(a->exp_, a->sig_, b->exp_, b->sig_)) std::swap(a, b);
  // 64 guard bits below the significand; bits shifted out of the smaller operand leave
  // a sticky 1, so that chopping a difference still rounds toward zero correctly.
  constexpr int kGuard = 64;
  unsigned __int128 ma = static_cast<unsigned __int128>(a->sig_) << kGuard;
  unsigned __int128 mb = static_cast<unsigned __int128>(b->sig_) << kGuard;
  int d = a->exp_ - b->exp_;
  if (d > 0) {
    // mb has at most 104 bits, so just the sticky bit would remain. It matters: 1.0 - 2^-120 must
    // chop to the value just below 1.0, not stay at 1.0.
    if (d >= 110) {
      mb = 1;
    } else {
      bool lost = (mb & ((static_cast<unsigned __int128>(1) << d) - 1)) != 0;
      mb >>= d;
      if (lost) mb |= 1;
    }
  }
  unsigned __int128 m = a->neg_ == b->neg_ ? ma + mb : ma - mb;
  return Real::make(a->neg_, a->exp_ - kGuard, m);
}

Real operator-(const Real& a, const Real& b) { return a + (-b); }

Real operator*(const Real& a, const Real& b) {
  if (a.sig_ == 0 || b.sig_ == 0) return Real{};
  // Two 40-bit significands give at most 80 bits, so the product is exact until make chops it.
  unsigned __int128 m = static_cast<unsigned __int128>(a.sig_) * b.sig_;
  return Real::make(a.neg_ != b.neg_, a.exp_ + b.exp_, m);
}

Real operator/(const Real& a, const Real& b) {
  // A zero divisor gives 0 here, which also keeps the integer division below from dividing by
  // zero.
  if (a.sig_ == 0 || b.sig_ == 0) return Real{};
  // The shifted dividend has 120 bits and the quotient at least 80, so make has more than the 40
  // bits it keeps.
  unsigned __int128 m = (static_cast<unsigned __int128>(a.sig_) << 80) / b.sig_;
  return Real::make(a.neg_ != b.neg_, a.exp_ - b.exp_ - 80, m);
}

std::strong_ordering operator<=>(const Real& a, const Real& b) {
  bool an = a.negative(), bn = b.negative();
  if (a.sig_ == 0 && b.sig_ == 0) return std::strong_ordering::equal;
  if (an != bn) return an ? std::strong_ordering::less : std::strong_ordering::greater;
  // Same sign (zero counts as positive here and is the smallest magnitude).
  std::strong_ordering mag = std::strong_ordering::equal;
  // Zero is placed by hand because its exponent says nothing about its size.
  if (a.sig_ == 0) {
    mag = std::strong_ordering::less;
  } else if (b.sig_ == 0) {
    mag = std::strong_ordering::greater;
  } else if (a.exp_ != b.exp_) {
    mag = a.exp_ <=> b.exp_;
  } else {
    mag = a.sig_ <=> b.sig_;
  }
  // For two negatives the order of magnitudes is turned round: 3 is above 2, but -3 is below -2.
  if (!an) return mag;
  if (mag == std::strong_ordering::less) return std::strong_ordering::greater;
  if (mag == std::strong_ordering::greater) return std::strong_ordering::less;
  return mag;
}

int32_t saturateToInt32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Values out of range stop at the nearest limit instead of wrapping: 40000 becomes 32767.
int16_t saturateToInt16(int64_t v) {
  if (v > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  if (v < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  return static_cast<int16_t>(v);
}

}  // namespace vx
