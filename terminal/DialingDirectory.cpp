/*
 * Converts dial entries to and from fixed-size records and keeps them in one open file. open() has
 * to succeed first; without a file, reads give empty entries and writes return false. Reads and
 * writes go straight to the record's place in the file, so no copy in memory can differ from it.
 */
#include "terminal/DialingDirectory.h"

#include <algorithm>
#include <vector>

namespace vx {

namespace {

// A field is a length byte and its text: the name fills bytes 0 to 25, the number 26 to 41, the
// speed 42 and 43. Existing files depend on these offsets.
constexpr size_t kNameOffset = 0, kNumberOffset = 26, kBaudOffset = 42;

// The capacity leaves out the length byte, and longer text is cut. Bytes after the text are not
// touched, so the record must start zeroed.
void putCounted(uint8_t* field, size_t capacity, const std::string& text) {
  const size_t n = std::min(text.size(), capacity);
  field[0] = static_cast<uint8_t>(n);
  std::copy_n(text.begin(), n, field + 1);
}

std::string getCounted(const uint8_t* field, size_t capacity) {
  const size_t n = std::min<size_t>(field[0], capacity);
  return std::string(reinterpret_cast<const char*>(field + 1), n);
}

}  // namespace

std::array<uint8_t, kDialEntrySize> encodeDialEntry(const DialEntry& entry) {
  std::array<uint8_t, kDialEntrySize> r{};
  putCounted(r.data() + kNameOffset, kDialNameLength, entry.name);
  putCounted(r.data() + kNumberOffset, kDialNumberLength, entry.number);
  // Low byte first: 2400 is 0x0960 and is stored as 60 09.
  r[kBaudOffset] = static_cast<uint8_t>(entry.baud & 0xFF);
  r[kBaudOffset + 1] = static_cast<uint8_t>(entry.baud >> 8);
  return r;
}

DialEntry decodeDialEntry(const uint8_t* record) {
  DialEntry e;
  e.name = getCounted(record + kNameOffset, kDialNameLength);
  e.number = getCounted(record + kNumberOffset, kDialNumberLength);
  e.baud = static_cast<uint16_t>(record[kBaudOffset] | (record[kBaudOffset + 1] << 8));
  return e;
}

DialEntry defaultDialEntry() { return {"The Copper Kettle bbs", "localhost:23", 2400}; }

bool DialingDirectory::open(FileSystem& files, FileLocator& locator) {
  int error = 0;
  if (const auto found = locator.find(kFileName)) file_ = files.open(*found, OpenMode::ReadWrite, &error);
  if (file_) return true;
  file_ = files.open(kFileName, OpenMode::CreateOrTruncate, &error);
  if (!file_) return false;
  // 51 records of 44 bytes make 2244. The zeroed ones decode as empty entries with speed 0.
  std::vector<uint8_t> bytes(kDialEntrySize * (kDialEntries + 1), 0);
  const auto first = encodeDialEntry(defaultDialEntry());
  std::copy(first.begin(), first.end(), bytes.begin());
  std::copy(first.begin(), first.end(), bytes.begin() + kDialEntrySize);
  if (file_->writeAt(0, bytes.data(), bytes.size()) != 0) {
    file_.reset();
    return false;
  }
  file_->sync();
  return true;
}

DialEntry DialingDirectory::entry(int n) {
  if (!file_ || n < 1 || n > kDialEntries) return {};
  std::array<uint8_t, kDialEntrySize> r{};
  // Record 0 is skipped by using n unshifted: entry 1 starts at byte 44, entry 50 at 2200.
  if (file_->readAt(static_cast<uint64_t>(n) * kDialEntrySize, r.data(), r.size()) != static_cast<int64_t>(r.size()))
    return {};  // a short file: the missing records are empty
  return decodeDialEntry(r.data());
}

bool DialingDirectory::write(int n, const DialEntry& entry) {
  if (!file_ || n < 1 || n > kDialEntries) return false;
  const auto r = encodeDialEntry(entry);
  if (file_->writeAt(static_cast<uint64_t>(n) * kDialEntrySize, r.data(), r.size()) != 0) return false;
  file_->sync();
  return true;
}

}  // namespace vx
