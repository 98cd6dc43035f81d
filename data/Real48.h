// The 6-byte real of every stored and computed money value.
//
// `Real` is the arithmetic type: a binary float with a 40-bit significand (one hidden
// bit and the 39-bit fraction of the file encoding) and the file format's exponent
// range. Every result is chopped (truncated toward zero) to 40 bits, as the game's
// original real arithmetic did, so worked figures such as the death penalty come out
// exactly; plain doubles do not (0.65 x 50 rounds to 32.5 in double, but in 6 bytes it is
// a hair below 32.5). Constants written as double literals are rounded to the nearest
// 6-byte value, as a compiler converts a literal.
//
// `Real48Field` is the storage form inside records: the six raw bytes, kept as loaded so
// that a non-canonical zero (exponent 0, other bytes set) saves unchanged.
#pragma once
#include <array>
#include <compare>
#include <concepts>
#include <cstdint>

namespace vx {

class Real {
 public:
  constexpr Real() = default;
  // Whole numbers convert implicitly (exactly, up to 40 significant bits), so counts
  // and prices mix with reals as they do in the rules.
  template <std::integral T>
  Real(T v) : Real(fromInt(static_cast<int64_t>(v))) {}  // NOLINT(google-explicit-constructor)
  // Converts a constant; rounds to the nearest 6-byte value (ties to even).
  static Real fromDouble(double d);
  static Real fromInt(int64_t v);
  // Decodes the file form: exact. Exponent byte 0 gives 0 whatever the other bytes hold.
  static Real fromBytes(const std::array<uint8_t, 6>& b);
  // Encodes to the file form; exact, because every Real is a 6-byte value.
  std::array<uint8_t, 6> toBytes() const;

  double toDouble() const;  // exact
  bool isZero() const { return sig_ == 0; }
  bool negative() const { return neg_ && sig_ != 0; }

  // Nearest whole number, halves away from zero; saturates at the 64-bit limits.
  int64_t round() const;
  // Whole part, toward zero; saturates at the 64-bit limits.
  int64_t trunc() const;

  Real operator-() const;
  friend Real operator+(const Real& a, const Real& b);
  friend Real operator-(const Real& a, const Real& b);
  friend Real operator*(const Real& a, const Real& b);
  // Division by zero gives 0 (callers check divisors; this only keeps a damaged
  // record from ending the program).
  friend Real operator/(const Real& a, const Real& b);
  Real& operator+=(const Real& o) { return *this = *this + o; }
  Real& operator-=(const Real& o) { return *this = *this - o; }
  Real& operator*=(const Real& o) { return *this = *this * o; }
  Real& operator/=(const Real& o) { return *this = *this / o; }

  friend std::strong_ordering operator<=>(const Real& a, const Real& b);
  friend bool operator==(const Real& a, const Real& b) { return (a <=> b) == 0; }

  static Real largest();

 private:
  // value = (-1)^neg x sig x 2^exp, sig either 0 or in [2^39, 2^40).
  static Real make(bool neg, int exp, unsigned __int128 magnitude);
  bool neg_ = false;
  int exp_ = 0;
  uint64_t sig_ = 0;
};

// Saturating conversions for storing real results in integer fields.
int32_t saturateToInt32(int64_t v);
int16_t saturateToInt16(int64_t v);
// Sums formed in 64 bits and stored saturated at the field's limits.
inline int32_t satAdd32(int32_t a, int64_t b) { return saturateToInt32(int64_t{a} + b); }
inline int16_t satAdd16(int16_t a, int64_t b) { return saturateToInt16(int64_t{a} + b); }
inline uint16_t satAddU16(uint16_t a, int64_t b, uint16_t max = 65535) {
  int64_t v = int64_t{a} + b;
  return static_cast<uint16_t>(v < 0 ? 0 : (v > max ? max : v));
}

// A Real48 as stored in a record: the raw bytes, decoded on demand.
struct Real48Field {
  std::array<uint8_t, 6> bytes{};

  Real value() const { return Real::fromBytes(bytes); }
  void set(const Real& r) { bytes = r.toBytes(); }
  double toDouble() const { return value().toDouble(); }
  // Rounds the 39-bit fraction to nearest (ties to even), saturates above the largest
  // value, flushes values below 2^-128 to 0, and stores NaN as 0.
  static Real48Field fromDouble(double d) {
    Real48Field f;
    f.set(Real::fromDouble(d));
    return f;
  }
  friend bool operator==(const Real48Field&, const Real48Field&) = default;
};

}  // namespace vx
