// The door's keys in the control file (VEXION.CTL): one key and its value per line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/DoorState.h"

namespace vx {

// The text of a DOS text file cut into lines: LF, CR LF or a lone CR end a line, a
// Ctrl-Z ends the file. A last line without a line end still counts.
std::vector<std::string> textLines(std::string_view text);

// The blank-separated words of a line (blanks and tabs separate).
std::vector<std::string> lineWords(std::string_view line);

// Upper case of the letters a..z only, as the door compares keys and names.
std::string upperAscii(std::string_view text);

// The value of a decimal number with an optional sign, as a whole word. Nothing when
// the text is not such a number or it lies outside lo..hi.
bool parseWhole(std::string_view text, int64_t lo, int64_t hi, int64_t& value);
// The same, where a number that does not parse counts as 0.
int64_t wholeOrZero(std::string_view text, int64_t lo, int64_t hi);

struct ControlFileResult {
  bool ok = true;
  std::string badLine;  // the line with a bad BBSTYPE or STATUS value, as read
};

// Applies the door keys of a control file's text to state, line by line; the last
// occurrence of a key wins and unknown keys are ignored. Stops at the first line with
// a value that BBSTYPE or STATUS does not allow.
ControlFileResult applyControlFile(std::string_view text, DoorState& state);

}  // namespace vx
