// The terminal program's pull-down menus and its windows: statistics, quick help,
// about and version screens, the macro list, the scrollback view and the help windows.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "door/TextUtil.h"
#include "terminal/ScreenBox.h"
#include "terminal/ZelinkScreen.h"
#include "terminal/ZelinkTerminal.h"

namespace vx {

namespace {

constexpr int kMenuColumns[ZelinkTerminal::kMenus] = {2, 14, 26, 38, 50, 62};
constexpr const char* kMenuTitles[ZelinkTerminal::kMenus] = {"Info", "Misc", "Dialer", "scrollBack", "Terminal", "Game"};
constexpr uint8_t kRule = 196;
constexpr int kScrollRows = 23;    // rows 2..24
constexpr size_t kScrollStep = 22;
constexpr size_t kHelpPage = 15;

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string hostClock(const DateTime& t) {
  return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}

const char* const kQuickHelp[] = {
    "                         Zelink",
    "",
    " Quick Commands                       Menus",
    " ALT-H  Hang up modem                 ALT-I  Info Menu",
    " ALT-R  set baud rate                 ALT-M  Misc Menu",
    " ALT-P  set com port                  ALT-G  Game Menu",
    " ALT-B  display scrollback buffer",
    " ALT-S  Zelink statistics             Transfers",
    " ALT-L  Logfile",
    " ALT-A  Screen Capture                PGUP   Xmodem Upload",
    " ALT-X  exit                          PGDN   Xmodem Dnload",
    "",
    "                Press any key to continue",
};

}  // namespace

// --- pull-down menus ---

std::vector<std::string> ZelinkTerminal::menuItems(int menu) const {
  switch (menu) {
    case kInfo: return {"Author", "Version", "Status", "Help"};
    case kMisc:
      return {"Hang Up", "Macros", "Baud", "Port", std::string("Log: ") + (display_.logging() ? "On" : "Off"), "SCR-Capt"};
    case kGame:
      return {"Context Help", "Help Index", upperText(link_->gameId()) == "VEXTRION" ? "VX SectScan" : "<Reserved>"};
    default: return {};
  }
}

void ZelinkTerminal::openMenu(int menu) {
  if (window_ == Window::Menu) {
    removeMenu();
  } else {
    openWindow(Window::Menu);
  }
  menu_ = menu;
  item_ = 0;
  menuHidden_ = false;
  drawMenu();
}

void ZelinkTerminal::removeMenu() {
  if (window_ == Window::Menu && !stack_.empty()) restoreChanged(s_.screen, stack_.back().saved);
}

void ZelinkTerminal::drawMenu(bool remove) {
  TextScreen& sc = s_.screen;
  const ZelinkColours& c = settings_.colours;
  if (remove) removeMenu();
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  const int col = kMenuColumns[menu_];
  putText(sc, col, 1, kMenuTitles[menu_], c.headerHilight.attr());
  const std::vector<std::string> items = menuItems(menu_);
  if (items.empty()) return;
  size_t longest = 0;
  for (const std::string& item : items) longest = std::max(longest, item.size());
  const int width = static_cast<int>(longest) + 2;  // inside the frame
  const int left = col - 1, top = 2;
  drawBox(sc, left, top, left + width + 1, top + static_cast<int>(items.size()) + 1, kSingleBox, c.menuBorder.attr(),
          c.menuNorm.attr());
  for (size_t i = 0; i < items.size(); ++i)
    putText(sc, col, top + 1 + static_cast<int>(i), padRight(" " + items[i], static_cast<size_t>(width)),
            static_cast<int>(i) == item_ ? c.menuHilight.attr() : c.menuNorm.attr());
}

void ZelinkTerminal::menuKey(const PcKey& key) {
  if (menuHidden_) {  // an ALT key took the menu away: this key brings it back
    menuHidden_ = false;
    drawMenu();
  }
  if (key.extended) {
    const int scan = key.code;
    if (scan == keys::kAltI || scan == keys::kAltM || scan == keys::kAltG) {
      openMenu(scan == keys::kAltI ? kInfo : scan == keys::kAltM ? kMisc : kGame);
      return;
    }
    if (keys::isAltKey(scan)) {
      removeMenu();
      menuHidden_ = true;
      hotKey(scan);
      return;
    }
    const int count = static_cast<int>(menuItems(menu_).size());
    switch (scan) {
      case keys::kRight:
        menu_ = (menu_ + 1) % kMenus;
        item_ = 0;
        drawMenu();
        return;
      case keys::kLeft:
        menu_ = (menu_ + kMenus - 1) % kMenus;
        item_ = 0;
        drawMenu();
        return;
      case keys::kDown:
        if (count > 0) item_ = (item_ + 1) % count;
        drawMenu(false);  // the same menu: only the selection moves
        return;
      case keys::kUp:
        if (count > 0) item_ = (item_ + count - 1) % count;
        drawMenu(false);
        return;
      default:
        return;
    }
  }
  if (key.code == keys::kEsc) {
    closeWindow();
  } else if (key.code == keys::kEnter) {
    menuEnter();
  }
}

void ZelinkTerminal::menuEnter() {
  switch (menu_) {
    case kInfo:
      switch (item_) {
        case 0: showAbout(); break;
        case 1: showVersion(); break;
        case 2: showStatistics(); break;
        default: showQuickHelp(); break;
      }
      return;
    case kMisc:
      switch (item_) {
        case 0: hangUp(); break;
        case 1: showMacroList(); break;
        case 2: stepSpeed(); break;
        case 3: stepPort(); break;
        case 4: logPrompt(true); break;
        default: capture(); break;
      }
      return;
    case kDialer: openDirectory(); return;
    case kScrollBack: openScrollback(); return;
    case kTerminal: closeWindow(); return;
    case kGame:
      if (item_ == 0) {
        openContextHelp(link_->helpTopic());
      } else if (item_ == 1) {
        openHelpIndex();
      } else if (upperText(link_->gameId()) == "VEXTRION") {
        closeToTerminal();  // the scanner menu hands the terminal straight back
        scanner_->menu();
      }
      return;
    default: return;
  }
}

// --- whole-screen windows ---

void ZelinkTerminal::clearWholeScreen() {
  TextScreen& sc = s_.screen;
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  sc.setAttr(7);
  sc.clearWindow();
}

void ZelinkTerminal::showStatistics() {
  openWindow(Window::Statistics);
  clearWholeScreen();
  TextScreen& sc = s_.screen;
  putText(sc, 1, 1, "Command Stack:", 7);
  const auto& events = link_->eventLog();
  for (size_t i = 0; i < TerminalLink::kEventLogLines; ++i) {
    std::string line = padLeft(std::to_string(i + 1), 2) + ". ";
    if (i < events.size()) line += events[i];
    putText(sc, 1, 3 + static_cast<int>(i), line.substr(0, 48), 7);
  }
  const TerminalLink::Counters& n = link_->counters();
  constexpr int col = 50;
  putText(sc, col, 3, "           Number    Bytes", 7);
  const std::pair<const char*, const TerminalLink::Tally*> tallies[] = {
      {"Test       ", &n.test},    {"Display    ", &n.display}, {"Receive    ", &n.receive},
      {"Rec/Disp   ", &n.receiveDisplay}, {"Pop Up Msg ", &n.message}};
  int row = 4;
  for (const auto& [label, tally] : tallies)
    putText(sc, col, row++,
            std::string(label) + padLeft(std::to_string(tally->count), 6) + padLeft(std::to_string(tally->bytes), 9), 7);
  putText(sc, col, 9, "SetFore    " + padLeft(std::to_string(n.foreground), 6), 7);
  putText(sc, col, 10, "SetBack    " + padLeft(std::to_string(n.background), 6), 7);
  putText(sc, col, 11, "Errors     " + padLeft(std::to_string(n.errors), 6), 7);
  putText(sc, col, 15, "Host Name:   " + link_->gameId(), 7);
  putText(sc, col, 16, std::string("Zelink Mode: ") + (link_->linkMode() ? "Active  " : "Inactive"), 7);
  const auto host = link_->hostTime();
  putText(sc, col, 17, "Host time:   " + (host ? hostClock(*host) : std::string("0:0:0")), 7);
  putText(sc, col, 21, std::string("Zelink version ") + kZelinkVersion, 7);
}

void ZelinkTerminal::showQuickHelp() {
  openWindow(Window::QuickHelp);
  TextScreen& sc = s_.screen;
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  const ZelinkColours& c = settings_.colours;
  drawBox(sc, 10, 4, 70, 20, kDoubleBox, c.helpBorder.attr(), c.help.attr());
  int row = 5;
  for (const char* line : kQuickHelp) putText(sc, 11, row++, line, c.help.attr());
}

void ZelinkTerminal::showAbout() {
  openWindow(Window::About);
  clearWholeScreen();
  const char* const lines[] = {
      "",
      "The player's terminal for Vextrion and other doors: it dials the board,",
      "shows what the door sends, and answers the door's accelerated link with",
      "cached screens, numbered lines, pop-up messages, help and remote menus.",
      "",
  };
  TextScreen& sc = s_.screen;
  putText(sc, 1, 1, std::string("Zelink version ") + kZelinkVersion, 7);
  int row = 2;
  for (const char* line : lines) putText(sc, 1, row++, line, 7);
  putText(sc, 1, row, "Press any key to continue.", 7);
}

void ZelinkTerminal::showVersion() {
  openWindow(Window::Version);
  clearWholeScreen();
  TextScreen& sc = s_.screen;
  putText(sc, 1, 2, std::string("Zelink version ") + kZelinkVersion, 7);
  putText(sc, 1, 3, "List of known doors designed to use this program:", 7);
  putText(sc, 1, 4, "1) Vextrion version 7.5 or above", 7);
  putText(sc, 1, 5, "Press any key to continue.", 7);
}

void ZelinkTerminal::showMacroList() {
  openWindow(Window::MacroList);
  clearWholeScreen();
  TextScreen& sc = s_.screen;
  putText(sc, 1, 1, "List Macros:", 7);
  int row = 3;
  for (int n = 1; n <= ZelinkSettings::kMacros; ++n)
    putText(sc, 1, row++,
            padLeft("F" + std::to_string(n), 4) + ": " + macroListText(settings_.macros[static_cast<size_t>(n - 1)]), 7);
  putText(sc, 1, ++row, "(Macros are defined in the file ZELINK.CTL)", 7);
  row += 2;
  putText(sc, 1, row, "Press any key to continue", 7);
}

// --- scrollback ---

void ZelinkTerminal::openScrollback() {
  openWindow(Window::Scrollback);
  const size_t newest = display_.scrollback().size() - 1;
  viewTop_ = newest > kScrollStep ? newest - kScrollStep : 0;
  drawScrollback();
}

void ZelinkTerminal::drawScrollback() {
  clearWholeScreen();
  TextScreen& sc = s_.screen;
  putText(sc, 38, 1, "scrollBack", settings_.colours.headerNorm.attr());
  const auto& lines = display_.scrollback();
  for (int r = 0; r < kScrollRows; ++r) {
    const size_t at = viewTop_ + static_cast<size_t>(r);
    if (at >= lines.size()) break;  // the view stops after the newest line
    for (int col = 1; col <= TextScreen::kColumns; ++col) {
      const Cell cell = lines[at][static_cast<size_t>(col - 1)];
      putText(sc, col, 2 + r, std::string(1, static_cast<char>(cell.ch)), cell.attr);
    }
  }
  putText(sc, 1, 25, padRight("Use cursor keys to move up/down. ESC quits", TextScreen::kColumns), 0x70);
}

void ZelinkTerminal::scrollbackKey(const PcKey& key) {
  const size_t newest = display_.scrollback().size() - 1;
  if (!key.extended) {
    if (key.code == keys::kEsc) closeWindow();
    return;
  }
  switch (key.code) {
    case keys::kDown:
      if (viewTop_ < newest) ++viewTop_;
      break;
    case keys::kUp:
      if (viewTop_ > 0) --viewTop_;
      break;
    case keys::kPgDn:
      viewTop_ = std::min(viewTop_ + kScrollStep, newest);
      break;
    case keys::kPgUp:
      viewTop_ = viewTop_ > kScrollStep ? viewTop_ - kScrollStep : 0;
      break;
    default:
      return;
  }
  drawScrollback();
}

// --- help ---

std::optional<std::string> ZelinkTerminal::helpFile() {
  const std::string name = link_->gameId() + ".HLP";
  std::filesystem::path path = s_.directory / name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // The door's file may have come with another case.
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(s_.directory, ec)) {
      if (upperText(entry.path().filename().string()) == upperText(name) && entry.is_regular_file(ec)) {
        path = entry.path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ZelinkTerminal::openContextHelp(int topic) {
  const auto file = topic != 0 ? helpFile() : std::nullopt;
  openWindow(Window::ContextHelp);
  TextScreen& sc = s_.screen;
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  const ZelinkColours& c = settings_.colours;
  if (!file) {
    helpless_ = true;
    drawBox(sc, 19, 10, 61, 12, kDoubleBox, c.conBorder.attr(), c.con.attr());
    putText(sc, 20, 11, " No Help is available at this time.", c.con.attr());
    return;
  }
  helpless_ = false;
  helpLines_ = helpTopicText(*file, topic);
  helpTop_ = 0;
  drawContextHelp();
}

void ZelinkTerminal::drawContextHelp() {
  TextScreen& sc = s_.screen;
  const ZelinkColours& c = settings_.colours;
  constexpr int left = 13, top = 3, right = 65, bottom = 21;
  constexpr size_t inner = right - left - 1;
  drawBox(sc, left, top, right, bottom, kDoubleBox, c.conBorder.attr(), c.con.attr());
  for (size_t i = 0; i < kHelpPage && helpTop_ + i < helpLines_.size(); ++i)
    putText(sc, left + 1, top + 1 + static_cast<int>(i), helpLines_[helpTop_ + i].substr(0, inner), c.con.attr());
  putText(sc, left + 1, top + 1 + static_cast<int>(kHelpPage), std::string(inner, static_cast<char>(kRule)),
          c.con.attr());
  std::string keysText = "ESC  ";
  if (helpLines_.size() > kHelpPage) keysText += "PGUP PGDN ";
  putText(sc, left + 1, top + 2 + static_cast<int>(kHelpPage), keysText, c.con.attr());
}

void ZelinkTerminal::contextHelpKey(const PcKey& key) {
  if (helpless_) {
    closeWindow();
    return;
  }
  if (!key.extended) {
    if (key.code == keys::kEsc) closeWindow();
    return;
  }
  if (key.code == keys::kPgDn && helpTop_ + kHelpPage < helpLines_.size()) {
    helpTop_ += kHelpPage;
    drawContextHelp();
  } else if (key.code == keys::kPgUp && helpTop_ > 0) {
    helpTop_ = helpTop_ > kHelpPage ? helpTop_ - kHelpPage : 0;
    drawContextHelp();
  }
}

void ZelinkTerminal::openHelpIndex() {
  const auto file = helpFile();
  index_ = file ? helpIndex(*file) : std::vector<HelpIndexEntry>{};
  if (index_.empty()) {
    openContextHelp(0);  // nothing to choose from: the help-less box
    return;
  }
  openWindow(Window::HelpIndex);
  indexSelected_ = 0;
  drawHelpIndex();
}

void ZelinkTerminal::drawHelpIndex() {
  TextScreen& sc = s_.screen;
  useWholeScreen(sc);
  sc.setCursorShape(32, 0);
  const ZelinkColours& c = settings_.colours;
  const size_t rows = (index_.size() + 2) / 3;
  drawBox(sc, 1, 2, TextScreen::kColumns, 3 + static_cast<int>(rows), kDoubleBox, c.conBorder.attr(), c.con.attr());
  constexpr int columns[3] = {2, 29, 55};
  for (size_t i = 0; i < index_.size(); ++i) {
    const size_t column = i / rows, row = i % rows;
    putText(sc, columns[column], 3 + static_cast<int>(row), padRight(index_[i].title, kHelpTitleLength),
            i == indexSelected_ ? c.conHilight.attr() : c.con.attr());
  }
}

void ZelinkTerminal::helpIndexKey(const PcKey& key) {
  const size_t n = index_.size();
  const size_t rows = (n + 2) / 3;
  if (n == 0) {
    closeWindow();
    return;
  }
  if (!key.extended) {
    if (key.code == keys::kEsc) {
      closeWindow();
    } else if (key.code == keys::kEnter && n > 0) {
      openContextHelp(index_[indexSelected_].topic);
    }
    return;
  }
  switch (key.code) {
    case keys::kDown: indexSelected_ = (indexSelected_ + 1) % n; break;
    case keys::kUp: indexSelected_ = (indexSelected_ + n - 1) % n; break;
    case keys::kRight:
      if (indexSelected_ + rows < n) indexSelected_ += rows;
      break;
    case keys::kLeft:
      if (indexSelected_ >= rows) indexSelected_ -= rows;
      break;
    default: return;
  }
  drawHelpIndex();
}

}  // namespace vx
