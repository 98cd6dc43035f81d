/*
 * Both readers work on the same list of lines, cut from the file's text without copying, and copy
 * only what they return. A line starting with ':' divides the file: the index reader stops at the
 * first one, the topic reader looks for the one with its number.
 */
#include "terminal/ZelinkHelp.h"

#include <algorithm>
#include <optional>

#include "door/TextUtil.h"

namespace vx {

namespace {

std::vector<std::string_view> fileLines(std::string_view file) {
  const size_t end = file.find('\x1A');
  if (end != std::string_view::npos) file = file.substr(0, end);
  std::vector<std::string_view> lines;
  // A newline at the very end adds no empty last line, while empty lines inside the file are kept.
  while (!file.empty()) {
    size_t nl = file.find('\n');
    std::string_view line = file.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    file.remove_prefix(nl + 1);
  }
  return lines;
}

bool isTopicLine(std::string_view line) { return !line.empty() && line.front() == ':'; }

std::optional<int> topicNumber(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const auto n = parseNumber(text, 0, 1000000);
  if (!n) return std::nullopt;
  return static_cast<int>(*n);
}

}  // namespace

std::vector<std::string> helpTopicText(std::string_view file, int topic) {
  std::vector<std::string> text;
  bool inTopic = false;
  for (std::string_view line : fileLines(file)) {
    if (isTopicLine(line)) {
      // Only the first topic with the number is read; a later one with the same number is not
      // reached.
      if (inTopic) break;
      const auto n = topicNumber(line.substr(1));
      inTopic = n && *n == topic;
      continue;
    }
    if (!inTopic) continue;
    if (text.size() >= kHelpTopicLines) break;
    text.emplace_back(line.substr(0, kHelpLineLength));
  }
  return text;
}

std::vector<HelpIndexEntry> helpIndex(std::string_view file) {
  std::vector<HelpIndexEntry> entries;
  for (std::string_view line : fileLines(file)) {
    if (isTopicLine(line)) break;
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank + 1 >= line.size()) continue;
    const auto n = parseNumber(line.substr(0, blank), 1, 1000000);
    if (!n) continue;
    // The limit counts in file order, before sorting.
    if (entries.size() >= kHelpIndexEntries) break;
    entries.push_back({static_cast<int>(*n), std::string(line.substr(blank + 1, kHelpTitleLength))});
  }
  // Titles compare byte by byte, capitals before small letters; equal titles keep their file
  // order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HelpIndexEntry& a, const HelpIndexEntry& b) { return a.title < b.title; });
  return entries;
}

}  // namespace vx
