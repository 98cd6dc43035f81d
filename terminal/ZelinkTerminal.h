// ZELINK, the player's terminal program: the screen (menu bar, terminal window on rows
// 2..24, status line), the keys at the terminal, the pull-down menus and windows, the
// link with the door, the log, screen capture, macros, Xmodem up- and download, and the
// dialing directory with its dialler. One loop polls the line and the keyboard.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "door/SerialPort.h"
#include "platform/Clock.h"
#include "platform/FileLocator.h"
#include "platform/FileSystem.h"
#include "platform/KeySource.h"
#include "platform/TextScreen.h"
#include "platform/ToneSink.h"
#include "platform/Waiter.h"
#include "terminal/ByteChannel.h"
#include "terminal/Dialer.h"
#include "terminal/DialingDirectory.h"
#include "terminal/TerminalLink.h"
#include "terminal/ZelinkDisplay.h"
#include "terminal/ZelinkHelp.h"
#include "terminal/ZelinkInput.h"
#include "terminal/ZelinkScanner.h"
#include "terminal/ZelinkSettings.h"

namespace vx {

inline constexpr const char* kZelinkVersion = "2.2";

struct ZelinkServices {
  TextScreen& screen;
  KeySource& keys;
  Clock& clock;
  Waiter& waiter;
  ToneSink& tones;
  FileSystem& files;      // the dialing directory
  FileLocator& locator;   // ZELINK.CTL, ZELINK.FON and the help file, whatever their case
  SerialPort& serial;     // the chosen driver, with the lines of COM1..COM4 attached
  std::filesystem::path directory = ".";  // the link's cache files, the help file, downloads
  ZelinkScanner* scanner = nullptr;       // nullptr: no sector scanner
  std::function<bool()> stopRequested{};  // true when the program is asked to end
};

class ZelinkTerminal final : private TerminalDisplay {
 public:
  enum class Window {
    Terminal, Scrollback, Statistics, QuickHelp, Menu, About, Version, Directory, MacroList, ContextHelp,
    HelpIndex, LogPrompt
  };
  enum Menu { kInfo, kMisc, kDialer, kScrollBack, kTerminal, kGame, kMenus };

  // Reads ZELINK.CTL and applies the command line's words over it.
  ZelinkTerminal(ZelinkServices services, const std::vector<std::string>& args);
  ~ZelinkTerminal() override;

  // Opens the directory, draws the screen and opens the port.
  void start();
  // Runs until ALT-X (or a stop request); the exit code, 0.
  int run();
  // One pass of the main loop; false once the program has ended.
  bool step();
  bool ended() const { return ended_; }

  // For tests and the program's main.
  Window window() const { return window_; }
  int menu() const { return menu_; }
  int menuItem() const { return item_; }
  int port() const { return port_; }
  long baud() const { return baud_; }
  const ZelinkSettings& settings() const { return settings_; }
  ZelinkDisplay& display() { return display_; }
  TerminalLink& link() { return *link_; }
  const DialSelection& dialSelection() const { return selection_; }
  // The status line as it is drawn now.
  std::string statusLine();

  // Speeds ALT-R steps through; a speed outside the list stays.
  static long nextSpeed(long baud);

 private:
  // TerminalDisplay: the link's output and questions.
  void show(uint8_t byte) override { display_.show(byte); }
  void setForeground(uint8_t colour) override { display_.setForeground(colour); }
  void setBackground(uint8_t colour) override { display_.setBackground(colour); }
  bool windowOpen() override { return window_ != Window::Terminal || display_.held(); }
  bool displayHeld() override { return display_.held(); }
  void gameIdentified(const std::string& gameId) override;
  void universeSize(int sectors) override { scanner_->universeSize(sectors); }

  struct Frame {
    Window window;
    TextScreen::Snapshot saved;
  };

  // The line: everything that has arrived goes to the link and the display.
  bool pumpLine();
  void pump();  // pumpLine and the status line, while a prompt waits
  void sendKey(uint8_t byte);
  void drawMenuBar();
  void drawStatusLine(bool force);
  void setTerminalWindow();

  // Windows.
  void openWindow(Window w);
  void closeWindow();
  void closeToTerminal();
  void handleKey(const PcKey& key);
  bool hotKey(int scan);
  void terminalKey(const PcKey& key);
  void windowKey(const PcKey& key);

  // Pull-down menus.
  std::vector<std::string> menuItems(int menu) const;
  void openMenu(int menu);
  void drawMenu(bool remove = true);  // remove: take the menu drawn before away first
  void removeMenu();
  void menuKey(const PcKey& key);
  void menuEnter();

  // Screens and boxes.
  void clearWholeScreen();
  void showStatistics();
  void showQuickHelp();
  void showAbout();
  void showVersion();
  void showMacroList();
  void openScrollback();
  void drawScrollback();
  void scrollbackKey(const PcKey& key);
  void openContextHelp(int topic);
  void drawContextHelp();
  void contextHelpKey(const PcKey& key);
  void openHelpIndex();
  void drawHelpIndex();
  void helpIndexKey(const PcKey& key);
  std::optional<std::string> helpFile();
  std::optional<std::string> promptBox(int left, int right, const std::string& text, const ColourPair& border,
                                       const ColourPair& inner);
  void logPrompt(bool fromMenu);
  void logPromptKey(const PcKey& key);
  void capture();
  void xmodem(bool upload);
  std::string localPath(const std::string& name) const;

  // Line actions.
  void hangUp();
  void stepSpeed();
  void stepPort();
  void openPort();
  void sendMacro(int n);

  // The dialing directory.
  DialerServices dialerServices();
  void openDirectory();
  void directoryKey(const PcKey& key);

  ZelinkServices s_;
  ZelinkSettings settings_;
  int port_ = 1;
  long baud_ = 2400;
  SerialChannel channel_;
  ZelinkScanner noScanner_;
  ZelinkScanner* scanner_;
  ZelinkDisplay display_;
  std::unique_ptr<TerminalLink> link_;
  DialingDirectory directory_;
  std::unique_ptr<DirectoryWindow> directoryWindow_;
  bool directoryFromMenu_ = false;
  DialSelection selection_;

  Window window_ = Window::Terminal;
  std::vector<Frame> stack_;
  int menu_ = kInfo;
  int item_ = 0;
  bool menuHidden_ = false;
  size_t viewTop_ = 0;  // first scrollback line shown
  std::vector<std::string> helpLines_;
  size_t helpTop_ = 0;
  bool helpless_ = false;
  std::vector<HelpIndexEntry> index_;
  size_t indexSelected_ = 0;

  std::string lastStatus_;
  bool statusBlink_ = false;
  bool statusDrawn_ = false;
  bool carrierSeen_ = false;
  int64_t onlineSinceMs_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace vx
