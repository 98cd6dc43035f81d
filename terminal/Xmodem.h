// File transfer by XMODEM: 128-byte blocks with an 8-bit sum or CRC-16, and 1024-byte
// blocks. The door sends its help file and line table with it; the terminal receives
// those and runs the user's up- and downloads. A progress window shows on the local
// screen while a transfer runs; nothing else happens meanwhile.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/Waiter.h"
#include "terminal/ByteChannel.h"

namespace vx {

namespace xmodem {
// Results of a transfer.
constexpr int kDone = 0;
constexpr int kFileError = 1;     // the file could not be opened or created
constexpr int kLocalAbort = 2;    // stopped by a local key
constexpr int kCancelled = 3;     // cancelled by the other side (two CAN)
constexpr int kTimeout = 4;       // no start or no end acknowledged in time, or too many errors
constexpr int kOutOfSequence = 5; // block out of sequence
constexpr int kNoSecondEot = 6;
constexpr int kNoCarrier = 7;

constexpr uint8_t kCrcRequest = 'C';
constexpr uint8_t kPad = 26;
// The sender gives a block up after this many failed tries in a row, and the end of
// the file after this many EOTs without ACK.
constexpr int kSendRetries = 10;
constexpr int kEotTries = 10;
// The receiver gives up on the 11th error in a row.
constexpr int kReceiveErrors = 10;
}  // namespace xmodem

struct XmodemServices {
  ByteChannel& line;
  Clock& clock;
  Waiter& waiter;
  KeySource* keys = nullptr;     // a local key stops the transfer; may be null
  TextScreen* screen = nullptr;  // the progress window; may be null
};

class Xmodem {
 public:
  explicit Xmodem(XmodemServices services) : s_(services) {}

  // Sends the file. crcAllowed: a receiver asking with "C" gets CRC-16; oneKAllowed:
  // 1024-byte blocks while at least 1024 bytes remain. The name shown is displayName
  // when given, else the path.
  int send(const std::string& path, bool crcAllowed, bool oneKAllowed, const std::string& displayName = {});
  // Receives into the file (created or emptied). tryCrc: ask for CRC-16 first.
  // announcedSize: the size the link announced, -1 when unknown.
  int receive(const std::string& path, bool tryCrc, long announcedSize = -1, const std::string& displayName = {});

  // What the last transfer did.
  struct Stats {
    bool crc = false;
    long blocks = 0;       // good blocks
    long bytes = 0;        // bytes sent or written
    int blockErrors = 0;   // errors in a row at the end
    int totalErrors = 0;
  };
  const Stats& stats() const { return stats_; }

 private:
  static constexpr int kTimedOut = -1;
  static constexpr int kLost = -2;
  static constexpr int kKey = -3;
  int waitByte(int seconds);
  void cancel();

  class Window;
  XmodemServices s_;
  Stats stats_;
};

}  // namespace vx
