// The door's end of the accelerated link with the player's terminal. It sits between
// the console and the serial port: it records screen blocks and replaces them by a
// test-and-display exchange when the terminal already holds them, sends numbered lines,
// colours, the time, menu codes, messages, files and remote menus as short packets, and
// keeps the caller's keys that arrive while it waits for an answer.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "door/DoorState.h"
#include "door/LinkHooks.h"
#include "platform/Clock.h"
#include "platform/FileLocator.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/Waiter.h"
#include "terminal/ByteChannel.h"
#include "terminal/RemoteMenuBlock.h"

namespace vx {

struct DoorLinkServices {
  DoorState& state;      // localMode, baudRate, statusTitle, times, type-ahead
  ByteChannel& line;     // the caller's serial port
  Clock& clock;
  Waiter& waiter;
  TextScreen& screen;    // the local screen
  KeySource& keys;       // the sysop's keyboard (stops a file transfer)
  FileLocator& files;    // finds the help file and line table whatever their case
  std::filesystem::path directory = ".";  // the game directory, where ".ONL" is created
};

class DoorLink final : public LinkHooks {
 public:
  explicit DoorLink(DoorLinkServices services);
  ~DoorLink() override;

  // --- LinkHooks ---
  bool active() const override { return linkActive_; }
  bool recording() const override { return screenNumber_ != 0; }
  bool captureOutput(uint8_t byte) override;
  void recordLine(int n, std::string_view text) override;
  bool sendLineCode(int n, bool lineEnd) override;
  void endScreen() override;
  bool keyWaiting() override { return !pushBack_.empty(); }
  int takeKey() override;
  void reset() override;
  void clearChecksums() override {}
  void closeLineRecord() override;
  void linkOff() override;
  void beginScreen(int screenNumber) override;
  void pushMenu(uint8_t code) override;
  void popMenu() override;
  void sendTime() override;
  void sendMessage(uint8_t kind, std::string_view text) override;
  bool remoteMenu(const RemoteMenuBytes& block) override;
  uint8_t menuOptions() override;
  uint16_t menuValue(int item) override;
  void linkOn() override;
  void sendUniverseSize(uint16_t sectors) override;
  void recordLines() override;
  int sendFile(std::string_view name) override;

  // Offers a file with A: ACK (the terminal has it), NAK (it wants it), CAN (bad
  // packet) or 0 (no answer, or the packet could not be sent).
  uint8_t checkFile(std::string_view name, uint32_t size);

  // State, for the status screens and tests.
  int terminalVersion() const { return terminalVersion_; }
  uint8_t terminalOptions() const { return terminalOptions_; }
  bool lineTableSent() const { return lineTableSent_; }
  bool lineRecording() const { return lineRecord_.is_open(); }
  uint8_t menuCode() const { return menuCode_; }
  int menuDepth() const { return menuDepth_; }
  const std::string& pushBack() const { return pushBack_; }
  const std::string& baseName() const { return baseName_; }

  static constexpr int kMenuStackDepth = 10;
  static constexpr size_t kPushBackSize = 255;

 private:
  // Answer: ACK or NAK ends the wait; FileAnswer: ACK, NAK or CAN; AnyByte: any byte.
  enum class Reply { Answer, FileAnswer, AnyByte };
  bool usable(int minimumVersion) const;
  void send(std::string_view bytes);
  // Reads until the reply; 0 on timeout or lost carrier. Other bytes in the answer
  // modes become the caller's keys.
  uint8_t waitReply(Reply mode);
  // Sends the packet up to three times until ACK; true on ACK.
  bool sendUntilAck(std::string_view packet);
  // Asks twice, up to three rounds, until both answers agree (0 when they never do).
  uint16_t askTwice(std::string_view question, int replyBytes);
  void sendScreenPacket(char letter, int n, std::string_view bytes);
  bool offerFile(const std::string& name);
  std::string packetFileName(std::string_view name) const;

  DoorLinkServices s_;
  std::string baseName_;
  bool linkActive_ = false;
  int terminalVersion_ = 0;
  uint8_t terminalOptions_ = 0;
  bool lineTableSent_ = false;
  int screenNumber_ = 0;
  std::string screenBuffer_;
  uint8_t menuCode_ = 0;
  std::array<uint8_t, kMenuStackDepth + 1> menuStack_{};  // [1..10]
  int menuDepth_ = 0;
  std::string pushBack_;
  std::fstream lineRecord_;
};

}  // namespace vx
