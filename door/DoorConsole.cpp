/*
 * Carries the talk between the door, the remote caller and the local screen and keyboard. Text
 * goes through writeOut, which sends it to the caller and copies it to the local screen. Keys from
 * both sides meet in doorWaitKey; doorGetKey adds macros, a pushed-back key and arrow sequences,
 * and the line and field readers build on that through readKeys. Lost calls, sysop keys and the
 * time limit are dealt with while waiting for a key, so a door that stops asking for keys also
 * stops checking them. DoorState holds the settings and pending input shared by these steps.
 */
#include "door/DoorConsole.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "door/TextUtil.h"

namespace vx {

namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kFormFeed = 12;
constexpr uint8_t kCr = 13;
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kCtrlK = 11;
constexpr uint8_t kCtrlN = 14;
constexpr uint8_t kCtrlS = 19;
constexpr uint8_t kEsc = 27;

// Longest text a line input keeps.
constexpr size_t kInputLimit = 255;
// Longest macro recorded.
constexpr size_t kMacroLimit = 80;
// How long one idle pass of a key wait lasts at most.
constexpr int kIdleMs = 10;

// ANSI colour codes of the PC colours; above 100 the bold form of the code minus 100.
constexpr int kForeCode[16] = {30, 34, 32, 36, 31, 35, 33, 37, 130, 134, 132, 136, 131, 135, 133, 137};
// Indexed by PC colour, where blue and red stand the other way round than in ANSI: colour 1 is
// blue, code 44, and colour 4 is red, code 41.
constexpr int kBackCode[8] = {40, 44, 42, 46, 41, 45, 43, 47};

// Holds the value at the limits instead of letting it wrap: 40000 becomes 32767.
int16_t toInt16(long value) {
  return static_cast<int16_t>(std::clamp<long>(value, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
}

std::string userName(const DoorState& s) { return s.userFirstName + " " + s.userLastName; }

}  // namespace

// The ANSI interpreter gets the local keyboard as its stop keys, so a key pressed at the door's
// own machine breaks off a tune.
DoorConsole::DoorConsole(DoorState& state, DoorServices services)
    : state_(state), services_(services), ansi_(services.screen, services.tones, &services.keys) {}

DoorConsole::~DoorConsole() = default;

void DoorConsole::doorExit(int code) { programExit(code); }

// ---------------------------------------------------------------------------------------
// Output

void DoorConsole::sendByte(uint8_t byte) {
  // In local mode nothing is sent. Otherwise the link sees the byte first and may keep it, and
  // only a byte it does not take goes to the serial port, if there is one.
  if (state_.localMode) return;
  if (link_->captureOutput(byte)) return;
  if (serial_) serial_->send(byte);
}

void DoorConsole::sendToCaller(std::string_view bytes) {
  for (char c : bytes) sendByte(static_cast<uint8_t>(c));
}

void DoorConsole::localCopy(std::string_view text, bool quietFilter) {
  for (char c : text) {
    const auto ch = static_cast<uint8_t>(c);
    // Quiet mode drops the bell on the local side alone; the caller has already been sent it.
    if (quietFilter && state_.quietLocal && ch == kBell) continue;
    if (state_.localAnsi)
      ansi_.ansiPut(ch);
    else
      screen().write(ch);
  }
}

void DoorConsole::writeOut(std::string_view text, bool lineEnd) {
  // The text is converted before the line end is added, so CR LF goes out unchanged in hex mode.
  std::string out = state_.hexMode ? hexConvert(text) : std::string(text);
  if (lineEnd) out += "\r\n";
  sendToCaller(out);
  localCopy(out, true);
}

void DoorConsole::doorWrite(std::string_view text) { writeOut(text, false); }

void DoorConsole::doorWriteLine(std::string_view text) {
  writeOut(text, true);
  // The count starts at 1, so 23 finished lines bring it to 24. It runs and restarts even while
  // the pager is off, and pagerPause writes without line ends, so the prompt cannot set off
  // another pause.
  if (++state_.pagerLines >= 24) {
    state_.pagerLines = 1;
    if (state_.pagerOn) pagerPause();
  }
}

void DoorConsole::pagerPause() {
  link_->endScreen();
  doorWrite("<More>");
  doorGetKey();
  // "<More>" is six characters long. Both sides step back over it, and the blanks that wipe it go
  // to the local screen alone.
  doorWrite(std::string(6, static_cast<char>(kBackspace)));
  localCopy("      \b\b\b\b\b\b", false);
}

void DoorConsole::doorWriteNumbered(int lineNumber, std::string_view text) {
  link_->recordLine(lineNumber, text.substr(0, 80));
  if (state_.localMode) {
    localCopy(text, false);
  } else if (link_->sendLineCode(lineNumber, false)) {
    localCopy(text, false);
  } else {
    doorWrite(text);
  }
}

void DoorConsole::doorWriteLineNumbered(int lineNumber, std::string_view text) {
  link_->recordLine(lineNumber, text.substr(0, 80));
  if (state_.localMode) {
    localCopy(text, false);
    localCopy("\r\n", false);
  } else if (link_->sendLineCode(lineNumber, true)) {
    localCopy(text, false);
    localCopy("\r\n", false);
  } else {
    doorWriteLine(text);
  }
}

void DoorConsole::doorClearScreen() {
  sendByte(kFormFeed);
  screen().clearWindow();
  state_.pagerLines = 1;
}

void DoorConsole::doorSetColor(int colour) {
  if (!state_.ansiEnabled) return;
  // Masking before the lookup keeps the index inside the table for whatever number is passed, and
  // masking after it keeps the remapped colour inside kForeCode.
  const int c = state_.foreRemap[static_cast<size_t>(colour & 15)] & 15;
  setLocalColour(c);
  state_.currentFore = static_cast<uint8_t>(c);
  if (state_.localMode) return;
  if (link_->active() && !link_->recording()) {
    // The literal is split because "\x01F" in one piece would be read as the single hex escape 1F.
    // The same holds for "\x01" "B" in doorSetBackground.
    sendToCaller({"\x01" "F", 2});
    sendByte(static_cast<uint8_t>(c));
    return;
  }
  // Colour 4 has code 31 and sends "0;31"; colour 12 has code 131 and sends "1;31". The leading 0
  // resets the attributes first, which ends an earlier bold but also drops the background, so a
  // background has to be set after the foreground.
  const int code = kForeCode[c];
  if (code < 100)
    sendToCaller("\x1b[0;" + std::to_string(code) + "m");
  else
    sendToCaller("\x1b[1;" + std::to_string(code - 100) + "m");
}

void DoorConsole::doorSetBackground(int colour) {
  if (!state_.ansiEnabled) return;
  int c = state_.backRemap[static_cast<size_t>(colour & 7)];
  if (c >= 9) c -= 8;
  c &= 7;
  if (state_.localColour) screen().setBackground(c);
  state_.currentBack = static_cast<uint8_t>(c);
  if (state_.localMode) return;
  if (link_->active() && !link_->recording()) {
    sendToCaller({"\x01" "B", 2});
    sendByte(static_cast<uint8_t>(c));
    return;
  }
  sendToCaller("\x1b[" + std::to_string(kBackCode[c]) + "m");
}

void DoorConsole::localWrite(std::string_view text) { screen().write(text); }

void DoorConsole::localWriteLine(std::string_view text) { screen().writeLine(text); }

void DoorConsole::setLocalColour(int fore) {
  if (state_.localColour) screen().setForeground(fore);
}

void DoorConsole::doorShowFile(const std::string& name) {
  const bool savedPager = state_.pagerOn;
  const bool savedLocalAnsi = state_.localAnsi;
  // The pager is off because this method does its own paging, and ANSI is on so that sequences in
  // the file also act on the local screen. Both are put back at the end.
  state_.pagerOn = false;
  state_.localAnsi = true;

  bool paging = true;
  std::optional<std::string> path;
  if (name.find('.') != std::string::npos) {
    path = services_.files.find(name);
  } else {
    // Falls back from rich to plain: mode 3 tries .ANS, then .ASC, then the bare name; mode 2
    // starts at .ASC. A file found with one of the two extensions is shown without pauses. In mode
    // 0 nothing is tried and the message below appears.
    for (int g = state_.graphicsMode; g >= 1 && !path; --g) {
      const char* extension = g == 3 ? ".ANS" : g == 2 ? ".ASC" : g == 1 ? "" : nullptr;
      if (!extension) continue;
      path = services_.files.find(name + extension);
      if (path && *extension) paging = false;
    }
  }
  std::optional<std::string> content;
  if (path) content = services_.files.readAll(*path);

  if (!content) {
    doorWriteLine("File " + name + " missing - please inform sysop");
  } else {
    int lines = 1;
    bool aborted = false;
    for (char c : *content) {
      if (doorKeyWaiting()) {
        const int key = doorGetKey();
        // Ctrl-S holds the display until another key comes. A left arrow does so too, since
        // doorGetKey turns it into the same code.
        if (key == kCtrlS) {
          doorGetKey();
        } else if (key == kCtrlK || key == kCtrlC) {
          // Drops what still waits in the serial port's output, so that the stop shows at once and
          // not after the text already queued.
          if (!state_.localMode && serial_) serial_->purgeOutput();
          doorWriteLine();
          aborted = true;
          break;
        }
      }
      doorWrite(std::string_view(&c, 1));
      // The line is counted only on a line feed, and paging is tested last, so the count goes on
      // while paging is off.
      if (static_cast<uint8_t>(c) == kLineFeed && ++lines >= 24 && paging) {
        lines = 1;
        doorWrite("Continue,Stop,Non-stop ? ");
        const int key = doorGetKey();
        doorWrite(std::string(26, static_cast<char>(kBackspace)));
        screen().clearToLineEnd();
        if (key == 'S' || key == 's') break;
        if (key == 'N' || key == 'n') paging = false;
      }
    }
    if (!aborted) doorSetColor(state_.defaultFore);
  }
  state_.pagerOn = savedPager;
  state_.localAnsi = savedLocalAnsi;
}

// ---------------------------------------------------------------------------------------
// Input

bool DoorConsole::callerKeyWaiting() {
  if (state_.localMode) return false;
  if (heldCallerKey_ >= 0 || link_->keyWaiting()) return true;
  return serial_ && serial_->charWaiting();
}

int DoorConsole::takeCallerKey() {
  // The held key is older than what waits in the link or the port, so it has to come first to keep
  // the caller's typing in order.
  if (heldCallerKey_ >= 0) return std::exchange(heldCallerKey_, -1);
  if (link_->keyWaiting()) {
    const int key = link_->takeKey();
    if (key >= 0) return key & 0xFF;
  }
  if (serial_ && serial_->charWaiting()) return serial_->receive();
  return -1;
}

void DoorConsole::idleOnce() {
  // Output is flushed before the pause, so a prompt written just before a key wait is not left
  // lying while the door waits for the answer.
  if (!state_.localMode && serial_) serial_->flush();
  services_.waiter.idle(kIdleMs);
}

// Blocks until a key comes from either side and notes in keyFromCaller which side it was. Each
// pass looks for a lost call first, then for keys, then at the clock.
int DoorConsole::doorWaitKey() {
  // Once the program is ending, no wait may end it again or hold it up.
  if (services_.exits.exiting()) return kCr;
  state_.keyFromCaller = false;
  bool firstPass = true;
  int lastSecond = -1;
  for (;;) {
    if (callEnded()) {
      localWriteLine();
      localWriteLine("Carrier Dropped, returning to BBS.");
      doorExit(0);
    }

    int key = -1;
    bool fromCaller = false;
    if (heldCallerKey_ >= 0) {
      key = std::exchange(heldCallerKey_, -1);
      fromCaller = true;
    } else {
      if (callerKeyWaiting()) {
        key = takeCallerKey();
        fromCaller = key >= 0;
      }
      if (services_.keys.keyWaiting()) {
        const int local = services_.keys.readKey();
        if (local >= 0) {
          // A caller key of the same pass is kept and delivered after the local one.
          if (key >= 0) heldCallerKey_ = key;
          key = -1;
          fromCaller = false;
          int localKey = local & 0xFF;
          bool sysopAction = false;
          // A 0 announces an extended key whose scan code follows as a second read. If sysopKey
          // acts on the code, no key is left to deliver and the wait goes on.
          if (local == 0 && services_.keys.keyWaiting()) {
            const int scan = services_.keys.readKey() & 0xFF;
            sysopAction = sysopKey(scan);
            localKey = scan;
          }
          if (!sysopAction) key = localKey;
        }
      }
    }

    // Runs on the first pass and then once for each new second. It stands before the return of a
    // key, so the time limit is noticed even when keys come without a break. With the status line
    // off the limit is not checked here.
    if (state_.statusLineOn) {
      const int second = services_.clock.now().second;
      if (firstPass || second != lastSecond) {
        lastSecond = second;
        statusLineAndTimeCheck();
      }
    }
    firstPass = false;

    if (key >= 0) {
      state_.keyFromCaller = fromCaller;
      return key;
    }
    // Tested again because a sysop key or the time check in this pass may have started the ending.
    if (services_.exits.exiting()) return kCr;
    idleOnce();
  }
}

// Returns true when the scan code was acted on. The action runs inside the key wait that called
// it, and chat reads its keys through a nested wait, so state used by doorWaitKey may have changed
// on return.
bool DoorConsole::sysopKey(int scan) {
  switch (scan) {
    case 32:  // ALT-D
      sendToCaller("\r\nSysop dropping to Dos, please stand-by....\r\n");
      dosShell();
      return true;
    case 46:  // ALT-C
      chat();
      return true;
    case 72:  // up arrow
      // The credit moves by two minutes and is held at the 16-bit limits. doorMinutesLeft adds it
      // to the time allowed.
      state_.timeCredit = toInt16(state_.timeCredit + 2L);
      return true;
    case 80:  // down arrow
      state_.timeCredit = toInt16(state_.timeCredit - 2L);
      return true;
    case 33:  // ALT-F
      state_.filterOn = !state_.filterOn;
      return true;
    case 23:  // ALT-I
      systemInformation();
      return true;
    case 35:  // ALT-H
      sysopHelp();
      return true;
    default:
      return false;
  }
}

int DoorConsole::doorGetKey() {
  // A macro being played comes before pushed-back and fresh keys. Its characters are returned as
  // they stand, so a Ctrl-N inside a macro does not start it again.
  if (!state_.macroPlayback.empty()) {
    const auto key = static_cast<uint8_t>(state_.macroPlayback.front());
    state_.macroPlayback.erase(0, 1);
    return key;
  }
  for (;;) {
    if (state_.pushedKey != 0) return std::exchange(state_.pushedKey, 0);
    int key = doorWaitKey();
    if (key == kCtrlN) {
      state_.macroPlayback = state_.macroText;
      // The call goes one level deep at most, as the playback text is no longer empty and is
      // served at once.
      if (!state_.macroPlayback.empty()) return doorGetKey();
      continue;
    }
    // Gives the rest of an arrow sequence time to arrive. Without the pause a slow line would make
    // its ESC look like the ESC key alone.
    services_.clock.pauseMs(20);
    if (key == kEsc && doorKeyWaiting()) {
      const int second = doorWaitKey();
      if (second != '[') {
        // The character after a lone ESC was already read, so it is kept for the next call. A 0 in
        // pushedKey means that nothing is kept.
        state_.pushedKey = static_cast<uint8_t>(second);
        return kEsc;
      }
      int third = doorWaitKey();
      // Skips one digit before the letter: ESC [ 5 A counts as up, just as ESC [ A does.
      if (third >= '1' && third <= '9' && doorKeyWaiting()) third = doorWaitKey();
      switch (third) {
        case 'A': return 5;    // up: CTRL-E
        case 'B': return 24;   // down: CTRL-X
        case 'C': return 4;    // right: CTRL-D
        case 'D': return 19;   // left: CTRL-S
        default: continue;     // an unknown sequence gives no key
      }
    }
    return key;
  }
}

int DoorConsole::doorGetKeyFiltered() {
  const int key = doorGetKey();
  // Lets through 0, backspace, tab, carriage return and the characters 32 to 126. readKeys depends
  // on this, since it needs backspace and carriage return unchanged.
  if ((key >= 1 && key <= 7) || key == 10 || key == 11 || key == 12 || (key >= 14 && key <= 31) || key >= 127)
    return '.';
  return key;
}

bool DoorConsole::doorKeyWaiting() {
  return callerKeyWaiting() || services_.keys.keyWaiting() || !state_.macroPlayback.empty() ||
         state_.pushedKey != 0;
}

std::string DoorConsole::nextTypeAhead() {
  std::string& rest = state_.typeAhead;
  const size_t semicolon = rest.find(';');
  // Takes the text up to the first semicolon and keeps what follows: "A;B;C" gives "A" and leaves
  // "B;C". Without a semicolon the whole rest is taken and nothing is left.
  std::string item = rest.substr(0, semicolon);
  rest = semicolon == std::string::npos ? std::string() : rest.substr(semicolon + 1);
  return item;
}

std::string DoorConsole::readKeys(size_t limit) {
  std::string text;
  for (;;) {
    const int key = doorGetKeyFiltered();
    if (key == kCr) return text;
    if (key == kBackspace) {
      if (!text.empty()) {
        text.pop_back();
        doorWrite("\b \b");
      }
    } else if (text.size() < limit) {
      text += static_cast<char>(key);
      doorWrite(std::string_view(&text.back(), 1));
    }
  }
}

std::string DoorConsole::doorReadLine() {
  const bool savedHex = state_.hexMode;
  // Hex mode is off while the answer is echoed, otherwise writeOut would convert the echo. It is
  // restored before the result goes through hexInput.
  state_.hexMode = false;
  state_.pagerLines = 1;
  std::string result;
  if (!state_.typeAhead.empty()) {
    result = nextTypeAhead();
    doorWrite(result);
  } else {
    result = readKeys(kInputLimit);
    if (state_.typeAheadAllowed && result.find(';') != std::string::npos) {
      // With type-ahead allowed, "R;5;Q" returns "R" now and answers the next two reads with "5"
      // and "Q" without waiting for keys.
      state_.typeAhead = result;
      result = nextTypeAhead();
    }
  }
  doorWriteLine();
  state_.hexMode = savedHex;
  if (state_.hexMode) result = hexInput(result);
  return result;
}

std::string DoorConsole::doorReadField(int maximum, bool showField) {
  const size_t width = static_cast<size_t>(std::clamp(maximum, 0, static_cast<int>(kInputLimit)));
  const bool savedHex = state_.hexMode;
  state_.hexMode = false;
  const int savedFore = state_.currentFore;
  const int savedBack = state_.currentBack;

  // A waiting item is shown in the highlight colour and returned at once. No field is drawn and no
  // line end is written.
  if (!state_.typeAhead.empty()) {
    std::string item = nextTypeAhead().substr(0, width);
    doorSetColor(state_.highlightFore);
    doorWrite(item);
    doorSetColor(savedFore);
    state_.hexMode = savedHex;
    return item;
  }

  const bool drawField = state_.ansiEnabled && showField;
  int fieldColumn = 0;
  if (drawField) {
    // Colour before background, because the colour sequence may begin with a reset that would undo
    // a background set earlier.
    doorSetColor(state_.fieldFore);
    doorSetBackground(state_.fieldBack);
    // Draws the empty field as blanks and steps back to its first column, which is then remembered
    // so the answer can be written over it.
    doorWrite(std::string(width, ' ') + std::string(width, static_cast<char>(kBackspace)));
    fieldColumn = screen().whereX();
  }

  std::string text = readKeys(width);

  if (drawField) {
    doorSetColor(state_.highlightFore);
    doorSetBackground(savedBack);
    // The way back is measured on the local screen, which has followed the typing. The answer is
    // then rewritten in the highlight colour and the unused part blanked in the earlier
    // background.
    const int back = screen().whereX() - fieldColumn;
    if (back > 0) doorWrite(std::string(static_cast<size_t>(back), static_cast<char>(kBackspace)));
    doorWrite(text);
    if (text.size() < width) doorWrite(std::string(width - text.size(), ' '));
    doorSetColor(savedFore);
  }
  doorWriteLine();

  if (state_.typeAheadAllowed && text.find(';') != std::string::npos) {
    state_.typeAhead = text;
    text = nextTypeAhead().substr(0, width);
  }
  state_.hexMode = savedHex;
  return text;
}

int16_t DoorConsole::doorReadInt() {
  // A line for which parseNumber gives no value reads as 0, so the caller of this method cannot
  // tell it from a typed 0.
  return static_cast<int16_t>(parseNumber(doorReadLine(), -32768, 32767).value_or(0));
}

uint16_t DoorConsole::doorReadWord() {
  return static_cast<uint16_t>(parseNumber(doorReadLine(), 0, 65535).value_or(0));
}

int32_t DoorConsole::doorReadLong() {
  return static_cast<int32_t>(
      parseNumber(doorReadLine(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())
          .value_or(0));
}

void DoorConsole::macroRecord(std::string& macro) {
  macro.clear();
  doorSetColor(9);
  doorWrite("1> ");
  doorSetColor(15);
  int lineNumber = 1;
  while (macro.size() < kMacroLimit) {
    // Reads with doorWaitKey and not doorGetKey, which would answer a Ctrl-N by playing the stored
    // macro; here that key has to arrive so that it can end the recording.
    const int key = doorWaitKey();
    if (key == kCtrlN) break;
    const char c = static_cast<char>(key);
    doorWrite(std::string_view(&c, 1));
    macro += c;
    if (key == kCr) {
      doorSetColor(9);
      // The carriage return itself was already written as c, so the line feed is all that is
      // missing before the next line number.
      doorWrite("\n" + std::to_string(++lineNumber) + "> ");
      doorSetColor(15);
    }
  }
  doorSetColor(state_.defaultFore);
  if (macro.size() >= kMacroLimit) doorWriteLine("Maximum length reached.");
}

void DoorConsole::macroShow(const std::string& macro) {
  if (macro.empty()) {
    doorWriteLine("No macro recorded.");
  } else {
    int lineNumber = 1;
    doorSetColor(9);
    doorWrite("1> ");
    doorSetColor(15);
    for (char c : macro) {
      doorWrite(std::string_view(&c, 1));
      if (static_cast<uint8_t>(c) == kCr) {
        doorSetColor(9);
        doorWrite("\n" + std::to_string(++lineNumber) + "> ");
        doorSetColor(15);
      }
    }
  }
  doorWriteLine();
  doorWriteLine();
}

// ---------------------------------------------------------------------------------------
// Time and the status line

int DoorConsole::elapsedSeconds() {
  const DateTime now = services_.clock.now();
  const DateTime& start = state_.startTime;
  int hour = now.hour;
  if (hour < start.hour) hour += 24;  // one midnight crossed
  // From 23:50:00 to 0:10:00 the hour counts as 24, giving 87000 - 85800 = 1200 seconds.
  const int seconds = (hour * 3600 + now.minute * 60 + now.second) -
                      (start.hour * 3600 + start.minute * 60 + start.second);
  // Within the same hour a clock set back would give a negative time, which counts as 0.
  return std::max(seconds, 0);
}

int16_t DoorConsole::doorMinutesUsed() { return toInt16(elapsedSeconds() / 60); }

int16_t DoorConsole::doorMinutesLeft() {
  // With 60 minutes allowed, a credit of 4 and 750 seconds used, 60 + 4 - 12 = 52 are left. The
  // sum is made as a long, so only the final result is cut to 16 bits.
  return toInt16(long{state_.minutesAllowed} + state_.timeCredit - elapsedSeconds() / 60);
}

// Draws over the screen in the middle of the door's own output, so window, cursor and colours are
// noted first and put back before anything else is written.
void DoorConsole::statusLineAndTimeCheck() {
  TextScreen& s = screen();
  const int winLeft = s.windowLeft(), winTop = s.windowTop(), winRight = s.windowRight(),
            winBottom = s.windowBottom();
  const int cursorRow = s.cursorRow(), cursorCol = s.cursorCol();
  const uint8_t attr = s.attr();
  const bool cursorVisible = s.cursorVisible();

  const int row = std::clamp(state_.screenLines, 1, s.rows());
  s.setCursorShape(32, 0);
  s.setWindow(1, 1, TextScreen::kColumns, s.rows());
  s.setForeground(state_.statusFore);
  s.setBackground(state_.statusBack);
  // Writes stop short of the last column: a character there would scroll the screen.
  auto put = [&](int col, const std::string& text) {
    col = std::max(col, 1);
    if (col >= TextScreen::kColumns) return;
    s.gotoXY(col, row);
    s.write(std::string_view(text).substr(0, static_cast<size_t>(TextScreen::kColumns - col)));
  };

  if (state_.statusRedraw) {
    s.gotoXY(1, row);
    s.clearToLineEnd();
    put(1, userName(state_));
    const std::string title = state_.statusTitle + " - Node " + std::to_string(state_.nodeNumber);
    // Centres the title on column 40: 20 characters start at column 30.
    put(40 - static_cast<int>(title.size()) / 2, title);
    if (state_.filterAllowed) put(64, "F-OFF");
    // The redraw has just written "F-OFF", so the block below changes it at once if the filter is
    // in fact on.
    state_.filterShown = false;
    state_.statusRedraw = false;
  }
  if (state_.filterAllowed && state_.filterShown != state_.filterOn) {
    put(64, state_.filterOn ? "F-ON " : "F-OFF");
    state_.filterShown = state_.filterOn;
  }
  const int elapsed = elapsedSeconds();
  // Counts down with one minute split into seconds: with 60 minutes allowed, no credit and 75
  // seconds used it shows 58:45. The blanks written after it wipe digits left from a longer
  // number.
  const long minutes = long{state_.minutesAllowed} - 1 + state_.timeCredit - elapsed / 60;
  put(70, std::to_string(minutes) + ":" + std::to_string(60 - elapsed % 60) + "   ");

  s.setAttr(attr);
  s.setWindow(winLeft, winTop, winRight, winBottom);
  // The noted cursor is a screen position, while gotoXY counts from the window's corner: column 12
  // in a window starting at 5 is column 8. The window must therefore be restored first.
  s.gotoXY(cursorCol - winLeft + 1, cursorRow - winTop + 1);
  s.setCursorShape(cursorVisible ? 14 : 32, 15);

  if (state_.timeCheckOn && doorMinutesLeft() < state_.timeThreshold) {
    cursorOn();
    state_.pagerOn = false;  // the program is ending: no "<More>" in front of the message
    doorWriteLine("(*** Time limit exceeded ***)");
    doorWriteLine();
    doorExit(0);
  }
}

// ---------------------------------------------------------------------------------------
// Sysop keys

bool DoorConsole::callEnded() {
  // A lost carrier counts for a remote call on a serial port; the probe, if one is set, is also
  // asked in local mode.
  return (!state_.localMode && serial_ && !serial_->carrier()) || (hangupProbe_ && hangupProbe_());
}

int DoorConsole::waitLocalKey() {
  for (;;) {
    if (services_.exits.exiting()) return kCr;
    // A screen only the sysop can leave does not hold a call that has ended: the key
    // wait that follows ends it as usual.
    if (callEnded()) return kCr;
    if (services_.keys.keyWaiting()) {
      const int key = services_.keys.readKey();
      // The second half of an extended key is read away, so it does not turn up as a key of its
      // own in the next wait.
      if (key == 0 && services_.keys.keyWaiting()) services_.keys.readKey();
      if (key >= 0) return key;
    }
    idleOnce();
  }
}

void DoorConsole::chat() {
  doorWriteLine();
  doorSetColor(12);
  doorWriteLine("Chat mode enabled. ESC exits.");
  doorSetColor(9);
  bool callerColour = false;
  // The word being typed is kept so that it can move to the next line, and blankColumn is the
  // column just behind the last blank.
  std::string word;
  int blankColumn = 0;  // 0: no blank on this line yet
  for (;;) {
    const int key = doorGetKey();
    if (state_.keyFromCaller != callerColour) {
      callerColour = state_.keyFromCaller;
      doorSetColor(callerColour ? 14 : 9);
    }
    const char c = static_cast<char>(key);
    doorWrite(std::string_view(&c, 1));
    if (key == kEsc) break;
    if (key == kBackspace) {
      // The backspace was already echoed above, so a blank and one more step back finish the
      // erasing.
      doorWrite(" \b");
      if (!word.empty()) word.pop_back();
    } else if (key == kCr) {
      doorWrite("\n");
      word.clear();
      blankColumn = 0;
    } else if (key == ' ') {
      blankColumn = screen().whereX();
      word.clear();
    } else {
      word += c;
    }
    // Wraps near the right edge. With the last blank ending at column 70 and the cursor at 76, six
    // characters are erased and the word is written again on a new line. Without a blank the line
    // is simply broken.
    if (screen().whereX() >= 76) {
      if (blankColumn > 0) {
        const int back = screen().whereX() - blankColumn;
        for (int i = 0; i < back; ++i) doorWrite("\b \b");
        doorWriteLine();
        doorWrite(word);
        blankColumn = 0;
      } else {
        doorWriteLine();
        word.clear();
      }
    }
  }
  doorSetColor(state_.defaultFore);
}

void DoorConsole::systemInformation() {
  const DoorState& s = state_;
  sendToCaller("\r\nSysop using system, please stand-by....\r\n");
  saveScreen();
  screen().clearWindow();
  const std::string lines[] = {
      "",
      "- Current system information -",
      "",
      "    Baud rate: " + std::to_string(s.baudRate),
      std::string("        Local: ") + (s.localMode ? "TRUE" : "FALSE"),
      "     Graphics: " + std::to_string(s.graphicsMode),
      "    Time left: " + std::to_string(s.minutesAllowed),
      "     Com Port: " + std::to_string(s.comPort),
      "         User: " + userName(s),
      " Access level: " + std::to_string(s.accessLevel),
      "  Time-credit: " + std::to_string(s.timeCredit),
      "    Time-left: " + std::to_string(doorMinutesLeft()),
      "  Node number: " + std::to_string(s.nodeNumber),
      "",
  };
  for (const std::string& line : lines) localWriteLine(line);
  localWrite("  - - - Hit any key - - - ");
  // Waits on the local keyboard alone and does not go through doorWaitKey, so no second sysop
  // screen can open and overwrite the saved one.
  waitLocalKey();
  restoreScreen();
}

void DoorConsole::sysopHelp() {
  sendToCaller("\r\nSysop using system, please stand-by....\r\n");
  saveScreen();
  screen().clearWindow();
  localWriteLine("                     - - - Hatchworks Help - - -");
  localWriteLine();
  localWriteLine("             ALT-I  System info        ALT-C  Forced chat mode ");
  localWriteLine("             UP-ARR Time limit + 2     DN-ARR Time limit - 2   ");
  localWriteLine("             ALT-D  Drop to DOS        ALT-H  Help             ");
  localWriteLine("                        ALT-F  Toggle Filter                              ");
  localWriteLine();
  screen().gotoXY(1, 20);
  localWrite("                       - Any key to continue -");
  waitLocalKey();
  restoreScreen();
}

void DoorConsole::dosShell() {
  saveScreen();
  const bool remote = !state_.localMode && serial_;
  // The port is closed while the shell runs and opened again afterwards on the same number. Both
  // steps hang on the one test made before the shell starts.
  if (remote) serial_->close();
  services_.shell.run();
  if (remote) serial_->open(state_.comPort);  // the speed stays as it was
  restoreScreen();
}

// ---------------------------------------------------------------------------------------
// Numbers as text, screen, state

std::string DoorConsole::intText(int16_t value) const {
  const std::string text = decimalText(value);
  return state_.hexMode ? hexConvert(text) : text;
}

std::string DoorConsole::wordText(uint16_t value) const {
  const std::string text = decimalText(value);
  return state_.hexMode ? hexConvert(text) : text;
}

std::string DoorConsole::longText(int32_t value) const {
  const std::string text = decimalText(value);
  return state_.hexMode ? hexConvert(text) : text;
}

std::string DoorConsole::realText(double value) const {
  const std::string text = roundedText(value);
  return state_.hexMode ? hexConvert(text) : text;
}

std::string DoorConsole::dateDigits() const { return vx::dateDigits(services_.clock.now()); }

// There is one slot for a saved screen, so a second save before the restore would lose the first.
void DoorConsole::saveScreen() { screenSave_ = screen().snapshot(); }

void DoorConsole::restoreScreen() { screen().restore(screenSave_); }

void DoorConsole::cursorOn() { screen().setCursorShape(14, 15); }

void DoorConsole::cursorOff() { screen().setCursorShape(32, 0); }

void DoorConsole::resetConsoleState() {
  // Clears what could still answer a later read: the pushed-back key, macro playback, type-ahead
  // and the held caller key. The recorded macro goes too, so Ctrl-N does nothing until macroText
  // is filled again.
  state_.pushedKey = 0;
  state_.macroText.clear();
  state_.macroPlayback.clear();
  state_.typeAhead.clear();
  state_.hexMode = false;
  heldCallerKey_ = -1;
  link_->reset();
}

}  // namespace vx
