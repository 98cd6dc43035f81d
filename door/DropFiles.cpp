/*
 * Turns drop file contents, or command-line arguments, into the caller, line and time fields of a
 * DoorState. Text formats go through DropLines, indexed by line number; the two PCBoard records
 * are read at fixed byte offsets. The older text formats are lenient and turn a bad number into 0,
 * while DOOR32.SYS and DOOR.SYS refuse it. Refusals come before the first write to the state, so a
 * refused file leaves it as it was. Fields that a format does not carry keep their earlier values,
 * and localMode is only set here, never cleared.
 */
#include "door/DropFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "door/ControlFile.h"

namespace vx {

namespace {

constexpr size_t kNameWidth = 30;
// Both PCBoard readers check for this size first, which covers their fixed offsets; the highest
// one read is 125.
constexpr size_t kPcbRecord = 128;

// Line n (from 1) of a text drop file; a missing line reads as empty.
class DropLines {
 public:
  explicit DropLines(std::string_view text) : lines_(textLines(text)) {}
  const std::string& operator[](size_t n) const {
    // The result is a reference, so the empty string must outlive the call. Other results point
    // into lines_ and are valid only while this object lives.
    static const std::string kEmpty;
    return n >= 1 && n <= lines_.size() ? lines_[n - 1] : kEmpty;
  }

 private:
  std::vector<std::string> lines_;
};

std::string trimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// A number field of a text drop file: blanks around it are allowed; a field that is
// not a number in lo..hi counts as 0.
int64_t fieldNumber(std::string_view line, int64_t lo, int64_t hi) { return wholeOrZero(trimBlanks(line), lo, hi); }

// A value outside 16 bits becomes 0, not the nearest limit: 40000 minutes reads as 0 here, whereas
// the DOOR32.SYS and DOOR.SYS readers clamp it to 32767.
int16_t field16(std::string_view line) { return static_cast<int16_t>(fieldNumber(line, -32768, 32767)); }
int32_t fieldSpeed(std::string_view line) {
  return static_cast<int32_t>(fieldNumber(line, 0, std::numeric_limits<int32_t>::max()));
}
int fieldPort(std::string_view line) { return static_cast<int>(fieldNumber(line, 0, 255)); }

std::string cut(std::string_view s, size_t width) { return std::string(s.substr(0, width)); }

// "FIRST LAST...": the first name is the text before the first blank, the last name
// all that follows it; without a blank the whole line is the first name.
void splitName(std::string_view line, std::string& first, std::string& last) {
  // "MARY ANN LEE" gives "MARY" and "ANN LEE". Only one blank is dropped at the split, so a second
  // blank would stay at the front of the last name.
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) {
    first = cut(line, kNameWidth);
    last.clear();
  } else {
    first = cut(line.substr(0, blank), kNameWidth);
    last = cut(line.substr(blank + 1), kNameWidth);
  }
}

// Characters up to the first blank (or NUL) form the first part; every later character
// that is neither blank nor NUL is appended to the second.
void splitSquashed(std::string_view text, std::string& first, std::string& second) {
  first.clear();
  second.clear();
  // "ANN VAN DYKE" gives "ANN" and "VANDYKE", because blanks inside the second part are dropped
  // too. A leading blank leaves the first part empty.
  size_t i = 0;
  while (i < text.size() && text[i] != ' ' && text[i] != '\0') first.push_back(text[i++]);
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\0') second.push_back(text[i]);
  first = cut(first, kNameWidth);
  second = cut(second, kNameWidth);
}

// The digit at position (from 1) of a line such as "COM2": its value, 0 otherwise.
int portDigit(std::string_view line, size_t position) {
  // Exactly one digit is read: "COM2" at position 4 gives 2, and "COM12" gives 1.
  if (line.size() < position) return 0;
  const char c = line[position - 1];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// Leading and trailing blanks and NULs removed, keeping at least one character.
std::string trimRecordName(std::string_view s) {
  // The length test in both loops stops at one character, so a field of nothing but padding comes
  // back as a single pad character, while empty input stays empty.
  size_t b = 0, e = s.size();
  auto pad = [](char c) { return c == ' ' || c == '\0'; };
  while (e - b > 1 && pad(s[b])) ++b;
  while (e - b > 1 && pad(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// A whole number read the way the board's own tools read one: the value of the text,
// or the position (from 1) of the first character that stops it.
struct ValResult {
  int64_t value = 0;
  int errorAt = 0;
};
// On an error the value stays 0, so callers must look at errorAt before using it: "2400." gives
// value 0 and errorAt 5. Digits are added up without a range check, which suits the fields of at
// most five characters passed here.
ValResult val(std::string_view s) {
  ValResult r;
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  // Empty text or a lone sign has no digit to blame, so the error position is one past the end: 1
  // for "", 2 for "-".
  if (i >= s.size()) {
    r.errorAt = static_cast<int>(i) + 1;
    return r;
  }
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') {
      r.errorAt = static_cast<int>(i) + 1;
      return r;
    }
    v = v * 10 + (s[i] - '0');
  }
  r.value = negative ? -v : v;
  return r;
}

uint16_t le16(std::string_view b, size_t at) {
  // Low byte first: 0x2C, 0x01 gives 300. The casts to uint8_t keep bytes of 0x80 and above from
  // being sign-extended into the result. The caller must ensure that at + 1 is inside b.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Part of a line quoted in a refusal: printable, and short enough for one screen line.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  // The cast matters where char is signed: without it, bytes of 128 and above would compare as
  // negative and be replaced along with the control characters.
  for (char c : s.substr(0, 40)) out.push_back(static_cast<uint8_t>(c) < 32 ? '?' : c);
  if (s.size() > 40) out += "...";
  return out + "\"";
}

DropFileResult refuse(const char* file, int line, const std::string& why) {
  DropFileResult r;
  r.accepted = false;
  r.refusal = std::string(file) + ", line " + std::to_string(line) + ": " + why;
  return r;
}

// A number field of DOOR32.SYS or DOOR.SYS, which must hold a number.
bool requiredNumber(const DropLines& lines, int n, int64_t& value) {
  // Unlike fieldNumber, this reports failure instead of giving 0, so the reader can name the bad
  // line in its refusal.
  return parseWhole(trimBlanks(lines[static_cast<size_t>(n)]), std::numeric_limits<int32_t>::min(),
                    std::numeric_limits<int32_t>::max(), value);
}

int64_t clampTo(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, hi); }

}  // namespace

double mbfToDouble(const uint8_t bytes[4]) {
  const int exponent = bytes[3];
  if (exponent == 0) return 0.0;
  // The sign bit is masked off here, since it sits where the implied leading 1 would be. Bytes 00
  // 00 20 84 (hex) give mantissa 2097152, fraction 1.25 and exponent 132, so the value is 1.25 x
  // 2^3 = 10.
  const uint32_t mantissa = (static_cast<uint32_t>(bytes[2] & 0x7F) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[0];
  const double fraction = 1.0 + static_cast<double>(mantissa) / 8388608.0;  // 1.m
  const double value = std::ldexp(fraction, exponent - 129);
  return (bytes[2] & 0x80) ? -value : value;
}

std::string dorInfoFileName(const std::string& firstArgument) {
  if (firstArgument.find('/') != std::string::npos || firstArgument.find("..") != std::string::npos) return {};
  // Argument "1" gives "DORINFO1.DEF".
  return "DORINFO" + firstArgument + ".DEF";
}

DropFileResult readDorInfo(std::string_view text, const std::string& firstArgument, DoorState& st) {
  const DropLines lines(text);
  st.nodeNumber = static_cast<int32_t>(wholeOrZero(firstArgument, 0, std::numeric_limits<int32_t>::max()));

  st.comPort = portDigit(lines[4], 4);
  if (st.comPort == 0) st.localMode = true;

  // "9600 BAUD,N,8,1": the text before BAUD without the character in front of it.
  const std::string speedLine = upperAscii(lines[5]);
  const size_t baud = speedLine.find("BAUD");
  // With BAUD at index 5 in "9600 BAUD,N,8,1", the first four characters, "9600", remain. Without
  // the word, the last character of the line is dropped; the zero tests keep the subtraction from
  // wrapping round.
  std::string speed = baud == std::string::npos ? speedLine.substr(0, speedLine.empty() ? 0 : speedLine.size() - 1)
                                                : speedLine.substr(0, baud == 0 ? 0 : baud - 1);
  if (!speed.empty() && speed[0] == ' ') speed.erase(0, 1);
  // A bare "LOCAL" line has just lost its last character above, so the shortened form must match
  // as well.
  if (speed == "LOCA" || speed == "LOCAL") {
    st.baudRate = 0;
  } else {
    st.baudRate = fieldSpeed(speed);
  }
  if (st.baudRate == 0) st.localMode = true;

  st.userFirstName = cut(lines[7], kNameWidth);
  st.userLastName = cut(lines[8], kNameWidth);

  std::string graphics = lines[10];
  if (!graphics.empty() && graphics[0] == ' ') graphics.erase(0, 1);
  while (!graphics.empty() && graphics.back() == ' ') graphics.pop_back();
  // The upper limit leaves room for the 2 that may be added below: 32765 + 2 is the largest
  // int16_t.
  const int64_t g = wholeOrZero(graphics, -32768, 32765);
  // The file's value is shifted to the door's scale: 2 becomes 3 (ANSI) by default, and with
  // colourIsOne a 1 already does.
  st.graphicsMode = static_cast<int16_t>(g + (st.colourIsOne ? 2 : 1));

  st.accessLevel = field16(lines[11]);
  st.minutesAllowed = field16(lines[12]);
  return {};
}

DropFileResult readPcBoard14(std::string_view b, DoorState& st) {
  DropFileResult r;
  if (b.size() < kPcbRecord) {
    r.accepted = false;
    r.refusal = "PCBoard.Sys is shorter than one record";
    return r;
  }
  const char graphics = b[11];
  st.graphicsMode = graphics == 'Y' ? 3 : 1;  // "N", "7" and anything unknown: plain text

  const char portChar = b[125];
  st.comPort = portChar >= '0' && portChar <= '9' ? portChar - '0' : 0;
  r.shown.push_back(std::string("      Port:") + portChar + " - " + std::to_string(st.comPort));

  std::string speed(b.substr(18, 5));
  // A blank in the fifth place becomes a character that stops val at position 5, which the retry
  // below accepts. "2400 " becomes "2400.", fails at 5, and is read again as "2400"; "19200" is
  // read whole at the first try.
  if (speed[4] == ' ') speed[4] = '.';
  ValResult v = val(speed);
  if (v.errorAt == 5) v = val(speed.substr(0, 4));
  // Text that is still not a number, such as "Local", clears both port and speed, and the test at
  // the end then selects local mode.
  if (v.errorAt != 0) {
    st.comPort = 0;
    st.baudRate = 0;
  } else {
    int64_t rate = v.value;
    if (rate == 120) rate = 1200;
    if (rate == 240) rate = 2400;
    st.baudRate = static_cast<int32_t>(clampTo(rate, 0, std::numeric_limits<int32_t>::max()));
  }
  r.shown.push_back("      Baud:" + speed.substr(0, 4) + " - " + std::to_string(st.baudRate) + " Err:" +
                    std::to_string(v.errorAt));

  st.userFirstName = cut(upperAscii(trimRecordName(b.substr(25, 15))), kNameWidth);
  // The first name has its own field, so this full name serves only for the last name: everything
  // after its first blank, or all of it when there is none.
  const std::string full = trimRecordName(b.substr(84, 25));
  const size_t blank = full.find(' ');
  st.userLastName = cut(upperAscii(blank == std::string::npos ? full : trimRecordName(full.substr(blank + 1))), kNameWidth);

  st.minutesAllowed = static_cast<int16_t>(le16(b, 109));
  r.shown.push_back("  Time Left:" + std::to_string(st.minutesAllowed));

  st.accessLevel = 50;
  // This has to follow the speed parsing, which can reset the port to 0.
  if (st.baudRate == 0 || st.comPort == 0) st.localMode = true;
  return r;
}

DropFileResult readPcBoard12(std::string_view b, DoorState& st) {
  DropFileResult r;
  if (b.size() < kPcbRecord) {
    r.accepted = false;
    r.refusal = "PCBOARD.SYS is shorter than one record";
    return r;
  }
  switch (b[10]) {
    case '1': st.baudRate = 1200; break;
    case '2': st.baudRate = 2400; break;
    case '4': st.baudRate = 4800; break;
    case '9': st.baudRate = 9600; break;
    case 'L': st.localMode = true; break;
    default: st.baudRate = 300; break;
  }
  splitSquashed(b.substr(14, 25), st.userFirstName, st.userLastName);
  st.graphicsMode = b[57] == '0' ? 1 : 3;

  uint8_t raw[3][4];
  // The record is viewed as char, so the three singles are copied into byte arrays for
  // mbfToDouble. They lie next to each other at offsets 72, 76 and 80.
  for (int k = 0; k < 3; ++k) std::memcpy(raw[k], b.data() + 72 + 4 * k, 4);
  const double a = mbfToDouble(raw[0]), bb = mbfToDouble(raw[1]), c = mbfToDouble(raw[2]);
  // The first two values are added and the third is taken away, all in seconds: 3600 + 36000 -
  // 37800 leaves 1800, which is 30 minutes.
  const double minutes = std::round((bb + a - c) / 60.0);
  // More than 255 minutes is held at 255; a negative remainder means no time left.
  st.minutesAllowed = static_cast<int16_t>(minutes > 255.0 ? 255 : minutes < 0.0 ? 0 : minutes);
  st.accessLevel = 0;
  return r;
}

int16_t minutesFromSeconds(std::string_view text) {
  const std::string t = trimBlanks(text);
  double seconds = 0;
  const char* begin = t.data();
  const char* end = t.data() + t.size();
  // std::from_chars does not accept a leading plus sign, so it is stepped over first.
  if (begin != end && *begin == '+') ++begin;
  const auto res = std::from_chars(begin, end, seconds, std::chars_format::fixed);
  // Text that does not start with a number, or a number too large for a double, yields 0.
  // Characters after a valid number are ignored.
  if (res.ec != std::errc() || !std::isfinite(seconds)) return 0;
  // Halves round away from zero: "5430" is 90.5 minutes and gives 91, while "29" gives 0.
  const double minutes = std::round(seconds / 60.0);
  if (!(minutes > 0)) return 0;
  return static_cast<int16_t>(minutes > 32767.0 ? 32767 : minutes);
}

DropFileResult readChainTxt(std::string_view text, DoorState& st) {
  const DropLines lines(text);
  splitName(lines[2], st.userFirstName, st.userLastName);
  st.accessLevel = field16(lines[11]);
  // Only "0" selects plain text; a blank or missing line counts as ANSI.
  if (trimBlanks(lines[14]) != "0") {
    st.graphicsMode = 3;
  } else {
    st.graphicsMode = 1;
  }
  if (trimBlanks(lines[15]) == "0") st.localMode = true;
  st.minutesAllowed = minutesFromSeconds(lines[16]);
  st.baudRate = fieldSpeed(lines[20]);
  st.comPort = fieldPort(lines[21]);
  st.bbsName = cut(lines[22], 70);
  splitSquashed(lines[23], st.sysopFirstName, st.sysopLastName);
  return {};
}

DropFileResult readInfoBbs(std::string_view text, DoorState& st) {
  const DropLines lines(text);
  splitName(lines[1], st.userFirstName, st.userLastName);
  st.baudRate = fieldSpeed(lines[2]);
  st.comPort = fieldPort(lines[3]);
  st.accessLevel = field16(lines[4]);
  if (trimBlanks(upperAscii(lines[5])) == "TRUE") st.localMode = true;
  st.minutesAllowed = field16(lines[7]);
  st.graphicsMode = lines[8] == "TRUE" ? 3 : 1;
  return {};
}

DropFileResult readCallInfoBbs(std::string_view text, DoorState& st) {
  const DropLines lines(text);
  splitName(lines[1], st.userFirstName, st.userLastName);
  st.accessLevel = field16(lines[4]);
  st.minutesAllowed = field16(lines[5]);
  st.graphicsMode = trimBlanks(upperAscii(lines[6])) == "COLOR" ? 3 : 1;
  if (trimBlanks(upperAscii(lines[28])) != "REMOTE") st.localMode = true;
  st.comPort = portDigit(lines[29], 4);
  st.baudRate = fieldSpeed(lines[31]);
  return {};
}

void readCommandLine(const std::vector<std::string>& args, DoorState& st) {
  // A missing argument reads as empty text and so counts as 0; with no arguments the port is 0 and
  // the session is local.
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
  st.nodeNumber = 1;
  st.comPort = static_cast<int>(wholeOrZero(arg(0), 0, 255));
  st.baudRate = static_cast<int32_t>(wholeOrZero(arg(1), 0, std::numeric_limits<int32_t>::max()));
  st.minutesAllowed = static_cast<int16_t>(wholeOrZero(arg(2), -32768, 32767));
  st.userFirstName.clear();
  st.userLastName.clear();
  if (st.comPort == 0) st.localMode = true;
  st.graphicsMode = 3;
  st.accessLevel = 255;
}

DropFileResult readDoor32Sys(std::string_view text, DoorState& st, const HandleCheck& handleIsOpen) {
  static constexpr const char* kFile = "DOOR32.SYS";
  const DropLines lines(text);
  int64_t number[12] = {};
  for (int n : {1, 2, 3, 5, 8, 9, 10, 11}) {
    if (!requiredNumber(lines, n, number[n])) return refuse(kFile, n, quoted(lines[static_cast<size_t>(n)]) + " is not a number");
  }
  const int64_t commType = number[1];
  if (commType < 0 || commType > 2)
    return refuse(kFile, 1, "comm type " + std::to_string(commType) + " is not 0 (local), 1 (serial) or 2 (telnet)");
  const int64_t handle = number[2];
  if (commType != 0 && (handle < 0 || !handleIsOpen || !handleIsOpen(static_cast<int>(handle))))
    return refuse(kFile, 2, "handle " + std::to_string(handle) + " is not an open descriptor");
  const std::string name = trimBlanks(lines[6]);
  if (name.empty()) return refuse(kFile, 6, "the user's name is empty");

  if (commType == 0) {
    st.localMode = true;
    st.comPort = 0;
  } else {
    st.lineKind = commType == 1 ? LineKind::Serial : LineKind::Socket;
    st.lineHandle = static_cast<int>(handle);
    st.telnet = commType == 2;
    // Port 0 means no port, so a line that arrives as a handle gets port 1 to count as present.
    st.comPort = 1;
  }
  st.baudRate = static_cast<int32_t>(clampTo(number[3], 0, std::numeric_limits<int32_t>::max()));
  splitName(name, st.userFirstName, st.userLastName);
  // The check above allows the full 32-bit range, so the value is clamped before narrowing; a
  // plain cast would turn 70000 into 4464 instead of 32767.
  st.accessLevel = static_cast<int16_t>(clampTo(number[8], -32768, 32767));
  st.minutesAllowed = static_cast<int16_t>(clampTo(number[9], -32768, 32767));
  st.graphicsMode = number[10] >= 1 ? 3 : 1;
  st.nodeNumber = static_cast<int32_t>(clampTo(number[11], 0, std::numeric_limits<int32_t>::max()));
  return {};
}

DropFileResult readDoorSys(std::string_view text, DoorState& st, const HandleCheck& handleIsOpen) {
  static constexpr const char* kFile = "DOOR.SYS";
  const DropLines lines(text);

  // Line 1: COMn:, COM0: (local), COM0:STDIO or COM0:SOCKETn.
  std::string port = upperAscii(trimBlanks(lines[1]));
  const std::string badPort = quoted(lines[1]) + " is not COMn:, COM0:, COM0:STDIO or COM0:SOCKETn";
  if (port.rfind("COM", 0) != 0) return refuse(kFile, 1, badPort);
  port.erase(0, 3);
  const size_t colon = port.find(':');
  // Without a colon, find returns npos and substr takes everything, so "COM2" is accepted just
  // like "COM2:".
  const std::string number = port.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : port.substr(colon + 1);
  int64_t n = 0;
  // A sign is refused even when the value is in range, so "COM+2:" is not a port.
  if (!parseWhole(number, 0, 255, n) || number[0] == '+' || number[0] == '-') return refuse(kFile, 1, badPort);
  LineKind kind = LineKind::ComPort;
  int64_t socket = -1;
  // Only port 0 may carry a suffix. "COM0:" without one stays a ComPort with n = 0, which becomes
  // local mode below.
  if (n > 0) {
    if (!rest.empty()) return refuse(kFile, 1, badPort);
  } else if (rest == "STDIO") {
    kind = LineKind::Stdio;
  } else if (rest.rfind("SOCKET", 0) == 0) {
    if (!parseWhole(rest.substr(6), 0, std::numeric_limits<int32_t>::max(), socket)) return refuse(kFile, 1, badPort);
    if (!handleIsOpen || !handleIsOpen(static_cast<int>(socket)))
      return refuse(kFile, 1, "socket " + std::to_string(socket) + " is not an open descriptor");
    kind = LineKind::Socket;
  } else if (!rest.empty()) {
    return refuse(kFile, 1, badPort);
  }

  int64_t value[20] = {};
  for (int k : {2, 4, 15, 19}) {
    if (!requiredNumber(lines, k, value[k])) return refuse(kFile, k, quoted(lines[static_cast<size_t>(k)]) + " is not a number");
  }
  const std::string name = trimBlanks(lines[10]);
  if (name.empty()) return refuse(kFile, 10, "the user's name is empty");

  // Every check has passed by now; keep new refusals above this point so that a refused file never
  // leaves the state half filled.
  st.lineKind = kind;
  if (kind == LineKind::ComPort) {
    st.comPort = static_cast<int>(n);
    if (n == 0) st.localMode = true;
  } else {
    st.comPort = 1;
    if (kind == LineKind::Socket) {
      st.lineHandle = static_cast<int>(socket);
      st.telnet = true;
    }
  }
  st.baudRate = static_cast<int32_t>(clampTo(value[2], 0, std::numeric_limits<int32_t>::max()));
  st.nodeNumber = static_cast<int32_t>(clampTo(value[4], 0, std::numeric_limits<int32_t>::max()));
  splitName(name, st.userFirstName, st.userLastName);
  st.accessLevel = static_cast<int16_t>(clampTo(value[15], -32768, 32767));
  st.minutesAllowed = static_cast<int16_t>(clampTo(value[19], -32768, 32767));
  st.graphicsMode = upperAscii(trimBlanks(lines[20])) == "GR" ? 3 : 1;
  return {};
}

}  // namespace vx
