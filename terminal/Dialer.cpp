/*
 * Shows a paged list of dial entries, lets the user edit or pick one, and places the call through
 * a modem. key() handles one key at a time and hands a choice back as a selection meant for
 * dialEntry(). Speed 0 is the shared sign for nothing to dial: a number outside the directory or
 * an unreadable speed yields it. Prompts use the same bottom row as the help text, so that row is
 * redrawn when the window stays open. dialEntry() repeats its attempts until one connects or the
 * user aborts.
 */
#include "terminal/Dialer.h"

#include <cstdio>

#include "door/TextUtil.h"
#include "terminal/ScreenBox.h"
#include "terminal/ZelinkScreen.h"

namespace vx {

namespace {

// Columns 11 to 69 lie inside the frame. Rows 6 to 18, between the two rules, hold the 13 entries
// of a page, so a change to kPageEntries has to move kSecondRuleRow too.
constexpr int kLeft = 10, kTop = 2, kRight = 70, kBottom = 20;
constexpr int kInside = kLeft + 1;  // first column inside the frame
constexpr int kTitleRow = 4, kFirstRuleRow = 5, kFirstEntryRow = 6, kSecondRuleRow = 19;
constexpr uint8_t kRule = 196;
constexpr const char* kHelpText = "       ## to dial, PGUP, PGDN, [Q]uit, or [E]dit";

std::string rightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padded(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A name of up to 25 characters is padded to 27, so two blanks follow it. With a 15 character
// number the row is 2 + 2 + 27 + 6 + 2 + 15 = 54 wide and fits the frame.
std::string entryRow(int n, const DialEntry& e) {
  return rightAligned(std::to_string(n), 2) + ". " + padded(e.name, 27) + rightAligned(std::to_string(e.baud), 6) +
         "  " + e.number;
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Text that parseNumber() does not accept becomes speed 0, so an entry saved with it counts as
// empty.
uint16_t speedOf(const std::string& text) {
  const auto v = parseNumber(text, 0, 65535);
  return v ? static_cast<uint16_t>(*v) : 0;
}

}  // namespace

void DirectoryWindow::open() {
  first_ = 1;
  draw();
}

void DirectoryWindow::draw() {
  TextScreen& sc = s_.screen;
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  const uint8_t text = s_.colours.dialDir.attr(), border = s_.colours.dialDirBorder.attr();
  drawBox(sc, kLeft, kTop, kRight, kBottom, kDoubleBox, border, text);
  putText(sc, kInside + 21, kTitleRow, "Dialing Directory", text);
  const std::string rule(static_cast<size_t>(kRight - kLeft - 1), static_cast<char>(kRule));
  putText(sc, kInside, kFirstRuleRow, rule, border);
  putText(sc, kInside, kSecondRuleRow, rule, border);
  drawEntries();
  drawBottom();
}

void DirectoryWindow::drawEntries() {
  const uint8_t text = s_.colours.dialDir.attr();
  for (int i = 0; i < kPageEntries; ++i) {
    const int n = first_ + i;
    const int row = kFirstEntryRow + i;
    // Texts differ in length, so the row is blanked first. The last page runs from 40 to 52, and
    // its rows 51 and 52 show dashes because the directory ends at 50.
    fillArea(s_.screen, kInside, row, kRight - 1, row, text);
    putText(s_.screen, kInside + 1, row, n <= kDialEntries ? entryRow(n, dir_.entry(n)) : std::string("---"), text);
  }
}

void DirectoryWindow::drawBottom() {
  const BoxChars b = boxChars(kDoubleBox);
  const uint8_t border = s_.colours.dialDirBorder.attr();
  putText(s_.screen, kInside, kBottom, std::string(static_cast<size_t>(kRight - kLeft - 1), static_cast<char>(b.horizontal)),
          border);
  putText(s_.screen, kInside, kBottom, kHelpText, s_.colours.dialDir.attr());
}

// Asks on the bottom row and leaves the question standing there; the caller restores the row with
// drawBottom(). An empty optional means no answer, which callers treat as a cancel.
std::optional<std::string> DirectoryWindow::prompt(const std::string& text, size_t length, std::string initial) {
  const BoxChars b = boxChars(kDoubleBox);
  const uint8_t attr = s_.colours.dialDir.attr();
  putText(s_.screen, kInside, kBottom, std::string(static_cast<size_t>(kRight - kLeft - 1), static_cast<char>(b.horizontal)),
          s_.colours.dialDirBorder.attr());
  const std::string shown = "       " + text;
  putText(s_.screen, kInside, kBottom, shown + std::string(length, ' '), attr);
  const int col = kInside + static_cast<int>(shown.size());
  auto answer = readField({s_.screen, s_.keys, s_.waiter, s_.pump}, col, kBottom, length, attr, std::move(initial));
  s_.screen.setCursorShape(32, 0);
  return answer;
}

void DirectoryWindow::edit() {
  const auto which = prompt("Number to change ? ", 2);
  const auto n = which ? parseNumber(*which, 1, kDialEntries) : std::nullopt;
  if (n) {
    DialEntry e;
    const auto name = prompt("Name > ", kDialNameLength);
    // A cancelled prompt leaves its optional empty and the later prompts are then skipped, so the
    // entry is stored after three answers or not at all.
    const auto baud = name ? prompt("Baud > ", 5) : std::nullopt;
    const auto number = baud ? prompt("Number > ", kDialNumberLength) : std::nullopt;
    if (number) {
      e.name = name->substr(0, kDialNameLength);
      e.baud = speedOf(*baud);
      e.number = number->substr(0, kDialNumberLength);
      dir_.write(static_cast<int>(*n), e);
      drawEntries();
    }
  }
  drawBottom();
}

DirectoryWindow::Action DirectoryWindow::key(const PcKey& key, DialSelection& selection) {
  if (key.extended) {
    // Pages start at 1, 14, 27 and 40. From 40 the next start would be 53, beyond entry 50, so the
    // page stays.
    if (key.code == keys::kPgDn && first_ + kPageEntries <= kDialEntries) {
      first_ += kPageEntries;
      drawEntries();
    } else if (key.code == keys::kPgUp && first_ > 1) {
      first_ -= kPageEntries;
      drawEntries();
    }
    return Action::Stay;
  }
  const int c = key.code;
  if (c == 'Q' || c == 'q' || c == keys::kEsc) return Action::Close;
  if (c == 'E' || c == 'e') {
    edit();
    return Action::Stay;
  }
  if (!isDigit(c)) return Action::Stay;
  const auto typed = prompt("Number to dial ? ", 3, std::string(1, static_cast<char>(c)));
  if (!typed) {
    drawBottom();
    return Action::Stay;
  }
  // A number outside 1..50 still ends in Dial, but with an empty selection that dialEntry() turns
  // down as NotDialled.
  const auto n = parseNumber(*typed, 1, kDialEntries);
  if (n) {
    const DialEntry e = dir_.entry(static_cast<int>(*n));
    selection = {e.name, e.number, e.baud};
  } else {
    selection = {};
  }
  return Action::Dial;
}

// --- dialling ---

namespace {

constexpr int kBoxLeft = 10, kBoxTop = 5, kBoxRight = 70, kBoxBottom = 10;
constexpr int kCol = kBoxLeft + 1, kRow = kBoxTop + 1;  // the inside's first column and row
constexpr int kWaitSeconds = 30;
constexpr int kCharacterPaceMs = 10;
constexpr int kRedialPauseMs = 2000;
constexpr int kBeepMs = 500, kBeeps = 30;

enum class Answer { None, Connect, NoCarrier, Busy, Timeout, Abort, Recycle };

const char* answerText(Answer a) {
  switch (a) {
    case Answer::Connect: return dialresult::kConnect;
    case Answer::Timeout: return dialresult::kTimeout;
    case Answer::Abort: return dialresult::kAbort;
    case Answer::Recycle: return dialresult::kRecycle;
    case Answer::NoCarrier: return dialresult::kNoCarrier;
    case Answer::Busy: return dialresult::kBusy;
    case Answer::None: break;
  }
  return dialresult::kUnknown;
}

std::string twoColumns(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2d", n);
  return buf;
}

// Minutes can pass 59, as there is no hour part: 125000 ms is 125 s and gives " 2:05".
std::string totalText(int64_t ms) {
  const long seconds = static_cast<long>(ms / 1000);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%2ld:%02ld", seconds / 60, seconds % 60);
  return buf;
}

}  // namespace

DialOutcome dialEntry(const DialerServices& s, const DialSelection& selection, const std::function<void(long)>& setSpeed) {
  if (selection.baud == 0) return DialOutcome::NotDialled;
  TextScreen& sc = s.screen;
  const TextScreen::Snapshot saved = sc.snapshot();
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  const uint8_t text = s.colours.dial.attr();
  drawBox(sc, kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kDoubleBox, s.colours.dialBorder.attr(), text);
  putText(sc, kCol, kRow, "    Name: " + selection.name, text);
  putText(sc, kCol, kRow + 1, "  Number: " + selection.number, text);
  putText(sc, kCol, kRow + 2, " Waiting: 30", text);
  putText(sc, kCol + 29, kRow + 2, "   Total: ", text);
  putText(sc, kCol, kRow + 3, "    Last: ", text);

  // Taken once, outside the loop, so the total also covers redials and pauses, while the countdown
  // starts anew with each attempt.
  const int64_t firstAttempt = s.clock.monotonicMs();
  DialOutcome outcome = DialOutcome::Aborted;
  for (;;) {
    s.serial.purgeInput();  // what the modem said to an earlier attempt is not this one's answer
    for (char c : "ATDT" + selection.number + "\r") {
      s.serial.send(static_cast<uint8_t>(c));
      s.serial.flush();
      s.clock.pauseMs(kCharacterPaceMs);
    }
    int countdown = kWaitSeconds;
    putText(sc, kCol + 10, kRow + 2, twoColumns(countdown), text);
    int second = s.clock.now().second;
    std::string heard;
    Answer answer = Answer::None;
    while (answer == Answer::None) {
      const int now = s.clock.now().second;
      // The countdown steps when the clock's second changes, so the first step can come early: 30
      // steps take roughly 29 to 30 seconds.
      if (now != second) {
        second = now;
        --countdown;
        putText(sc, kCol + 10, kRow + 2, twoColumns(countdown), text);
        putText(sc, kCol + 39, kRow + 2, totalText(s.clock.monotonicMs() - firstAttempt), text);
        if (countdown <= 0) {
          answer = Answer::Timeout;
          break;
        }
      }
      bool idle = true;
      while (answer == Answer::None && s.serial.charWaiting()) {
        idle = false;
        heard += static_cast<char>(s.serial.receive());
        // The longest text looked for, NO CARRIER, has 10 characters, so the last 10 are enough,
        // and a word split over several reads is still found. Reading stops at the match: after
        // CONNECT, a speed that follows stays unread in the port.
        if (heard.size() > 10) heard.erase(0, heard.size() - 10);
        if (heard.find("CONNECT") != std::string::npos)
          answer = Answer::Connect;
        else if (heard.find("NO CARRIER") != std::string::npos)
          answer = Answer::NoCarrier;
        else if (heard.find("BUSY") != std::string::npos)
          answer = Answer::Busy;
      }
      if (answer != Answer::None) break;
      if (const auto key = takeKey(s.keys)) {
        idle = false;
        if (!key->extended && key->code == keys::kEsc) answer = Answer::Abort;
        if (!key->extended && key->code == ' ') answer = Answer::Recycle;
      }
      if (idle && answer == Answer::None) {
        s.serial.flush();
        s.waiter.idle(50);
      }
    }
    putText(sc, kCol + 10, kRow + 3, answerText(answer), text);
    if (answer == Answer::Abort || answer == Answer::Recycle) {
      // A Hayes modem that receives a character while it is still dialling gives up the call.
      s.serial.send(' ');
      s.serial.flush();
    }
    if (answer == Answer::Connect) {
      outcome = DialOutcome::Connected;
      break;
    }
    if (answer == Answer::Abort) break;
    // Timeout, busy, no carrier and recycle get here and lead to another attempt.
    s.clock.pauseMs(kRedialPauseMs);
  }

  if (outcome == DialOutcome::Connected) {
    // The entry's speed is applied after the modem has reported the connection; dialling itself
    // uses the speed the port already had.
    if (setSpeed) setSpeed(selection.baud);
    // At most 30 beeps, half a second apart, so about 15 seconds. The key that ends them is taken,
    // so it does not reach whatever reads keys next.
    for (int beep = 0; beep < kBeeps; ++beep) {
      if (takeKey(s.keys)) break;
      sc.write(7);
      bool pressed = false;
      for (int waited = 0; waited < kBeepMs && !pressed; waited += 50) {
        s.waiter.idle(50);
        pressed = s.keys.keyWaiting();
      }
      if (pressed) {
        takeKey(s.keys);
        break;
      }
    }
  }
  restoreChanged(sc, saved);
  return outcome;
}

}  // namespace vx
