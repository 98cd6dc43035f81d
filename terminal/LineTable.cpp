/*
 * Rewrites fixed-size counted-string records as text with one line per record, so that a line's
 * position in the text gives its record number.
 */
#include "terminal/LineTable.h"

#include <algorithm>

#include "terminal/LinkProtocol.h"

namespace vx {

std::optional<std::string> lineTableFromRecords(std::string_view records, const std::string& header,
                                                std::string& error) {
  constexpr size_t kRecord = link::kLineRecordSize;
  if (records.size() % kRecord != 0) {
    error = "not a whole number of " + std::to_string(kRecord) + "-byte records";
    return std::nullopt;
  }
  const size_t count = std::min(records.size() / kRecord, static_cast<size_t>(link::kLineFileRecords));
  auto text = [&](size_t k) {
    const std::string_view record = records.substr(k * kRecord, kRecord);
    // The first byte is the text length; a length above 80 is cut to 80 so that the text stays
    // inside its record.
    const size_t length = std::min<size_t>(static_cast<uint8_t>(record[0]), kRecord - 1);
    std::string line(record.substr(1, length));
    for (char& c : line)
      if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
    return line;
  };
  // Stays 0 when no record from 1 on holds text, which leaves just the header line.
  size_t last = 0;
  for (size_t k = 1; k < count; ++k)
    if (!text(k).empty()) last = k;
  std::string out = header + "\r\n";
  for (size_t k = 1; k <= last; ++k) out += text(k) + "\r\n";
  return out;
}

}  // namespace vx
