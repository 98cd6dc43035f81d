/*
 * Reads the terminal's settings from the control file and from the command line, and translates
 * macros between their written and their stored form. Both parsers ignore words they do not know
 * and leave a setting as it was when its number is out of range, so a bad entry never stops the
 * reading. Keys are compared in capitals, and where a setting is given twice the last valid one
 * counts.
 */
#include "terminal/ZelinkSettings.h"

#include <optional>

#include "door/TextUtil.h"

namespace vx {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Also drops a carriage return at the end, so files with CR LF line ends read the same as those
// with LF.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next blank-delimited word of s (s moves past it).
std::string_view word(std::string_view& s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  size_t n = 0;
  while (n < s.size() && !isBlank(s[n])) ++n;
  const std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  return w;
}

std::optional<long> number(std::string_view text, long lo, long hi) {
  const auto v = parseNumber(text, lo, hi);
  if (!v) return std::nullopt;
  return static_cast<long>(*v);
}

// Ties a key to one half of a colour pair: the member pointer picks the pair within ZelinkColours,
// background the half that is set.
struct ColourKey {
  const char* name;
  ColourPair ZelinkColours::*pair;
  bool background;
};

constexpr ColourKey kColourKeys[] = {
    {"HEADERNORMFORE", &ZelinkColours::headerNorm, false},
    {"HEADERNORMBACK", &ZelinkColours::headerNorm, true},
    {"HEADERHILIGHTFORE", &ZelinkColours::headerHilight, false},
    {"HEADERHILIGHTBACK", &ZelinkColours::headerHilight, true},
    {"MENUNORMFORE", &ZelinkColours::menuNorm, false},
    {"MENUNORMBACK", &ZelinkColours::menuNorm, true},
    {"MENUBORDERFORE", &ZelinkColours::menuBorder, false},
    {"MENUBORDERBACK", &ZelinkColours::menuBorder, true},
    {"MENUHILIGHTFORE", &ZelinkColours::menuHilight, false},
    {"MENUHILIGHTBACK", &ZelinkColours::menuHilight, true},
    {"FOOTERFORE", &ZelinkColours::footer, false},
    {"FOOTERBACK", &ZelinkColours::footer, true},
    {"DIALDIRFORE", &ZelinkColours::dialDir, false},
    {"DIALDIRBACK", &ZelinkColours::dialDir, true},
    {"DIALDIRBORDERFORE", &ZelinkColours::dialDirBorder, false},
    {"DIALDIRBORDERBACK", &ZelinkColours::dialDirBorder, true},
    {"DIALBORDERFORE", &ZelinkColours::dialBorder, false},
    {"DIALBORDERBACK", &ZelinkColours::dialBorder, true},
    {"DIALFORE", &ZelinkColours::dial, false},
    {"DIALBACK", &ZelinkColours::dial, true},
    {"CONBORDERFORE", &ZelinkColours::conBorder, false},
    {"CONBORDERBACK", &ZelinkColours::conBorder, true},
    {"CONFORE", &ZelinkColours::con, false},
    {"CONBACK", &ZelinkColours::con, true},
    {"CONHILIGHTFORE", &ZelinkColours::conHilight, false},
    {"CONHILIGHTBACK", &ZelinkColours::conHilight, true},
    {"HELPBORDERFORE", &ZelinkColours::helpBorder, false},
    {"HELPBORDERBACK", &ZelinkColours::helpBorder, true},
    {"HELPFORE", &ZelinkColours::help, false},
    {"HELPBACK", &ZelinkColours::help, true},
    {"LOGFORE", &ZelinkColours::log, false},
    {"LOGBACK", &ZelinkColours::log, true},
    {"LOGBORDERFORE", &ZelinkColours::logBorder, false},
    {"LOGBORDERBACK", &ZelinkColours::logBorder, true},
    {"RMFORE", &ZelinkColours::rm, false},
    {"RMBACK", &ZelinkColours::rm, true},
    {"RMBORDERFORE", &ZelinkColours::rmBorder, false},
    {"RMBORDERBACK", &ZelinkColours::rmBorder, true},
    {"RMHILIGHTFORE", &ZelinkColours::rmHilight, false},
    {"RMHILIGHTBACK", &ZelinkColours::rmHilight, true},
};

// The digit's value, or -1 for a character that is no hex digit; translateMacro() tests for that
// before it computes.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

ZelinkSettings parseZelinkControl(std::string_view text) {
  ZelinkSettings s;
  bool first = true;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (first) {  // the file's title line
      first = false;
      continue;
    }
    line = trim(line);
    if (line.empty() || line.front() == ';') continue;
    std::string_view rest = line;
    const std::string key = upperText(word(rest));
    const std::string_view value = word(rest);
    // What follows the second word stays whole, inner blanks included. "MACRO 2 look ^M" gives key
    // MACRO, value 2 and rest "look ^M", stored as macros[1] because the file counts from 1.
    rest = trim(rest);

    bool colour = false;
    for (const ColourKey& k : kColourKeys) {
      if (key != k.name) continue;
      colour = true;
      // A background takes 0 to 7, a foreground 0 to 15. With another value the default stays, but
      // the line still counts as a colour line.
      if (const auto v = number(value, 0, k.background ? 7 : 15)) {
        ColourPair& pair = s.colours.*(k.pair);
        (k.background ? pair.back : pair.fore) = static_cast<uint8_t>(*v);
      }
      break;
    }
    if (colour) continue;
    if (key == "ONELINE") {
      s.options |= 1;
    } else if (key == "SECTSCAN") {
      s.sectorScanner = true;
    } else if (key == "PORT") {
      if (const auto v = number(value, 1, 4)) s.port = static_cast<int>(*v);
    } else if (key == "BAUD") {
      if (const auto v = number(value, 1, 65535)) s.baud = *v;
    } else if (key == "MACRO") {
      if (const auto v = number(value, 1, ZelinkSettings::kMacros))
        s.macros[static_cast<size_t>(*v - 1)] = translateMacro(rest);
    }
  }
  return s;
}

// Turns the written form into the bytes to store: '^' and a letter become a control character,
// "\0x" and two hex digits a zero byte followed by that value. Anything else is copied as it is.
std::string translateMacro(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < ZelinkSettings::kMacroLength; ++i) {
    const char c = text[i];
    if (c == '^' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (isLetter(next)) {
        // Clearing bit 0x20 makes the letter a capital: 'm' (109) becomes 77, and less 64 gives
        // 13, a carriage return.
        out += static_cast<char>((next & ~0x20) - 64);
      } else {
        // Before anything but a letter the '^' stands for itself, and both characters are kept.
        out += c;
        out += next;
      }
      ++i;
      continue;
    }
    // All five characters must be there. "\0x3B" gives the bytes 0 and 59, and the index then
    // skips the other four.
    if (c == '\\' && i + 4 < text.size() && text[i + 1] == '0' && text[i + 2] == 'x' && hexDigit(text[i + 3]) >= 0 &&
        hexDigit(text[i + 4]) >= 0) {
      out += '\0';
      out += static_cast<char>(hexDigit(text[i + 3]) * 16 + hexDigit(text[i + 4]));
      i += 4;
      continue;
    }
    out += c;
  }
  // One pass can add two bytes, so the text may end one byte over the limit.
  if (out.size() > ZelinkSettings::kMacroLength) out.resize(ZelinkSettings::kMacroLength);
  return out;
}

// The way back for display, for control characters only: byte 13 is 'A' + 12 and shows as "^M".
// Other bytes, zero included, pass unchanged.
std::string macroListText(std::string_view macro) {
  std::string out;
  for (char c : macro) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 1 && b <= 26) {
      out += '^';
      out += static_cast<char>('A' + b - 1);
    } else {
      out += c;
    }
  }
  return out;
}

ZelinkCommandLine parseZelinkCommandLine(const std::vector<std::string>& words) {
  ZelinkCommandLine c;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string w = upperText(words[i]);
    // The value may be joined to the switch or be the next word: "COM2" and "COM 2" both give "2".
    // In the second case i moves on, so the value is not read again as a switch. With no word left
    // the result is empty.
    auto valueOf = [&](const std::string& prefix) -> std::string {
      if (w.size() > prefix.size()) return w.substr(prefix.size());
      if (i + 1 < words.size()) return words[++i];
      return {};
    };
    if (w == "FOSSIL") {
      c.fossil = true;
    } else if (w.rfind("COM", 0) == 0) {
      if (const auto v = number(valueOf("COM"), 1, 4)) c.port = static_cast<int>(*v);
    } else if (w.rfind("BAUD", 0) == 0) {
      if (const auto v = number(valueOf("BAUD"), 1, 65535)) c.baud = *v;
    }
  }
  return c;
}

}  // namespace vx
