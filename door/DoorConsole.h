// The caller's console: every character the game shows and every key it reads passes
// through here. Output goes to the caller (through the serial port, or the link) and to
// the local screen; input merges the caller's keys and the sysop's. While waiting for a
// key it watches the carrier, keeps the status line, enforces the time limit and serves
// the sysop's keys.
#pragma once
#include <cstdint>
#include <memory>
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

  // Clears the console's own state (pushed key, macro, type-ahead, hex mode, ...).
  void resetConsoleState();

 private:
  DoorState& state_;
  DoorServices services_;
  AnsiInterpreter ansi_;
  SerialPort* serial_ = nullptr;
  LinkHooks noLink_;
  LinkHooks* link_ = &noLink_;
  TextScreen::Snapshot screenSave_;
  // Further private state is the console's own business.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vx
