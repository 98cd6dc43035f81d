#include "door/TextUtil.h"

#include <cmath>
#include <cstdio>

namespace vx {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Numbers from this value up are shown in decimal even in hexadecimal mode.
constexpr uint64_t kHexLimit = 2000000000ULL;

// The hexadecimal form of a number below kHexLimit: upper-case digits without leading
// zeros, a "0" in front when the first digit is a letter, and the "h" suffix.
std::string hexForm(uint32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X", value);
  std::string text = digits;
  if (text[0] >= 'A') text.insert(text.begin(), '0');
  text += 'h';
  return text;
}

std::string twoDigits(int value) {
  value %= 100;
  if (value < 0) value += 100;
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

}  // namespace

std::string upperText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string lowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string properCase(std::string_view text) {
  std::string out = lowerText(text);
  if (out.size() <= 2) return out;
  out[0] = upperText(out.substr(0, 1))[0];
  constexpr std::string_view separators = " ,-.:;_";
  for (size_t i = 1; i + 1 < out.size(); ++i)
    if (separators.find(out[i - 1]) != std::string_view::npos && out[i] >= 'a' && out[i] <= 'z')
      out[i] = static_cast<char>(out[i] - 'a' + 'A');
  return out;
}

std::string decimalText(int64_t value) { return std::to_string(value); }

std::string plainIntText(int16_t value) { return std::to_string(value); }

std::string roundedText(double value) {
  if (std::isnan(value)) return "0";
  const double r = std::round(value);  // halves away from zero
  if (std::fabs(r) < 9.0e18) return std::to_string(static_cast<int64_t>(r));
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", r);
  return text;
}

std::string hexConvert(std::string_view text) {
  // A CR marks the end, so a number at the very end is ended like any other.
  std::string in(text);
  in += '\r';
  std::string out;
  out.reserve(in.size() + 8);
  size_t i = 0;
  while (i < in.size()) {
    if (!isDigit(in[i])) {
      out += in[i++];
      continue;
    }
    // Collect the digit run; the value saturates, so a long run cannot overflow.
    size_t end = i;
    uint64_t value = 0;
    while (end < in.size() && isDigit(in[end])) {
      value = value * 10 + static_cast<uint64_t>(in[end] - '0');
      if (value > kHexLimit) value = kHexLimit;
      ++end;
    }
    // An "h" later in the same word means the number is hexadecimal already.
    bool alreadyHex = false;
    for (size_t k = end; k < in.size() && in[k] != ' ' && in[k] != '\r' && in[k] != '\n'; ++k)
      if (in[k] == 'h' || in[k] == 'H') alreadyHex = true;
    if (alreadyHex || value >= kHexLimit)
      out.append(in, i, end - i);
    else
      out += hexForm(static_cast<uint32_t>(value));
    i = end;
  }
  out.pop_back();  // the end mark
  return out;
}

std::string hexInput(std::string_view text) {
  if (text.size() < 2 || !isDigit(text.front()) || (text.back() != 'h' && text.back() != 'H'))
    return std::string(text);
  const std::string_view digits = text.substr(0, text.size() - 1);
  if (digits.size() > 8) return std::string(text);
  uint32_t value = 0;
  for (char c : digits) {
    const int d = hexDigitValue(c);
    if (d < 0) return std::string(text);
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return std::to_string(static_cast<int32_t>(value));
}

std::string hexByte(uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

std::optional<int64_t> parseNumber(std::string_view text, int64_t lo, int64_t hi) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (!isDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > (int64_t{1} << 40)) return std::nullopt;  // far outside every range asked for
  }
  if (negative) value = -value;
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

std::string dateDigits(const DateTime& t) {
  return (twoDigits(t.month) + twoDigits(t.day) + twoDigits(t.year)).substr(0, 6);
}

std::string errorTimeStamp(const DateTime& t) {
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* month = t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
  std::string stamp = twoDigits(t.day) + " " + month + " " + twoDigits(t.year) + "  " + twoDigits(t.hour) +
                      ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
  return stamp.substr(0, 20);
}

}  // namespace vx
