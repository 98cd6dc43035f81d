/*
 * Talks to the player's terminal in short packets and decides when a code can stand in for text.
 * linkOn() comes first: it learns the terminal's version and options, which usable() and
 * sendLineCode() check later. Packets leave through send() and answers come back through
 * waitReply(), which also keeps keys that arrive in between for takeKey(). Between beginScreen()
 * and endScreen() output is collected instead of sent, and a non-zero screenNumber_ marks that
 * state. The file of numbered lines is kept apart from the link and survives reset().
 */
#include "terminal/DoorLink.h"

#include <algorithm>
#include <system_error>

#include "terminal/LinkProtocol.h"
#include "terminal/ScreenBox.h"
#include "terminal/Xmodem.h"

namespace vx {

namespace {
using namespace link;

// Takes ints so that callers can mix letters, numbers and control codes; the cast keeps the low 8
// bits. Zero bytes are kept, as the string is built by appending.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(static_cast<uint8_t>(v));
  return out;
}

constexpr int kPacketNameLength = 12;
constexpr uint8_t kBoxAttr = 0x70;  // black on light grey
constexpr int kRemoteMenuWaits = 12;
}  // namespace

DoorLink::DoorLink(DoorLinkServices services) : s_(services) { baseName_ = linkBaseName(s_.state.statusTitle); }

DoorLink::~DoorLink() = default;

// A minimum of 0 asks just for an active link with a caller. A terminal that gave no version
// counts as version 0 and passes no higher test.
bool DoorLink::usable(int minimumVersion) const {
  return linkActive_ && !s_.state.localMode && terminalVersion_ >= minimumVersion;
}

void DoorLink::send(std::string_view data) { s_.line.send(data); }

// The output is flushed before the deadline is set, so the wait does not begin with the question
// still in the buffer. In AnyByte mode a received 0 and a timeout look the same to the caller.
uint8_t DoorLink::waitReply(Reply mode) {
  s_.line.flush();
  const int64_t deadline = s_.clock.monotonicMs() + int64_t{doorReplySeconds(s_.state.baudRate)} * 1000;
  for (;;) {
    const int b = s_.line.receive();
    if (b >= 0) {
      if (mode == Reply::AnyByte || b == kAck || b == kNak) return static_cast<uint8_t>(b);
      if (b == kCan) {
        // The terminal's complaint about a packet: an answer to a file offer; otherwise
        // its normal answer (or our timeout) follows, and it is no key of the caller's.
        if (mode == Reply::FileAnswer) return kCan;
        continue;
      }
      // Once 255 keys are held, further ones are dropped.
      if (pushBack_.size() < kPushBackSize) pushBack_ += static_cast<char>(b);
      continue;
    }
    if (!s_.line.carrier()) return 0;
    const int64_t left = deadline - s_.clock.monotonicMs();
    if (left <= 0) return 0;
    // Sleeping at most 100 ms at a time lets a lost carrier be noticed well before the deadline.
    s_.waiter.idle(static_cast<int>(std::min<int64_t>(left, 100)));
  }
}

bool DoorLink::sendUntilAck(std::string_view packet) {
  for (int tries = 0; tries < 3; ++tries) {
    send(packet);
    if (waitReply(Reply::Answer) == kAck) return true;
    if (!s_.line.carrier()) return false;
  }
  return false;
}

// Reply bytes are joined high byte first: 03 then E8 gives 1000. Two asks that both time out agree
// on 0, so a silent terminal costs one round and not three.
uint16_t DoorLink::askTwice(std::string_view question, int replyBytes) {
  auto ask = [&]() {
    send(question);
    unsigned value = 0;
    for (int i = 0; i < replyBytes; ++i) value = (value << 8) | waitReply(Reply::AnyByte);
    return value;
  };
  for (int round = 0; round < 3; ++round) {
    const unsigned first = ask();
    const unsigned second = ask();
    if (first == second) return static_cast<uint16_t>(first);
    if (!s_.line.carrier()) break;
  }
  return 0;
}

// The number and both length bytes are sent twice. A length of 300 goes out as 44 44 1 1, low byte
// first, and has to fit 16 bits.
void DoorLink::sendScreenPacket(char letter, int n, std::string_view data) {
  const auto length = static_cast<uint16_t>(data.size());
  std::string packet = bytes({kSoh, letter, n, n, length & 0xFF, length & 0xFF, length >> 8, length >> 8});
  packet.append(data);
  packet += static_cast<char>(kEot);
  sendUntilAck(packet);
}

// --- screen blocks ---

void DoorLink::beginScreen(int screenNumber) {
  // 254 and 255 carry the universe size and the game's identity, never a screen.
  if (s_.state.localMode || screenNumber < 1 || screenNumber >= kUniverseScreen) return;
  // A block still open is finished first, so none of its output is lost.
  if (screenNumber_ != 0) endScreen();
  screenNumber_ = screenNumber;
  screenBuffer_.clear();
}

// True means the byte was taken; false leaves it to the caller to send. On overflow the recorded
// part is sent before returning false, so the current byte still follows in the right order.
bool DoorLink::captureOutput(uint8_t byte) {
  if (screenNumber_ == 0) return false;
  if (screenBuffer_.size() >= kScreenBufferSize) {
    // Too big to cache: what was recorded goes out as plain text, and so does the rest.
    send(screenBuffer_);
    screenBuffer_.clear();
    screenNumber_ = 0;
    return false;
  }
  screenBuffer_ += static_cast<char>(byte);
  return true;
}

void DoorLink::endScreen() {
  const int n = screenNumber_;
  std::string block = std::move(screenBuffer_);
  // The block is closed before anything is sent, so each way out of here leaves recording off and
  // the buffer empty.
  screenNumber_ = 0;
  screenBuffer_.clear();
  if (n == 0 || block.empty()) return;
  if (!linkActive_ || s_.state.localMode) {
    send(block);
    return;
  }
  const uint16_t crc = linkCrc(block);
  // T asks whether the terminal holds this screen with this checksum. If it does, D shows it, and
  // the two packets take 9 + 5 = 14 bytes however long the screen is. A NAK or silence after T
  // sends the whole block.
  send(bytes({kSoh, 'T', n, n, crc & 0xFF, crc >> 8, 0, 0, kEot}));
  bool sendWhole = waitReply(Reply::Answer) != kAck;
  if (!sendWhole) {
    const std::string display = bytes({kSoh, 'D', n, n, kEot});
    for (int tries = 0; tries < 3; ++tries) {
      send(display);
      const uint8_t reply = waitReply(Reply::Answer);
      if (reply == kAck) break;
      // NAK: the terminal no longer holds the screen, so it gets the whole block.
      if (reply == kNak) {
        sendWhole = true;
        break;
      }
      if (!s_.line.carrier()) break;
    }
  }
  if (sendWhole) sendScreenPacket('Z', n, block);
}

// --- numbered lines ---

void DoorLink::recordLines() {
  if (lineRecord_.is_open()) return;
  baseName_ = linkBaseName(s_.state.statusTitle);
  const std::string name = baseName_ + ".ONL";
  const auto found = s_.files.find(name);
  const std::filesystem::path path = found ? std::filesystem::path(*found) : s_.directory / name;
  std::error_code ec;
  // The size is read before the file is created, so a new file counts as 0 bytes and is filled
  // below. The stream opened for reading and writing would not create a file itself, hence the
  // separate step.
  const auto size = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
  if (!found) {
    std::ofstream create(path, std::ios::binary);
    if (!create) return;
  }
  lineRecord_.open(path, std::ios::in | std::ios::out | std::ios::binary);
  if (!lineRecord_) {
    lineRecord_.close();
    return;
  }
  // Every record exists, empty until its line is written.
  const uintmax_t wanted = uintmax_t{kLineFileRecords} * kLineRecordSize;
  if (ec || size < wanted) {
    // Filling starts at the end of the last whole record: a file of two and a half records is
    // rewritten from record 2 on, and the complete ones stay.
    const uintmax_t from = ec ? 0 : size - size % kLineRecordSize;
    lineRecord_.seekp(static_cast<std::streamoff>(from));
    const std::string empty(static_cast<size_t>(wanted - from), '\0');
    lineRecord_.write(empty.data(), static_cast<std::streamsize>(empty.size()));
    lineRecord_.flush();
  }
}

void DoorLink::recordLine(int n, std::string_view text) {
  if (!lineRecord_.is_open() || n < 0 || n >= kLineFileRecords) return;
  // The record is zeroed and written in full, so a shorter line leaves nothing of a longer one
  // before it. Byte 0 holds the length, which leaves kLineRecordSize - 1 for text.
  std::string record(kLineRecordSize, '\0');
  const size_t length = std::min<size_t>(text.size(), kLineRecordSize - 1);
  record[0] = static_cast<char>(length);
  record.replace(1, length, text.substr(0, length));
  lineRecord_.seekp(static_cast<std::streamoff>(n) * kLineRecordSize);
  lineRecord_.write(record.data(), kLineRecordSize);
  lineRecord_.flush();
}

void DoorLink::closeLineRecord() {
  if (lineRecord_.is_open()) lineRecord_.close();
}

bool DoorLink::sendLineCode(int n, bool lineEnd) {
  // A code carries one byte of line number, and the table has no line 0; a line being
  // recorded into a screen block stays text, since a screen replays as plain bytes.
  if (!usable(21) || !lineTableSent_ || (terminalOptions_ & 1) == 0 || screenNumber_ != 0) return false;
  if (n < 1 || n > 255) return false;
  if (lineEnd)
    send(bytes({kSoh, 'L', n, (n + 77) % 256, kEot}));
  else
    send(bytes({kSoh, 'W', n, (n + 88) % 256, kEot}));
  return true;
}

// --- time, menu codes, messages ---

void DoorLink::sendTime() {
  if (!usable(0)) return;
  const DateTime now = s_.clock.now();
  const DateTime& start = s_.state.startTime;
  const auto credit = static_cast<uint16_t>(s_.state.timeCredit);
  // Start time and current time go together in one packet. The credit is sent high byte first,
  // unlike the lengths and checksums of the screen packets.
  send(bytes({kSoh, 'U', start.hour, start.minute, start.second, s_.state.minutesAllowed & 0xFF, now.hour, now.minute,
              now.second, credit >> 8, credit & 0xFF, kEot}));
}

void DoorLink::pushMenu(uint8_t code) {
  if (!usable(20)) return;
  send(bytes({kSoh, 'H', code}));
  // The stack holds ten codes; deeper menus keep the tenth saved code.
  if (menuDepth_ < kMenuStackDepth) {
    ++menuDepth_;
    // Slot 0 stays unused. With code 5 current, pushing 7 stores 5 in slot 1; popMenu() then
    // brings 5 back, and one more pop gives 0.
    menuStack_[static_cast<size_t>(menuDepth_)] = menuCode_;
  }
  if (menuDepth_ == kMenuStackDepth)
    for (int i = 0; i < 6; ++i) s_.screen.write(uint8_t{7});
  menuCode_ = code;
}

void DoorLink::popMenu() {
  if (!usable(20)) return;
  if (menuDepth_ == 0) {
    menuCode_ = 0;
  } else {
    menuCode_ = menuStack_[static_cast<size_t>(menuDepth_)];
    --menuDepth_;
  }
  send(bytes({kSoh, 'H', menuCode_}));
}

void DoorLink::sendMessage(uint8_t kind, std::string_view text) {
  if (!usable(0)) return;
  // The length has to fit one byte, so longer text is cut at 255.
  const std::string_view shown = text.substr(0, 255);
  const auto length = static_cast<uint8_t>(shown.size());
  std::string packet = bytes({kSoh, 'M', kind, kind, length, length, 0, 0});
  packet.append(shown);
  packet += static_cast<char>(kEot);
  sendUntilAck(packet);
}

// --- activation ---

void DoorLink::linkOn() {
  if (s_.state.localMode) return;  // the link needs a caller
  baseName_ = linkBaseName(s_.state.statusTitle);
  // Set before the first offer, because checkFile() and sendFile() refuse to work on an inactive
  // link.
  linkActive_ = true;
  sendScreenPacket('S', kIdentityScreen, baseName_);
  terminalVersion_ = askTwice(bytes({kSoh, 'V'}), 1);
  terminalOptions_ = 0;
  if (terminalVersion_ > 20) terminalOptions_ = static_cast<uint8_t>(askTwice(bytes({kSoh, 'I'}), 1));
  lineTableSent_ = false;
  if (terminalVersion_ >= 20) {
    offerFile(baseName_ + ".HLP");
    s_.clock.pauseMs(20);
    // True when the terminal already has the table or has just received it. sendLineCode() depends
    // on this, since a code means nothing to a terminal without the table.
    lineTableSent_ = offerFile(baseName_ + ".DEF");
  }
}

void DoorLink::sendUniverseSize(uint16_t sectors) {
  if (!usable(0)) return;
  sendScreenPacket('S', kUniverseScreen, bytes({sectors >> 8, sectors & 0xFF}));
}

void DoorLink::linkOff() {
  if (linkActive_ && !s_.state.localMode && terminalVersion_ >= 20) {
    // No answer is awaited, so the packet is sent twice in case one is lost. The flush before the
    // pause keeps the two copies apart on the line.
    const std::string off = bytes({kSoh, 'O', 'F', 'F'});
    send(off);
    s_.line.flush();
    s_.clock.pauseMs(10);
    send(off);
    s_.line.flush();
  }
  // A screen block still open at this point goes out as plain text when endScreen() runs.
  linkActive_ = false;
}

// An open screen block and the keys held back are dropped without being sent.
void DoorLink::reset() {
  linkActive_ = false;
  terminalVersion_ = 0;
  terminalOptions_ = 0;
  lineTableSent_ = false;
  screenNumber_ = 0;
  screenBuffer_.clear();
  menuCode_ = 0;
  menuStack_.fill(0);
  menuDepth_ = 0;
  pushBack_.clear();
}

int DoorLink::takeKey() {
  if (pushBack_.empty()) return -1;
  // The cast keeps bytes from 128 up positive, so no key can be mistaken for the -1 of an empty
  // buffer.
  const auto key = static_cast<uint8_t>(pushBack_.front());
  pushBack_.erase(0, 1);
  return key;
}

// --- files ---

std::string DoorLink::packetFileName(std::string_view name) const {
  // Padded with blanks to 12 characters. A longer name would be cut here, so both callers turn it
  // away first.
  std::string padded(name);
  padded.resize(kPacketNameLength, ' ');
  return padded;
}

uint8_t DoorLink::checkFile(std::string_view name, uint32_t size) {
  if (!usable(20) || name.empty() || name.size() > kPacketNameLength) return 0;
  std::string packet = bytes({kSoh, 'A'}) + packetFileName(name) +
                       bytes({static_cast<int>(size & 0xFF), static_cast<int>((size >> 8) & 0xFF),
                              static_cast<int>((size >> 16) & 0xFF), static_cast<int>(size >> 24)});
  // The sum covers the packet from its first byte up to here, so it has to be added before the end
  // mark. The size before it goes low byte first.
  packet += static_cast<char>(sum8(packet));
  packet += static_cast<char>(kEot);
  send(packet);
  return waitReply(Reply::FileAnswer);
}

bool DoorLink::offerFile(const std::string& name) {
  const auto path = s_.files.find(name);
  if (!path) return false;
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(*path, ec);
  if (ec) return false;
  // XMODEM sends blocks of 128 bytes, so a received copy has a rounded size: 1000 bytes become
  // 1024. Offering that figure lets it match the copy.
  const auto rounded = static_cast<uint32_t>((size + 127) / 128 * 128);
  uint8_t reply = 0;
  for (int tries = 0; tries < 3; ++tries) {
    reply = checkFile(name, rounded);
    // CAN means the offer arrived damaged and is worth repeating; a NAK, an ACK or silence settles
    // it.
    if (reply != kCan) break;
  }
  if (reply == kAck) return true;
  if (reply == kNak) return sendFile(name) == xmodem::kDone;
  return false;
}

// Returns -1 when the request is not sent or not accepted, kFileError when the file is not found,
// and otherwise the result of the transfer.
int DoorLink::sendFile(std::string_view name) {
  if (!usable(20) || name.empty() || name.size() > kPacketNameLength) return -1;
  const auto path = s_.files.find(std::string(name));
  if (!path) return xmodem::kFileError;
  std::string packet = bytes({kSoh, 'X', 'S'}) + packetFileName(name);
  packet += static_cast<char>(sum8(packet));
  packet += static_cast<char>(kEot);
  bool accepted = false;
  for (int tries = 0; tries < 3 && !accepted; ++tries) {
    send(packet);
    accepted = waitReply(Reply::FileAnswer) == kAck;
    if (!s_.line.carrier()) break;
  }
  if (!accepted) return -1;
  Xmodem xmodem({s_.line, s_.clock, s_.waiter, &s_.keys, &s_.screen});
  return xmodem.send(*path, true, false, std::string(name));
}

// --- remote menus ---

bool DoorLink::remoteMenu(const RemoteMenuBytes& block) {
  // Keys already waiting from type-ahead or a macro rule out a remote menu. False tells the caller
  // that the menu was not carried through.
  if (!usable(22) || !s_.state.typeAhead.empty() || !s_.state.macroPlayback.empty()) return false;
  send(bytes({kSoh, '3'}));
  if (waitReply(Reply::Answer) != kAck) return false;
  std::string packet = bytes({kSoh, 'N', 'N'});
  packet.append(reinterpret_cast<const char*>(block.data()), block.size());
  // This sum covers the block alone, without the three leading bytes, unlike the one in the file
  // packets.
  packet += static_cast<char>(sum8(block.data(), block.size()));
  packet += static_cast<char>(kEot);
  send(packet);
  if (waitReply(Reply::Answer) != kAck) return false;

  const TextScreen::Snapshot saved = s_.screen.snapshot();
  useWholeScreen(s_.screen);
  const std::string text = " Zelink remote menu in progress ";
  drawBox(s_.screen, 24, 11, 24 + static_cast<int>(text.size()) + 1, 13, kSingleBox, kBoxAttr, kBoxAttr);
  putText(s_.screen, 25, 12, text, kBoxAttr);
  bool done = false;
  // A NAK or a timeout uses up one of the 12 waits. Keys that arrive meanwhile are held for
  // takeKey().
  for (int wait = 0; wait < kRemoteMenuWaits && !done; ++wait) {
    done = waitReply(Reply::Answer) == kAck;
    if (!s_.line.carrier()) break;
  }
  s_.screen.restore(saved);
  return done;
}

uint8_t DoorLink::menuOptions() {
  if (!usable(22)) return 0;
  return static_cast<uint8_t>(askTwice(bytes({kSoh, '2'}), 1));
}

uint16_t DoorLink::menuValue(int item) {
  if (!usable(22)) return 0;
  // The value is two bytes, high byte first. 0 also stands for answers that did not agree.
  return askTwice(bytes({kSoh, '4', item}), 2);
}

}  // namespace vx
