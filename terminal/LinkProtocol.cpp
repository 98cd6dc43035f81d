/*
 * Holds the checksum, waiting-time and name rules that the link's packets rely on. The functions
 * keep no state apart from one CRC table, built on first use and shared afterwards. The name
 * checks build on one another: a game identity must also pass as a bare file name, and both refuse
 * the characters that could form a path.
 */
#include "terminal/LinkProtocol.h"

namespace vx {

namespace {
std::array<uint16_t, 256> buildLinkTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t c = static_cast<uint16_t>(i);
    // The lowest bit leaves first, and the polynomial is applied when that bit was set. Entry 1
    // comes out as C0C1h.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : static_cast<uint16_t>(c >> 1);
    table[i] = c;
  }
  // The link's own table differs from the plain one in four places; both ends use it.
  table[18] = 0x0080;
  table[26] = 0xC881;
  table[55] = 0x0641;
  table[211] = 0x9041;
  return table;
}

bool printableNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Blanks, control codes and everything from 127 up are refused.
  if (u <= 32 || u >= 127) return false;
  switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return false;
    default:
      return true;
  }
}
}  // namespace

const std::array<uint16_t, 256>& linkCrcTable() {
  static const std::array<uint16_t, 256> table = buildLinkTable();
  return table;
}

uint16_t linkCrc(const uint8_t* data, size_t size) {
  const auto& table = linkCrcTable();
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
  return crc;
}

uint8_t sum8(const uint8_t* data, size_t size) {
  unsigned sum = 0;
  for (size_t i = 0; i < size; ++i) sum += data[i];
  // The sum wraps: 200 + 100 = 300 gives 44.
  return static_cast<uint8_t>(sum & 0xFF);
}

uint16_t xmodemCrc(const uint8_t* data, size_t size) {
  uint16_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    // The byte enters at the top and bits leave through bit 15, the opposite direction to linkCrc,
    // so the two sums are not interchangeable.
    crc = static_cast<uint16_t>(crc ^ (static_cast<uint16_t>(data[i]) << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

int doorReplySeconds(long speed) {
  if (speed == 300) return 35;
  if (speed == 1200) return 20;
  if (speed == 2400) return 10;
  return 5;
}

int terminalByteSeconds(long speed) {
  if (speed == 300) return 15;
  if (speed == 1200) return 10;
  if (speed == 2400) return 7;
  return 5;
}

bool isBareFileName(std::string_view name) {
  const size_t dot = name.find('.');
  // Without a dot, substr takes the whole name. A name such as ".." has an empty base and fails
  // the next test.
  const std::string_view base = name.substr(0, dot);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string_view::npos) {
    const std::string_view ext = name.substr(dot + 1);
    // A second dot is refused, but an empty extension passes, as in "ABC.".
    if (ext.size() > 3 || ext.find('.') != std::string_view::npos) return false;
    for (char c : ext)
      if (!printableNameChar(c)) return false;
  }
  for (char c : base)
    if (!printableNameChar(c)) return false;
  return true;
}

bool isBareGameId(std::string_view id) {
  return !id.empty() && id.find('.') == std::string_view::npos && isBareFileName(id);
}

std::string linkBaseName(std::string_view statusTitle) {
  std::string name;
  for (char c : statusTitle) {
    // Skipped characters do not count towards the eight: "Sea, Sky! v1.2" gives "SeaSkyv1".
    if (c == ' ' || c == '!' || c == ',' || c == '.' || c == '/' || c == '\\') continue;
    name += c;
    if (name.size() == 8) break;
  }
  return name;
}

}  // namespace vx
