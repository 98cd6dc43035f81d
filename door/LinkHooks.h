// Where the console meets the accelerated link with the player's terminal. The console
// calls these hooks; the link implements them. Without a link the defaults apply:
// nothing is captured, no line codes are sent, no key is pushed back.
#pragma once
#include <cstdint>
#include <string_view>

namespace vx {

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
};

}  // namespace vx
