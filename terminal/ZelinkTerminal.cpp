#include "terminal/ZelinkTerminal.h"

#include <cstdio>
#include <fstream>

#include "door/TextUtil.h"
#include "terminal/ScreenBox.h"
#include "terminal/ZelinkScreen.h"
#include "terminal/Xmodem.h"

namespace vx {

namespace {

constexpr int kTerminalTop = 2, kTerminalBottom = 24, kStatusRow = 25;
constexpr const char* kMenuBar = " Info        Misc        Dialer      scrollBack  Terminal    Game";
constexpr size_t kBytesPerPass = 4096;
constexpr int kIdleMs = 10;
constexpr int kMacroPaceMs = 5;
constexpr int kHangUpMs = 500;
constexpr uint8_t kVerticalBar = 179;

// Keeps the terminal's window, cursor and colour across drawing elsewhere on the
// screen (the status line, while the terminal runs).
class PenKeeper {
 public:
  explicit PenKeeper(TextScreen& s)
      : s_(s), l_(s.windowLeft()), t_(s.windowTop()), r_(s.windowRight()), b_(s.windowBottom()),
        row_(s.cursorRow()), col_(s.cursorCol()), attr_(s.attr()) {}
  ~PenKeeper() {
    s_.setWindow(l_, t_, r_, b_);
    s_.gotoXY(col_ - l_ + 1, row_ - t_ + 1);
    s_.setAttr(attr_);
  }
  PenKeeper(const PenKeeper&) = delete;
  PenKeeper& operator=(const PenKeeper&) = delete;

 private:
  TextScreen& s_;
  int l_, t_, r_, b_, row_, col_;
  uint8_t attr_;
};

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string padLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string twoDigits(long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

const std::string kBar = std::string(" ") + static_cast<char>(kVerticalBar) + " ";

// A name for a download: a file of the working directory, never a path.
bool isLocalFileName(const std::string& name) {
  if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
  for (char c : name) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 32 || b == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace

// A name the user typed, taken in the terminal's directory unless it is a full path.
std::string ZelinkTerminal::localPath(const std::string& name) const {
  const std::filesystem::path path(name);
  return (path.is_absolute() ? path : s_.directory / path).string();
}

ZelinkTerminal::ZelinkTerminal(ZelinkServices services, const std::vector<std::string>& args)
    : s_(std::move(services)),
      channel_([this] { return &s_.serial; }, [this] { return baud_; }),
      scanner_(s_.scanner ? s_.scanner : &noScanner_),
      display_(s_.screen, s_.tones, &s_.keys, *scanner_) {
  if (const auto path = s_.locator.find("ZELINK.CTL"))
    if (const auto text = s_.locator.readAll(*path)) settings_ = parseZelinkControl(*text);
  if (settings_.port != 0) port_ = settings_.port;
  if (settings_.baud != 0) baud_ = settings_.baud;
  const ZelinkCommandLine line = parseZelinkCommandLine(args);
  if (line.port != 0) port_ = line.port;
  if (line.baud != 0) baud_ = line.baud;

  const ZelinkColours& c = settings_.colours;
  LinkWindowColours colours;
  colours.rmFore = c.rm.fore;
  colours.rmBack = c.rm.back;
  colours.rmBorderFore = c.rmBorder.fore;
  colours.rmBorderBack = c.rmBorder.back;
  colours.rmHighlightFore = c.rmHilight.fore;
  colours.rmHighlightBack = c.rmHilight.back;
  link_ = std::make_unique<TerminalLink>(
      TerminalLinkServices{channel_, s_.clock, s_.waiter, s_.screen, s_.keys, *this, s_.directory, colours});
  link_->setOptions(settings_.options);
}

ZelinkTerminal::~ZelinkTerminal() = default;

void ZelinkTerminal::start() {
  started_ = true;
  directory_.open(s_.files, s_.locator);
  onlineSinceMs_ = s_.clock.monotonicMs();
  TextScreen& sc = s_.screen;
  useWholeScreen(sc);
  sc.setAttr(7);
  sc.clearWindow();
  drawMenuBar();
  setTerminalWindow();
  openPort();
  drawStatusLine(true);
}

int ZelinkTerminal::run() {
  if (!started_) start();
  while (step()) {
  }
  s_.serial.close();
  return 0;
}

bool ZelinkTerminal::step() {
  if (ended_) return false;
  // Asked to end (a signal), or the keyboard is gone for good (its terminal closed):
  // nothing could ever press ALT-X.
  if ((s_.stopRequested && s_.stopRequested()) || !s_.keys.attached()) {
    ended_ = true;
    return false;
  }
  bool busy = pumpLine();
  if (const auto key = takeKey(s_.keys)) {
    busy = true;
    scanner_->keyPressed();
    handleKey(*key);
  }
  if (ended_) return false;
  scanner_->poll();
  if (window_ == Window::Terminal || window_ == Window::Menu) drawStatusLine(false);
  if (!busy) {
    s_.serial.flush();
    s_.waiter.idle(kIdleMs);
  }
  return true;
}

bool ZelinkTerminal::pumpLine() {
  bool any = false;
  for (size_t i = 0; i < kBytesPerPass && channel_.byteWaiting(); ++i) {
    const int b = channel_.receive();
    if (b < 0) break;
    any = true;
    link_->handleByte(static_cast<uint8_t>(b));
  }
  return any;
}

void ZelinkTerminal::pump() {
  pumpLine();
  if (window_ == Window::Terminal || window_ == Window::Menu) drawStatusLine(false);
}

void ZelinkTerminal::sendKey(uint8_t byte) {
  s_.serial.send(byte);
  s_.serial.flush();
}

void ZelinkTerminal::gameIdentified(const std::string& gameId) {
  if (settings_.sectorScanner && upperText(gameId) == "VEXTRION") scanner_->start();
}

void ZelinkTerminal::setTerminalWindow() { s_.screen.setWindow(1, kTerminalTop, TextScreen::kColumns, kTerminalBottom); }

void ZelinkTerminal::drawMenuBar() {
  PenKeeper pen(s_.screen);
  useWholeScreen(s_.screen);
  putText(s_.screen, 1, 1, padRight(kMenuBar, TextScreen::kColumns), settings_.colours.headerNorm.attr());
}

long ZelinkTerminal::nextSpeed(long baud) {
  static constexpr long kSpeeds[] = {300, 1200, 2400, 4800, 9600, 14400, 19200};
  constexpr size_t n = sizeof kSpeeds / sizeof kSpeeds[0];
  for (size_t i = 0; i < n; ++i)
    if (kSpeeds[i] == baud) return kSpeeds[(i + 1) % n];
  return baud;
}

// --- status line ---

std::string ZelinkTerminal::statusLine() {
  const bool carrier = s_.serial.carrier();
  const int64_t now = s_.clock.monotonicMs();
  if (carrier && !carrierSeen_) onlineSinceMs_ = now;
  carrierSeen_ = carrier;
  const long online = static_cast<long>((now - onlineSinceMs_) / 1000);
  const std::string since = online >= 3600
                                ? std::to_string(online / 3600) + ":" + twoDigits(online / 60 % 60) + ":" + twoDigits(online % 60)
                                : "  " + twoDigits(online / 60) + ":" + twoDigits(online % 60);
  const long left = link_->remainingSeconds().value_or(0);
  return " ALT-Z = HELP" + kBar + "COM" + std::to_string(port_) + kBar + padLeft(std::to_string(baud_), 5) + ",N,8,1" +
         kBar + (carrier ? " ONLINE" : "OFFLINE") + kBar + since + kBar + twoDigits(left / 60) + ":" +
         twoDigits(left % 60) + kBar + link_->statusText();
}

void ZelinkTerminal::drawStatusLine(bool force) {
  const std::string text = statusLine();
  const long left = link_->remainingSeconds().value_or(0);
  const bool blink = left > 0 && left < 120;
  // A second's change shows in the text itself, so comparing the text is enough.
  if (!force && statusDrawn_ && text == lastStatus_ && blink == statusBlink_) return;
  lastStatus_ = text;
  statusBlink_ = blink;
  statusDrawn_ = true;
  PenKeeper pen(s_.screen);
  useWholeScreen(s_.screen);
  const uint8_t attr = settings_.colours.footer.attr();
  putText(s_.screen, 1, kStatusRow, padRight(text, TextScreen::kColumns), attr);
  if (blink) {
    // The remaining time is the field before the last bar.
    const size_t end = text.rfind(kBar);
    const size_t start = end == std::string::npos ? std::string::npos : text.rfind(kBar, end - 1);
    if (start != std::string::npos) {
      const size_t from = start + kBar.size();
      putText(s_.screen, static_cast<int>(from) + 1, kStatusRow, text.substr(from, end - from),
              static_cast<uint8_t>(attr | 0x80));
    }
  }
}

// --- windows ---

void ZelinkTerminal::openWindow(Window w) {
  stack_.push_back({window_, s_.screen.snapshot()});
  window_ = w;
  display_.hold();
}

void ZelinkTerminal::closeWindow() {
  if (stack_.empty()) {
    window_ = Window::Terminal;
    return;
  }
  Frame f = std::move(stack_.back());
  stack_.pop_back();
  restoreChanged(s_.screen, f.saved);
  window_ = f.window;
  statusDrawn_ = false;
  display_.release();
}

void ZelinkTerminal::closeToTerminal() {
  if (!stack_.empty()) restoreChanged(s_.screen, stack_.front().saved);
  stack_.clear();
  window_ = Window::Terminal;
  menuHidden_ = false;
  statusDrawn_ = false;
  display_.releaseAll();
}

void ZelinkTerminal::handleKey(const PcKey& key) {
  switch (window_) {
    case Window::Terminal: terminalKey(key); return;
    case Window::Menu: menuKey(key); return;
    default: windowKey(key); return;
  }
}

void ZelinkTerminal::terminalKey(const PcKey& key) {
  if (!key.extended) {
    sendKey(static_cast<uint8_t>(key.code));
    return;
  }
  if (key.code >= keys::kF1 && key.code <= keys::kF10) {
    sendMacro(key.code - keys::kF1);
    return;
  }
  if (key.code == keys::kPgUp || key.code == keys::kPgDn) {
    xmodem(key.code == keys::kPgUp);
    return;
  }
  hotKey(key.code);
}

bool ZelinkTerminal::hotKey(int scan) {
  switch (scan) {
    case keys::kAltZ: showQuickHelp(); return true;
    case keys::kAltC: openContextHelp(link_->helpTopic()); return true;
    case keys::kAltR: stepSpeed(); return true;
    case keys::kAltP: stepPort(); return true;
    case keys::kAltB: openScrollback(); return true;
    case keys::kAltX: ended_ = true; return true;
    case keys::kAltS: showStatistics(); return true;
    case keys::kAltH: hangUp(); return true;
    case keys::kAltI: openMenu(kInfo); return true;
    case keys::kAltM: openMenu(kMisc); return true;
    case keys::kAltG: openMenu(kGame); return true;
    case keys::kAltD: openDirectory(); return true;
    case keys::kAltL: logPrompt(false); return true;
    case keys::kAltA: capture(); return true;
    case keys::kAlt1: scanner_->menu(); return true;
    case keys::kAlt2: scanner_->sendScout(); return true;
    case keys::kAlt3: scanner_->automaticScouts(); return true;
    default: return false;
  }
}

void ZelinkTerminal::windowKey(const PcKey& key) {
  switch (window_) {
    case Window::Statistics:
    case Window::QuickHelp:
    case Window::About:
    case Window::Version:
    case Window::MacroList:
      closeWindow();
      return;
    case Window::Scrollback: scrollbackKey(key); return;
    case Window::ContextHelp: contextHelpKey(key); return;
    case Window::HelpIndex: helpIndexKey(key); return;
    case Window::Directory: directoryKey(key); return;
    case Window::LogPrompt: logPromptKey(key); return;
    case Window::Terminal:
    case Window::Menu:
      return;
  }
}

// --- line actions ---

void ZelinkTerminal::openPort() {
  s_.serial.open(port_);
  s_.serial.setSpeed(baud_);
}

void ZelinkTerminal::stepSpeed() {
  baud_ = nextSpeed(baud_);
  s_.serial.setSpeed(baud_);
}

void ZelinkTerminal::stepPort() {
  port_ = port_ % 4 + 1;
  openPort();
}

void ZelinkTerminal::hangUp() {
  const std::string previous = link_->statusText();
  link_->setStatusText("Hanging Up");
  drawStatusLine(true);
  s_.serial.setDtr(false);
  s_.clock.pauseMs(kHangUpMs);
  s_.serial.setDtr(true);
  link_->setStatusText(previous);
}

void ZelinkTerminal::sendMacro(int n) {
  if (n < 0 || n >= ZelinkSettings::kMacros) return;
  for (char c : settings_.macros[static_cast<size_t>(n)]) {
    s_.serial.send(static_cast<uint8_t>(c));
    s_.serial.flush();
    s_.clock.pauseMs(kMacroPaceMs);
  }
}

// --- boxes ---

std::optional<std::string> ZelinkTerminal::promptBox(int left, int right, const std::string& text,
                                                     const ColourPair& border, const ColourPair& inner) {
  TextScreen& sc = s_.screen;
  const TextScreen::Snapshot saved = sc.snapshot();
  display_.hold();
  useWholeScreen(sc);
  drawBox(sc, left, 10, right, 12, kDoubleBox, border.attr(), inner.attr());
  putText(sc, left + 1, 11, text, inner.attr());
  const int col = left + 1 + static_cast<int>(text.size());
  const size_t room = right > col ? static_cast<size_t>(right - col) : 0;
  auto answer = readField({sc, s_.keys, s_.waiter, [this] { pump(); }}, col, 11, room, inner.attr());
  restoreChanged(sc, saved);
  statusDrawn_ = false;
  display_.release();
  return answer;
}

void ZelinkTerminal::logPrompt(bool fromMenu) {
  if (display_.logging()) {
    openWindow(Window::LogPrompt);
    TextScreen& sc = s_.screen;
    useWholeScreen(sc);
    sc.setCursorShape(32, 0);
    const ZelinkColours& c = settings_.colours;
    drawBox(sc, 24, 10, 56, 12, kDoubleBox, c.logBorder.attr(), c.log.attr());
    putText(sc, 25, 11, " Stop Logging (Y/N) ? ", c.log.attr());
    return;
  }
  const auto name = promptBox(17, 63, " Log file name (enter=none) ? ", settings_.colours.logBorder, settings_.colours.log);
  if (name && !name->empty()) display_.startLog(localPath(*name));  // a file that cannot be made is ignored
  if (fromMenu && window_ == Window::Menu && !menuHidden_) drawMenu();
}

void ZelinkTerminal::logPromptKey(const PcKey& key) {
  if (key.extended) return;
  const int c = key.code;
  if (c == 'Y' || c == 'y') {
    display_.stopLog();
  } else if (!(c == 'N' || c == 'n' || c == keys::kEsc)) {
    return;
  }
  closeWindow();
  // Back in the Misc menu, its Log item shows the new state.
  if (window_ == Window::Menu && !menuHidden_) drawMenu();
}

void ZelinkTerminal::capture() {
  const auto name =
      promptBox(14, 66, " Capture file name (enter=none) ? ", settings_.colours.logBorder, settings_.colours.log);
  if (!name || name->empty()) return;
  // The terminal area as the terminal shows it, under any window that is open.
  const TextScreen::Snapshot view = stack_.empty() ? s_.screen.snapshot() : stack_.front().saved;
  std::string out;
  for (int row = kTerminalTop; row <= kTerminalBottom; ++row) {
    std::string line;
    for (int col = 1; col <= TextScreen::kColumns; ++col) {
      const size_t at = static_cast<size_t>(row - 1) * TextScreen::kColumns + static_cast<size_t>(col - 1);
      line += at < view.cells.size() ? static_cast<char>(view.cells[at].ch) : ' ';
    }
    while (line.size() > 1 && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
    out += line + "\r\n";
  }
  std::ofstream file(localPath(*name), std::ios::binary | std::ios::trunc);
  if (file) file.write(out.data(), static_cast<std::streamsize>(out.size()));  // failure: ignored
}

void ZelinkTerminal::xmodem(bool upload) {
  TextScreen& sc = s_.screen;
  const TextScreen::Snapshot saved = sc.snapshot();
  display_.hold();
  useWholeScreen(sc);
  constexpr uint8_t kBox = 0x70;  // black on light grey
  drawBox(sc, 9, 10, 71, 13, kDoubleBox, kBox, kBox);
  putText(sc, 10, 11, upload ? " Xmodem upload." : " Xmodem download.", kBox);
  const std::string prompt = " Filename > ";
  putText(sc, 10, 12, prompt, kBox);
  const int col = 10 + static_cast<int>(prompt.size());
  const auto name = readField({sc, s_.keys, s_.waiter, [this] { pump(); }}, col, 12, static_cast<size_t>(71 - col), kBox);
  restoreChanged(sc, saved);
  if (name && !name->empty()) {
    Xmodem transfer({channel_, s_.clock, s_.waiter, &s_.keys, &s_.screen});
    if (upload)
      transfer.send(localPath(*name), true, false, *name);
    else if (isLocalFileName(*name))  // downloads stay in the working directory
      transfer.receive(localPath(*name), true, -1, *name);
  }
  statusDrawn_ = false;
  display_.release();
}

// --- the dialing directory ---

DialerServices ZelinkTerminal::dialerServices() {
  return {s_.screen, s_.keys, s_.clock, s_.waiter, s_.serial, settings_.colours, [this] { pump(); }};
}

void ZelinkTerminal::openDirectory() {
  directoryFromMenu_ = window_ == Window::Menu;
  openWindow(Window::Directory);
  directoryWindow_ = std::make_unique<DirectoryWindow>(dialerServices(), directory_);
  directoryWindow_->open();
}

void ZelinkTerminal::directoryKey(const PcKey& key) {
  if (!directoryWindow_) return;
  const DirectoryWindow::Action action = directoryWindow_->key(key, selection_);
  if (action == DirectoryWindow::Action::Stay) return;
  // Opened from the Dialer menu, closing hands the terminal straight back.
  if (directoryFromMenu_)
    closeToTerminal();
  else
    closeWindow();
  directoryWindow_.reset();
  if (action == DirectoryWindow::Action::Dial) {
    dialEntry(dialerServices(), selection_, [this](long speed) {
      baud_ = speed;
      s_.serial.setSpeed(speed);
    });
    statusDrawn_ = false;
  }
}

}  // namespace vx
