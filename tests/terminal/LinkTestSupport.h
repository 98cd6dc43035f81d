// Pieces shared by the link tests: a display that records what the terminal shows, and
// a keyboard that looks at the screen when the program first asks for a key.
#pragma once
#include <string>
#include <vector>

#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "terminal/TerminalLink.h"
#include "tests/support/Fakes.h"

namespace vx::test {

class RecordingDisplay : public TerminalDisplay {
 public:
  void show(uint8_t byte) override { shown += static_cast<char>(byte); }
  void setForeground(uint8_t c) override { fores.push_back(c); }
  void setBackground(uint8_t c) override { backs.push_back(c); }
  bool windowOpen() override { return window; }
  bool displayHeld() override { return held; }
  void gameIdentified(const std::string& id) override { gameId = id; }
  void universeSize(int n) override { sectors = n; }
  void linkModeChanged(bool active) override { modes.push_back(active); }
  std::string takeShown() { return std::exchange(shown, {}); }

  std::string shown;
  std::vector<int> fores, backs;
  std::vector<bool> modes;
  bool window = false, held = false;
  std::string gameId;
  int sectors = -1;
};

// Keys from a script; the screen's rows are copied the first time a key is looked for,
// so a test can see a window that is gone again when the call returns.
class PeekingKeys : public KeySource {
 public:
  explicit PeekingKeys(TextScreen& screen) : screen_(screen) {}
  bool keyWaiting() override {
    peek();
    return keys.keyWaiting();
  }
  int readKey() override {
    peek();
    return keys.readKey();
  }
  FakeKeys keys;
  std::vector<std::string> rows;  // rows[r] = row r + 1
  std::vector<std::vector<Cell>> cells;

 private:
  void peek() {
    if (!rows.empty()) return;
    for (int r = 1; r <= screen_.rows(); ++r) {
      rows.push_back(screen_.rowText(r));
      std::vector<Cell> line;
      for (int c = 1; c <= TextScreen::kColumns; ++c) line.push_back(screen_.cell(r, c));
      cells.push_back(line);
    }
  }
  TextScreen& screen_;
};

inline std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(static_cast<uint8_t>(v));
  return out;
}

}  // namespace vx::test
