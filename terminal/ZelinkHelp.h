// The game's help file as the terminal reads it (gameId + ".HLP", sent by the door):
// index lines before the first topic, then topics, each starting at a line ":" n.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vx {

constexpr size_t kHelpTopicLines = 100;  // a topic shows at most this many lines
constexpr size_t kHelpLineLength = 55;
constexpr size_t kHelpIndexEntries = 48;
constexpr size_t kHelpTitleLength = 20;

// The text of a topic: the lines after its topic line up to the next one, each cut to
// 55 characters, at most 100. Empty when the file has no such topic. The file ends at
// its first character 26 (the padding of a file received by Xmodem).
std::vector<std::string> helpTopicText(std::string_view file, int topic);

struct HelpIndexEntry {
  int topic = 0;
  std::string title;
  bool operator==(const HelpIndexEntry&) const = default;
};
// The index: lines before the first topic line that hold a blank which is not their
// last character; the word before the first blank is the topic number (0 or not a
// number: skipped), the rest, cut to 20, the title. At most 48 entries, sorted by
// title.
std::vector<HelpIndexEntry> helpIndex(std::string_view file);

}  // namespace vx
