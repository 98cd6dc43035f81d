// Code page 437, the PC's character set, and its Unicode equivalents: the glyphs
// the PC draws for every byte, 00h..1Fh and 7Fh included (01h is a smiling face,
// 7Fh a house), so a screen shows on a UTF-8 terminal as it did on the PC.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vx::cp437 {

// The glyph of a byte. 00h gives U+0000 (drawn blank); 20h..7Eh are ASCII.
char32_t toUnicode(uint8_t byte);
// The byte whose glyph is c; ASCII 00h..7Eh map to themselves. A few look-alikes
// are accepted too (Greek beta for the sharp s, the ohm sign for omega, micro).
std::optional<uint8_t> fromUnicode(char32_t c);

void appendUtf8(std::string& out, char32_t c);
// Every byte as its glyph in UTF-8.
std::string toUtf8(std::string_view bytes);

}  // namespace vx::cp437
