// Where the terminal program hands over to the sector scanner: the calls it makes at
// the scanner's triggers. The terminal runs without a scanner by default (every call
// does nothing); a scanner implementation overrides them.
#pragma once
#include <cstdint>

namespace vx {

class ZelinkScanner {
 public:
  virtual ~ZelinkScanner() = default;
  // The game identified itself as Vextrion while SECTSCAN is set.
  virtual void start() {}
  // Screen 254: the number of sectors of the universe.
  virtual void universeSize(int /*sectors*/) {}
  // True while the scanner runs: displayed bytes are then passed to displayed().
  virtual bool active() const { return false; }
  virtual void displayed(uint8_t /*byte*/) {}
  // ALT-1 or the Game menu: the scanner menu; it runs to its end.
  virtual void menu() {}
  virtual void sendScout() {}        // ALT-2
  virtual void automaticScouts() {}  // ALT-3
  // A key was pressed (automatic scouts stop).
  virtual void keyPressed() {}
  // Once per pass of the main loop (automatic scouts).
  virtual void poll() {}
};

}  // namespace vx
