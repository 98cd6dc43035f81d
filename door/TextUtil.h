// Text and number helpers of the door library: case conversion, number texts, the
// hexadecimal display mode's rewrite and read-back, date digits and time stamps.
// Pure functions: no state, no services.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace vx {

// a-z become A-Z (upperText) or A-Z become a-z (lowerText); everything else unchanged.
std::string upperText(std::string_view text);
std::string lowerText(std::string_view text);

// Lower-cases the text; when it is longer than 2 characters, upper-cases its first
// character and every character after one of  ,-.:;_  except the text's last one.
// "JOHN SMITH" -> "John Smith", "AL" -> "al", "JOHN Q" -> "John q".
std::string properCase(std::string_view text);

// Decimal text of a whole number, never converted.
std::string decimalText(int64_t value);
std::string plainIntText(int16_t value);

// The value rounded to a whole number (halves away from zero), in decimal.
std::string roundedText(double value);

// The hexadecimal display mode: every decimal number in the text becomes hexadecimal
// ("Sector 100" -> "Sector 64h", "255" -> "0FFh"), unless an "h" follows in the same
// word (it is hexadecimal already) or it is 2,000,000,000 or more.
std::string hexConvert(std::string_view text);

// Reads a hexadecimal answer back: a text that begins with a digit and ends in "h" or
// "H", with at most eight hexadecimal digits before it, becomes the decimal text of its
// signed 32-bit value ("0BB8h" -> "3000"). Anything else is returned unchanged.
std::string hexInput(std::string_view text);

// Two upper-case hexadecimal digits.
std::string hexByte(uint8_t value);

// The number value of an answer: optional leading blanks, an optional sign, then only
// digits. Nothing when the text is not such a number or does not fit in [lo, hi].
std::optional<int64_t> parseNumber(std::string_view text, int64_t lo, int64_t hi);

// Month, day and year (year mod 100), two digits each: "122226" for 22 Dec 2026.
std::string dateDigits(const DateTime& t);

// "05 Mar 94  18:02:09": day, month name, two-digit year, two blanks, the time.
std::string errorTimeStamp(const DateTime& t);

}  // namespace vx
