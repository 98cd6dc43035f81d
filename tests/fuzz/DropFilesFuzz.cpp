// Every drop-file reader over arbitrary bytes. The libFuzzer entry point takes its
// first byte to choose the reader; the corpus tests run each reader on its own.
#include <string>
#include <string_view>
#include <vector>

#include "door/DropFiles.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// The view borrows the input buffer, so it must not outlive the call that received it.
std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// Limits that hold after every reader, whether or not it accepted the file. Each target calls this
// last, so a refused file must leave the state in range as well.
void checkState(const vx::DoorState& st) {
  VX_FUZZ_CHECK(st.userFirstName.size() <= 30 && st.userLastName.size() <= 30);
  VX_FUZZ_CHECK(st.sysopFirstName.size() <= 30 && st.sysopLastName.size() <= 30);
  VX_FUZZ_CHECK(st.bbsName.size() <= 70);
  VX_FUZZ_CHECK(st.comPort >= 0 && st.comPort <= 255);
  VX_FUZZ_CHECK(st.baudRate >= 0 && st.nodeNumber >= 0);
}

// Approves handle 5 alone. An accepted file with any other handle therefore shows that the reader
// skipped this check.
const vx::HandleCheck kHandles = [](int h) { return h == 5; };

void dorInfo(const uint8_t* d, size_t n) {
  vx::DoorState st;
  const std::string_view t = text(d, n);
  // The first three bytes serve as the second argument and stay in the text as well. On shorter
  // input substr gives what there is, down to an empty string.
  vx::readDorInfo(t, std::string(t.substr(0, 3)), st);
  checkState(st);
}
void pcBoard14(const uint8_t* d, size_t n) {
  vx::DoorState st;
  const vx::DropFileResult r = vx::readPcBoard14(text(d, n), st);
  // Length alone decides: 127 bytes must be refused, and 128 or more accepted whatever they hold.
  VX_FUZZ_CHECK(r.accepted == (n >= 128));
  checkState(st);
}
void pcBoard12(const uint8_t* d, size_t n) {
  vx::DoorState st;
  const vx::DropFileResult r = vx::readPcBoard12(text(d, n), st);
  VX_FUZZ_CHECK(r.accepted == (n >= 128));
  VX_FUZZ_CHECK(st.minutesAllowed >= 0 && st.minutesAllowed <= 255);
  checkState(st);
}
void chainTxt(const uint8_t* d, size_t n) {
  vx::DoorState st;
  vx::readChainTxt(text(d, n), st);
  VX_FUZZ_CHECK(st.minutesAllowed >= 0);
  checkState(st);
}
void infoBbs(const uint8_t* d, size_t n) {
  vx::DoorState st;
  vx::readInfoBbs(text(d, n), st);
  checkState(st);
}
void callInfoBbs(const uint8_t* d, size_t n) {
  vx::DoorState st;
  vx::readCallInfoBbs(text(d, n), st);
  checkState(st);
}
void door32Sys(const uint8_t* d, size_t n) {
  vx::DoorState st;
  const vx::DropFileResult r = vx::readDoor32Sys(text(d, n), st, kHandles);
  // A refusal must give its reason, and an accepted file must give none.
  VX_FUZZ_CHECK(r.accepted == r.refusal.empty());
  // A local session needs no handle, so only remote ones are held to the approved one.
  if (r.accepted && !st.localMode) VX_FUZZ_CHECK(st.lineHandle == 5);
  checkState(st);
}
void doorSys(const uint8_t* d, size_t n) {
  vx::DoorState st;
  const vx::DropFileResult r = vx::readDoorSys(text(d, n), st, kHandles);
  VX_FUZZ_CHECK(r.accepted == r.refusal.empty());
  // Only socket lines are held to the approved handle, which leaves the COM2: seed free of this
  // check.
  if (r.accepted && st.lineKind == vx::LineKind::Socket) VX_FUZZ_CHECK(st.lineHandle == 5);
  checkState(st);
}
void commandLine(const uint8_t* d, size_t n) {
  vx::DoorState st;
  std::vector<std::string> args;
  std::string current;
  for (char c : text(d, n)) {
    // Every space ends an argument, so a leading or doubled space yields an empty one: " -1 x"
    // becomes "", "-1" and "x".
    if (c == ' ') {
      args.push_back(current);
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // Runs even when current is empty, so empty input still passes one empty argument.
  args.push_back(current);
  vx::readCommandLine(args, st);
  checkState(st);
}

void anyDropFile(const uint8_t* d, size_t n) {
  if (n == 0) return;
  using Reader = void (*)(const uint8_t*, size_t);
  // The positions here are the selector values that anySeeds puts in front of its seeds, so the
  // two orders must change together.
  static const Reader kReaders[] = {dorInfo, pcBoard14, pcBoard12, chainTxt, infoBbs, callInfoBbs, door32Sys, doorSys, commandLine};
  // The remainder maps any first byte to a reader: with nine of them, 10 picks index 1, pcBoard14.
  // The reader doesn't see the selector byte.
  kReaders[d[0] % std::size(kReaders)](d + 1, n - 1);
}

std::string lines(const std::vector<std::string>& ls) {
  std::string s;
  for (const auto& l : ls) s += l + "\r\n";
  return s;
}

std::string pcbRecord() {
  // Each replacement below is as long as the span it overwrites, which keeps the record at exactly
  // 128 bytes.
  std::string b(128, ' ');
  b.replace(11, 1, "Y");
  b.replace(18, 5, "2400 ");
  b.replace(25, 4, "JOHN");
  b.replace(84, 10, "JOHN SMITH");
  // Read low byte first, 2C 01 is 0x012C, or 300.
  b[109] = 0x2C;
  b[110] = 0x01;
  b[125] = '1';
  // The count of 12 is needed because the data starts with a zero byte. Without it the string
  // would be empty, and the replacement would shrink the record to 116 bytes.
  b.replace(72, 12, std::string("\x00\x00\x61\x8C\x00\x00\x61\x8B\x00\x00\x00\x00", 12));
  return b;
}

[[maybe_unused]] std::vector<std::string> dorInfoSeeds() {
  return {lines({"BBS", "ORRIN", "TALBY", "COM1", "9600 BAUD,N,8,1", "0", "JOHN", "SMITH", "X", "1", "100", "45"}),
          lines({"B", "S", "T", "COM0", "LOCAL", "", "A", "B", "", " 2  ", "x", "99999"})};
}
// One whole record and one a single byte short, for the two sides of the 128-byte rule.
[[maybe_unused]] std::vector<std::string> pcbSeeds() { return {pcbRecord(), pcbRecord().substr(0, 127)}; }
[[maybe_unused]] std::vector<std::string> chainSeeds() {
  return {lines({"1", "Jane Doe", "JD", "", "30", "F", "0", "x", "0", "0", "80", "0", "0", "1", "1", "5400.00", "",
                 "", "", "38400", "2", "Copper Kettle", "Orrin de Talby"})};
}
[[maybe_unused]] std::vector<std::string> infoSeeds() {
  return {lines({"Jane Doe", "2400", "3", "40", "FALSE", "", "25", "TRUE", ""})};
}
[[maybe_unused]] std::vector<std::string> callInfoSeeds() {
  std::vector<std::string> ls(31, "x");
  ls[0] = "Jane Doe";
  ls[5] = "COLOR";
  ls[27] = "REMOTE";
  ls[28] = "COM2";
  ls[30] = "9600";
  return {lines(ls)};
}
[[maybe_unused]] std::vector<std::string> door32Seeds() {
  // The second seed ends its lines with a bare LF and has a line too many.
  return {lines({"2", "5", "38400", "Mystic", "1", "Jane Doe", "JD", "10", "60", "1", "3"}),
          "0\n0\n0\nx\n0\nA\nA\n0\n0\n0\n0\nextra\n"};
}
[[maybe_unused]] std::vector<std::string> doorSysSeeds() {
  std::vector<std::string> ls(52, "0");
  ls[0] = "COM0:SOCKET5";
  ls[1] = "38400";
  ls[9] = "Jane Doe";
  ls[19] = "GR";
  std::vector<std::string> com = ls;
  // The same file twice, differing only in its first line: a socket, then a COM port.
  com[0] = "COM2:";
  return {lines(ls), lines(com)};
}
[[maybe_unused]] std::vector<std::string> commandLineSeeds() { return {"2 38400 60", "0", " -1 x 99999999999"}; }
[[maybe_unused]] std::vector<std::string> anySeeds() {
  std::vector<std::string> all;
  auto add = [&](char selector, const std::vector<std::string>& seeds) {
    for (const auto& s : seeds) all.push_back(selector + s);
  };
  add(0, dorInfoSeeds());
  add(1, pcbSeeds());
  add(2, pcbSeeds());
  add(3, chainSeeds());
  add(4, infoSeeds());
  add(5, callInfoSeeds());
  add(6, door32Seeds());
  add(7, doorSysSeeds());
  add(8, commandLineSeeds());
  return all;
}

}  // namespace

// VX_FUZZ_TARGET defines a function of fixed name in a libFuzzer build, so a program can hold only
// one. There VX_FUZZ_TEST expands to nothing and the seed functions go unused, hence their
// maybe_unused.
VX_FUZZ_TARGET(anyDropFile, anySeeds)
VX_FUZZ_TEST(dorInfo, dorInfoSeeds)
VX_FUZZ_TEST(pcBoard14, pcbSeeds)
VX_FUZZ_TEST(pcBoard12, pcbSeeds)
VX_FUZZ_TEST(chainTxt, chainSeeds)
VX_FUZZ_TEST(infoBbs, infoSeeds)
VX_FUZZ_TEST(callInfoBbs, callInfoSeeds)
VX_FUZZ_TEST(door32Sys, door32Seeds)
VX_FUZZ_TEST(doorSys, doorSysSeeds)
VX_FUZZ_TEST(commandLine, commandLineSeeds)
