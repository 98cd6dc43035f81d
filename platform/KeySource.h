// The local (sysop's) keyboard as PC key codes.
#pragma once

namespace vx {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when readKey() would return at once. Never blocks.
  virtual bool keyWaiting() = 0;
  // The next key as a byte 0..255; an extended key (arrow, function key, Alt-letter)
  // arrives as 0 followed by its scan code on the next call. Returns -1 when no key
  // is waiting (never blocks). A headless console never has a key.
  virtual int readKey() = 0;
  // False when there is no local keyboard at all (a console without a tty), so nothing
  // waits for a key that can never come.
  virtual bool attached() const { return true; }
};

// The keyboard of a console without a tty: no key ever arrives.
class NoKeys final : public KeySource {
 public:
  bool keyWaiting() override { return false; }
  int readKey() override { return -1; }
  bool attached() const override { return false; }
};

}  // namespace vx
