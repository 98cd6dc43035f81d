// What the door and the player's terminal share on the accelerated link: control
// bytes, checksums, waits and the rules for names the door may hand to the terminal.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

namespace link {
constexpr uint8_t kSoh = 1;   // starts a packet
constexpr uint8_t kStx = 2;   // 1024-byte Xmodem block
constexpr uint8_t kEot = 4;   // ends most packets
constexpr uint8_t kAck = 6;
constexpr uint8_t kNak = 21;
constexpr uint8_t kCan = 24;  // the terminal's answer to a bad packet

constexpr int kUniverseScreen = 254;  // screen 254 carries the number of sectors
constexpr int kIdentityScreen = 255;  // screen 255 carries the game's identity
constexpr size_t kScreenBufferSize = 4096;
constexpr size_t kFileCacheThreshold = 384;  // longer screens are also kept in files
constexpr int kTerminalVersion = 22;
constexpr int kLineFileRecords = 301;        // ".ONL": records 0..300
constexpr int kLineRecordSize = 81;          // a counted string of 80 characters
constexpr int kLineTableLines = 512;
}  // namespace link

// The screen checksum: a reflected CRC-16 over polynomial A001h with four entries of
// its table changed, initial value 0. "123456789" gives 7EFCh.
const std::array<uint16_t, 256>& linkCrcTable();
uint16_t linkCrc(const uint8_t* data, size_t size);
inline uint16_t linkCrc(std::string_view bytes) {
  return linkCrc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// 8-bit sum (mod 256) of the bytes.
uint8_t sum8(const uint8_t* data, size_t size);
inline uint8_t sum8(std::string_view bytes) {
  return sum8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// CRC-16/XMODEM: polynomial 1021h, initial 0, not reflected. "123456789" gives 31C3h.
uint16_t xmodemCrc(const uint8_t* data, size_t size);

// How long the door waits for a reply, and the terminal for each byte of a packet,
// at a line speed (bits per second).
int doorReplySeconds(long speed);     // 35 at 300, 20 at 1200, 10 at 2400, else 5
int terminalByteSeconds(long speed);  // 15 at 300, 10 at 1200, 7 at 2400, else 5

// A name the terminal may create in its own directory: a bare DOS name of at most
// eight characters, optionally a dot and at most three more; no path separators, no
// drive, no "..", nothing but printable characters.
bool isBareFileName(std::string_view name);
// The game identity the terminal names its cache files after: a bare name of one to
// eight characters without a dot (the cache file is identity + "." + screen number).
bool isBareGameId(std::string_view id);

// The game's base name for its link files: the status title without blanks and the
// characters ! , . / \, cut to 8 characters.
std::string linkBaseName(std::string_view statusTitle);

}  // namespace vx
