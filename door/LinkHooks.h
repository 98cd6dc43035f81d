// Where the console meets the accelerated link with the player's terminal. The console
// calls these hooks; the link implements them. Without a link the defaults apply:
// nothing is captured, no line codes are sent, no key is pushed back.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace vx {

// The 427-byte block that describes a menu the terminal runs by itself.
using RemoteMenuBytes = std::array<uint8_t, 427>;

class LinkHooks {
 public:
  virtual ~LinkHooks() = default;

  // Link state.
  virtual bool active() const { return false; }     // the link is on
  virtual bool recording() const { return false; }  // a link screen is being recorded

  // Every byte the console sends to the caller passes here first. True when the link
  // took it (into the screen being recorded); false: the console sends it itself.
  virtual bool captureOutput(uint8_t /*byte*/) { return false; }

  // Numbered lines: store the text as record n of the line-record file when recording
  // is on; then, when the terminal holds the line table and asked for codes, send the
  // code for n (with a line end when lineEnd) and return true.
  virtual void recordLine(int /*n*/, std::string_view /*text*/) {}
  virtual bool sendLineCode(int /*n*/, bool /*lineEnd*/) { return false; }

  // The pager pause ends a screen being recorded.
  virtual void endScreen() {}

  // Keys the link read while waiting for an answer, delivered before the line's.
  virtual bool keyWaiting() { return false; }
  virtual int takeKey() { return -1; }

  // Start-up and shutdown.
  virtual void reset() {}             // link off, nothing recorded, no pushed-back keys
  virtual void clearChecksums() {}    // forget the screens the terminal holds
  virtual void closeLineRecord() {}   // close the line-record file if it is open
  virtual void linkOff() {}

  // The game's link markers; without a link they do nothing (a screen block is then
  // simply written as it comes).
  virtual void beginScreen(int /*screenNumber*/) {}
  virtual void pushMenu(uint8_t /*code*/) {}
  virtual void popMenu() {}
  virtual void sendTime() {}
  virtual void sendMessage(uint8_t /*kind*/, std::string_view /*text*/) {}
  // A menu the terminal runs itself; false: the caller shows its own text menu.
  virtual bool remoteMenu(const RemoteMenuBytes& /*block*/) { return false; }
  virtual uint8_t menuOptions() { return 0; }        // option byte of the last remote menu
  virtual uint16_t menuValue(int /*item*/) { return 0; }  // value of item 1..8
  // The main loop's words: "ZELINKON" (with the universe size outside the title menu),
  // "ZELINKRECORD" and "GETINS" (send a file to the terminal).
  virtual void linkOn() {}
  virtual void sendUniverseSize(uint16_t /*sectors*/) {}
  virtual void recordLines() {}
  virtual int sendFile(std::string_view /*name*/) { return -1; }
};

}  // namespace vx
