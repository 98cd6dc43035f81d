/*
 * Runs the terminal's end of the link. serviceLine hands over waiting bytes one at a time:
 * ordinary bytes go to the display, while a start byte leads to a handler that reads the rest of
 * its packet from the line, waiting if it must. Handlers share the screen cache, the line table,
 * the last menu result and the game identity, which names the cache and line files. An identity
 * packet therefore has to come before the screens and lines it applies to, and a change of
 * identity drops what was cached in memory.
 */
#include "terminal/TerminalLink.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

#include "terminal/LinkProtocol.h"
#include "terminal/ScreenBox.h"
#include "terminal/Xmodem.h"

namespace vx {

namespace {
using namespace link;

constexpr char kInvitation[] = "[ZELINK ";
constexpr size_t kInvitationLength = sizeof kInvitation - 1;
constexpr int kMessageRowTop = 11, kMessageRowBottom = 13;
// With its frame and blanks, a text of 75 makes a box 79 columns wide, which fits the screen.
constexpr size_t kMessageMaxLength = 75;
constexpr int kLineLength = 80;

// Binary mode matters: the checksum and length must cover the exact bytes on disk.
std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parts are not padded: 3725 gives "1:2:5".
std::string clockText(int seconds) {
  return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60 % 60) + ":" + std::to_string(seconds % 60);
}

std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The four-iterator form of equal also compares lengths, so a name that is only a prefix of the
// other does not match.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
  });
}
}  // namespace

TerminalLink::TerminalLink(TerminalLinkServices services) : s_(std::move(services)) {}

// Appends to a bounded log; the oldest lines go first.
void TerminalLink::event(const std::string& line) {
  events_.push_back(line);
  while (events_.size() > kEventLogLines) events_.pop_front();
}

// Flushes at once, since the door may be waiting for this one byte.
void TerminalLink::reply(uint8_t byte) {
  s_.line.send(byte);
  s_.line.flush();
}

// The common way out of a bad or broken packet: counts an error and tells the door with CAN.
// Handlers return right after it.
void TerminalLink::abandon() {
  counters_.errors++;
  reply(kCan);
}

void TerminalLink::shown(const std::string& bytes) {
  for (char c : bytes) s_.display.show(static_cast<uint8_t>(c));
}

// Takes one byte of a packet, waiting up to the time set for the line speed. Each call starts its
// own deadline, so a long packet may take longer in total as long as no single gap is too long.
bool TerminalLink::get(uint8_t& byte) {
  int b = s_.line.receive();
  if (b < 0) {
    // Anything still queued must go out first, or the door might never send the byte awaited here.
    s_.line.flush();
    const int64_t deadline = s_.clock.monotonicMs() + int64_t{terminalByteSeconds(s_.line.speed())} * 1000;
    for (;;) {
      b = s_.line.receive();
      if (b >= 0) break;
      // Asked only after a failed receive, so bytes that arrived before the line dropped are still
      // delivered.
      if (!s_.line.carrier()) return false;
      const int64_t left = deadline - s_.clock.monotonicMs();
      if (left <= 0) return false;
      // Short naps let a new byte or a lost carrier be noticed within about 100 ms, and the last
      // nap ends at the deadline.
      s_.waiter.idle(static_cast<int>(std::min<int64_t>(left, 100)));
    }
  }
  byte = static_cast<uint8_t>(b);
  return true;
}

// Reads a value that is sent twice as its own check. Both bytes are consumed before they are
// compared, and value is set only on Ok. Callers answer a Timeout with CAN but leave a Mismatch
// without a reply.
TerminalLink::Doubled TerminalLink::getDoubled(uint8_t& value) {
  uint8_t first, second;
  if (!get(first) || !get(second)) return Doubled::Timeout;
  if (first != second) return Doubled::Mismatch;
  value = first;
  return Doubled::Ok;
}

// Reads the byte that ends a packet; false means that none arrived in time.
bool TerminalLink::closePacket() {
  uint8_t b;
  if (!get(b)) return false;
  if (b != kEot) {
    counters_.errors++;
    reply(kCan);
  }
  return true;
}

void TerminalLink::handleByte(uint8_t byte) {
  // Packets are taken even while link mode is off, because it is an identity packet that turns the
  // mode on.
  if (byte == kSoh) {
    handlePacket();
    return;
  }
  if (!linkMode_) {
    watch_ += static_cast<char>(byte);
    // Keeps a sliding window of the last 8 bytes, so the invitation is found even when it arrives
    // in pieces or follows other text.
    if (watch_.size() > kInvitationLength) watch_.erase(0, watch_.size() - kInvitationLength);
    if (watch_ == kInvitation) {
      // This only answers the invitation; linkMode_ stays off until setGameId runs.
      s_.line.send(std::string_view("ZELINKON\r"));
      s_.line.flush();
      watch_.clear();
    }
  }
  s_.display.show(byte);
}

// Empties the line without waiting. A handler may itself take many bytes, so one turn of the loop
// can consume a whole packet.
void TerminalLink::serviceLine() {
  for (int b = s_.line.receive(); b >= 0; b = s_.line.receive()) handleByte(static_cast<uint8_t>(b));
}

// The letter after the start byte selects the handler. Each handler must read exactly the bytes of
// its own packet, otherwise the remainder would be shown as text.
void TerminalLink::handlePacket() {
  uint8_t letter;
  if (!get(letter)) {
    abandon();
    return;
  }
  switch (letter) {
    case 'T': packetTest(); break;
    case 'D': packetDisplay(); break;
    case 'S': packetReceive(false); break;
    case 'Z': packetReceive(true); break;
    case 'M': packetMessage(); break;
    case 'F': packetColour(false); break;
    case 'B': packetColour(true); break;
    case 'U': packetTime(); break;
    case 'H': packetHelp(); break;
    case 'W': packetLine(false); break;
    case 'L': packetLine(true); break;
    case 'V':
      statusText_ = "Ver ID";
      event("Version ID requested: " + std::to_string(kVersion));
      reply(kVersion);
      break;
    case 'I':
      statusText_ = "Reli";
      event("Reliability requested");
      reply(options_);
      break;
    case 'A': packetCheckFile(); break;
    case 'X': packetXmodem(); break;
    case 'O': packetOff(); break;
    case '1':
      statusText_ = "MEXT";
      event("Menu exit num requested");
      // This and the other menu queries answer from the last menu that finished, so they can be
      // asked in any order afterwards.
      reply(static_cast<uint8_t>(menu_.chosen));
      break;
    case '2':
      statusText_ = "MDTA";
      event("Menu exit data requested");
      reply(menu_.options);
      break;
    case '4': packetMenuValue(); break;
    case '3':
      statusText_ = "MDTA";
      event("Process OK requested");
      reply(s_.display.windowOpen() ? kNak : kAck);
      break;
    case 'N': packetMenu(); break;
    default: abandon(); break;
  }
}

// --- screens ---

std::filesystem::path TerminalLink::cacheFile(int n) const { return s_.directory / (gameId_ + "." + std::to_string(n)); }

// Replaces the memory copy of a screen if it fits the limit; otherwise the screen is left without
// one. bytes must not refer to the cached copy itself, which is dropped before the new one is
// stored.
void TerminalLink::keepInMemory(int n, const std::string& bytes) {
  Screen& screen = cache_[static_cast<size_t>(n)];
  const size_t old = screen.bytes ? screen.bytes->size() : 0;
  // The old copy is taken off before the test. With a limit of 1000 and 900 in use, 200 of them by
  // this screen, a new one of 250 fits: 700 + 250 = 950.
  memoryUsed_ -= old;
  screen.bytes.reset();
  if (memoryUsed_ + bytes.size() <= s_.memoryLimit) {
    screen.bytes = bytes;
    memoryUsed_ += bytes.size();
  }
}

void TerminalLink::storeScreen(int n, const std::string& bytes) {
  Screen& screen = cache_[static_cast<size_t>(n)];
  if (bytes.size() > kFileCacheThreshold) {
    std::ofstream out(cacheFile(n), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test brings out errors that appear only when buffered data is written.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(cacheFile(n), ec);  // never leave half a screen behind
    }
  }
  screen.known = true;
  screen.crc = linkCrc(bytes);
  screen.length = bytes.size();
  keepInMemory(n, bytes);
}

// Takes a screen from its file and works out its checksum and length from the bytes read, so they
// describe what is really on disk.
bool TerminalLink::loadScreenFile(int n, bool keep) {
  const auto bytes = readFile(cacheFile(n));
  if (!bytes) return false;
  Screen& screen = cache_[static_cast<size_t>(n)];
  screen.known = true;
  screen.crc = linkCrc(*bytes);
  screen.length = bytes->size();
  if (keep) keepInMemory(n, *bytes);
  return true;
}

// A memory copy is enough; otherwise the cache file decides. The range check protects the index
// into the cache.
bool TerminalLink::holdsScreen(int n) {
  if (n < 0 || n > 255) return false;
  if (cache_[static_cast<size_t>(n)].bytes) return true;
  std::error_code ec;
  return std::filesystem::is_regular_file(cacheFile(n), ec);
}

// Tells the door whether a screen with the same checksum is already here, so that it need not be
// sent again. ACK means held, NAK means missing or different.
void TerminalLink::packetTest() {
  statusText_ = "Bad Test";
  uint8_t n, lo, hi, z1, z2;
  const Doubled d = getDoubled(n);
  if (d == Doubled::Mismatch) return;
  // The chain reads in wire order. z1 and z2 are not used, but they have to be consumed to reach
  // the end of the packet.
  if (d == Doubled::Timeout || !get(lo) || !get(hi) || !get(z1) || !get(z2) || !closePacket()) {
    abandon();
    return;
  }
  // Low byte first: FCh, 7Eh makes 7EFCh.
  const uint16_t crc = static_cast<uint16_t>(lo | (hi << 8));
  Screen& screen = cache_[n];
  // The first question about a screen may be answered from a file already on disk, which is then
  // also kept in memory if it fits.
  if (!screen.known) loadScreenFile(n, true);
  const bool held = screen.known && screen.crc == crc;
  reply(held ? kAck : kNak);
  counters_.test.count++;
  if (held) counters_.test.bytes += static_cast<long>(screen.length);
  statusText_ = "Test #" + std::to_string(n) + (held ? " T" : " F");
  event("Test packet #" + std::to_string(n) + (held ? " TRUE" : " FALSE"));
}

// Shows a screen that is already held. The answer goes out before the screen is drawn, so the door
// learns at once whether it must send the screen itself.
void TerminalLink::packetDisplay() {
  statusText_ = "Bad disp";
  uint8_t n;
  const Doubled d = getDoubled(n);
  if (d == Doubled::Mismatch) return;
  if (d == Doubled::Timeout || !closePacket()) {
    abandon();
    return;
  }
  Screen& screen = cache_[n];
  const bool inMemory = screen.bytes.has_value();
  const bool held = inMemory || holdsScreen(n);
  reply(held ? kAck : kNak);
  if (!held) {
    statusText_ = "Disp #" + std::to_string(n);
    event("Displayed packet #" + std::to_string(n) + " Length=0");
    return;
  }
  std::string bytes;
  if (inMemory) {
    bytes = *screen.bytes;
  } else {
    const auto file = readFile(cacheFile(n));
    if (file) {
      bytes = *file;
      screen.known = true;
      screen.crc = linkCrc(bytes);
      screen.length = bytes.size();
      // A screen read from its file moves into memory, which spares the disk next time if there is
      // room.
      keepInMemory(n, bytes);
    }
  }
  shown(bytes);
  counters_.display.count++;
  counters_.display.bytes += static_cast<long>(bytes.size());
  statusText_ = "Disp #" + std::to_string(n);
  event("Displayed packet #" + std::to_string(n) + " Length=" + std::to_string(bytes.size()) + (inMemory ? " RAM" : ""));
}

// Receives a screen, with display also showing it while it arrives. Number and length are sent
// doubled, and nothing is stored until all bytes and the closing byte have been read.
void TerminalLink::packetReceive(bool display) {
  statusText_ = display ? "Bad RcDs" : "Bad recv";
  uint8_t n, lo, hi;
  Doubled d = getDoubled(n);
  if (d == Doubled::Ok) d = getDoubled(lo);
  if (d == Doubled::Ok) d = getDoubled(hi);
  if (d == Doubled::Mismatch) return;
  if (d == Doubled::Timeout) {
    abandon();
    return;
  }
  // Low byte first, so 00h, 02h means 512 bytes; the largest length is 65535.
  const size_t length = static_cast<size_t>(lo | (hi << 8));
  std::string bytes;
  bytes.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint8_t b;
    if (!get(b)) {
      abandon();  // a screen that broke off is never kept
      return;
    }
    bytes += static_cast<char>(b);
    // Shown before the packet is known to be complete, so a transfer that breaks off leaves its
    // first part on the display.
    if (display) s_.display.show(b);
  }
  if (!closePacket()) {
    abandon();
    return;
  }
  bool accepted = true;
  if (n == kIdentityScreen) {
    // The game names the terminal's files after itself: only a bare name is taken.
    accepted = isBareGameId(bytes);
    if (accepted) setGameId(bytes);
  } else if (n == kUniverseScreen) {
    if (bytes.size() >= 2) {
      // High byte first, unlike the packet length: 3, 232 gives 1000. A payload shorter than two
      // bytes leaves the old number in place.
      universe_ = static_cast<uint8_t>(bytes[0]) * 256 + static_cast<uint8_t>(bytes[1]);
      s_.display.universeSize(universe_);
    }
  } else {
    storeScreen(n, bytes);
  }
  if (!accepted) {
    abandon();
    event("Refused game name");
    return;
  }
  // Sent only after storing, so the door does not go on before the screen is in the cache.
  reply(kAck);
  Tally& tally = display ? counters_.receiveDisplay : counters_.receive;
  tally.count++;
  tally.bytes += static_cast<long>(length);
  const std::string number = std::to_string(n), len = std::to_string(length);
  if (display) {
    statusText_ = "RcDs #" + number;
    event("Received/Displayed packet #" + number + " Length=" + len + ")");
  } else {
    statusText_ = "Recv #" + number;
    event("Received packet #" + number + " Length=" + len);
  }
}

// Switches to a game and turns link mode on. Repeating the current identity keeps the cached
// screens and the line table.
void TerminalLink::setGameId(const std::string& id) {
  if (id != gameId_) {
    // Another game: its screens and lines are not this one's.
    for (Screen& screen : cache_) screen = Screen{};
    memoryUsed_ = 0;
    // The next line packet then reads the table of the new game.
    tableLoaded_ = false;
    lineTable_.clear();
  }
  gameId_ = id;
  const bool wasActive = linkMode_;
  linkMode_ = true;
  watch_.clear();
  // gameId_ and linkMode_ are already set, so the display is told about a finished change.
  s_.display.gameIdentified(gameId_);
  if (!wasActive) s_.display.linkModeChanged(true);
}

// --- messages, colours, time, help topic ---

void TerminalLink::packetMessage() {
  statusText_ = "Bad Msg";
  // z1 and z2 are read only to stay in step with the packet.
  uint8_t kind, length, z1, z2;
  Doubled d = getDoubled(kind);
  if (d == Doubled::Ok) d = getDoubled(length);
  if (d == Doubled::Mismatch) return;
  if (d == Doubled::Timeout || !get(z1) || !get(z2)) {
    abandon();
    return;
  }
  std::string text;
  for (int i = 0; i < length; ++i) {
    uint8_t b;
    if (!get(b)) {
      abandon();
      return;
    }
    text += static_cast<char>(b);
  }
  if (!closePacket()) {
    abandon();
    return;
  }
  // Answered before the box opens, because the box may stay up until the user presses a key.
  reply(kAck);
  counters_.message.count++;
  counters_.message.bytes += length;
  statusText_ = "Msg #" + std::to_string(kind);
  event("Displayed Message #" + std::to_string(kind) + " Length=" + std::to_string(length) + ")");
  // The message is counted and logged even if it is not shown. A text too long for the box is
  // replaced by question marks.
  if (!s_.display.displayHeld() && !s_.display.windowOpen()) showMessageBox(text.size() <= kMessageMaxLength ? text : "????");
}

void TerminalLink::showMessageBox(const std::string& text) {
  const TextScreen::Snapshot saved = s_.screen.snapshot();
  useWholeScreen(s_.screen);
  const int width = static_cast<int>(text.size()) + 4;
  // Centred, counting from column 1: a text of 10 gives width 14 and left 34, so the box ends at
  // column 47.
  const int left = (TextScreen::kColumns - width) / 2 + 1;
  const LinkWindowColours& c = s_.colours;
  drawBox(s_.screen, left, kMessageRowTop, left + width - 1, kMessageRowBottom, kSingleBox,
          colourAttr(c.messageBorderFore, c.messageBorderBack), colourAttr(c.messageFore, c.messageBack));
  putText(s_.screen, left + 2, kMessageRowTop + 1, text, colourAttr(c.messageFore, c.messageBack));
  // Until a key or the next byte from the line (which stays for the main loop).
  for (;;) {
    if (s_.keys.keyWaiting()) {
      // An extended key is a 0 followed by a scan code; both are taken, so the second does not
      // turn up later as typed input.
      if (s_.keys.readKey() == 0 && s_.keys.keyWaiting()) s_.keys.readKey();
      break;
    }
    if (s_.line.byteWaiting() || !s_.line.carrier()) break;
    s_.line.flush();
    s_.waiter.idle(100);
  }
  s_.screen.restore(saved);
}

// A colour packet is just the letter and one byte: it has no closing byte and gets no reply.
void TerminalLink::packetColour(bool background) {
  statusText_ = background ? "Bad bgnd" : "Bad fgnd";
  uint8_t colour;
  if (!get(colour)) {
    abandon();
    return;
  }
  const std::string c = std::to_string(colour);
  if (background) {
    s_.display.setBackground(colour);
    counters_.background++;
    statusText_ = "Bgnd " + c;
    event("Set background " + c);
  } else {
    s_.display.setForeground(colour);
    counters_.foreground++;
    statusText_ = "Fgnd " + c;
    event("Set foreground " + c);
  }
}

// Nine bytes: start time, minutes allowed, the door's present time and a credit. The packet is
// stored whole or not at all, and a good one gets no reply.
void TerminalLink::packetTime() {
  statusText_ = "Bad time";
  uint8_t b[9];
  for (uint8_t& byte : b)
    if (!get(byte)) {
      abandon();
      return;
    }
  if (!closePacket()) {
    abandon();
    return;
  }
  TimePacket t;
  t.start = b[0] * 3600 + b[1] * 60 + b[2];
  t.minutesAllowed = b[3];
  t.doorNow = b[4] * 3600 + b[5] * 60 + b[6];
  // Signed, high byte first: FFh, FBh is a credit of -5 minutes.
  t.credit = static_cast<int16_t>(static_cast<uint16_t>(b[7] << 8 | b[8]));
  // The monotonic clock measures the time since arrival, so setting the local clock does not alter
  // the remaining time.
  t.receivedMs = s_.clock.monotonicMs();
  time_ = t;
  statusText_ = "Time ";
  event("Time " + clockText(t.start) + "  " + clockText(t.doorNow));
}

// Seconds left in the call, never below 0, or nothing before the first time packet.
std::optional<int> TerminalLink::remainingSeconds() {
  if (!time_) return std::nullopt;
  const int64_t since = (s_.clock.monotonicMs() - time_->receivedMs) / 1000;
  int64_t doorNow = time_->doorNow;
  if (doorNow < time_->start) doorNow += 86400;  // the call went past midnight
  // Start 23:50, door time 0:10 and 60 minutes without credit: 3600 + 85800 - 87000 leaves 2400
  // seconds when the packet arrives.
  const int64_t left = int64_t{time_->minutesAllowed} * 60 + int64_t{time_->credit} * 60 + time_->start - (doorNow + since);
  return static_cast<int>(std::max<int64_t>(0, left));
}

// The door's time of day carried forward by the time passed here. Only hour, minute and second are
// set, since the packet carries no date.
std::optional<DateTime> TerminalLink::hostTime() {
  if (!time_) return std::nullopt;
  const int64_t since = (s_.clock.monotonicMs() - time_->receivedMs) / 1000;
  // Wraps at midnight: 86390 plus 20 seconds gives 10, shown as 0:00:10.
  const int64_t seconds = (time_->doorNow + since) % 86400;
  DateTime t;
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

void TerminalLink::packetHelp() {
  statusText_ = "Bad Help";
  uint8_t code;
  if (!get(code)) {
    abandon();
    return;
  }
  helpTopic_ = code;
  statusText_ = "Help " + std::to_string(code);
  event("Update Con Help " + std::to_string(code));
}

// --- numbered lines ---

void TerminalLink::loadLineTable() {
  // Set before the file is opened, so a missing table is not searched for again with each line
  // packet.
  tableLoaded_ = true;
  lineTable_.clear();
  auto text = readFile(s_.directory / (gameId_ + ".DEF"));
  if (!text) return;
  // A text file ends at its first character 26: the filling of the last Xmodem block.
  const size_t end = text->find('\x1A');
  if (end != std::string::npos) text->resize(end);
  size_t at = 0;
  bool header = true;
  while (at < text->size() && lineTable_.size() < static_cast<size_t>(kLineTableLines)) {
    size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(at, end - at);
    // Empty lines are kept as entries, because a line's number is its position.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (header) {
      header = false;
      continue;
    }
    // Longer lines are cut to the width of the screen.
    if (line.size() > static_cast<size_t>(kLineLength)) line.resize(kLineLength);
    lineTable_.push_back(std::move(line));
  }
}

// Shows one stored line by number, followed by a line break if lineEnd is set. A good packet gets
// no reply.
void TerminalLink::packetLine(bool lineEnd) {
  statusText_ = "Bad Line";
  uint8_t n, check;
  if (!get(n) || !get(check) || !closePacket()) {
    abandon();
    return;
  }
  if (check != static_cast<uint8_t>(n + (lineEnd ? 77 : 88))) {
    counters_.errors++;
    reply(kCan);
    event("CKS error");
    return;
  }
  if (!tableLoaded_) loadLineTable();
  // Lines are numbered from 1; a line the table does not hold shows nothing.
  if (n >= 1 && n <= lineTable_.size()) {
    shown(lineTable_[n - 1]);
    if (lineEnd) shown("\r\n");
  }
  statusText_ = "Line " + std::to_string(n);
  event("Display Line " + std::to_string(n));
}

// --- files ---

bool TerminalLink::readName(std::string& name, std::string& raw) {
  // Reads a fixed field of 12 characters, enough for eight, a dot and three. raw keeps the padding
  // because the checksums cover it; name is the field without trailing blanks.
  raw.clear();
  for (int i = 0; i < 12; ++i) {
    uint8_t b;
    if (!get(b)) return false;
    raw += static_cast<char>(b);
  }
  name = trimRight(raw);
  return true;
}

// Answers ACK if a file of exactly the announced size is already here, and remembers that size for
// the transfer that may follow.
void TerminalLink::packetCheckFile() {
  statusText_ = "Bad CSize";
  std::string name, raw;
  uint8_t size[4], sum;
  if (!readName(name, raw)) {
    abandon();
    return;
  }
  for (uint8_t& b : size)
    if (!get(b)) {
      abandon();
      return;
    }
  if (!get(sum) || !closePacket()) {
    abandon();
    return;
  }
  // The sum also covers the start byte and the letter, which were consumed earlier and have to be
  // put back in front.
  std::string summed = std::string{static_cast<char>(kSoh), 'A'} + raw;
  summed.append(reinterpret_cast<const char*>(size), 4);
  if (sum8(summed) != sum) {
    abandon();
    event("Cks error");
    return;
  }
  // Only a bare name in the terminal's own directory.
  if (!isBareFileName(name)) {
    abandon();
    event("Refused file name");
    return;
  }
  // Low byte first. The top byte is widened to unsigned before the shift, so sizes from 2 GB up do
  // not run into the sign bit of an int.
  const uint32_t announced = size[0] | (size[1] << 8) | (size[2] << 16) | (uint32_t{size[3]} << 24);
  announced_ = static_cast<long>(announced);
  std::error_code ec;
  const auto path = s_.directory / name;
  // ec is tested last so that it reflects file_size, which is not called unless the file exists.
  const bool same = std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) == announced && !ec;
  reply(same ? kAck : kNak);
  statusText_ = "CSiz " + name;
  event("Check file size " + name);
}

// Receives a file into the terminal's directory. Checksum and name are both checked before the
// ACK, which tells the door to start sending.
void TerminalLink::packetXmodem() {
  statusText_ = "Bad xmodem";
  uint8_t direction, sum;
  std::string name, raw;
  if (!get(direction) || !readName(name, raw) || !get(sum) || !closePacket()) {
    abandon();
    return;
  }
  const std::string summed = std::string{static_cast<char>(kSoh), 'X', static_cast<char>(direction)} + raw;
  // S is the one direction accepted.
  if (direction != 'S' || sum8(summed) != sum) {
    abandon();
    event("Cks error");
    return;
  }
  if (!isBareFileName(name)) {
    abandon();
    event("Refused file name");
    return;
  }
  reply(kAck);
  statusText_ = "Xmdm " + name;
  event("Xmodem " + name);
  Xmodem xmodem({s_.line, s_.clock, s_.waiter, &s_.keys, &s_.screen});
  // Blocks until the transfer ends; meanwhile the transfer code reads the line, not serviceLine.
  lastTransfer_ = xmodem.receive((s_.directory / name).string(), true, announced_, name);
  // The announced size holds for one transfer only; -1 stands for none.
  announced_ = -1;
  // A new line table replaces the one in use.
  if (sameNameIgnoringCase(name, gameId_ + ".DEF")) tableLoaded_ = false;
}

// Leaves link mode when the letter is followed by two F. No reply is sent, and the game identity
// and cached screens stay as they are.
void TerminalLink::packetOff() {
  uint8_t f1, f2;
  if (!get(f1) || !get(f2)) {
    abandon();
    return;
  }
  if (f1 != 'F' || f2 != 'F') {
    abandon();
    return;
  }
  const bool wasActive = linkMode_;
  linkMode_ = false;
  watch_.clear();
  statusText_ = "ZLOFF";
  event("Deactivate Zelink");
  // Reported only on a real change, as in setGameId.
  if (wasActive) s_.display.linkModeChanged(false);
}

// --- remote menus ---

void TerminalLink::packetMenu() {
  // Reads the whole packet before judging it, so that a bad one is consumed to its end. The sum
  // covers just the block, not the letters before it.
  uint8_t second, sum;
  if (!get(second)) {
    abandon();
    return;
  }
  RemoteMenuBytes block{};
  for (uint8_t& b : block)
    if (!get(b)) {
      abandon();
      return;
    }
  if (!get(sum) || !closePacket()) {
    abandon();
    return;
  }
  if (second != 'N' || sum8(block.data(), block.size()) != sum) {
    abandon();
    event("cks error");
    return;
  }
  reply(kAck);
  // Runs until the user leaves the menu or the carrier drops. The temporary block lives until this
  // call returns, which is as long as the menu needs it.
  const RemoteMenuResult result = runRemoteMenu(RemoteMenuBlock(block), s_.screen, s_.keys, s_.waiter, s_.colours,
                                                [this] { return s_.line.carrier(); });
  // After a lost line, the result of the previous menu stays in place.
  if (!result.finished) return;
  menu_ = result;
  // The first ACK confirmed the block; this second one tells the door that the user is done and
  // the results can be fetched.
  reply(kAck);
}

void TerminalLink::packetMenuValue() {
  uint8_t item;
  if (!get(item)) {
    abandon();
    return;
  }
  statusText_ = "MDTA";
  event("Menu exit data requested");
  const uint16_t value = menuValue(item);
  // High byte first, although the menu block stores values low byte first: 1000 goes out as 03h,
  // E8h.
  const uint8_t answer[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
  s_.line.send(answer, 2);
  s_.line.flush();
}

// Item numbers outside 1 to 8 give 0, so the door gets its two bytes whatever it asks for.
uint16_t TerminalLink::menuValue(int item) const {
  if (item < 1 || item > 8) return 0;
  return menu_.values[static_cast<size_t>(item - 1)];
}

}  // namespace vx
