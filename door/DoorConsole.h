// The caller's console: every character the game shows and every key it reads passes
// through here. Output goes to the caller (through the serial port, or the link) and to
// the local screen; input merges the caller's keys and the sysop's. While waiting for a
// key it watches the carrier, keeps the status line, enforces the time limit and serves
// the sysop's keys.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "door/Ansi.h"
#include "door/DoorState.h"
#include "door/LinkHooks.h"
#include "door/SerialPort.h"
#include "platform/Clock.h"
#include "platform/ExitStack.h"
#include "platform/FileLocator.h"
#include "platform/KeySource.h"
#include "platform/Shell.h"
#include "platform/TextScreen.h"
#include "platform/ToneSink.h"
#include "platform/Waiter.h"

namespace vx {

// The platform pieces the door works with; all outlive the console.
struct DoorServices {
  TextScreen& screen;
  KeySource& keys;
  Clock& clock;
  Waiter& waiter;
  ToneSink& tones;
  Shell& shell;
  FileLocator& files;
  ExitStack& exits;
};

class DoorConsole {
 public:
  DoorConsole(DoorState& state, DoorServices services);
  ~DoorConsole();

  DoorState& state() { return state_; }
  const DoorState& state() const { return state_; }
  DoorServices& services() { return services_; }
  TextScreen& screen() { return services_.screen; }
  Clock& clock() { return services_.clock; }
  AnsiInterpreter& ansi() { return ansi_; }

  // Wiring, done by the start-up. Without a serial port the console is local only.
  void setSerial(SerialPort* serial) { serial_ = serial; }
  SerialPort* serial() { return serial_; }
  void setLink(LinkHooks* link) { link_ = link ? link : &noLink_; }
  // Asked on every pass of the wait loop: true once the program has been told to hang up
  // (a hang-up or terminate signal), which ends the call as a lost carrier does, in a
  // local session too.
  void setHangupProbe(std::function<bool()> probe) { hangupProbe_ = std::move(probe); }
  LinkHooks& link() { return *link_; }

  // Ends the program from anywhere: unwinds to main, which runs the exit handlers.
  [[noreturn]] void doorExit(int code);

  // Output.
  void doorWrite(std::string_view text);
  void doorWriteLine(std::string_view text = {});
  void doorWriteNumbered(int lineNumber, std::string_view text);
  void doorWriteLineNumbered(int lineNumber, std::string_view text);
  void doorClearScreen();
  void doorSetColor(int colour);
  void doorSetBackground(int colour);
  void doorShowFile(const std::string& name);
  // Local screen only (start-up messages, sysop screens); honours localColour.
  void localWrite(std::string_view text);
  void localWriteLine(std::string_view text = {});
  void setLocalColour(int fore);

  // Input. Keys are bytes 0..255.
  int doorWaitKey();
  int doorGetKey();
  int doorGetKeyFiltered();
  bool doorKeyWaiting();
  std::string doorReadLine();
  std::string doorReadField(int maximum, bool showField);
  int16_t doorReadInt();
  uint16_t doorReadWord();
  int32_t doorReadLong();
  void macroRecord(std::string& macro);
  void macroShow(const std::string& macro);

  // Time.
  int16_t doorMinutesLeft();
  int16_t doorMinutesUsed();

  // Numbers as text, converted by the hexadecimal mode when it is on.
  std::string intText(int16_t value) const;
  std::string wordText(uint16_t value) const;
  std::string longText(int32_t value) const;
  std::string realText(double value) const;
  std::string dateDigits() const;

  // Local screen save and restore, cursor shape.
  void saveScreen();
  void restoreScreen();
  void cursorOn();
  void cursorOff();

  // Clears the console's own state (pushed key, macro, type-ahead, hex mode, link, ...).
  void resetConsoleState();

  // Draws the status line on the local screen's last row and checks the time limit
  // (ends the program when fewer than timeThreshold minutes are left). doorWaitKey
  // runs it on its first pass and whenever the clock's second changes.
  void statusLineAndTimeCheck();

  // Bytes to the caller only, through the link's send hook: no hexadecimal mode, no
  // local copy, nothing in local mode.
  void sendToCaller(std::string_view bytes);

 private:
  void sendByte(uint8_t byte);
  void localCopy(std::string_view text, bool quietFilter);
  void writeOut(std::string_view text, bool lineEnd);
  void pagerPause();
  bool callerKeyWaiting();
  int takeCallerKey();
  int waitLocalKey();
  // The caller's line lost its carrier, or the board asked the door to end.
  bool callEnded();
  bool sysopKey(int scan);
  void chat();
  void systemInformation();
  void sysopHelp();
  void dosShell();
  std::string nextTypeAhead();
  std::string readKeys(size_t limit);
  int elapsedSeconds();
  void idleOnce();

  DoorState& state_;
  DoorServices services_;
  AnsiInterpreter ansi_;
  SerialPort* serial_ = nullptr;
  LinkHooks noLink_;
  LinkHooks* link_ = &noLink_;
  std::function<bool()> hangupProbe_;
  TextScreen::Snapshot screenSave_;
  // A caller key that arrived in the same pass as a local key: delivered next.
  int heldCallerKey_ = -1;
};

}  // namespace vx
