// The terminal's dialing directory, ZELINK.FON: 51 records of 44 bytes (a counted
// name of up to 25 characters, a counted number of up to 15, the speed as 16 bits
// little-endian, 0 for an empty entry). Entries 1..50 are used; record 0 is not. The
// file is opened, or created with the default entry, once at start and stays open;
// an edited entry is written at once.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileLocator.h"
#include "platform/FileSystem.h"

namespace vx {

struct DialEntry {
  std::string name;    // up to 25 characters
  std::string number;  // up to 15: what follows "ATDT"
  uint16_t baud = 0;   // 0: an empty entry
  bool operator==(const DialEntry&) const = default;
};

constexpr size_t kDialEntrySize = 44;
constexpr int kDialEntries = 50;
constexpr size_t kDialNameLength = 25, kDialNumberLength = 15;

// Record layout. Decoding never reads past the record: a length byte larger than its
// field's capacity is taken as the capacity.
std::array<uint8_t, kDialEntrySize> encodeDialEntry(const DialEntry& entry);
DialEntry decodeDialEntry(const uint8_t* record);

// The entry a new directory starts with (records 0 and 1).
DialEntry defaultDialEntry();

class DialingDirectory {
 public:
  static constexpr const char* kFileName = "ZELINK.FON";

  // Opens the directory (found whatever its case), creating it when it cannot be
  // opened. False when neither works: the directory then shows empty entries.
  bool open(FileSystem& files, FileLocator& locator);
  bool isOpen() const { return file_ != nullptr; }

  // Entry n (1..50). A record beyond the end of the file, or a number outside 1..50,
  // is an empty entry.
  DialEntry entry(int n);
  // Writes entry n (1..50) at once; false when it could not be written.
  bool write(int n, const DialEntry& entry);

 private:
  std::unique_ptr<File> file_;
};

}  // namespace vx
