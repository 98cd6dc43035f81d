// The door's start-up and shutdown: the command line, the control file and the board's
// drop file, the choice between a caller on the line and a local session, opening the
// caller's line, and the exit handler that closes it on every way out.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "door/DoorConsole.h"
#include "door/DoorState.h"
#include "door/SerialPort.h"
#include "platform/Clock.h"
#include "platform/Line.h"

namespace vx {

// Builds the serial driver: FOSSIL when fossil, else the built-in one.
using SerialFactory = std::function<std::unique_ptr<SerialPort>(bool fossil, Clock& clock)>;

// What the start-up opens for the caller and the run keeps: the line and its driver.
// Must outlive the exit handlers (the shutdown drains and closes through them).
struct DoorLine {
  std::unique_ptr<Line> line;
  std::unique_ptr<SerialPort> serial;
};

// Runs the whole start-up. Returns only when the door is ready; every fatal problem
// shows its message on the local screen and ends the program (ProgramExit, code 0).
// Installs doorShutdown on the console's ExitStack. args are the command-line
// arguments after the program name.
void doorStart(DoorConsole& door, LineProvider& lines, DoorLine& held, const std::string& controlFile,
               const std::vector<std::string>& args, const SerialFactory& makeSerial = makeSerialPort);

// The exit handler: closes the link's line records and switches it off, drains and
// closes the port when a caller was on the line, puts the local screen back.
void doorShutdown(DoorConsole& door);

// The line description shown on the local screen after a drop file was read.
void comPortInfoBlock(DoorConsole& door);

// The door as a program's main builds it: owns the state, the console and the caller's
// line for the whole run. Construct it before the code that catches ProgramExit and
// runs the ExitStack, so that it outlives the exit handlers.
class DoorSession {
 public:
  DoorSession(DoorServices services, LineProvider& lines, SerialFactory makeSerial = makeSerialPort);
  DoorSession(const DoorSession&) = delete;
  DoorSession& operator=(const DoorSession&) = delete;

  // doorStart with the session's line provider and driver factory.
  void start(const std::string& controlFile, const std::vector<std::string>& args);

  DoorState& state() { return state_; }
  DoorConsole& door() { return door_; }
  Line* line() { return held_.line.get(); }
  SerialPort* serial() { return held_.serial.get(); }

 private:
  DoorState state_;
  DoorConsole door_;
  LineProvider& lines_;
  SerialFactory makeSerial_;
  DoorLine held_;
};

}  // namespace vx
