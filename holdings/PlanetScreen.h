// The screen conventions the planet commands share: headings, refusals, prompts and
// replies, and number texts.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/DoorConsole.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/MainLoop.h"

namespace vx::planet_screen {

inline constexpr int kHeadingColour = 11;
inline constexpr int kRefusalColour = 12;
inline constexpr int kPromptColour = 14;
inline constexpr int kTransferPromptColour = 3;
inline constexpr int kAnswerColour = 15;

inline std::string num(int64_t v) { return decimalText(v); }

// The text right-aligned in a field of the width (never cut).
inline std::string padLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
// The text cut or padded with blanks on the right to the width.
inline std::string padRight(std::string_view text, size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, ' ');
  return out;
}

// A heading in colour 11 (link line n when n > 0).
inline void heading(DoorConsole& d, int line, std::string_view text) {
  d.doorSetColor(kHeadingColour);
  if (line > 0)
    d.doorWriteLineNumbered(line, text);
  else
    d.doorWriteLine(text);
  normalColour(d);
}

// A refusal: stacked input is dropped first, then the message in colour 12.
inline void refuse(DoorConsole& d, int line, std::string_view text) {
  discardStackedInput(d);
  d.doorSetColor(kRefusalColour);
  if (line > 0)
    d.doorWriteLineNumbered(line, text);
  else
    d.doorWriteLine(text);
  normalColour(d);
}
inline void refuse(DoorConsole& d, std::string_view text) { refuse(d, 0, text); }

// Writes the prompt (link line n when n > 0) in the colour and reads a line in colour 15.
inline std::string ask(DoorConsole& d, int line, std::string_view prompt, int colour = kPromptColour) {
  d.doorSetColor(colour);
  if (line > 0)
    d.doorWriteNumbered(line, prompt);
  else
    d.doorWrite(prompt);
  d.doorSetColor(kAnswerColour);
  std::string reply = d.doorReadLine();
  normalColour(d);
  return reply;
}
inline std::string ask(DoorConsole& d, std::string_view prompt) { return ask(d, 0, prompt); }

// The prompt's reply as a number held to [lo, hi] (see saturatedNumber).
inline int64_t askNumber(DoorConsole& d, std::string_view prompt, int64_t lo, int64_t hi) {
  return saturatedNumber(ask(d, prompt), lo, hi);
}

}  // namespace vx::planet_screen
