// The real vexion under random and damaged input: a caller who types anything at all for
// thousands of keys (plausible answers, garbage, control bytes, escapes, stacked
// commands), and game directories with flipped bytes and cut files. The program must
// never crash or hang, never log a run-time error, always end with exit code 0, and
// leave data that the next start opens without a complaint.
//
// Also: the sysop's keys during a call, calls ended by quitting, hanging up, SIGTERM,
// SIGKILL (inside the save too) and the time limit, a second program started meanwhile,
// the link switched on by a careless terminal, numbers at their limits in every table.
//
// A failure prints the seed and the last input and output. VX_CHAOS_SEED=<n> runs one
// seed, VX_CHAOS_SECONDS=<s> lengthens each run, VX_CHAOS_DUMP=<dir> keeps every call's
// stream, VX_CHAOS_LINK=<percent> switches the link on more often; the DISABLED_ long
// variants run VX_CHAOS_LONG seeds (12) from VX_CHAOS_BASE. libfaketime, when present,
// runs the program's clock ten times as fast (VX_CHAOS_REALTIME=1 keeps it real).
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "tests/e2e/E2eSupport.h"
#include "tests/support/Chaos.h"

namespace vx::test {
namespace {

using SteadyClock = std::chrono::steady_clock;

int64_t msSince(SteadyClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}

// The record files of a game directory and their record sizes.
struct RecordFile {
  const char* name;
  size_t recordSize;
  bool required;
};
const RecordFile kRecordFiles[] = {
    {"USERS7.VX", 341, true},   {"GENERAL.VX", 5152, true}, {"SECTORS.VX", 30, true},  {"PORTS.VX", 57, true},
    {"PLANETS6.VX", 78, true},  {"STARBA7.VX", 121, true},  {"TEAMS.VX", 49, true},    {"VAULT.VX", 454, true},
    {"USERNEWS.VX", 83, true},  {"SPY.VX", 80, true},       {"MESSAGES.VX", 336, false},
};
constexpr size_t kUserSize = 341;
constexpr size_t kUserActive = 0, kUserSector = 221;

const std::vector<std::string> kGameKeys{"NUMSECTORS 500"};
const std::string kGameInUse = "The game is in use, please try again later.";

// Prompts the caller answers with a purpose; everything else gets random replies.
const std::string kTitlePrompt = "]xit ? ";
const std::string kMainPrompt = "Main Command (?=Help) ? ";
const std::string kDeadPrompt = "You are dead: command (?=Help) ? ";
const std::string kQuitPrompt = "Are you sure (Y/N) ? ";
const std::string kAliasWanted = "Would you like to use an alias? ";
const std::string kAliasPrompt = "(20 chars max) ?";
const std::string kNameCorrect = "Correct? ";
const std::string kPressReturn = "PRESS RETURN";
const std::string kMovePrompt = "Move to what sector? ";
const std::string kAmountPrompt = " ] ?";  // "How many holds of Ore do you want to buy [ 20 ] ?"
const std::string kAcceptPrompt = "Do you accept ? ";

enum class Prompt { None, Title, Main, Dead, Quit, AliasWanted, Alias, NameCorrect, PressReturn, Move, Amount, Accept };

// The prompt the caller's stream ends with, colour codes aside.
Prompt promptAtEnd(const std::string& fresh) {
  std::string text = stripAnsi(lastBytes(fresh, 600));
  while (!text.empty() && text.back() == '\0') text.pop_back();
  // With the link on a prompt may be followed by a menu packet (SOH ... EOT).
  while (!text.empty() && text.back() == '\x04') {
    const size_t soh = text.rfind('\x01');
    if (soh == std::string::npos) break;
    text.erase(soh);
  }
  auto endsWith = [&](const std::string& p) {
    return text.size() >= p.size() && text.compare(text.size() - p.size(), p.size(), p) == 0;
  };
  if (endsWith(kTitlePrompt)) return Prompt::Title;
  if (endsWith(kMainPrompt)) return Prompt::Main;
  if (endsWith(kDeadPrompt)) return Prompt::Dead;
  if (endsWith(kQuitPrompt)) return Prompt::Quit;
  if (endsWith(kAliasWanted)) return Prompt::AliasWanted;
  if (endsWith(kAliasPrompt)) return Prompt::Alias;
  if (endsWith(kNameCorrect)) return Prompt::NameCorrect;
  if (endsWith(kPressReturn)) return Prompt::PressReturn;
  if (endsWith(kMovePrompt)) return Prompt::Move;
  if (endsWith(kAmountPrompt)) return Prompt::Amount;
  if (endsWith(kAcceptPrompt)) return Prompt::Accept;
  return Prompt::None;
}

// The warps of the last sector display, as the caller saw them (decimal or hex).
std::vector<std::string> lastWarps(const std::string& all) {
  const size_t at = all.rfind("Warps lead to: ");
  if (at == std::string::npos) return {};
  const std::string line = stripAnsi(all.substr(at + 15, std::min<size_t>(200, all.size() - at - 15)));
  std::vector<std::string> warps;
  std::string word;
  for (char c : line) {
    if (c == '\r' || c == '\n') break;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word.push_back(c);
    } else if (!word.empty()) {
      warps.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) warps.push_back(word);
  return warps;
}

// The last line of a text without its colour codes (the prompt being shown).
std::string lastLine(const std::string& text) {
  const std::string plain = stripAnsi(lastBytes(text, 300));
  const size_t end = plain.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const size_t begin = plain.find_last_of("\r\n", end);
  return plain.substr(begin == std::string::npos ? 0 : begin + 1, end + 1 - (begin == std::string::npos ? 0 : begin + 1));
}

// True when the last sector display shows a trading port (sectors 1..10 hold the
// special establishments).
bool atTradingPort(const std::string& all) {
  const size_t sector = all.rfind("Sector: ");
  if (sector == std::string::npos) return false;
  const std::string display = stripAnsi(all.substr(sector, 400));
  const int number = std::atoi(display.c_str() + 8);
  return number > 10 && display.find("Port: ") != std::string::npos && display.find("Port: None") == std::string::npos;
}

// ---- what the caller types ---------------------------------------------------------

const std::vector<std::string> kMainLetters{"M", "P", "I", "S", "?", "Q", "D", "F", "L", "H", "A", "C", "T",
                                            "Z", "B", "U", "V", "W", "X", "Y", "G", "J", "R", "E", "O"};
const std::vector<std::string> kEdgeNumbers{"0",     "1",          "-1",          "65535",      "65536",
                                            "32767", "32768",      "-32768",      "-32769",     "70000",
                                            "2147483647", "2147483648", "-2147483649", "4294967296",
                                            "99999999999999999999999", "000000000000000000000000000001"};
const std::vector<std::string> kOddNumbers{"1e9", "0x10", "12abc", "abc", "+7", "--5", "3.5", "1,000", " 12 ", "7 8",
                                           "FFh", "7FFFFFFFh", "100000000h", "ZZh", "h", "-h", "1Fh"};
const std::vector<std::string> kEscapes{"\x1b[A", "\x1b[B", "\x1b[2J", "\x1b[6n", "\x1b[M", "\x1b[1;31m", "\x1bOP",
                                        "\x1b", "\x1b[999999999999A", "\x1b]0;title\x07", "\x1b[", "\x1b[?25l"};
const std::vector<std::string> kHiddenWords{"VER", "MEM", "MAINT", "ver", "mem"};
// The words that switch the accelerated link on and off, record its lines or send the
// instructions by file transfer: the caller then plays a terminal that answers at random.
const std::vector<std::string> kLinkWords{"ZELINKON", "ZELINKOFF", "ZELINKRECORD", "GETINS", "zelinkon"};
// What a link terminal may answer: ACK, NAK, CAN, Xmodem's C, and anything else.
const std::vector<std::string> kLinkAnswers{"\x06", "\x15", "\x18", "C", "\x06\x06", "\x15\x15\x15", "\x04"};

std::string letters(ChaosRandom& r, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(r.percent(50) ? 'a' + r.below(26) : 'A' + r.below(26)));
  return s;
}

std::string randomCase(ChaosRandom& r, std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z' && r.percent(30)) c = static_cast<char>(c + 32);
  return s;
}

std::string numberText(ChaosRandom& r) {
  switch (r.below(8)) {
    case 0: return std::to_string(r.below(10));
    case 1: return std::to_string(r.below(1000));
    case 2: return "-" + std::to_string(r.below(100000));
    case 3: return std::to_string(r.below(70000));
    case 4:
    case 5: return r.pick(kEdgeNumbers);
    case 6: return r.pick(kOddNumbers);
    default: return "";
  }
}

std::string bytesIn(ChaosRandom& r, int n, int lo, int hi) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(r.between(lo, hi)));
  return s;
}

// Anything but a sensible answer. Never contains a CR unless it says so.
std::string garbage(ChaosRandom& r) {
  switch (r.below(11)) {
    case 0: return letters(r, r.between(1, 10));
    case 1: return bytesIn(r, 300, 32, 126);
    case 2: {
      std::string s = bytesIn(r, r.between(1, 6), 0, 31);
      for (char& c : s)
        if (c == '\r') c = '\t';
      return s;
    }
    case 3: return r.pick(kEscapes);
    case 4: return bytesIn(r, r.between(1, 20), 128, 255);
    case 5: {
      std::string s;
      const int n = r.between(2, 12);
      for (int i = 0; i < n; ++i) {
        if (i) s += ';';
        const int kind = r.below(4);
        s += kind == 0 ? r.pick(kMainLetters) : kind == 1 ? numberText(r) : kind == 2 ? (r.percent(50) ? "Y" : "N") : "";
      }
      return s;
    }
    case 6: return numberText(r);
    case 7: return std::string(static_cast<size_t>(r.between(1, 8)), r.percent(50) ? ' ' : '\t');
    case 8: return "\b\b\b\x7f\x7f";
    case 9: {
      std::string s = bytesIn(r, r.between(1, 40), 0, 255);
      for (char& c : s)
        if (c == '\r') c = 'x';
      return s;
    }
    default: return std::string(r.between(255, 400), static_cast<char>('0' + r.below(10)));
  }
}

std::string lineEnd(ChaosRandom& r) {
  const int k = r.below(100);
  return k < 92 ? "\r" : k < 96 ? "\r\n" : "\n\r";
}

// Keys for a prompt nothing is known about: numbers, yes and no, enter, garbage.
std::string anyReply(ChaosRandom& r) {
  const int k = r.below(100);
  if (k < 30) return numberText(r) + lineEnd(r);
  if (k < 45) return randomCase(r, r.percent(50) ? "Y" : "N") + lineEnd(r);
  if (k < 60) return "\r";
  if (k < 75) return r.pick(kMainLetters) + "\r";
  if (k < 82) return bytesIn(r, 1, 32, 126);  // one key, for prompts that take one
  return garbage(r) + lineEnd(r);
}

// A command at the main prompt, biased towards the command letters.
std::string mainReply(ChaosRandom& r) {
  const int k = r.below(100);
  if (k < 38) return randomCase(r, r.pick(kMainLetters)) + "\r";
  if (k < 46) return "M\r";
  if (k < 50) return "P\r";
  if (k < 56) return numberText(r) + "\r";
  if (k < 61) return randomCase(r, r.percent(50) ? "Y" : "N") + "\r";
  if (k < 66) return "\r";
  if (k < 73) {
    std::string s;
    const int n = r.between(2, 8);
    for (int i = 0; i < n; ++i) s += (i ? ";" : "") + (r.percent(70) ? r.pick(kMainLetters) : numberText(r));
    return s + "\r";
  }
  if (k < 86) return garbage(r) + lineEnd(r);
  if (k < 92) return bytesIn(r, 1, 0, 255);
  if (k < 95) return r.pick(kHiddenWords) + "\r";
  return r.pick(kMainLetters);  // a letter without enter: the next keys follow it
}

// ---- one call --------------------------------------------------------------------------

struct CallerId {
  std::string first, last;
  int graphics;
  int minutes = 60;
};

// A caller on a fresh line with the real vexion, both streams read continually.
class Call {
 public:
  Call(const TempDir& dir, const CallerId& who, const std::vector<std::string>& env) {
    std::vector<std::string> keys{"BBSTYPE QUICK", "COMDEVICE 1 " + line_.slavePath()};
    keys.insert(keys.end(), kGameKeys.begin(), kGameKeys.end());
    dir.write("VEXION.CTL", controlFile(keys));
    dir.write("DORINFO1.DEF", dorInfo(who.first, who.last, who.graphics, who.minutes));
    vexion_ = startVexion(dir, {"1"}, env);
    lastOutput_ = SteadyClock::now();
  }

  // Reads both sides for up to ms; true when the caller got something new.
  bool pump(int ms) {
    const size_t before = line_.received().all().size();
    // Once the line is hung up the console's poll does the waiting.
    const bool lineOpen = !line_.received().closed();
    line_.received().pump(ms);
    vexion_->output().pump(lineOpen ? 0 : ms);
    if (line_.received().all().size() == before) return false;
    lastOutput_ = SteadyClock::now();
    return true;
  }
  // Reads until the caller's stream has been quiet for quietMs, at most capMs.
  void settle(int quietMs, int capMs, int minMs = 0) {
    const auto start = SteadyClock::now();
    auto lastNew = start;
    while (msSince(start) < capMs && (msSince(lastNew) < quietMs || msSince(start) < minMs)) {
      if (pump(5)) lastNew = SteadyClock::now();
      else if (!running()) return;
    }
  }
  bool waitFor(const std::string& text, int ms) {
    const auto start = SteadyClock::now();
    while (msSince(start) < ms) {
      if (line_.received().expect(text, 20)) return true;
      vexion_->output().pump(0);
      if (!running() && !line_.received().expect(text, 0)) return false;
    }
    return false;
  }
  void send(std::string_view keys) {
    line_.received().skip();
    line_.send(keys);
  }
  void hangUp() { line_.hangUp(); }
  // True while the program has a child process (the sysop's shell).
  bool hasChild() const {
    const std::string pid = std::to_string(vexion_->pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    std::string first;
    return static_cast<bool>(children >> first);
  }
  // Keys on the sysop's own keyboard.
  void local(std::string_view keys) { vexion_->send(keys); }
  void terminate() { vexion_->signal(SIGTERM); }
  void kill() { vexion_->signal(SIGKILL); }
  bool running() { return vexion_->running(); }
  // The exit code; -1 when the program still runs after ms (killed unless told not to).
  int waitExit(int ms, bool kill = true) {
    const auto start = SteadyClock::now();
    while (running() && msSince(start) < ms) pump(10);
    if (!kill && running()) return -1;
    return vexion_->waitExit(100);
  }
  int64_t quietFor() const { return msSince(lastOutput_); }
  pid_t pid() const { return vexion_->pid(); }
  std::string fresh() { return line_.received().fresh(); }
  const std::string& seen() { return line_.received().all(); }
  std::string console() { return vexion_->screen().text(); }
  std::string consoleBytes() const { return vexion_->output().all(); }

 private:
  PtyPair line_;
  std::unique_ptr<PtyProcess> vexion_;
  SteadyClock::time_point lastOutput_;
};

// ---- checks on a game directory ----------------------------------------------------

// Files that are not whole records, required files that are missing, and (unless the
// data was damaged on purpose) players in no place a ship can be.
std::vector<std::string> dataFaults(const TempDir& dir, bool sizesOnly = false) {
  std::vector<std::string> faults;
  for (const RecordFile& f : kRecordFiles) {
    if (!dir.exists(f.name)) {
      if (f.required) faults.push_back(std::string(f.name) + " is missing");
      continue;
    }
    const size_t size = dir.read(f.name).size();
    if (size % f.recordSize != 0 || (f.required && size == 0))
      faults.push_back(std::string(f.name) + " has " + std::to_string(size) + " bytes, not whole " +
                       std::to_string(f.recordSize) + "-byte records");
  }
  if (sizesOnly) return faults;
  const std::string users = dir.read("USERS7.VX");
  const size_t sectors = dir.read("SECTORS.VX").size() / 30;
  for (size_t n = 1; n <= 96 && (n + 1) * kUserSize <= users.size(); ++n) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(users[n * kUserSize + at]); };
    if (byte(kUserActive) != 1) continue;
    const unsigned sector = byte(kUserSector) | (byte(kUserSector + 1) << 8);
    const bool placed = (sector >= 1 && sector < sectors) || sector == 64000 || sector == 9999 ||
                        (sector > 10000 && sector <= 10200);
    if (!placed) faults.push_back("player " + std::to_string(n) + " is in sector " + std::to_string(sector));
  }
  return faults;
}

// Lines of a start-up that mean the data is not as it should be.
std::vector<std::string> startUpComplaints(const std::string& console) {
  std::vector<std::string> found;
  for (const char* word : {"damaged", "Warning", "cannot be read", "not converted", "rror", "refus", "Can't"}) {
    const size_t at = console.find(word);
    if (at != std::string::npos) {
      const size_t from = console.rfind('\n', at);
      const size_t to = console.find('\n', at);
      found.push_back(console.substr(from == std::string::npos ? 0 : from + 1,
                                     (to == std::string::npos ? console.size() : to) - (from == std::string::npos ? 0 : from + 1)));
    }
  }
  return found;
}

// A local start on the directory: the data opens without a complaint, "E" leaves. On
// data damaged on purpose, complaints and refusals are allowed; a clean end is not optional.
std::vector<std::string> secondStartFaults(const TempDir& dir, const std::vector<std::string>& env,
                                           bool damaged = false) {
  std::vector<std::string> faults;
  dir.write("VEXION.CTL", controlFile(kGameKeys));
  auto vexion = startVexion(dir, {"/S"}, env);
  if (vexion->expectText(kTitlePrompt, 20000)) {
    vexion->output().settle(200);
    const std::string console = stripAnsi(vexion->output().all()) + "\n" + vexion->screen().text();
    if (!damaged)
      for (const std::string& line : startUpComplaints(console)) faults.push_back("the next start says: " + line);
    vexion->send("E\r");
  } else if (!damaged) {
    faults.push_back("the next start did not reach the title menu:\n" + vexion->screen().text());
  }
  const int code = vexion->waitExit(10000);
  if (code != 0) faults.push_back("the next start ended with exit code " + std::to_string(code));
  if (dir.exists("VEXION.ERR")) faults.push_back("VEXION.ERR after the next start: " + dir.read("VEXION.ERR"));
  for (const std::string& f : dataFaults(dir, damaged)) faults.push_back("after the next start: " + f);
  return faults;
}

std::optional<long> envNumber(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::strtol(v, nullptr, 10);
}

// The door spends 20 ms on every key it reads, so a caller types at most 50 keys a
// second. Where libfaketime is installed the program's clock runs ten times as fast
// (its pauses, waits and time limits shrink alike), so a run gets through thousands of
// keys in a few seconds. VX_CHAOS_REALTIME=1 keeps the real clock.
constexpr int kClockSpeed = 10;
constexpr const char* kFakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

std::vector<std::string> fastClock() {
  if (std::getenv("VX_CHAOS_REALTIME") || !std::filesystem::exists(kFakeTimeLibrary)) return {};
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {std::string("LD_PRELOAD=") + kFakeTimeLibrary, "FAKETIME=+0 x" + std::to_string(kClockSpeed),
          // A sanitizer build must accept a library loaded before its own.
          std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"};
}

std::map<std::string, std::string> allFiles(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "VEXION.LCK") files[name] = dir.read(name);
  }
  return files;
}

void copyGame(const TempDir& from, const TempDir& to) {
  for (const auto& [name, bytes] : allFiles(from)) to.write(name, bytes);
}

// The record files damage is done to.
const char* const kFlipped[] = {"USERS7.VX", "SECTORS.VX", "PLANETS6.VX", "PORTS.VX", "GENERAL.VX", "TEAMS.VX",
                                "STARBA7.VX"};

constexpr size_t kDataVersionAt = 4585;  // GENERAL.VX: CountedString[4]

// Damages the record files in place, keeping their sizes: flipped bits, random bytes,
// now and then a run of 0xFF (a huge or negative number). Returns what it changed.
std::string damageFiles(const TempDir& dir, ChaosRandom& r, int maxFlips) {
  std::string flips;
  for (const char* name : kFlipped) {
    std::string bytes = dir.read(name);
    const int count = r.between(1, maxFlips);
    for (int k = 0; k < count && !bytes.empty(); ++k) {
      const size_t at = static_cast<size_t>(r.below(static_cast<int>(bytes.size())));
      // A broken data version is refused at start-up by design; leave it, so the
      // damage reaches the game.
      if (std::string(name) == "GENERAL.VX" && at + 4 >= kDataVersionAt && at <= kDataVersionAt + 4) continue;
      const auto was = static_cast<unsigned char>(bytes[at]);
      if (r.percent(15)) {
        for (size_t j = at; j < std::min(bytes.size(), at + 4); ++j) bytes[j] = '\xff';
      } else if (r.percent(50)) {
        bytes[at] = static_cast<char>(bytes[at] ^ (1 << r.below(8)));
      } else {
        bytes[at] = static_cast<char>(r.below(256));
      }
      flips += std::string(name) + "@" + std::to_string(at) + ":" + std::to_string(was) + "->" +
               std::to_string(static_cast<unsigned char>(bytes[at])) + " ";
    }
    dir.write(name, bytes);
  }
  return flips;
}

struct RunLimits {
  int budgetMs = 12000;
  int keyTarget = 4000;
  int maxCalls = 12;
  const TempDir* startFrom = nullptr;  // a game to copy; none: a new one
  int maxFlips = 0;                    // above 0: the copy is damaged first
};

struct RunReport {
  uint64_t seed = 0;
  std::vector<std::string> faults;
  int keys = 0, replies = 0, calls = 0, mainPrompts = 0;
  int64_t ms = 0;
  std::string context;  // for a failure: the input, the caller's stream, the console
};

std::string visibleInput(const std::deque<std::string>& inputs) {
  std::string out;
  for (const std::string& s : inputs) out += "  [" + visible(s) + "]\n";
  return out;
}

class ChaosRun {
 public:
  ChaosRun(uint64_t seed, RunLimits limits) : seed_(seed), limits_(limits), r_(seed) {
    report_.seed = seed;
    env_ = {"VEXION_SEED=" + std::to_string(seed % 100000)};
    if (std::vector<std::string> fast = fastClock(); !fast.empty()) {
      env_.insert(env_.end(), fast.begin(), fast.end());
      keyMs_ = 22 / kClockSpeed + 1;
    }
    dir_.seedDefaults();
    if (limits_.startFrom) copyGame(*limits_.startFrom, dir_);
    if (limits_.maxFlips > 0) {
      ChaosRandom damage(seed ^ 0xDA3A6Eull);
      flips_ = damageFiles(dir_, damage, limits_.maxFlips);
    }
  }

  RunReport run() {
    const auto start = SteadyClock::now();
    while (report_.faults.empty() && !refused_ && report_.calls < limits_.maxCalls &&
           msSince(start) < limits_.budgetMs && report_.keys < limits_.keyTarget) {
      callOnce(start);
    }
    if (report_.faults.empty())
      for (const std::string& f : secondStartFaults(dir_, env_, damaged())) fault(f);
    report_.ms = msSince(start);
    return report_;
  }

 private:
  void fault(const std::string& what) { report_.faults.push_back(what); }
  bool damaged() const { return limits_.maxFlips > 0; }

  // Three callers take turns on the directory, so ships meet; one of them reads his
  // numbers in hexadecimal. Now and then the board hands over a name no caller should
  // have (far too long, in high bytes, a computer power's, empty), and now and then a
  // call has only a minute or two left.
  CallerId who() {
    static const CallerId kCallers[] = {{"Ada", "Byron", 2}, {"Talen", "Morvik", 2}, {"Grace", "Hopper", 0}};
    static const CallerId kOddCallers[] = {{"The", "Federation", 2},     {"THE", "CABAL", 2},
                                           {"Renegades", "", 2},         {std::string(120, 'Q'), "Long", 2},
                                           {"\xc7\xfc\xe9", "\xe2\xe4\xe0", 2}, {"", "", 2},
                                           {"  ", "Blank", 0},           {"Ada;P;Y", "Byron\x1b[2J", 2}};
    CallerId id = kCallers[(seed_ + static_cast<uint64_t>(report_.calls)) % 3];
    if (r_.percent(8)) {
      id = kOddCallers[r_.below(static_cast<int>(std::size(kOddCallers)))];
      oddCaller_ = true;
    } else {
      oddCaller_ = false;
    }
    id.minutes = r_.percent(20) ? r_.between(1, 2) : 60;
    return id;
  }

  void note(const std::string& keys) {
    inputs_.push_back(keys);
    if (inputs_.size() > 60) inputs_.pop_front();
    report_.keys += static_cast<int>(keys.size());
    ++report_.replies;
  }

  // Kill: the machine dies (SIGKILL) in play or a few milliseconds into the end of the
  // call, when the tables are being written back.
  enum class Ending { Quit, HangUp, Terminate, Kill };

  void callOnce(SteadyClock::time_point start) {
    ++report_.calls;
    Call call(dir_, who(), env_);
    if (!call.waitFor(kTitlePrompt, 20000)) {
      // Damaged data may be refused at start-up, cleanly; nothing more to play then.
      if (damaged() && !call.running() && call.waitExit(100) == 0) {
        refused_ = true;
        return;
      }
      // So may a drop file with a name the door cannot take.
      if (oddCaller_ && !call.running() && call.waitExit(100) == 0) return;
      fault("call " + std::to_string(report_.calls) + " never reached the title menu");
      finish(call, Ending::HangUp);
      return;
    }
    call.settle(20, 500);
    // Now and then the board's scheduler starts the daily run meanwhile: it is turned
    // away and touches nothing.
    if (r_.percent(10)) secondProgram();
    // Most calls end at a random moment: the caller quits, hangs up, or the board
    // terminates the door, wherever the game happens to be.
    const int replies = r_.between(40, 250);
    const int k = r_.below(10);
    const Ending ending = k < 3 ? Ending::Quit : k < 6 ? Ending::HangUp : k < 8 ? Ending::Terminate : Ending::Kill;
    for (int n = 0; n < replies && call.running() && msSince(start) < limits_.budgetMs &&
                    report_.keys < limits_.keyTarget;
         ++n) {
      leaveShell(call);
      if (r_.percent(3)) sysopAction(call);
      const std::string keys = reply(call);
      note(keys);
      call.send(keys);
      // The door takes its time over each key; now and then the next keys come at once.
      if (!r_.percent(4)) call.settle(25, 3000, static_cast<int>(keys.size()) * keyMs_);
      if (call.running() && call.quietFor() > 8000) {
        fault("no output for 8 seconds: the program hangs\n" + stackTraceOf(call.pid()));
        break;
      }
      if (report_.replies % 50 == 0 && dir_.exists("VEXION.ERR")) {
        fault("VEXION.ERR was written: " + dir_.read("VEXION.ERR"));
        break;
      }
    }
    finish(call, ending);
  }

  void secondProgram() {
    note("<vexion /M meanwhile>");
    auto other = startVexion(dir_, {"/M"}, env_);
    if (!other->expectText(kGameInUse, 10000)) fault("a second program was not turned away:\n" + other->screen().text());
    const int code = other->waitExit(5000);
    if (code != 0) fault("the second program ended with exit code " + std::to_string(code));
  }

  // The sysop's shell starts when the game next waits for a key; the sysop leaves it
  // at once.
  void leaveShell(Call& call) {
    for (int i = 0; i < 25 && call.hasChild(); ++i) {
      note("<sysop exit>");
      call.local("exit\r");
      call.settle(25, 1000, 100);
    }
  }

  // The sysop at the console meanwhile: information and help screens, time changes,
  // chat, the filter, a shell, or keys typed for the caller.
  void sysopAction(Call& call) {
    auto local = [&](const std::string& keys) {
      note("<sysop " + keys + ">");
      call.local(keys);
      call.settle(25, 1000, 100);
    };
    switch (r_.below(8)) {
      case 0: local("\x1bi"); local(" "); break;                  // Alt-I, then any key
      case 1: local("\x1bh"); local("x"); break;                  // Alt-H, then any key
      case 2: local(r_.percent(50) ? "\x1b[A" : "\x1b[B"); break;  // more or less time
      case 3:                                                      // Alt-C: chat, ESC ends it
        local("\x1b" "c");
        local(bytesIn(r_, r_.between(1, 30), 32, 126) + "\r");
        local("\x1b");
        break;
      case 4: local("\x1b" "f"); break;  // Alt-F: the filter
      case 5: local("\x1b" "d"); break;  // Alt-D: a shell, left as soon as it runs (see leaveShell)
      case 6: local("\x1b"); break;
      default: local(r_.pick(kMainLetters) + "\r"); break;
    }
  }

  // With the link on the caller is a terminal that mostly acknowledges what it gets,
  // and switches the link off again before long.
  std::string reply(Call& call) {
    if (!linkOn(call)) return plainReply(call);
    if (promptAtEnd(call.fresh()) == Prompt::Main && r_.percent(15)) return "ZELINKOFF\r";
    return (r_.percent(60) ? "\x06\x06\x06" : "") + plainReply(call);
  }

  std::string plainReply(Call& call) {
    switch (promptAtEnd(call.fresh())) {
      case Prompt::Title:
        if (r_.percent(85)) return "P\r";
        if (r_.percent(30)) return "R\r";
        if (r_.percent(15)) return "E\r";
        return garbage(r_) + "\r";
      case Prompt::Quit:
        return r_.percent(93) ? "N\r" : "Y\r";
      case Prompt::AliasWanted:
        return r_.percent(60) ? "y\r" : r_.percent(50) ? "n\r" : garbage(r_) + "\r";
      case Prompt::Alias:
        if (r_.percent(50)) return "Nova " + letters(r_, r_.between(1, 12)) + "\r";
        return garbage(r_) + "\r";
      case Prompt::NameCorrect:
        return r_.percent(75) ? "Y\r" : anyReply(r_);
      case Prompt::PressReturn:
        return r_.percent(85) ? "\r" : anyReply(r_);
      case Prompt::Move: {
        const std::vector<std::string> warps = lastWarps(call.seen());
        if (!warps.empty() && r_.percent(70)) return r_.pick(warps) + "\r";
        if (r_.percent(50)) return std::to_string(r_.between(1, 600)) + "\r";
        return numberText(r_) + lineEnd(r_);
      }
      case Prompt::Amount:
        if (r_.percent(40)) return "\r";  // the amount offered
        if (r_.percent(50)) return std::to_string(r_.between(0, 60)) + "\r";
        return numberText(r_) + lineEnd(r_);
      case Prompt::Accept:
        return r_.percent(75) ? "Y\r" : anyReply(r_);
      case Prompt::Main:
        ++report_.mainPrompts;
        if (atTradingPort(call.seen()) && r_.percent(35)) return "P\r";
        if (r_.percent(linkPercent())) return r_.pick(kLinkWords) + "\r";
        return mainReply(r_);
      case Prompt::Dead:
        return mainReply(r_);
      case Prompt::None:
        break;
    }
    // A sub-menu asking the same again and again is left now and then, as its own
    // menu says ("Q" or an empty line), so the caller gets back to the game.
    const std::string prompt = lastLine(call.fresh());
    repeats_ = prompt == lastPrompt_ ? repeats_ + 1 : 0;
    lastPrompt_ = prompt;
    if (repeats_ >= 3 && r_.percent(40)) return r_.percent(70) ? "Q\r" : "\r";
    // With the link on, the game may be waiting for the terminal's answer.
    if (linkOn(call) && r_.percent(50)) return r_.pick(kLinkAnswers);
    return anyReply(r_);
  }

  int linkPercent() const {
    static const int percent = static_cast<int>(envNumber("VX_CHAOS_LINK").value_or(1));
    return percent;
  }
  static bool linkOn(Call& call) {
    const std::string& all = call.seen();
    const size_t on = all.rfind("[ZELINK is on]"), off = all.rfind("[ZELINK is off]");
    return on != std::string::npos && (off == std::string::npos || on > off);
  }

  // Ends the call the chosen way and checks what it left.
  void finish(Call& call, Ending ending) {
    leaveShell(call);
    if (call.running() && report_.faults.empty() && ending == Ending::Quit) {
      const auto start = SteadyClock::now();
      // Sub-menus leave with "Q" or an empty line; other prompts take a number or a no.
      const char* const kLeave[] = {"Q\r", "\r", "N\r", "0\r"};
      int round = 0;
      while (call.running() && msSince(start) < 5000) {
        leaveShell(call);
        std::string keys = kLeave[round++ % 4];
        switch (promptAtEnd(call.fresh())) {
          case Prompt::Quit: keys = "Y\r"; break;
          case Prompt::Main:
          case Prompt::Dead: keys = "Q\r"; break;
          case Prompt::Title: keys = "E\r"; break;
          case Prompt::NameCorrect: keys = "Y\r"; break;
          case Prompt::Alias: keys = "Quitter\r"; break;
          default: break;
        }
        note(keys);
        call.send(keys);
        call.settle(40, 1500);
      }
    }
    if (call.running() && ending == Ending::Terminate) {
      note("<SIGTERM>");
      call.terminate();
      call.waitExit(3000);
    }
    bool killed = false;
    if (call.running() && ending == Ending::Kill) {
      if (r_.percent(60)) {
        note("<hang-up>");
        call.hangUp();
        std::this_thread::sleep_for(std::chrono::microseconds(r_.below(20000)));
      }
      note("<SIGKILL>");
      call.kill();
      killed = true;
    }
    if (call.running()) {
      note("<hang-up>");
      call.hangUp();
    }
    std::string stack;
    if (call.waitExit(8000, false) < 0) stack = stackTraceOf(call.pid());
    int code = call.waitExit(100);
    if (killed && code == 128 + SIGKILL) code = 0;
    if (!stack.empty()) fault("the program did not end within 8 s of the call's end:\n" + stack);
    if (const char* dump = std::getenv("VX_CHAOS_DUMP")) {
      std::ofstream(std::string(dump) + "/chaos-" + std::to_string(seed_) + "-call" + std::to_string(report_.calls) +
                    ".txt")
          << visible(call.seen());
    }
    if (code != 0) fault("call " + std::to_string(report_.calls) + " ended with exit code " + std::to_string(code));
    if (dir_.exists("VEXION.ERR")) fault("VEXION.ERR was written: " + dir_.read("VEXION.ERR"));
    for (const std::string& f : dataFaults(dir_, damaged())) fault("after call " + std::to_string(report_.calls) + ": " + f);
    if (!report_.faults.empty() && report_.context.empty()) {
      report_.context = (damaged() ? "damage: " + flips_ + "\n" : std::string()) + "last input:\n" + visibleInput(inputs_) + "caller's stream (last 2 KB):\n" +
                        visible(lastBytes(call.seen(), 2048)) + "\nsysop's console:\n" + call.console() +
                        "\nconsole bytes (last 2 KB, escapes removed):\n" +
                        stripAnsi(lastBytes(call.consoleBytes(), 2048));
    }
  }

  uint64_t seed_;
  RunLimits limits_;
  ChaosRandom r_;
  TempDir dir_;
  std::vector<std::string> env_;
  std::deque<std::string> inputs_;
  RunReport report_;
  std::string flips_;
  std::string lastPrompt_;
  int repeats_ = 0;
  bool refused_ = false;  // the damaged data was refused at start-up
  bool oddCaller_ = false;
  int keyMs_ = 22;  // how long the door may spend on one key
};


// Runs the seeds side by side, each on its own directory and lines.
std::vector<RunReport> runSeeds(const std::vector<uint64_t>& seeds, RunLimits limits) {
  std::vector<RunReport> reports(seeds.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seeds.size(); ++i)
    threads.emplace_back([&, i] { reports[i] = ChaosRun(seeds[i], limits).run(); });
  for (std::thread& t : threads) t.join();
  return reports;
}

void expectClean(const std::vector<RunReport>& reports) {
  for (const RunReport& r : reports) {
    std::string faults;
    for (const std::string& f : r.faults) faults += "  " + f + "\n";
    EXPECT_TRUE(r.faults.empty()) << "seed " << r.seed << " (replay with VX_CHAOS_SEED=" << r.seed << "):\n"
                                  << faults << r.context;
    std::printf("[ chaos    ] seed %llu: %d keys in %d replies, %d main prompts, %d calls, %lld ms\n",
                static_cast<unsigned long long>(r.seed), r.keys, r.replies, r.mainPrompts, r.calls,
                static_cast<long long>(r.ms));
  }
}

TEST(ChaosE2e, RandomCallersNeverCrashHangOrDamageTheData) {
  RunLimits limits;
  if (auto s = envNumber("VX_CHAOS_SECONDS")) limits.budgetMs = static_cast<int>(*s * 1000), limits.keyTarget = 1 << 30;
  std::vector<uint64_t> seeds{20240611, 7, 4242};
  if (auto one = envNumber("VX_CHAOS_SEED")) seeds = {static_cast<uint64_t>(*one)};
  const std::vector<RunReport> reports = runSeeds(seeds, limits);
  expectClean(reports);
  for (const RunReport& r : reports) EXPECT_GT(r.mainPrompts, 20) << "seed " << r.seed << " reached the game";
}

TEST(ChaosE2e, DISABLED_ManyRandomCallers) {
  RunLimits limits{.budgetMs = 60000, .keyTarget = 1 << 30, .maxCalls = 20};
  const long count = envNumber("VX_CHAOS_LONG").value_or(12);
  const uint64_t base = static_cast<uint64_t>(envNumber("VX_CHAOS_BASE").value_or(1000));
  for (long done = 0; done < count; done += 4) {
    std::vector<uint64_t> seeds;
    for (long i = done; i < std::min(count, done + 4); ++i) seeds.push_back(base + static_cast<uint64_t>(i));
    expectClean(runSeeds(seeds, limits));
  }
}

// The sysop leaves an information or help screen up and walks away; the caller hangs
// up, or the board ends the door. The call still ends within three seconds.
TEST(ChaosE2e, ACallEndsWhileTheSysopsScreenWaitsForAKey) {
  struct Case {
    const char* how;
    const char* sysopKey;
    std::string fault;
  };
  std::vector<Case> cases{{"hang-up", "\x1bi", {}}, {"hang-up", "\x1bh", {}}, {"SIGTERM", "\x1bi", {}},
                          {"SIGTERM", "\x1bh", {}}};
  std::vector<std::thread> threads;
  for (Case& c : cases) {
    threads.emplace_back([&c] {
      TempDir dir;
      dir.seedDefaults();
      Call call(dir, {"Ada", "Byron", 2}, fastClock());
      if (!call.waitFor(kTitlePrompt, 20000)) return void(c.fault = "no title menu");
      call.local(c.sysopKey);
      if (!call.waitFor("Sysop using system, please stand-by....", 5000)) return void(c.fault = "no sysop screen");
      call.settle(50, 500);
      if (std::string(c.how) == "hang-up") call.hangUp();
      else call.terminate();
      const auto start = SteadyClock::now();
      const int code = call.waitExit(3000, false);
      if (code != 0)
        c.fault = "exit code " + std::to_string(code) + " after " + std::to_string(msSince(start)) + " ms";
      call.local(" ");
      call.waitExit(3000);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Case& c : cases) EXPECT_EQ("", c.fault) << c.how << " under the sysop's screen " << visible(c.sysopKey);
}

// ---- damaged game directories --------------------------------------------------------

// A short visit that touches the commands reading the tables: info, scan, help, moves,
// the port, fighters, mines, damage control, attack, groups, the macro recorder.
const std::vector<std::string> kVisit{"I\r", "S\r", "?\r", "M\r", "P\r", "D\r", "F\r", "H\r", "A\r",
                                      "M\r", "P\r", "S\r", "G\r", "V\r", "I\r", "M\r", "S\r"};

// Plays the visit commands as a caller, answering what comes up plainly. Faults: a crash, a hang, a
// run-time error, an exit code other than 0, a file left with a broken record size.
struct Visit {
  std::vector<std::string> faults;
  size_t commands = 0;  // visit commands given at the main prompt
  std::string context;
};

// The shorter visit each edge value gets.
const std::vector<std::string> kShortVisit{"I\r", "S\r", "M\r", "P\r", "D\r", "F\r", "H\r", "A\r", "G\r", "M\r"};

Visit scriptedVisit(const TempDir& dir, const std::vector<std::string>& env, const CallerId& who = {"Ada", "Byron", 2},
                    const std::vector<std::string>& commands = kVisit) {
  Visit visit;
  std::vector<std::string>& faults = visit.faults;
  const int keyMs = fastClock().empty() ? 22 : 22 / kClockSpeed + 1;
  Call call(dir, who, env);
  size_t next = 0;
  int leave = 0;
  const auto start = SteadyClock::now();
  if (call.waitFor(kTitlePrompt, 20000)) {
    call.settle(20, 500);
    for (int step = 0; call.running() && step < 300 && msSince(start) < 20000; ++step) {
      const char* const kLeave[] = {"Q\r", "\r", "N\r", "0\r"};
      // A slow build may still be writing: give an unknown prompt a moment to become
      // a known one before answering it blindly.
      if (promptAtEnd(call.fresh()) == Prompt::None) call.settle(120, 2000);
      std::string keys;
      switch (promptAtEnd(call.fresh())) {
        case Prompt::Title: keys = "P\r"; break;
        case Prompt::AliasWanted: keys = "y\r"; break;
        case Prompt::Alias: keys = "Probe " + std::to_string(step) + "\r"; break;
        case Prompt::NameCorrect:
        case Prompt::Quit: keys = "Y\r"; break;
        case Prompt::PressReturn: keys = "\r"; break;
        case Prompt::Move: {
          const std::vector<std::string> warps = lastWarps(call.seen());
          keys = (warps.empty() ? std::string("2") : warps[step % warps.size()]) + "\r";
          break;
        }
        case Prompt::Amount: keys = "\r"; break;
        case Prompt::Accept: keys = "Y\r"; break;
        case Prompt::Main:
        case Prompt::Dead: keys = next < commands.size() ? commands[next++] : "Q\r"; break;
        case Prompt::None: keys = kLeave[leave++ % 4]; break;
      }
      call.send(keys);
      call.settle(25, 3000, static_cast<int>(keys.size()) * keyMs);
      if (call.running() && call.quietFor() > 8000) {
        faults.push_back("no output for 8 seconds: the program hangs\n" + stackTraceOf(call.pid()));
        break;
      }
    }
  }
  if (call.running()) call.hangUp();
  const int code = call.waitExit(8000);
  if (code != 0) faults.push_back("the visit ended with exit code " + std::to_string(code));
  if (dir.exists("VEXION.ERR")) faults.push_back("VEXION.ERR was written: " + dir.read("VEXION.ERR"));
  for (const RecordFile& f : kRecordFiles) {
    const size_t size = dir.read(f.name).size();
    if (dir.exists(f.name) && size % f.recordSize != 0)
      faults.push_back(std::string(f.name) + " was left with " + std::to_string(size) + " bytes");
  }
  visit.commands = next;
  if (!faults.empty() || next < commands.size()) {
    visit.context = "visit commands given: " + std::to_string(next) + "\ncaller's stream (last 2 KB):\n" +
                    visible(lastBytes(call.seen(), 2048)) + "\nsysop's console:\n" + call.console();
  }
  return visit;
}

// The game directory the damage tests start from: a universe and one player who
// has flown a little.
class DamagedGame : public ::testing::Test {
 protected:
  // One game for the whole suite; the tests damage copies of it.
  static void SetUpTestSuite() {
    made_ = std::make_unique<TempDir>();
    made_->seedDefaults();
    const Visit visit = scriptedVisit(*made_, env());
    if (!visit.faults.empty()) madeFault_ = visit.faults.front() + "\n" + visit.context;
    else if (visit.commands != kVisit.size()) madeFault_ = "the first visit stopped early\n" + visit.context;
    else if (const auto faults = dataFaults(*made_); !faults.empty()) madeFault_ = faults.front();
  }
  static void TearDownTestSuite() { made_.reset(); }
  void SetUp() override { ASSERT_EQ("", madeFault_); }

  static std::vector<std::string> env() {
    std::vector<std::string> e{"VEXION_SEED=31337"};
    for (const std::string& f : fastClock()) e.push_back(f);
    return e;
  }
  inline static std::unique_ptr<TempDir> made_;
  inline static std::string madeFault_;
  const TempDir& base = *made_;
};

TEST_F(DamagedGame, FlippedBytesInTheRecordsNeverCrashAVisit) {
  std::vector<uint64_t> seeds{11, 12, 13, 14, 15, 16};
  if (auto one = envNumber("VX_CHAOS_SEED")) seeds = {static_cast<uint64_t>(*one)};
  struct Round {
    Visit visit;
    std::string flips;
  };
  std::vector<Round> rounds(seeds.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seeds.size(); ++i) {
    threads.emplace_back([&, i] {
      ChaosRandom r(seeds[i]);
      TempDir dir;
      copyGame(base, dir);
      rounds[i].flips = damageFiles(dir, r, 60);
      rounds[i].visit = scriptedVisit(dir, env());
    });
  }
  // Meanwhile a random caller plays on damaged data too.
  RunLimits limits{.budgetMs = 10000, .keyTarget = 2000, .maxCalls = 6, .startFrom = &base, .maxFlips = 60};
  const std::vector<RunReport> random = runSeeds({seeds.front()}, limits);
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < seeds.size(); ++i) {
    const Visit& visit = rounds[i].visit;
    std::string faults;
    for (const std::string& f : visit.faults) faults += "  " + f + "\n";
    EXPECT_TRUE(visit.faults.empty()) << "damage seed " << seeds[i] << " (VX_CHAOS_SEED=" << seeds[i] << "):\n"
                                      << faults << "flips: " << rounds[i].flips << "\n" << visit.context;
    std::printf("[ chaos    ] damage seed %llu: %zu of %zu visit commands played\n",
                static_cast<unsigned long long>(seeds[i]), visit.commands, kVisit.size());
  }
  expectClean(random);
}

TEST_F(DamagedGame, DISABLED_ManyRandomCallersOnDamagedData) {
  RunLimits limits{.budgetMs = 30000, .keyTarget = 1 << 30, .maxCalls = 20, .startFrom = &base, .maxFlips = 200};
  const long count = envNumber("VX_CHAOS_LONG").value_or(12);
  const uint64_t first = static_cast<uint64_t>(envNumber("VX_CHAOS_BASE").value_or(5000));
  for (long done = 0; done < count; done += 4) {
    std::vector<uint64_t> seeds;
    for (long i = done; i < std::min(count, done + 4); ++i) seeds.push_back(first + static_cast<uint64_t>(i));
    expectClean(runSeeds(seeds, limits));
  }
}

// Runs fn(i) for i in 0..count-1 on a few threads at a time.
void inParallel(size_t count, size_t threads, const std::function<void(size_t)>& fn) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < std::min(count, threads); ++t)
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < count;) fn(i);
    });
  for (std::thread& t : pool) t.join();
}

// Answers the title menu, the login and the news plainly until the main prompt.
bool reachMainPrompt(Call& call) {
  if (!call.waitFor(kTitlePrompt, 20000)) return false;
  call.settle(20, 500);
  for (int step = 0; step < 40 && call.running(); ++step) {
    std::string keys = "\r";
    switch (promptAtEnd(call.fresh())) {
      case Prompt::Main: return true;
      case Prompt::Title: keys = "P\r"; break;
      case Prompt::AliasWanted: keys = "n\r"; break;
      case Prompt::NameCorrect: keys = "Y\r"; break;
      default: break;
    }
    call.send(keys);
    call.settle(25, 3000, 20);
  }
  return false;
}

// The machine dies while the call ends: the carrier drops (the tables start being
// written back) and the program is killed a moment later, at delays spread over the
// save. The next start finds every table whole, old or new, and opens without a word.
TEST_F(DamagedGame, AKillDuringTheSaveLeavesTablesTheNextStartOpens) {
  constexpr size_t kRuns = 24;
  struct Run {
    std::vector<std::string> faults;
    bool midSave = false;  // the kill left a save in progress
  };
  std::vector<Run> runs(kRuns);
  inParallel(kRuns, 8, [&](size_t i) {
    TempDir dir;
    copyGame(base, dir);
    const std::string usersBefore = dir.read("USERS7.VX");
    {
      Call call(dir, {"Ada", "Byron", 2}, env());
      if (!reachMainPrompt(call)) runs[i].faults.push_back("no main prompt:\n" + visible(lastBytes(call.seen(), 1000)));
      call.send("M\r");
      call.settle(25, 2000, 50);
      const std::vector<std::string> warps = lastWarps(call.seen());
      call.send((warps.empty() ? std::string("2") : warps.front()) + "\r");
      call.waitFor(kMainPrompt, 5000);
      call.hangUp();
      std::this_thread::sleep_for(std::chrono::microseconds(400 * i));
      call.kill();
      call.waitExit(3000);
    }
    for (const auto& [name, bytes] : allFiles(dir))
      if (name == "SAVE.VXJ" || name.find(".new") != std::string::npos) runs[i].midSave = true;
    for (const std::string& f : secondStartFaults(dir, env())) runs[i].faults.push_back(f);
    for (const auto& [name, bytes] : allFiles(dir))
      if (name == "SAVE.VXJ" || name.find(".new") != std::string::npos) runs[i].faults.push_back(name + " left over");
    const std::string users = dir.read("USERS7.VX");
    if (users.size() != usersBefore.size()) runs[i].faults.push_back("USERS7.VX changed its size");
  });
  size_t midSave = 0;
  for (size_t i = 0; i < kRuns; ++i) {
    std::string faults;
    for (const std::string& f : runs[i].faults) faults += "  " + f + "\n";
    EXPECT_TRUE(runs[i].faults.empty()) << "killed " << 400 * i << " us after the hang-up:\n" << faults;
    midSave += runs[i].midSave;
  }
  std::printf("[ chaos    ] %zu of %zu kills landed inside a save\n", midSave, kRuns);
}

// ---- numbers at their limits in the records ---------------------------------------

// Where an edit lands: the first player, the sector he is in, the sector of its first
// warp, the port there (the sector is pointed at port 11 first), planet 1 (Earth),
// team 1 (made a team of player 1 first), starbase 1 (made player 1's, in his sector),
// the general record.
enum class Target { Player, Here, Next, PortHere, Earth, Team, Starbase, General };

struct Poke {
  size_t offset;
  int width;  // bytes, little-endian
  int64_t value;
};

struct EdgeField {
  const char* name;
  Target target;
  size_t offset;
  int width;
  std::vector<int64_t> values;
};

constexpr int64_t kMax32 = 2147483647, kMin32 = -2147483647 - 1;

const EdgeField kEdgeFields[] = {
    {"turnsLeft", Target::Player, 1, 2, {-1, 0, -32768}},
    {"minutesUsed", Target::Player, 3, 1, {255}},
    {"alias length", Target::Player, 35, 1, {0, 255}},
    {"lastDateOn length", Target::Player, 66, 1, {255}},
    {"holds", Target::Player, 75, 2, {-1, 0, 32767, -32768}},
    {"cargoOre", Target::Player, 79, 2, {-1, 32767, -32768}},
    {"fighters", Target::Player, 83, 4, {-1, kMax32, kMin32}},
    {"credits", Target::Player, 87, 4, {-1, kMax32, kMin32}},
    {"mines", Target::Player, 205, 2, {-1, 32767}},
    {"timesDied", Target::Player, 217, 2, {-1, 32767}},
    {"sector", Target::Player, 221, 2, {0, 501, 9999, 10000, 10001, 10201, 32767, -1}},
    {"deviceType 1", Target::Player, 231, 2, {-1, 101, 32767}},
    {"deviceData 1", Target::Player, 261, 2, {-1, 32767}},
    {"deviceDamage 1", Target::Player, 291, 2, {-1, 32767}},
    {"systemDamage 1", Target::Player, 321, 2, {-1, 32767}},
    {"windowHour", Target::Player, 339, 1, {255}},
    {"warp 1", Target::Here, 0, 2, {0, -1, 501, 32767}},
    {"planet", Target::Here, 16, 2, {-1, 501, 32767}},
    {"port", Target::Here, 18, 2, {-1, 9999, 10000, 10201, 32767, 600}},
    {"fighters", Target::Here, 20, 4, {-1, kMax32, kMin32}},
    {"fighterProgram", Target::Here, 24, 2, {-1, 32767, 199, 130}},
    {"mines", Target::Here, 26, 2, {-1, 32767}},
    {"mineProgram", Target::Here, 28, 2, {-1, 32767, 101}},
    {"fighters", Target::Next, 20, 4, {kMax32, -1}},
    {"mines", Target::Next, 26, 2, {32767, -1}},
    {"warp 1", Target::Next, 0, 2, {-1, 501}},
    {"class", Target::PortHere, 0, 1, {0, 17, 255}},
    {"name length", Target::PortHere, 1, 1, {255}},
    {"ore", Target::PortHere, 35, 4, {-1, kMax32, kMin32}},
    {"oreProduction", Target::PortHere, 39, 4, {0, -1, kMin32}},
    {"orePricePct", Target::PortHere, 53, 2, {-1, 0, 32767, -32768}},
    {"fighters", Target::Earth, 32, 4, {-1, kMax32}},
    {"defenseProgram", Target::Earth, 72, 2, {-1, 32767}},
    {"name length", Target::Earth, 1, 1, {255}},
    {"memberCount", Target::Team, 39, 1, {5, 255}},
    {"member 2", Target::Team, 33, 2, {-1, 101, 32767}},
    {"owner", Target::Starbase, 89, 1, {0, 100, 255}},
    {"class", Target::Starbase, 88, 1, {0, 255}},
    {"fighters", Target::Starbase, 82, 4, {-1, kMax32}},
    {"turnsPerDay", Target::General, 0, 2, {-1, 0, 32767}},
    {"fighterCost", Target::General, 4, 4, {0, -1, kMax32}},
    {"startingHolds", Target::General, 58, 4, {-1, kMax32}},
    {"startingFighters", Target::General, 62, 4, {kMin32}},
    {"sellBaseOre", Target::General, 74, 2, {-1, 0, -32768}},
    {"editorPassword length", Target::General, 3657, 1, {255}},
    {"rankingsFile length", Target::General, 4308, 1, {255}},
    {"maxHolds", Target::General, 4578, 2, {-1, 0}},
    {"cabalBase", Target::General, 4716, 2, {-1, 0, 32767}},
    {"fedKillPayoffPct", Target::General, 4720, 6, {-1}},
    {"todaysSpecial", Target::General, 5146, 2, {-1, 32767}},
};

void poke(std::string& bytes, size_t at, int width, int64_t value) {
  for (int i = 0; i < width; ++i)
    bytes.at(at + static_cast<size_t>(i)) = static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
}

int peek16(const std::string& bytes, size_t at) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8));
}

// Applies one edge value to a copy of the game; the record it lands in is prepared
// first so the value is reached (a port, a team, a starbase where the player is).
void applyEdge(const TempDir& dir, const EdgeField& f, int64_t value) {
  const int here = peek16(dir.read("USERS7.VX"), 341 + 221);
  const int next = peek16(dir.read("SECTORS.VX"), static_cast<size_t>(here) * 30);
  auto edit = [&](const char* file, size_t recordSize, int record, size_t offset, int width, int64_t v) {
    std::string bytes = dir.read(file);
    poke(bytes, recordSize * static_cast<size_t>(record) + offset, width, v);
    dir.write(file, bytes);
  };
  auto apply = [&](const char* file, size_t recordSize, int record) { edit(file, recordSize, record, f.offset, f.width, value); };
  switch (f.target) {
    case Target::Player: return apply("USERS7.VX", 341, 1);
    case Target::Here: return apply("SECTORS.VX", 30, here);
    case Target::Next: return apply("SECTORS.VX", 30, next > 0 && next < 501 ? next : 2);
    case Target::PortHere:
      edit("SECTORS.VX", 30, here, 18, 2, 11);
      return apply("PORTS.VX", 57, 11);
    case Target::Earth: return apply("PLANETS6.VX", 78, 1);
    case Target::Team:
      edit("TEAMS.VX", 49, 1, 0, 5, 0x4D41455404);  // "TEAM"
      edit("TEAMS.VX", 49, 1, 31, 2, 1);
      edit("TEAMS.VX", 49, 1, 39, 1, 1);
      return apply("TEAMS.VX", 49, 1);
    case Target::Starbase:
      edit("SECTORS.VX", 30, here, 18, 2, 10001);
      edit("STARBA7.VX", 121, 1, 0, 6, 0x455341420401);  // active, "BASE"
      edit("STARBA7.VX", 121, 1, 88, 2, 0x0101);          // class 1, owner player 1
      return apply("STARBA7.VX", 121, 1);
    case Target::General: return apply("GENERAL.VX", 5152, 0);
  }
}

TEST_F(DamagedGame, NumbersAtTheirLimitsNeverCrashAVisit) {
  struct Case {
    const EdgeField* field;
    int64_t value;
    Visit visit;
  };
  std::vector<Case> cases;
  for (const EdgeField& f : kEdgeFields)
    for (int64_t v : f.values) cases.push_back({&f, v, {}});
  inParallel(cases.size(), 12, [&](size_t i) {
    TempDir dir;
    copyGame(base, dir);
    applyEdge(dir, *cases[i].field, cases[i].value);
    // Settings of the general record reach a new player; the rest the one who played.
    const CallerId who = cases[i].field->target == Target::General ? CallerId{"Grace", "Hopper", 2}
                                                                     : CallerId{"Ada", "Byron", 2};
    cases[i].visit = scriptedVisit(dir, env(), who, kShortVisit);
  });
  size_t played = 0;
  for (const Case& c : cases) {
    std::string faults;
    for (const std::string& f : c.visit.faults) faults += "  " + f + "\n";
    EXPECT_TRUE(c.visit.faults.empty()) << c.field->name << " of target " << static_cast<int>(c.field->target)
                                        << " set to " << c.value << ":\n" << faults << c.visit.context;
    if (c.visit.commands == kShortVisit.size()) ++played;
  }
  std::printf("[ chaos    ] %zu edge values, %zu visits played through\n", cases.size(), played);
}

TEST_F(DamagedGame, AFileCutShortIsRefusedByNameAndNothingIsWritten) {
  struct Cut {
    const char* name;
    size_t keep;  // bytes left; 0 for the empty file
  };
  std::vector<Cut> cuts;
  ChaosRandom r(99);
  for (const RecordFile& f : kRecordFiles) {
    // A short GENERAL.VX is an older release's, which loads and is upgraded; only an
    // empty one is broken.
    if (!base.exists(f.name) || std::string(f.name) == "GENERAL.VX") continue;
    const size_t size = base.read(f.name).size();
    cuts.push_back({f.name, size - 1 - static_cast<size_t>(r.below(static_cast<int>(f.recordSize) - 1))});
  }
  cuts.push_back({"GENERAL.VX", 0});
  std::vector<std::string> faults(cuts.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < cuts.size(); ++i) {
    threads.emplace_back([&, i] {
      TempDir dir;
      copyGame(base, dir);
      dir.write(cuts[i].name, base.read(cuts[i].name).substr(0, cuts[i].keep));
      dir.write("VEXION.CTL", controlFile(kGameKeys));
      const auto before = allFiles(dir);
      auto vexion = startVexion(dir, {"/S"}, env());
      const std::string named = std::string(cuts[i].name) + " is damaged";
      if (!vexion->expectText(named, 15000)) faults[i] += "no \"" + named + "\" on the console\n";
      const int code = vexion->waitExit(10000);
      if (code != 0) faults[i] += "exit code " + std::to_string(code) + "\n";
      const auto after = allFiles(dir);
      for (const auto& [name, bytes] : after) {
        auto was = before.find(name);
        if (was == before.end()) faults[i] += name + " was created\n";
        else if (was->second != bytes) faults[i] += name + " was changed\n";
      }
      for (const auto& [name, bytes] : before)
        if (!after.count(name)) faults[i] += name + " was removed\n";
      if (!faults[i].empty()) faults[i] += vexion->screen().text();
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < cuts.size(); ++i)
    EXPECT_TRUE(faults[i].empty()) << cuts[i].name << " cut to " << cuts[i].keep << " bytes:\n" << faults[i];
}

}  // namespace
}  // namespace vx::test
