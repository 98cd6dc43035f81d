/*
 * Takes the door from a bare console to a session ready to play, and undoes it on the way out.
 * doorStart applies the control file first, since its settings steer what follows; then the
 * arguments choose between a local session, a system run and the board's drop file. Each of them
 * fills the same DoorState, from which openLine picks and opens the caller's line unless the
 * session is local. Fatal problems print on the local screen and leave through doorExit, so the
 * exit handler, pushed before the first file is read, still closes what was opened.
 */
#include "door/DoorStart.h"

#include <optional>

#include "door/ControlFile.h"
#include "door/DropFiles.h"

namespace vx {

namespace {

// A missing argument reads as an empty string, so a position can be tested without checking the
// count first.
std::string arg(const std::vector<std::string>& args, size_t i) { return i < args.size() ? args[i] : std::string(); }

bool isSystemRun(const std::string& first) {
  static constexpr const char* kRuns[] = {"/M",     "/LIST", "/SCAN", "/DUMP",    "/SIZEGRAPH",   "/UTILGRAPH",
                                          "/POLL",  "/SEND", "/GET",  "/REQLIST", "/ATTACHLIST", "/HELP"};
  for (const char* r : kRuns)
    if (first == r) return true;
  return false;
}

// Reads a file the board or the sysop supplied, whatever its case.
std::optional<std::string> readSupplied(FileLocator& files, const std::string& name) {
  const std::optional<std::string> path = files.find(name);
  if (!path) return std::nullopt;
  return files.readAll(*path);
}

// Because doorExit unwinds instead of returning, callers may dereference their optional right
// after the check.
[[noreturn]] void failWith(DoorConsole& door, const std::string& message) {
  door.localWriteLine(message);
  door.doorExit(0);
}

// Up to 30 characters typed on the local keyboard, echoed, with backspace; upper case.
std::string readLocalName(DoorConsole& door) {
  KeySource& keys = door.services().keys;
  std::string text;
  // Without a local keyboard nobody can answer: the name stays empty.
  while (keys.attached()) {
    if (!keys.keyWaiting()) {
      // Polling instead of blocking in readKey lets the loop test again whether the keyboard is
      // still attached.
      door.services().waiter.idle(50);
      continue;
    }
    const int key = keys.readKey();
    if (key < 0) continue;
    if (key == 0) {  // extended key: its scan code follows and is not text
      // Left unread, the scan code would pass for text: the up arrow's 72 would be entered as H.
      // It is read only when already waiting, so a lone 0 cannot block.
      if (keys.keyWaiting()) keys.readKey();
      continue;
    }
    if (key == 13) break;
    if (key == 8) {
      // With no text left nothing is echoed, so backspace cannot rub out the prompt.
      if (!text.empty()) {
        text.pop_back();
        door.localWrite("\b \b");
      }
      continue;
    }
    // At 30 characters further text is dropped without an echo, while Enter and backspace, handled
    // above, still work.
    if (key < 32 || text.size() >= 30) continue;
    text.push_back(static_cast<char>(key));
    door.localWrite(std::string(1, static_cast<char>(key)));
  }
  door.localWriteLine();
  return upperAscii(text);
}

void localStart(DoorConsole& door, const std::vector<std::string>& args, const std::string& first) {
  DoorState& st = door.state();
  // A node number may stand before the option, as in 2 /L. The upper bound is the largest int32_t,
  // which the cast below relies on. Only a positive result replaces the number already in the
  // state.
  const int64_t node = wholeOrZero(arg(args, 0), 0, 2147483647);
  if (node > 0) st.nodeNumber = static_cast<int32_t>(node);
  st.localMode = true;
  door.screen().clearWindow();
  door.localWriteLine("Local mode operation enabled.");
  door.localWriteLine();
  if (first != "/S") {
    door.localWriteLine("Please enter your first name:");
    door.localWrite(">");
    st.userFirstName = readLocalName(door);
    door.localWriteLine("Please enter your last name:");
    door.localWrite(">");
    st.userLastName = readLocalName(door);
  } else {
    // The sysop's names must already be in the state; doorStart has applied the control file by
    // now.
    st.userFirstName = st.sysopFirstName;
    st.userLastName = st.sysopLastName;
    door.localWriteLine("Sysop Fast-Logon. Assuming user name of : " + st.userFirstName + " " + st.userLastName);
  }
  // 3 is the lowest mode for which doorStart turns ANSI on.
  st.graphicsMode = 3;
  st.minutesAllowed = 120;
  st.accessLevel = 255;
}

void readControlFile(DoorConsole& door, const std::string& controlFile) {
  const std::optional<std::string> text = readSupplied(door.services().files, controlFile);
  if (!text) {
    door.localWriteLine("\a\a\aConfiguration file, " + controlFile + ", is missing!\a\a\a");
    door.clock().pauseMs(2000);
    door.doorExit(0);
  }
  const ControlFileResult result = applyControlFile(*text, door.state());
  if (!result.ok) {
    door.localWriteLine("\a\a\a\a\a");
    door.localWriteLine("Invalid Parameter, " + result.badLine);
    door.localWriteLine("\a\a\a\a\a");
    door.clock().pauseMs(2000);
    door.doorExit(0);
  }
}

void showAll(DoorConsole& door, const DropFileResult& r) {
  for (const std::string& line : r.shown) door.localWriteLine(line);
}

// Reads the drop file the control file's BBSTYPE names.
void readDropFile(DoorConsole& door, LineProvider& lines, const std::vector<std::string>& args) {
  DoorState& st = door.state();
  FileLocator& files = door.services().files;
  // Lets the drop file readers check a handle without knowing the line provider. It refers to
  // lines, so it must not be kept after this call.
  const HandleCheck handleIsOpen = [&lines](int handle) { return lines.handleIsOpen(handle); };

  switch (st.bbsType) {
    case BbsType::None:
      return;
    case BbsType::CommandLine:
      readCommandLine(args, st);
      return;
    case BbsType::DorInfo: {
      const std::string first = arg(args, 0);
      // An empty name skips the search and ends in the same failure as a missing file. The message
      // is built from the argument because name may be empty.
      const std::string name = dorInfoFileName(first);
      const std::optional<std::string> text = name.empty() ? std::nullopt : readSupplied(files, name);
      if (!text) failWith(door, "\a\aCan't open DORINFO" + first + ".DEF\a\a");
      readDorInfo(*text, first, st);
      return;
    }
    // Both PCBoard types look for the same file; the board type decides which reader interprets
    // it.
    case BbsType::PcBoard14: {
      const std::optional<std::string> bytes = readSupplied(files, "PCBoard.Sys");
      DropFileResult r;
      if (bytes) r = readPcBoard14(*bytes, st);
      // A file that is missing and one the reader turns down share this message; bytes is tested
      // first, as r says nothing without a file.
      if (!bytes || !r.accepted) failWith(door, "...Unable to open PCBoard.Sys file...");
      showAll(door, r);
      return;
    }
    case BbsType::PcBoard12: {
      const std::optional<std::string> bytes = readSupplied(files, "PCBOARD.SYS");
      DropFileResult r;
      if (bytes) r = readPcBoard12(*bytes, st);
      if (!bytes || !r.accepted) failWith(door, "\a\a\aCan't read system file PCBOARD.SYS\a\a\a");
      return;
    }
    case BbsType::Wwiv: {
      door.localWriteLine("Opening file \"Chain.txt\"");
      const std::optional<std::string> text = readSupplied(files, "chain.txt");
      if (!text) failWith(door, "\a\aError in opening \"Chain.txt\"");
      readChainTxt(*text, st);
      return;
    }
    case BbsType::Phoenix: {
      door.localWriteLine("Opening file \"info.bbs\"");
      const std::optional<std::string> text = readSupplied(files, "info.bbs");
      if (!text) failWith(door, "\a\aError in opening \"info.bbs\"");
      readInfoBbs(*text, st);
      return;
    }
    case BbsType::Wildcat: {
      door.localWriteLine("Opening file \"Callinfo.bbs\"");
      const std::optional<std::string> text = readSupplied(files, "callinfo.bbs");
      if (!text) failWith(door, "\a\aError in opening \"Callinfo.bbs\"");
      readCallInfoBbs(*text, st);
      return;
    }
    case BbsType::Door32:
    case BbsType::DoorSys: {
      const bool door32 = st.bbsType == BbsType::Door32;
      const std::string name = door32 ? "DOOR32.SYS" : "DOOR.SYS";
      const std::optional<std::string> text = readSupplied(files, name);
      if (!text) failWith(door, "\a\aCan't open " + name + "\a\a");
      const DropFileResult r = door32 ? readDoor32Sys(*text, st, handleIsOpen) : readDoorSys(*text, st, handleIsOpen);
      if (!r.accepted) failWith(door, "\a\a" + r.refusal);
      return;
    }
  }
}

// Opens the caller's line as the control file and the drop file describe it.
void openLine(DoorConsole& door, LineProvider& lines, DoorLine& held, const SerialFactory& makeSerial) {
  DoorState& st = door.state();
  // The driver serves COM1..COM4; a port outside names the device only.
  const int port = st.comPort >= 1 && st.comPort <= 4 ? st.comPort : 1;
  std::string what;
  bool handedOver = true;  // the board's own line: standard I/O or an open handle
  // The order sets the priority: stdioKey wins over whatever line the drop file names, and a
  // device is opened only when no line was handed over.
  if (st.stdioKey || st.lineKind == LineKind::Stdio) {
    what = "standard input and output";
    st.lineKind = LineKind::Stdio;  // the local console must stay off the caller's terminal
    held.line = lines.openStdio();
  } else if (st.lineKind == LineKind::Serial) {
    what = "handle " + std::to_string(st.lineHandle);
    held.line = lines.adoptSerial(st.lineHandle);
  } else if (st.lineKind == LineKind::Socket) {
    what = "socket " + std::to_string(st.lineHandle);
    held.line = lines.adoptSocket(st.lineHandle, st.telnet);
  } else {
    // comDevice is indexed by the port number itself, so the range check keeps other ports from
    // reaching outside 1 to 4.
    const std::string device =
        st.comPort >= 1 && st.comPort <= 4 ? st.comDevice[static_cast<size_t>(st.comPort)] : std::string();
    if (device == "STDIO") {
      what = "standard input and output";
      st.lineKind = LineKind::Stdio;
      held.line = lines.openStdio();
    } else {
      // COM ports count from 1 and ttyS devices from 0: port 2 without a device name gives
      // /dev/ttyS1, port 6 gives /dev/ttyS5, and 0 is taken as port 1, /dev/ttyS0.
      what = device.empty() ? "/dev/ttyS" + std::to_string((st.comPort > 0 ? st.comPort : 1) - 1) : device;
      held.line = lines.openDevice(what);
      handedOver = false;
    }
  }
  if (!held.line) {
    door.localWriteLine("Can't open the caller's line, " + what + ": " + lines.error());
    door.clock().pauseMs(2000);
    door.doorExit(0);
  }
  // The driver gets its line before it is opened, and its speed after that. held owns both, so
  // they last until doorShutdown has drained and closed the port.
  held.serial = makeSerial(st.useFossil, door.clock());
  held.serial->attachLine(port, held.line.get());
  held.serial->open(port);
  // A board that hands over its own line may give no speed (0); the driver then runs
  // at full speed rather than at the 50 bits per second a 0 would program.
  held.serial->setSpeed(st.baudRate > 0 || !handedOver ? st.baudRate : 115200);
  // The console gets a plain pointer, and only once the driver is set up; until then its output
  // stays local.
  door.setSerial(held.serial.get());
}

}  // namespace

void comPortInfoBlock(DoorConsole& door) {
  const DoorState& st = door.state();
  door.localWriteLine();
  door.localWriteLine("Com port information");
  door.localWriteLine("    Baud rate: " + std::to_string(st.baudRate));
  door.localWriteLine(std::string("        Local: ") + (st.localMode ? "TRUE" : "FALSE"));
  door.localWriteLine("     Graphics: " + std::to_string(st.graphicsMode));
  // doorStart has already applied the maxMinutes limit, so this is the time the caller really
  // gets.
  door.localWriteLine("    Time left: " + std::to_string(st.minutesAllowed));
  door.localWriteLine("     Com Port: " + std::to_string(st.comPort));
  door.localWriteLine("         User: " + st.userFirstName + " " + st.userLastName);
  door.localWriteLine(" Access level: " + std::to_string(st.accessLevel));
  door.localWriteLine();
  door.localWriteLine(std::string("      IO Type: ") + (st.useFossil ? "FOSSIL" : "INTERNAL"));
  door.localWriteLine();
}

void doorStart(DoorConsole& door, LineProvider& lines, DoorLine& held, const std::string& controlFile,
               const std::vector<std::string>& args, const SerialFactory& makeSerial) {
  DoorState& st = door.state();
  TextScreen& screen = door.screen();

  // 1-3: the local screen, a clean console, the exit handler.
  st.savedVideoMode = 3;
  // Clearing comes before the control file is applied, so that it cannot wipe what the file sets.
  door.resetConsoleState();
  door.link().reset();
  st.screenLines = 25;
  screen.setRows(25);
  // Text scrolls in rows 1 to 24; row 25 stays outside the window for the status line.
  screen.setWindow(1, 1, TextScreen::kColumns, 24);
  // From here on even a missing control file ends through doorShutdown, which must therefore cope
  // with a port that was never opened. The handler refers to door, so the console has to outlive
  // it.
  door.services().exits.push([&door] { doorShutdown(door); });
  st.statusTitle = "Hatchworks";

  // 4-6: the control file, the tall screen, the local colours.
  readControlFile(door, controlFile);
  if (st.tallScreen) {
    screen.setRows(50);
    // The height is read back from the screen, so the window fits the rows it really has; with 50
    // it ends at row 49.
    st.screenLines = screen.rows();
    screen.setWindow(1, 1, TextScreen::kColumns, st.screenLines - 1);
  }
  if (st.localColour) {
    screen.setForeground(st.defaultFore);
    screen.setBackground(st.defaultBack);
  }

  // 7: option help.
  const std::string first = arg(args, 0);
  if (first == "?" || first == "/?") {
    screen.clearWindow();
    for (int i = 0; i < 3; ++i) door.localWriteLine();
    door.localWriteLine("   Hatchworks -=- Command Line options");
    door.localWriteLine();
    door.localWriteLine("            /L - Local mode");
    door.localWriteLine("            /M - Maintenance (optional)");
    door.localWriteLine("            /S - Sysop Fast-Logon");
    door.localWriteLine();
    door.doorExit(0);
  }

  // 8-10: the command line decides; a remote start reads the drop file.
  st.startTime = door.clock().now();
  const std::string up0 = upperAscii(first), up1 = upperAscii(arg(args, 1));
  // The local option may be either of the first two arguments, leaving room for a node number
  // before it. A system run is recognised by the first argument only, and anything else counts as
  // a start from the board.
  if (up0 == "/L" || up0 == "/S" || up1 == "/L" || up1 == "/S") {
    localStart(door, args, up0);
  } else if (isSystemRun(up0)) {
    st.localMode = true;
    st.userFirstName = "SYSTEM";
    st.userLastName = "MAINT";
    st.minutesAllowed = 120;
    st.graphicsMode = 3;
  } else {
    readDropFile(door, lines, args);
    // With a limit of 60, a board's 90 minutes become 60 and 30 stay 30. Local and system runs
    // skip this and keep their 120.
    if (st.minutesAllowed > static_cast<int>(st.maxMinutes)) st.minutesAllowed = static_cast<int16_t>(st.maxMinutes);
    comPortInfoBlock(door);
    door.clock().pauseMs(1000);
  }

  // 11-13: ANSI, the caller's line.
  st.ansiEnabled = st.graphicsMode >= 3;
  // Tested here and not in the branches above, because the drop file may describe a local session
  // too.
  if (!st.localMode) {
    openLine(door, lines, held, makeSerial);
    // openLine returns only with a driver in place, so held.serial is set. A FOSSIL driver that is
    // not ready brings a notice, not an exit.
    if (st.useFossil && !held.serial->portReady()) {
      door.localWriteLine();
      door.localWriteLine("Fossil was not initialized properly! You should change to INTERNAL");
      door.localWriteLine("communications routines.");
      door.clock().pauseMs(1000);
    }
  }

  // 14-16: colours, pager and time checks, names, type-ahead, node.
  st.currentFore = st.defaultFore;
  st.currentBack = st.defaultBack;
  // These calls are part of the caller's output, so the line and ansiEnabled are settled before
  // them.
  door.doorSetColor(st.defaultFore);
  door.doorSetBackground(st.defaultBack);
  st.pagerOn = true;
  st.pagerLines = 1;
  st.timeCheckOn = true;
  // The console ends the program when fewer minutes than this are left, here less than one.
  st.timeThreshold = 1;
  st.timeCredit = 0;
  st.typeAhead.clear();
  st.macroText.clear();
  st.macroPlayback.clear();
  st.userFirstName = upperAscii(st.userFirstName);
  st.userLastName = upperAscii(st.userLastName);
  st.typeAheadAllowed = true;
  door.link().clearChecksums();
  if (st.nodeNumber == 0) st.nodeNumber = 1;
}

void doorShutdown(DoorConsole& door) {
  DoorState& st = door.state();
  door.link().closeLineRecord();
  door.link().linkOff();
  // An exit during start-up can come before openLine has set a port, hence the null test.
  if (!st.localMode && door.serial()) {
    // Draining before the close lets the last text reach the caller.
    door.serial()->drain();
    door.localWriteLine("De-initializing fossil.");
    door.serial()->close();
  }
  // The local screen's own mode again: 25 rows when the tall mode was chosen.
  if (door.screen().rows() != 25) door.screen().setRows(25);
  door.cursorOn();
}

// door_ holds a reference to state_, which is declared first and so is built before it and
// destroyed after it.
DoorSession::DoorSession(DoorServices services, LineProvider& lines, SerialFactory makeSerial)
    : door_(state_, services), lines_(lines), makeSerial_(std::move(makeSerial)) {}

// Each call pushes another doorShutdown on the exit stack, so a session is started once.
void DoorSession::start(const std::string& controlFile, const std::vector<std::string>& args) {
  doorStart(door_, lines_, held_, controlFile, args, makeSerial_);
}

}  // namespace vx
