// The building blocks of the record files: little-endian integers, counted strings,
// arrays indexed as the game indexes them, and the field lists that map a record's
// members onto its bytes.
//
// Each record type declares ONE field list (a specialisation of RecordLayout) that reads
// top to bottom like the file: offset, encoding (taken from the member's type), member.
// decodeRecord, encodeRecord and the layout test all walk that list; nothing else
// knows an offset. Reserved ranges are members too (raw bytes), so they round-trip.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/Real48.h"

namespace vx {

// ---- little-endian primitives -------------------------------------------------------

inline uint8_t getU8(const uint8_t* p) { return p[0]; }
inline uint16_t getU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t getI16(const uint8_t* p) { return static_cast<int16_t>(getU16(p)); }
inline int32_t getI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}
inline void putU8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void putU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putI16(uint8_t* p, int16_t v) { putU16(p, static_cast<uint16_t>(v)); }
inline void putI32(uint8_t* p, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

// ---- counted strings ------------------------------------------------------------------

// A length byte and N characters (code page 437 bytes, not transcoded here). A length
// byte above N, as a damaged file may hold, is clamped to N when read, so no text ever
// reaches past its field. Bytes after the length are kept as loaded (an untouched
// record saves byte for byte) and zeroed by set().
template <size_t N>
struct CountedString {
  static_assert(N >= 1 && N <= 255);
  uint8_t len = 0;
  std::array<uint8_t, N> bytes{};

  CountedString() = default;
  CountedString(std::string_view text) { set(text); }  // NOLINT: a text converts freely

  static constexpr size_t capacity() { return N; }
  size_t size() const { return len <= N ? len : N; }
  bool empty() const { return size() == 0; }
  std::string str() const { return std::string(reinterpret_cast<const char*>(bytes.data()), size()); }
  // Stores text, cut to N characters; the bytes after it become 0.
  void set(std::string_view text) {
    size_t n = text.size() < N ? text.size() : N;
    bytes.fill(0);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
    len = static_cast<uint8_t>(n);
  }
  CountedString& operator=(std::string_view text) {
    set(text);
    return *this;
  }
  bool operator==(std::string_view text) const { return str() == text; }
  // Raw comparison (length and every byte): records compare equal only byte for byte.
  friend bool operator==(const CountedString&, const CountedString&) = default;
};

// ---- arrays indexed as the game indexes them ------------------------------------------

// A fixed array whose indexes run First..Last (the file's "slot 1..15", "player 0..100").
// Indexing outside that range is a program fault: at() and [] throw std::out_of_range
// rather than touch a neighbour. contains() is the check for numbers read from files.
template <class T, int First, int Last>
class IndexedArray {
 public:
  static_assert(Last >= First);
  static constexpr int kFirst = First;
  static constexpr int kLast = Last;
  static constexpr size_t kCount = static_cast<size_t>(Last - First + 1);

  static constexpr bool contains(long i) { return i >= First && i <= Last; }
  T& at(long i) {
    if (!contains(i)) throw std::out_of_range("index outside its table");
    return items_[static_cast<size_t>(i - First)];
  }
  const T& at(long i) const {
    if (!contains(i)) throw std::out_of_range("index outside its table");
    return items_[static_cast<size_t>(i - First)];
  }
  T& operator[](long i) { return at(i); }
  const T& operator[](long i) const { return at(i); }
  // The value at i, or fallback when i is outside the range.
  T get(long i, T fallback = T{}) const { return contains(i) ? items_[static_cast<size_t>(i - First)] : fallback; }
  void fill(const T& v) { items_.fill(v); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  std::array<T, kCount>& raw() { return items_; }
  const std::array<T, kCount>& raw() const { return items_; }

  friend bool operator==(const IndexedArray&, const IndexedArray&) = default;

 private:
  std::array<T, kCount> items_{};
};

template <class T, int N>
using OneBased = IndexedArray<T, 1, N>;

// Reserved bytes: kept as read, written back unchanged, zero on created records.
template <size_t N>
using Reserved = std::array<uint8_t, N>;

// ---- field lists ----------------------------------------------------------------------

template <class R>
struct FieldSpec {
  const char* name;
  size_t offset;
  size_t size;
  bool reserved;
  void (*decode)(R&, const uint8_t*);
  void (*encode)(const R&, uint8_t*);
};

// Specialised once per record type: `static constexpr std::array fields{...}`.
template <class R>
struct RecordLayout;

template <class T>
concept LaidOutRecord = requires {
  { T::kSize } -> std::convertible_to<size_t>;
  RecordLayout<T>::fields;
};

// Encodings by member type.
template <class T>
struct Codec;

template <>
struct Codec<uint8_t> {
  static constexpr size_t kSize = 1;
  static void get(const uint8_t* p, uint8_t& v) { v = getU8(p); }
  static void put(uint8_t* p, uint8_t v) { putU8(p, v); }
};
template <>
struct Codec<int16_t> {
  static constexpr size_t kSize = 2;
  static void get(const uint8_t* p, int16_t& v) { v = getI16(p); }
  static void put(uint8_t* p, int16_t v) { putI16(p, v); }
};
template <>
struct Codec<uint16_t> {
  static constexpr size_t kSize = 2;
  static void get(const uint8_t* p, uint16_t& v) { v = getU16(p); }
  static void put(uint8_t* p, uint16_t v) { putU16(p, v); }
};
template <>
struct Codec<int32_t> {
  static constexpr size_t kSize = 4;
  static void get(const uint8_t* p, int32_t& v) { v = getI32(p); }
  static void put(uint8_t* p, int32_t v) { putI32(p, v); }
};
template <>
struct Codec<Real48Field> {
  static constexpr size_t kSize = 6;
  static void get(const uint8_t* p, Real48Field& v) {
    for (size_t i = 0; i < 6; ++i) v.bytes[i] = p[i];
  }
  static void put(uint8_t* p, const Real48Field& v) {
    for (size_t i = 0; i < 6; ++i) p[i] = v.bytes[i];
  }
};
template <size_t N>
struct Codec<CountedString<N>> {
  static constexpr size_t kSize = N + 1;
  static void get(const uint8_t* p, CountedString<N>& v) {
    v.len = p[0] <= N ? p[0] : static_cast<uint8_t>(N);  // clamped: see CountedString
    for (size_t i = 0; i < N; ++i) v.bytes[i] = p[1 + i];
  }
  static void put(uint8_t* p, const CountedString<N>& v) {
    p[0] = v.len <= N ? v.len : static_cast<uint8_t>(N);
    for (size_t i = 0; i < N; ++i) p[1 + i] = v.bytes[i];
  }
};
template <size_t N>
struct Codec<std::array<uint8_t, N>> {
  static constexpr size_t kSize = N;
  static void get(const uint8_t* p, std::array<uint8_t, N>& v) {
    for (size_t i = 0; i < N; ++i) v[i] = p[i];
  }
  static void put(uint8_t* p, const std::array<uint8_t, N>& v) {
    for (size_t i = 0; i < N; ++i) p[i] = v[i];
  }
};
template <class T, int First, int Last>
struct Codec<IndexedArray<T, First, Last>> {
  using A = IndexedArray<T, First, Last>;
  static constexpr size_t kSize = A::kCount * Codec<T>::kSize;
  static void get(const uint8_t* p, A& v) {
    for (size_t i = 0; i < A::kCount; ++i) Codec<T>::get(p + i * Codec<T>::kSize, v.raw()[i]);
  }
  static void put(uint8_t* p, const A& v) {
    for (size_t i = 0; i < A::kCount; ++i) Codec<T>::put(p + i * Codec<T>::kSize, v.raw()[i]);
  }
};

template <class R>
void decodeInto(R& r, const uint8_t* p);
template <class R>
void encodeTo(const R& r, uint8_t* p);

// A record nested inside another (a CompanyEntry inside the GeneralRecord).
template <LaidOutRecord T>
struct Codec<T> {
  static constexpr size_t kSize = T::kSize;
  static void get(const uint8_t* p, T& v) { decodeInto(v, p); }
  static void put(uint8_t* p, const T& v) { encodeTo(v, p); }
};

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

// One entry of a field list: the member's encoding follows from its C++ type.
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> field(size_t offset, const char* name) {
  using R = typename MemberOf<decltype(M)>::Record;
  using T = typename MemberOf<decltype(M)>::Type;
  return {name, offset, Codec<T>::kSize, false, [](R& r, const uint8_t* p) { Codec<T>::get(p, r.*M); },
          [](const R& r, uint8_t* p) { Codec<T>::put(p, r.*M); }};
}
// A reserved range: raw bytes the game does not use.
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> reserved(size_t offset, const char* name) {
  auto f = field<M>(offset, name);
  f.reserved = true;
  return f;
}

template <class R>
void decodeInto(R& r, const uint8_t* p) {
  for (const auto& f : RecordLayout<R>::fields) f.decode(r, p + f.offset);
}
template <class R>
void encodeTo(const R& r, uint8_t* p) {
  for (const auto& f : RecordLayout<R>::fields) f.encode(r, p + f.offset);
}

// Decodes one record from exactly R::kSize bytes (the caller guarantees the size).
template <LaidOutRecord R>
R decodeRecord(std::span<const uint8_t> bytes) {
  R r{};
  if (bytes.size() < R::kSize) throw std::length_error("record shorter than its layout");
  decodeInto(r, bytes.data());
  return r;
}
template <LaidOutRecord R>
void encodeRecord(const R& r, std::span<uint8_t> out) {
  if (out.size() < R::kSize) throw std::length_error("buffer shorter than the record");
  encodeTo(r, out.data());
}
template <LaidOutRecord R>
std::vector<uint8_t> encodeRecord(const R& r) {
  std::vector<uint8_t> out(R::kSize, 0);
  encodeTo(r, out.data());
  return out;
}

// True when the fields of R's list cover [0, kSize) exactly once, without overlap.
template <LaidOutRecord R>
bool layoutTiles() {
  std::vector<int> cover(R::kSize, 0);
  for (const auto& f : RecordLayout<R>::fields) {
    if (f.offset + f.size > R::kSize) return false;
    for (size_t i = 0; i < f.size; ++i) cover[f.offset + i]++;
  }
  for (int c : cover)
    if (c != 1) return false;
  return true;
}

}  // namespace vx
