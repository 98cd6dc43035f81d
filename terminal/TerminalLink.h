// The player's terminal's end of the accelerated link: it watches the line for the
// game's invitation and switches the link on, answers the door's packets, keeps the
// screen cache (in memory and in files named after the game), shows numbered lines from
// the game's line table, pop-up messages and remote menus, tracks the caller's time and
// receives the game's files by Xmodem.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/Waiter.h"
#include "terminal/ByteChannel.h"
#include "terminal/RemoteMenu.h"

namespace vx {

// Where the link's output goes: the terminal program's display of bytes from the line
// (ANSI interpreter, scrollback, log) and its window state.
class TerminalDisplay {
 public:
  virtual ~TerminalDisplay() = default;
  virtual void show(uint8_t byte) = 0;  // a byte as if it came from the line
  virtual void setForeground(uint8_t colour) = 0;
  virtual void setBackground(uint8_t colour) = 0;
  // One of the terminal's own windows is open (it answers the remote-menu question
  // with NAK), or holds the display (a pop-up message is then only acknowledged).
  virtual bool windowOpen() { return false; }
  virtual bool displayHeld() { return false; }
  // The game identified itself (screen 255) and, for the scanner, its universe size.
  virtual void gameIdentified(const std::string& /*gameId*/) {}
  virtual void universeSize(int /*sectors*/) {}
  virtual void linkModeChanged(bool /*active*/) {}
};

struct TerminalLinkServices {
  ByteChannel& line;
  Clock& clock;
  Waiter& waiter;
  TextScreen& screen;   // pop-up messages, remote menus and the transfer window
  KeySource& keys;
  TerminalDisplay& display;
  std::filesystem::path directory = ".";  // cache files, help file and line table
  LinkWindowColours colours{};
  size_t memoryLimit = size_t{16} << 20;  // screens kept in memory beyond this stay in files only
};

class TerminalLink {
 public:
  explicit TerminalLink(TerminalLinkServices services);

  // A byte from the line: SOH runs a packet, whose other bytes are read here; any other
  // byte goes through the activation watch and then to the display.
  void handleByte(uint8_t byte);
  // Runs the packet whose SOH has just been read.
  void handlePacket();
  // Handles everything that has arrived (a simple main loop for tools and tests).
  void serviceLine();

  // The option byte reported to the door: bit 0 asks for line codes.
  void setOptions(uint8_t options) { options_ = options; }
  uint8_t options() const { return options_; }
  static constexpr uint8_t kVersion = 22;

  bool linkMode() const { return linkMode_; }
  const std::string& gameId() const { return gameId_; }
  int helpTopic() const { return helpTopic_; }
  int universeSectors() const { return universe_; }

  // The caller's remaining time from the last time packet, in seconds; nothing when no
  // time packet has arrived.
  std::optional<int> remainingSeconds();
  // The door's clock as it is now (the last time packet advanced by the time since).
  std::optional<DateTime> hostTime();

  // Results of the last remote menu.
  int menuChoice() const { return menu_.chosen; }
  uint8_t menuOptions() const { return menu_.options; }
  uint16_t menuValue(int item) const;

  // The size the last file-check packet announced (-1: none).
  long announcedSize() const { return announced_; }
  int lastTransferResult() const { return lastTransfer_; }

  // Screen cache, for statistics and tests.
  bool holdsScreen(int n);
  std::filesystem::path cacheFile(int n) const;

  // The status line's text and the statistics screen's event log and counters.
  const std::string& statusText() const { return statusText_; }
  void setStatusText(std::string text) { statusText_ = std::move(text); }
  const std::deque<std::string>& eventLog() const { return events_; }
  struct Tally {
    long count = 0;
    long bytes = 0;
  };
  struct Counters {
    Tally test, display, receive, receiveDisplay, message;
    long foreground = 0, background = 0, errors = 0;
  };
  const Counters& counters() const { return counters_; }

  static constexpr size_t kEventLogLines = 20;

 private:
  struct Screen {
    bool known = false;  // the checksum is known
    uint16_t crc = 0;
    size_t length = 0;
    std::optional<std::string> bytes;
  };

  // Reading a packet: a byte, or nothing on timeout (the packet is then abandoned).
  bool get(uint8_t& byte);
  enum class Doubled { Ok, Timeout, Mismatch };
  Doubled getDoubled(uint8_t& value);
  // Reads the closing EOT; a wrong byte is answered with CAN. False on timeout.
  bool closePacket();
  void abandon();  // CAN for a packet that broke off
  void reply(uint8_t byte);
  void event(const std::string& line);
  void shown(const std::string& bytes);

  void packetTest();
  void packetDisplay();
  void packetReceive(bool display);
  void packetMessage();
  void packetColour(bool background);
  void packetTime();
  void packetHelp();
  void packetLine(bool lineEnd);
  void packetCheckFile();
  void packetXmodem();
  void packetOff();
  void packetMenu();
  void packetMenuValue();

  void storeScreen(int n, const std::string& bytes);
  bool loadScreenFile(int n, bool keep);
  void keepInMemory(int n, const std::string& bytes);
  void setGameId(const std::string& id);
  void loadLineTable();
  void showMessageBox(const std::string& text);
  bool readName(std::string& name, std::string& raw);

  TerminalLinkServices s_;
  uint8_t options_ = 0;
  bool linkMode_ = false;
  std::string gameId_ = "Zelink";
  std::string watch_;
  std::array<Screen, 256> cache_{};
  size_t memoryUsed_ = 0;
  bool tableLoaded_ = false;
  std::vector<std::string> lineTable_;
  int helpTopic_ = 0;
  int universe_ = 0;
  long announced_ = -1;
  int lastTransfer_ = -1;
  struct TimePacket {
    int start = 0;  // seconds since midnight
    int minutesAllowed = 0;
    int doorNow = 0;
    int credit = 0;
    int64_t receivedMs = 0;
  };
  std::optional<TimePacket> time_;
  RemoteMenuResult menu_;
  std::string statusText_ = "Zelink v 2.2";
  std::deque<std::string> events_;
  Counters counters_;
};

}  // namespace vx
