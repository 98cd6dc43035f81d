/*
 * Turns the text of a control file into a GameKeys value. The text is cut into lines and each line
 * into a key and a value, which parseGameKeys applies in file order, so a repeated key ends with
 * its last value. A value that must lie in a range stops the reading at its line, while other
 * unusable numbers become 0. The Cabal base depends on the universe size, so it is judged on its
 * own line and once more at the end.
 */
#include "data/StartUpControl.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx {
namespace {

// The views point into text, which must outlive them. A closing line end adds no extra empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      size_t end = i;
      if (end > start && text[end - 1] == '\r') --end;
      lines.push_back(text.substr(start, end - start));
      start = i + 1;
    }
  }
  if (start < text.size()) {
    std::string_view last = text.substr(start);
    if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
    lines.push_back(last);
  }
  return lines;
}

// The first two space-separated words of a line, upper-cased.
void firstTwoWords(std::string_view line, std::string& key, std::string& value) {
  key.clear();
  value.clear();
  size_t i = 0;
  for (std::string* word : {&key, &value}) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') {
      *word += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
      ++i;
    }
  }
}

// A whole decimal number with an optional sign; nothing for anything else or for a
// value beyond 32 bits.
std::optional<int64_t> wholeNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // Tested after each digit, so v cannot overflow 64 bits however long the text is. The sign is
    // applied later, so -2147483648 yields nothing too.
    if (v > INT32_MAX) return std::nullopt;
  }
  return negative ? -v : v;
}

// The number a value reads as; a value that is not one reads as 0.
int64_t numberOrZero(std::string_view text) { return wholeNumber(text).value_or(0); }

// The field a GRANT... key sets; nullptr for any other key.
uint16_t* groupGrantKey(GroupGrantNumbers& g, const std::string& key) {
  if (key == "GRANTFIRSTA") return &g.armFirst;
  if (key == "GRANTFIRSTB") return &g.armFirstAlso;
  if (key == "GRANTSECOND") return &g.armSecond;
  if (key == "GRANTHOLDS") return &g.holds;
  if (key == "GRANTMINES") return &g.mines;
  if (key == "GRANTMINE") return &g.mine;
  if (key == "GRANTFIGHTERS") return &g.fighters;
  if (key == "GRANTCREDITS") return &g.credits;
  if (key == "GRANTFIGHTERS10K") return &g.fighters10k;
  if (key == "GRANTFIGHTERS100K") return &g.fighters100k;
  return nullptr;
}

}  // namespace

int defaultCabalBase(int numSectors) {
  // Multiplying before dividing keeps the proportion in whole numbers: 500 sectors give 568500 /
  // 2000 = 284.
  return numSectors >= 2000 ? 1137 : (1137 * numSectors) / 2000;
}

ControlFileReading parseGameKeys(std::string_view text, int existingSectors) {
  ControlFileReading r;
  GameKeys& k = r.keys;
  std::string cabalLine;
  std::string key, value;
  for (std::string_view line : splitLines(text)) {
    if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) continue;
    firstTwoWords(line, key, value);
    const int64_t n = numberOrZero(value);
    bool bad = false;
    if (key == "MAXSESSION") {
      // A number outside 16 bits also becomes 0, meaning none; negative ones within 16 bits are
      // kept.
      k.maxSession = n >= INT16_MIN && n <= INT16_MAX ? static_cast<int>(n) : 0;
    } else if (key == "WAITTIME") {
      k.waitTime = n >= INT16_MIN && n <= INT16_MAX ? static_cast<int>(n) : 0;
    } else if (key == "CABALBASE") {
      // With no universe on disk the order of lines matters: CABALBASE 3000 above NUMSECTORS 5000
      // is refused, since the limit is still 2000 there.
      const int limit = existingSectors > 0 ? existingSectors : k.numSectors;
      bad = n < 2 || n > limit;
      if (!bad) {
        k.cabalBase = static_cast<int>(n);
        cabalLine = std::string(line);
      }
    } else if (key == "NUMSECTORS") {
      bad = n < 500 || n > 5000;
      if (!bad) k.numSectors = static_cast<int>(n);
    } else if (key == "EDITORPASSWORD") {
      k.editorPassword = std::string(value);
    } else if (uint16_t* grant = groupGrantKey(k.groupGrants, key)) {
      *grant = n >= 1 && n <= UINT16_MAX ? static_cast<uint16_t>(n) : 0;
    } else if (key == "DEADEND") {
      // A word that is no number reads as 0, which passes here but is refused for CABALBASE and
      // NUMSECTORS.
      bad = n < 0 || n > 500;
      if (!bad) k.deadEnd = static_cast<int>(n);
    }
    if (bad) {
      r.ok = false;
      r.badLine = std::string(line);
      return r;
    }
  }
  // With no universe on disk, CABALBASE 1137 followed by NUMSECTORS 1000 passes on its own line
  // and fails here, reported with the saved CABALBASE line.
  const int used = existingSectors > 0 ? existingSectors : k.numSectors;
  if (cabalLine.empty()) {
    k.cabalBase = defaultCabalBase(used);
  } else if (k.cabalBase > used) {
    r.ok = false;
    r.badLine = cabalLine;
  }
  return r;
}

}  // namespace vx
