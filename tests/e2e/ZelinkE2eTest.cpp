// The real zelink on a pseudo-terminal calling the real vexion: the player dials an
// entry of the dialing directory, which names a TCP address where the test listens;
// the test takes the call and starts the game with a DOOR32.SYS naming the accepted
// socket, as a telnet board does. The player sees the title menu, plays, and the link
// switches on by itself at the main loop.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

using Steady = std::chrono::steady_clock;

const std::string kTitleMenuText = "Vextrion: [P]lay Game, [R]ead Instructions, or [E]xit ?";

// A listening TCP socket on the loopback address.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 1) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("listener");
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  int port() const { return port_; }
  // The next call, or -1 when none came in time. The descriptor is inheritable.
  int accept(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return -1;
    return ::accept(fd_, nullptr, nullptr);
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// ZELINK.FON bytes written out by hand: 51 records of 44 bytes, entry 1 the test board.
std::string directoryFile(const std::string& name, const std::string& number, int baud) {
  std::string file(51 * 44, '\0');
  std::string record(44, '\0');
  record[0] = static_cast<char>(name.size());
  record.replace(1, name.size(), name);
  record[26] = static_cast<char>(number.size());
  record.replace(27, number.size(), number);
  record[42] = static_cast<char>(baud & 0xFF);
  record[43] = static_cast<char>(baud >> 8);
  file.replace(44, 44, record);
  return file;
}

std::string door32(int handle) {
  return "2\r\n" + std::to_string(handle) + "\r\n57600\r\nTHE COPPER KETTLE\r\n7\r\nAda Byron\r\nAda Byron\r\n50\r\n60\r\n1\r\n1\r\n";
}

class ZelinkCall : public ::testing::Test {
 protected:
  void SetUp() override {
    game.seedDefaults();
    game.write("VEXION.CTL", controlFile({"BBSTYPE DOOR32", "NUMSECTORS 500"}));
    number = "127.0.0.1:" + std::to_string(listener.port());
    home.write("ZELINK.FON", directoryFile("Test board", number, 57600));
    home.write("ZELINK.CTL", "Zelink settings\r\nBAUD 19200\r\n");
    SpawnOptions options;
    options.cwd = home.path();
    std::vector<std::string> argv{binPath("zelink")};
    const std::vector<std::string> extra = arguments();
    argv.insert(argv.end(), extra.begin(), extra.end());
    zelink = std::make_unique<PtyProcess>(argv, options);
  }
  virtual std::vector<std::string> arguments() const { return {}; }

  // Waits until zelink's screen shows text, keeping the game's console read.
  bool see(const std::string& text, int ms = 5000) {
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
      zelink->output().pump(20);
      if (vexion) vexion->output().pump(0);
      if (zelink->screen().contains(text)) return true;
      if (Steady::now() >= end) return false;
    }
  }
  std::string screen() { return zelink->screen().text(); }
  // Waits until zelink's screen no longer shows text.
  bool gone(const std::string& text, int ms = 5000) {
    const auto end = Steady::now() + std::chrono::milliseconds(ms);
    for (;;) {
      zelink->output().pump(20);
      if (vexion) vexion->output().pump(0);
      if (!zelink->screen().contains(text)) return true;
      if (Steady::now() >= end) return false;
    }
  }
  // Looks at the statistics screen (ALT-S) until it shows text.
  bool statistics(const std::string& text, int tries = 20) {
    for (int i = 0; i < tries; ++i) {
      zelink->send("\x1b" "s");
      if (!see("Command Stack:")) return false;
      const bool found = see(text, 100);
      zelink->send("x");  // any key closes
      if (!see("Main Command (?=Help) ?")) return false;
      if (found) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // ALT-D, entry 1, Enter; the test answers the call and starts the game on it.
  void dial() {
    zelink->send("\x1b" "d");
    ASSERT_TRUE(see("Dialing Directory")) << screen();
    // Number in 2, ". ", the name padded to 27, the speed in 6, two blanks, the number.
    EXPECT_TRUE(see(" 1. Test board" + std::string(18, ' ') + "57600  " + number)) << screen();
    EXPECT_TRUE(see(" 2. " + std::string(32, ' ') + "0")) << screen();
    zelink->send("1");
    ASSERT_TRUE(see("Number to dial ? 1")) << screen();
    zelink->send("\r");
    ASSERT_TRUE(see("    Name: Test board")) << screen();
    const int call = listener.accept(5000);
    ASSERT_GE(call, 0) << "nobody called";
    game.write("DOOR32.SYS", door32(call));
    SpawnOptions options;
    options.cwd = game.path();
    options.inheritFds = {call};
    vexion = std::make_unique<PtyProcess>(std::vector<std::string>{binPath("vexion")}, options);
    ::close(call);
    ASSERT_TRUE(see("    Last: Connect")) << screen();
    zelink->send(" ");  // stops the beeps
    ASSERT_TRUE(see(" ONLINE ")) << screen();
    EXPECT_TRUE(see("57600,N,8,1")) << screen();
  }

  TempDir game, home;
  Listener listener;
  std::string number;
  std::unique_ptr<PtyProcess> zelink, vexion;
};

TEST_F(ZelinkCall, DialsTheBoardSeesTheTitleMenuAndExits) {
  ASSERT_TRUE(see(" Info        Misc        Dialer      scrollBack  Terminal    Game")) << screen();
  ASSERT_TRUE(see(" ALT-Z = HELP \u2502 COM1 \u2502 19200,N,8,1 \u2502 OFFLINE \u2502")) << screen();
  dial();
  ASSERT_TRUE(see(kTitleMenuText, 20000)) << screen() << (vexion ? vexion->describe() : "");
  zelink->send("E\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();
  EXPECT_TRUE(see("NO CARRIER")) << screen();
  EXPECT_TRUE(see(" OFFLINE ")) << screen();
  zelink->send("\x1b" "x");
  EXPECT_EQ(0, zelink->waitExit(5000)) << zelink->describe();
}

// The same call through the resident-driver back-end.
class ZelinkFossilCall : public ZelinkCall {
 protected:
  std::vector<std::string> arguments() const override { return {"fossil"}; }
};

TEST_F(ZelinkFossilCall, DialsTheBoardSeesTheTitleMenuAndExits) {
  dial();
  ASSERT_TRUE(see(kTitleMenuText, 20000)) << screen();
  zelink->send("E\r");
  EXPECT_EQ(0, vexion->waitExit(8000)) << vexion->describe();
  EXPECT_TRUE(see("NO CARRIER")) << screen();
  zelink->send("\x1b" "x");
  EXPECT_EQ(0, zelink->waitExit(5000)) << zelink->describe();
}

TEST_F(ZelinkCall, TheLinkSwitchesOnByItselfAtTheMainLoop) {
  // The game's help file, which the game hands to the terminal when the link comes on.
  const std::string help = "14 The main prompt\r\n2 Moving about\r\n:14\r\nType a command letter.\r\n:2\r\nUse M.\r\n";
  game.write("Vextrion.HLP", help);
  dial();
  ASSERT_TRUE(see(kTitleMenuText, 20000)) << screen();
  zelink->send("P\r");
  ASSERT_TRUE(see("Would you like to use an alias?", 20000)) << screen();
  zelink->send("y\r");
  ASSERT_TRUE(see("What would you like your alias to be?")) << screen();
  zelink->send("star rider\r");
  ASSERT_TRUE(see("Your name in the game will be Star Rider. Correct?")) << screen();
  zelink->send("y\r");
  ASSERT_TRUE(see("PRESS RETURN")) << screen();
  zelink->send("\r");
  // "[ZELINK is off]" makes the terminal answer ZELINKON; the game names itself.
  ASSERT_TRUE(see("Main Command (?=Help) ?", 10000)) << screen();
  ASSERT_TRUE(see("[ZELINK is on]", 10000)) << screen();
  zelink->send("\x1b" "s");
  ASSERT_TRUE(see("Command Stack:")) << screen();
  EXPECT_TRUE(see("Host Name:   Vextrion")) << screen();
  EXPECT_TRUE(see("Zelink Mode: Active")) << screen();
  EXPECT_TRUE(see("Received packet #255 Length=8")) << screen();
  zelink->send("x");  // any key closes
  ASSERT_TRUE(see("[ZELINK is on]")) << screen();
  EXPECT_FALSE(zelink->screen().contains("Command Stack:")) << screen();
  // The help file came by Xmodem, whole blocks padded with character 26.
  const std::string received = home.read("Vextrion.HLP");
  ASSERT_EQ(received.size(), 128u) << visible(received);
  EXPECT_EQ(received, help + std::string(128 - help.size(), '\x1a'));
  zelink->send("\x1b" "g");  // Game menu, Help Index
  ASSERT_TRUE(see("Context Help")) << screen();
  EXPECT_TRUE(see("VX SectScan")) << screen();
  zelink->send("\x1b[B\r");
  ASSERT_TRUE(see("Moving about")) << screen();
  EXPECT_TRUE(see("The main prompt")) << screen();
  zelink->send("\x1b[B\r");  // the second title: the main prompt's topic
  ASSERT_TRUE(see("Type a command letter.")) << screen();
  zelink->send("\x1b");  // back to the index
  ASSERT_TRUE(gone("Type a command letter.")) << screen();
  EXPECT_TRUE(see("Moving about")) << screen();
  zelink->send("\x1b");  // back to the menu
  ASSERT_TRUE(gone("Moving about")) << screen();
  zelink->send("\x1b");  // back to the terminal
  ASSERT_TRUE(gone("Context Help")) << screen();
  EXPECT_TRUE(see("[ZELINK is on]")) << screen();
  // With the link on, a game screen comes whole the first time and is kept; the
  // second time the door only asks the terminal to show it.
  zelink->send("?\r");
  ASSERT_TRUE(see("<Help>", 10000)) << screen();
  ASSERT_TRUE(see("Main Command (?=Help) ?")) << screen();
  zelink->send("?\r");
  EXPECT_TRUE(statistics("Test packet #1 TRUE")) << screen();
  EXPECT_TRUE(statistics(". Displayed packet #1 Length=")) << screen();
  zelink->send("Q\r");
  ASSERT_TRUE(see("Are you sure")) << screen();
  zelink->send("Y\r");
  EXPECT_EQ(0, vexion->waitExit(10000)) << vexion->describe();
  EXPECT_TRUE(see(" OFFLINE ")) << screen();
  // Screens longer than 384 bytes are also kept in files named after the game.
  EXPECT_TRUE(home.exists("Vextrion.1"));
  zelink->send("\x1b" "x");
  EXPECT_EQ(0, zelink->waitExit(5000)) << zelink->describe();
}

}  // namespace
}  // namespace vx::test
