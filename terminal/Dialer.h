// The dialing directory window and the dialler of the terminal program: pages of 13
// entries, editing an entry, choosing one to dial, and the dialling box that sends
// "ATDT" and the number to the modem, watches its answers and redials until a
// connection is made or the user stops.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "door/SerialPort.h"
#include "platform/Clock.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/Waiter.h"
#include "terminal/DialingDirectory.h"
#include "terminal/ZelinkInput.h"
#include "terminal/ZelinkSettings.h"

namespace vx {

// The entry chosen for dialling; empty (speed 0) when none.
struct DialSelection {
  std::string name;
  std::string number;
  uint16_t baud = 0;
};

struct DialerServices {
  TextScreen& screen;
  KeySource& keys;
  Clock& clock;
  Waiter& waiter;
  SerialPort& serial;
  const ZelinkColours& colours;
  std::function<void()> pump;  // keeps the line flowing while a prompt waits
};

class DirectoryWindow {
 public:
  static constexpr int kPageEntries = 13;

  DirectoryWindow(DialerServices services, DialingDirectory& directory) : s_(services), dir_(directory) {}

  // Draws the window from entry 1.
  void open();
  void draw();
  int firstShown() const { return first_; }

  enum class Action { Stay, Close, Dial };
  // One key: PgUp/PgDn turn the page, "E" edits an entry, a digit asks for the
  // number to dial (Dial, with the selection set), "Q" or ESC closes.
  Action key(const PcKey& key, DialSelection& selection);

 private:
  void drawEntries();
  void drawBottom();
  std::optional<std::string> prompt(const std::string& text, size_t length, std::string initial = {});
  void edit();

  DialerServices s_;
  DialingDirectory& dir_;
  int first_ = 1;
};

// What the dialler did.
enum class DialOutcome { NotDialled, Connected, Aborted };

// Texts shown after "Last:".
namespace dialresult {
inline constexpr const char* kConnect = "Connect   ";
inline constexpr const char* kTimeout = "Timeout   ";
inline constexpr const char* kAbort = "Abort     ";
inline constexpr const char* kRecycle = "Recycle   ";
inline constexpr const char* kNoCarrier = "No Carrier";
inline constexpr const char* kBusy = "Busy      ";
inline constexpr const char* kUnknown = "???";
}  // namespace dialresult

// Dials the selection (nothing when its speed is 0). On a connection the line speed is
// set to the entry's through setSpeed and the terminal beeps until a key is pressed.
DialOutcome dialEntry(const DialerServices& services, const DialSelection& selection,
                      const std::function<void(long)>& setSpeed);

}  // namespace vx
