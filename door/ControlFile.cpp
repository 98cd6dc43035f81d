/*
 * Cuts the text of a DOS control file into lines and words and applies the door's keys to a
 * DoorState. applyControlFile takes the lines from textLines and the words from lineWords,
 * compares the key in upper case and converts numbers with wholeOrZero, which rests on parseWhole.
 * The state is changed in place as the lines are read, so keys before a refused line stay applied.
 */
#include "door/ControlFile.h"

namespace vx {

std::vector<std::string> textLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string current;
  bool pending = false;  // characters (or a line end) seen since the last line was closed
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 26) break;  // Ctrl-Z: end of a DOS text file
    if (c == '\n' || c == '\r') {
      // Empty lines are kept: "a", CR LF, CR LF, "b" gives three lines, the middle one empty. The
      // moved-from string has to be cleared before it is used again.
      lines.push_back(std::move(current));
      current.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    current.push_back(c);
    pending = true;
  }
  // Text cut off by a Ctrl-Z before its line end also counts as a last line; a line end at the
  // very end adds no empty one.
  if (pending) lines.push_back(std::move(current));
  return lines;
}

std::vector<std::string> lineWords(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

bool parseWhole(std::string_view text, int64_t lo, int64_t hi, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Rejects an empty text and a sign with nothing behind it. On each failure the caller's value is
  // left untouched.
  if (i >= text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    // Tested before multiplying, so v stays near 1000000000000 at most and cannot overflow its 64
    // bits.
    if (v > 100000000000LL) return false;  // far beyond every field's range
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

int64_t wholeOrZero(std::string_view text, int64_t lo, int64_t hi) {
  int64_t v = 0;
  // A number outside the range gives 0 as well, not the nearest limit: 300 with the range 0 to 255
  // reads as 0.
  return parseWhole(text, lo, hi, v) ? v : 0;
}

namespace {

bool bbsTypeFromValue(const std::string& value, BbsType& type) {
  static constexpr struct {
    const char* value;
    BbsType type;
  } kTypes[] = {
      {"EDIT", BbsType::CommandLine}, {"PCB14", BbsType::PcBoard14}, {"PCB12", BbsType::PcBoard12},
      {"WWIV", BbsType::Wwiv},        {"QUICK", BbsType::DorInfo},   {"RBBS", BbsType::DorInfo},
      {"PHOENIX", BbsType::Phoenix},  {"WILDCAT", BbsType::Wildcat}, {"DOOR32", BbsType::Door32},
      {"DOORSYS", BbsType::DoorSys},
  };
  // The value must already be in upper case. QUICK and RBBS share one type, and type is left alone
  // when nothing matches.
  for (const auto& t : kTypes) {
    if (value == t.value) {
      type = t.type;
      return true;
    }
  }
  return false;
}

uint8_t byteValue(const std::string& word) { return static_cast<uint8_t>(wholeOrZero(word, 0, 255)); }

}  // namespace

ControlFileResult applyControlFile(std::string_view text, DoorState& st) {
  for (const std::string& line : textLines(text)) {
    // A semicolon in the first or second column makes the line a comment.
    if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) continue;
    const std::vector<std::string> words = lineWords(line);
    if (words.empty()) continue;
    const std::string key = upperAscii(words[0]);
    // One word is taken as the value, in upper case; the third word keeps its case for COMDEVICE,
    // where it may be a path.
    const std::string value = words.size() > 1 ? upperAscii(words[1]) : std::string();
    const std::string third = words.size() > 2 ? words[2] : std::string();

    if (key == "QUIET") {
      st.quietLocal = true;
    } else if (key == "FORCECOM" || key == "COMPORT") {
      st.comPort = static_cast<int>(wholeOrZero(value, 0, 255));
    } else if (key == "COLOR") {
      st.localColour = true;
    } else if (key == "MONO") {
      st.localColour = false;
    } else if (key == "SYSOPFIRST") {
      st.sysopFirstName = value.substr(0, 30);
    } else if (key == "SYSOPLAST") {
      st.sysopLastName = value.substr(0, 30);
    } else if (key == "BBSNAME") {
      st.bbsName = value.substr(0, 70);
    } else if (key == "BBSTYPE") {
      if (!bbsTypeFromValue(value, st.bbsType)) return {false, line};
    } else if (key == "STATUS") {
      if (value == "ON")
        st.statusLineOn = true;
      else if (value == "OFF")
        st.statusLineOn = false;
      else
        return {false, line};
    } else if (key == "MAXTIME") {
      st.maxMinutes = static_cast<uint16_t>(wholeOrZero(value, 0, 65535));
    } else if (key == "INTERNAL") {
      st.useFossil = false;
    } else if (key == "STARFORE") {
      st.statusFore = byteValue(value);
    } else if (key == "STATBACK") {
      st.statusBack = byteValue(value);
    } else if (key == "FOREGROUND") {
      st.defaultFore = byteValue(value);
    } else if (key == "BACKGROUND") {
      st.defaultBack = byteValue(value);
    } else if (key == "FILTERALLOW") {
      st.filterAllowed = true;
    } else if (key == "COLOR1") {
      st.colourIsOne = true;
    } else if (key == "43LINE") {
      st.tallScreen = true;
    } else if (key == "REMAPFORE" || key == "REMAPBACK") {
      const int64_t top = key == "REMAPFORE" ? 15 : 7;
      // Numbers that do not parse count as 0, as everywhere in the file.
      const int64_t from = wholeOrZero(value, -1000000, 1000000);
      const int64_t to = wholeOrZero(third, -1000000, 1000000);
      if (from < 0 || from > top || to < 0 || to > top) continue;
      if (key == "REMAPFORE")
        st.foreRemap[static_cast<size_t>(from)] = static_cast<uint8_t>(to);
      else
        st.backRemap[static_cast<size_t>(from)] = static_cast<uint8_t>(to);
    } else if (key == "COMDEVICE") {
      // COMDEVICE n path: the device behind COMn, kept as written; STDIO: standard I/O.
      int64_t n = 0;
      // The port number indexes comDevice directly, so a number outside 1 to 4 must not get past
      // this line.
      if (!parseWhole(value, 1, 4, n) || third.empty()) continue;
      st.comDevice[static_cast<size_t>(n)] = upperAscii(third) == "STDIO" ? std::string("STDIO") : third;
    } else if (key == "STDIO") {
      st.stdioKey = true;
    }
  }
  return {};
}

}  // namespace vx
