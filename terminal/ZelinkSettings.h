// The terminal program's settings: the colours of its windows, the option byte it
// reports to the door, the scanner switch, port and speed, and the ten function-key
// macros, read from ZELINK.CTL; and the words of its command line.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One foreground/background pair of a window kind.
struct ColourPair {
  uint8_t fore = 0;
  uint8_t back = 7;
  uint8_t attr() const { return static_cast<uint8_t>(((back & 7) << 4) | (fore & 15)); }
};

struct ZelinkColours {
  ColourPair headerNorm{0, 7}, headerHilight{7, 0};
  ColourPair menuNorm{0, 7}, menuBorder{0, 7}, menuHilight{7, 0};
  ColourPair footer{0, 7};
  ColourPair dialDir{0, 7}, dialDirBorder{0, 7};
  ColourPair dialBorder{15, 3}, dial{0, 3};
  ColourPair conBorder{0, 7}, con{0, 7}, conHilight{7, 0};
  ColourPair helpBorder{0, 7}, help{0, 7};
  ColourPair log{0, 7}, logBorder{0, 7};
  ColourPair rm{0, 7}, rmBorder{0, 7}, rmHilight{7, 0};
};

struct ZelinkSettings {
  static constexpr int kMacros = 10;
  static constexpr size_t kMacroLength = 255;

  ZelinkColours colours;
  uint8_t options = 0;         // ONELINE sets bit 0: the door sends numbered lines as codes
  bool sectorScanner = false;  // SECTSCAN
  int port = 0;                // PORT 1..4; 0 = not given
  long baud = 0;               // BAUD; 0 = not given
  std::array<std::string, kMacros> macros{};  // F1..F10, already translated
};

// Reads ZELINK.CTL's text over the defaults. The first line is not interpreted;
// lines are trimmed, ";" starts a comment, keys are compared in upper case and unknown
// keys are ignored. A value that is not a number, or out of range for its key (colours
// 0..15, backgrounds 0..7, ports 1..4, speeds 1..65535), leaves the setting as it was.
ZelinkSettings parseZelinkControl(std::string_view text);

// A macro's text as it is sent: "^" and a letter is that control character, other
// "^" pairs and a final "^" stay; "\0x" and two hex digits is NUL and that character;
// other backslashes stay. At most 255 characters are kept.
std::string translateMacro(std::string_view text);
// A macro as the macro list shows it: control characters 1..26 as "^" and the letter.
std::string macroListText(std::string_view macro);

// The command line: "COM" n (or "COMn") sets the port, "BAUD" n (or "BAUDn") the speed,
// "FOSSIL" the resident-driver back-end. Words are compared in upper case; a number
// out of range is ignored.
struct ZelinkCommandLine {
  int port = 0;   // 0 = not given
  long baud = 0;  // 0 = not given
  bool fossil = false;
};
ZelinkCommandLine parseZelinkCommandLine(const std::vector<std::string>& words);

}  // namespace vx
