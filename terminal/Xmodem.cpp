/*
 * Sends or receives one file over the line by Xmodem, with 128-byte or 1024-byte blocks and either
 * an 8-bit sum or CRC-16, while a window shows progress. Both directions take bytes through
 * waitByte, which also reports a lost carrier, a local key press and a timeout, so these can end a
 * transfer in mid-block. The receiver's first byte settles the check method, after which the sides
 * go block by block until EOT is acknowledged. stats_ is cleared at the start of a transfer and
 * feeds the window, which puts the old screen back when the method returns.
 */
#include "terminal/Xmodem.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "terminal/LinkProtocol.h"
#include "terminal/ScreenBox.h"

namespace vx {

namespace {
constexpr uint8_t kWindowAttr = 0x70;  // black on light grey
// The frame leaves 41 columns (20 to 60) and ten rows (7 to 16) inside, one row for each entry of
// Row.
constexpr int kLeft = 19, kTop = 6, kRight = 61, kBottom = 17;
constexpr int kStartWaitSeconds = 30;
constexpr int kStartWaitTotalSeconds = 90;  // ignored bytes never stretch the start beyond this
constexpr int kAnswerSeconds = 10;
constexpr int kAnswerTotalSeconds = 60;
constexpr int kCrcProbeSeconds = 3;
constexpr int kCrcProbes = 3;

// The order must match the labels in Window's constructor: a value is drawn at kTop + 1 + row,
// beside the label with the same index.
enum Row { kName, kPath, kSize, kMode, kBlock, kBytes, kRate, kElapsed, kBlockErrors, kTotalErrors };

std::string modeText(bool crc) { return crc ? "CRC-16 bit" : "Checksum"; }

// Index of the first character after the last backslash, colon or slash, or 0 when there is none.
// "C:GAME.DAT" gives 2, so the drive part counts as path.
size_t nameStart(const std::string& path) {
  const size_t cut = path.find_last_of("\\:/");
  return cut == std::string::npos ? 0 : cut + 1;
}
}  // namespace

// The progress window: drawn over a saved screen, restored at the end.
class Xmodem::Window {
 public:
  Window(XmodemServices& s, bool sending) : s_(s), startMs_(s.clock.monotonicMs()) {
    // The screen is optional; without one the transfer runs the same and the window's methods draw
    // nothing.
    if (!s_.screen) return;
    // Must come before the first drawing, because the destructor puts this picture back.
    saved_ = s_.screen->snapshot();
    useWholeScreen(*s_.screen);
    drawBox(*s_.screen, kLeft, kTop, kRight, kBottom, kDoubleBox, kWindowAttr, kWindowAttr);
    static const char* const labels[] = {
        " File Name         : ", " File Path         : ", " File Size         : ", " Error Correction  : ",
        " Block Number      : ", nullptr, " Characters/Second : ", " Elapsed Time      : ",
        " Block Errors      : ", " Total Errors      : "};
    for (int row = 0; row < 10; ++row) {
      const char* label = labels[row];
      if (!label) label = sending ? " Bytes Sent        : " : " Bytes Received    : ";
      putText(*s_.screen, kLeft + 1, kTop + 1 + row, label, kWindowAttr);
    }
  }
  ~Window() {
    // saved_ is filled only when there is a screen, so this test covers the null pointer as well.
    if (saved_) s_.screen->restore(*saved_);
  }
  // A copy would restore the same snapshot a second time when it was destroyed.
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void value(int row, const std::string& text) {
    if (!s_.screen) return;
    // The labels are 21 characters wide, so values start at column 41 and have 20 columns before
    // the frame.
    constexpr int col = kLeft + 1 + 21;
    std::string shown = text.substr(0, static_cast<size_t>(kRight - col));
    // Padding with spaces wipes what is left of a longer earlier value.
    shown.resize(static_cast<size_t>(kRight - col), ' ');
    putText(*s_.screen, col, kTop + 1 + row, shown, kWindowAttr);
  }
  // A one-line note on the window's bottom edge.
  void message(const std::string& text) {
    if (!s_.screen) return;
    const BoxChars b = boxChars(kDoubleBox);
    // Redraws the edge first, so that a shorter note leaves nothing of the one before.
    putText(*s_.screen, kLeft + 1, kBottom, std::string(kRight - kLeft - 1, static_cast<char>(b.horizontal)), kWindowAttr);
    const std::string shown = " " + text.substr(0, kRight - kLeft - 3) + " ";
    // Centres the note: "End of Transmission." is 22 characters with its two spaces, (41 - 22) / 2
    // is 9, so it starts at column 29.
    putText(*s_.screen, kLeft + 1 + (kRight - kLeft - 1 - static_cast<int>(shown.size())) / 2, kBottom, shown, kWindowAttr);
  }
  void name(const std::string& path) {
    const size_t cut = nameStart(path);
    value(kName, path.substr(cut));
    value(kPath, path.substr(0, cut));
  }
  void progress(const Stats& st, long blockNumber) {
    if (!s_.screen) return;
    value(kBlock, std::to_string(blockNumber));
    value(kBytes, std::to_string(st.bytes));
    const int64_t elapsedMs = std::max<int64_t>(0, s_.clock.monotonicMs() - startMs_);
    const int64_t seconds = elapsedMs / 1000;
    // Characters per second, truncated to two decimals.
    const int64_t hundredths = elapsedMs > 0 ? static_cast<int64_t>(st.bytes) * 100000 / elapsedMs : 0;
    char rate[32];
    // 1024 bytes in 3000 ms give 34133 hundredths, printed as 341.33; %02lld keeps the zero in a
    // rate such as 5.07.
    std::snprintf(rate, sizeof rate, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                  static_cast<long long>(hundredths % 100));
    value(kRate, rate);
    value(kElapsed, std::to_string(seconds / 60) + " min. " + std::to_string(seconds % 60) + " sec. ");
    value(kBlockErrors, std::to_string(st.blockErrors));
    value(kTotalErrors, std::to_string(st.totalErrors));
  }

 private:
  XmodemServices& s_;
  std::optional<TextScreen::Snapshot> saved_;
  int64_t startMs_;
};

// Returns a byte (0 to 255) or one of kLost, kKey and kTimedOut. Callers tell the two apart by
// sign, so these codes must stay negative. The time limit starts afresh with each call, which is
// why loops that skip unwanted bytes keep a total deadline of their own.
int Xmodem::waitByte(int seconds) {
  const int64_t deadline = s_.clock.monotonicMs() + int64_t{seconds} * 1000;
  for (;;) {
    const int b = s_.line.receive();
    // Reading comes before the carrier test, so bytes that arrived before the line dropped are
    // still delivered.
    if (b >= 0) return b;
    if (!s_.line.carrier()) return kLost;
    if (s_.keys && s_.keys->keyWaiting()) {
      // An extended key comes as 0 and its scan code: take both.
      if (s_.keys->readKey() == 0 && s_.keys->keyWaiting()) s_.keys->readKey();
      return kKey;
    }
    const int64_t left = deadline - s_.clock.monotonicMs();
    if (left <= 0) return kTimedOut;
    s_.line.flush();
    // Sleeps at most 100 ms at a time, so a key press or a lost carrier is noticed well before a
    // long timeout ends.
    s_.waiter.idle(static_cast<int>(std::min<int64_t>(left, 100)));
  }
}

void Xmodem::cancel() {
  // Two in a row, because a single CAN could be line noise; send and receive here also stop only
  // at the second.
  const uint8_t cc[2] = {link::kCan, link::kCan};
  s_.line.send(cc, 2);
  s_.line.flush();
}

int Xmodem::send(const std::string& path, bool crcAllowed, bool oneKAllowed, const std::string& displayName) {
  stats_ = {};
  Window window(s_, true);
  if (!s_.line.carrier()) return xmodem::kNoCarrier;
  std::ifstream file(path, std::ios::binary);
  if (!file) return xmodem::kFileError;
  window.message("Sending Xmodem.....");
  window.name(displayName.empty() ? path : displayName);

  // The receiver starts the transfer: NAK for the sum, "C" for CRC-16.
  const int64_t startDeadline = s_.clock.monotonicMs() + int64_t{kStartWaitTotalSeconds} * 1000;
  for (;;) {
    const int b = waitByte(kStartWaitSeconds);
    if (b == kLost) return xmodem::kNoCarrier;
    if (b == kKey) {
      cancel();
      return xmodem::kLocalAbort;
    }
    // The total limit is tested before the byte itself, so even a valid start request is refused
    // once 90 seconds have passed.
    if (b == kTimedOut || s_.clock.monotonicMs() >= startDeadline) {
      cancel();
      return xmodem::kTimeout;
    }
    if (b == link::kNak) break;
    if (b == xmodem::kCrcRequest && crcAllowed) {
      stats_.crc = true;
      break;
    }
  }

  file.seekg(0, std::ios::end);
  const long size = static_cast<long>(file.tellg());
  file.seekg(0);
  long remaining = size;
  window.value(kSize, std::to_string(size));
  window.value(kMode, modeText(stats_.crc));
  // Counts on past 255, unlike blockNumber, which wraps to 0 and reaches 1 again at block 257.
  // Only this count can tell the real first block.
  long blockCount = 1;
  uint8_t blockNumber = 1;
  window.progress(stats_, blockCount);

  std::vector<uint8_t> packet;
  for (;;) {
    // The size is chosen anew for each block. With 1K allowed, a 1300-byte file goes as one block
    // of 1024 and three of 128, the last holding 20 bytes and 108 of padding.
    const size_t blockSize = (oneKAllowed && remaining >= 1024) ? 1024 : 128;
    // Filled with padding beforehand, so a short last read leaves the tail of the block padded.
    std::vector<uint8_t> data(blockSize, xmodem::kPad);
    file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(blockSize));
    const auto got = static_cast<long>(file.gcount());
    // Reached when the file is used up, and at once for an empty file, which then goes straight to
    // EOT.
    if (got <= 0) break;
    remaining -= got;

    packet.clear();
    packet.push_back(blockSize == 1024 ? link::kStx : link::kSoh);
    packet.push_back(blockNumber);
    packet.push_back(static_cast<uint8_t>(255 - blockNumber));
    packet.insert(packet.end(), data.begin(), data.end());
    if (stats_.crc) {
      const uint16_t crc = xmodemCrc(data.data(), data.size());
      // The CRC goes high byte first, the order in which receive compares it.
      packet.push_back(static_cast<uint8_t>(crc >> 8));
      packet.push_back(static_cast<uint8_t>(crc & 0xFF));
    } else {
      packet.push_back(sum8(data.data(), data.size()));
    }

    int failures = 0;
    // Repeats the identical packet after a NAK or a timeout. Both count towards kSendRetries
    // through failures, while the window's error figures count only the requests to repeat.
    for (;;) {
      s_.line.send(packet.data(), packet.size());
      s_.line.flush();
      bool acked = false, cancelSeen = false;
      const int64_t answerDeadline = s_.clock.monotonicMs() + int64_t{kAnswerTotalSeconds} * 1000;
      for (;;) {
        const int b = waitByte(kAnswerSeconds);
        if (b == kLost) return xmodem::kNoCarrier;
        if (b == kKey) {
          cancel();
          return xmodem::kLocalAbort;
        }
        if (b == kTimedOut) break;
        if (b == link::kAck) {
          acked = true;
          break;
        }
        // A receiver that lost the first block asks for it again with "C".
        if (b == link::kNak || (b == xmodem::kCrcRequest && stats_.crc && blockCount == 1)) {
          stats_.blockErrors++;
          stats_.totalErrors++;
          break;
        }
        if (b == link::kCan) {
          if (cancelSeen) return xmodem::kCancelled;
          cancelSeen = true;
          continue;
        }
        // Any other byte breaks a pair of CANs, so two stray ones far apart do not cancel the
        // transfer.
        cancelSeen = false;
        // Without this limit, steady noise would restart the ten-second wait with each byte and
        // the block would never be sent again.
        if (s_.clock.monotonicMs() >= answerDeadline) break;
      }
      if (acked) {
        stats_.blockErrors = 0;
        // Counts whole blocks with their padding, so the 1300-byte file ends at 1408.
        stats_.bytes += static_cast<long>(blockSize);
        stats_.blocks++;
        window.progress(stats_, blockCount);
        break;
      }
      window.progress(stats_, blockCount);
      if (++failures >= xmodem::kSendRetries) {
        cancel();
        return xmodem::kTimeout;
      }
    }
    ++blockCount;
    ++blockNumber;
    window.progress(stats_, blockCount);
  }

  // EOT is sent again only after a NAK. More than one try is needed even on a clear line, since a
  // receiver like the one below refuses the first EOT on purpose.
  for (int tries = 0; tries < xmodem::kEotTries; ++tries) {
    s_.line.send(link::kEot);
    s_.line.flush();
    bool cancelSeen = false;
    for (;;) {
      const int b = waitByte(kAnswerSeconds);
      if (b == kLost) return xmodem::kNoCarrier;
      if (b == kKey) return xmodem::kLocalAbort;
      if (b == kTimedOut) return xmodem::kTimeout;
      if (b == link::kAck) return xmodem::kDone;
      if (b == link::kCan) {
        if (cancelSeen) return xmodem::kCancelled;
        cancelSeen = true;
        continue;
      }
      if (b == link::kNak) break;
      cancelSeen = false;
    }
  }
  return xmodem::kTimeout;
}

int Xmodem::receive(const std::string& path, bool tryCrc, long announcedSize, const std::string& displayName) {
  stats_ = {};
  Window window(s_, false);
  if (!s_.line.carrier()) return xmodem::kNoCarrier;
  // Opened after the carrier test, so an existing file is not emptied when there is no line.
  // Blocks are later written whole, padding included; announcedSize is only displayed.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return xmodem::kFileError;

  int pending = -1;  // a byte that arrived during the CRC probe
  if (tryCrc) {
    window.message("Testing for support of CRC...");
    for (int probe = 0; probe < kCrcProbes && pending < 0; ++probe) {
      s_.line.send(xmodem::kCrcRequest);
      s_.line.flush();
      const int b = waitByte(kCrcProbeSeconds);
      if (b == kLost) return xmodem::kNoCarrier;
      if (b == kKey) {
        cancel();
        return xmodem::kLocalAbort;
      }
      // Any byte counts as an answer to "C" and fixes CRC mode. It is kept because it is normally
      // the first byte of the first block.
      if (b >= 0) pending = b;
    }
    if (pending >= 0) {
      stats_.crc = true;
    } else {
      window.message("Resorting to checksum now...");
      // After three unanswered probes of three seconds each, NAK asks the sender to start with the
      // plain sum.
      s_.line.send(link::kNak);
      s_.line.flush();
    }
  } else {
    s_.line.send(link::kNak);
    s_.line.flush();
  }
  window.name(displayName.empty() ? path : displayName);
  window.value(kSize, announcedSize >= 0 ? std::to_string(announcedSize) : "Unknown");
  window.value(kMode, modeText(stats_.crc));
  window.progress(stats_, 1);

  // Block numbers start at 1, so 0 stands for nothing received yet.
  uint8_t lastGood = 0;
  bool eotSeen = false, cancelSeen = false;
  std::vector<uint8_t> block;

  auto next = [&]() -> int {
    // Hands out the byte kept from the probe once, then reads from the line.
    if (pending >= 0) return std::exchange(pending, -1);
    return waitByte(kAnswerSeconds);
  };
  // An error: NAK while the errors in a row stay within the limit, else give up.
  auto error = [&]() -> bool {
    stats_.blockErrors++;
    stats_.totalErrors++;
    window.progress(stats_, stats_.blocks + 1);
    // blockErrors returns to 0 after a good block, so only errors in a row reach the limit;
    // totalErrors keeps growing.
    if (stats_.blockErrors > xmodem::kReceiveErrors) {
      cancel();
      return false;
    }
    s_.line.send(link::kNak);
    s_.line.flush();
    return true;
  };

  for (;;) {
    int b = next();
    if (b == kLost) return xmodem::kNoCarrier;
    if (b == kKey) {
      cancel();
      return xmodem::kLocalAbort;
    }
    if (b == kTimedOut) {
      // Silence after the first EOT gets its own result, since the sender had already signalled
      // the end.
      if (eotSeen) return xmodem::kNoSecondEot;
      if (!error()) return xmodem::kTimeout;
      continue;
    }
    if (b == link::kEot) {
      cancelSeen = false;
      // The first EOT is answered with NAK and only a second one is believed, so a damaged byte
      // that looks like EOT cannot end the file early. Other bytes in between clear eotSeen.
      if (!eotSeen) {
        eotSeen = true;
        s_.line.send(link::kNak);
        s_.line.flush();
        continue;
      }
      s_.line.send(link::kAck);
      s_.line.flush();
      window.message("End of Transmission.");
      return xmodem::kDone;
    }
    if (b == link::kCan) {
      eotSeen = false;
      if (cancelSeen) {
        window.message("Xmodem Receive Cancelled.");
        return xmodem::kCancelled;
      }
      cancelSeen = true;
      continue;
    }
    eotSeen = false;
    cancelSeen = false;
    if (b != link::kSoh && b != link::kStx) continue;  // noise between blocks
    const size_t size = b == link::kStx ? 1024 : 128;

    // Block number and its complement.
    const int number = next();
    // A failed first read is copied instead of waiting again, so the tests below handle both reads
    // alike.
    int complement = number >= 0 ? next() : number;
    if (number == kLost || complement == kLost) return xmodem::kNoCarrier;
    if (number == kKey || complement == kKey) {
      cancel();
      return xmodem::kLocalAbort;
    }
    if (number == kTimedOut || complement == kTimedOut) {
      if (!error()) return xmodem::kTimeout;
      continue;
    }
    // Block 5 must be followed by 250. On a mismatch no NAK goes out; the search for a block start
    // simply continues with the next byte.
    if (complement != 255 - number) continue;  // not a block start after all
    bool fresh;
    // The cast makes 0 follow 255; without it the sum would be 256 and match no block number.
    if (number == static_cast<uint8_t>(lastGood + 1)) {
      fresh = true;
    } else if (number == lastGood) {
      // The sender repeats a block when our ACK was lost. The repeat is read and acknowledged
      // again but not written, or the file would hold it twice.
      fresh = false;
    } else {
      // A skipped block cannot be asked for, as NAK only repeats the sender's current one, so the
      // transfer has to end.
      cancel();
      return xmodem::kOutOfSequence;
    }

    // The data, then the sum or the CRC.
    block.assign(size + (stats_.crc ? 2 : 1), 0);
    int failed = 0;
    for (auto& byte : block) {
      const int d = next();
      if (d < 0) {
        failed = d;
        break;
      }
      byte = static_cast<uint8_t>(d);
    }
    if (failed == kLost) return xmodem::kNoCarrier;
    if (failed == kKey) {
      cancel();
      return xmodem::kLocalAbort;
    }
    bool good = failed == 0;
    if (good) {
      if (stats_.crc) {
        const uint16_t crc = xmodemCrc(block.data(), size);
        good = block[size] == (crc >> 8) && block[size + 1] == (crc & 0xFF);
      } else {
        good = block[size] == sum8(block.data(), size);
      }
      // Drops what is still arriving before the NAK, so leftover bytes are not taken for the start
      // of the repeated block.
      if (!good) s_.line.purgeInput();
    }
    if (!good) {
      if (!error()) return xmodem::kTimeout;
      continue;
    }
    s_.line.send(link::kAck);
    s_.line.flush();
    if (fresh) {
      lastGood = static_cast<uint8_t>(number);
      file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(size));
      // Pushes the block out of the stream's buffer, so that a full disk shows in the test below
      // now and not blocks later.
      file.flush();
      if (!file) {
        cancel();
        return xmodem::kFileError;
      }
      stats_.blocks++;
      stats_.bytes += static_cast<long>(size);
    }
    stats_.blockErrors = 0;
    window.progress(stats_, stats_.blocks + 1);
  }
}

}  // namespace vx
