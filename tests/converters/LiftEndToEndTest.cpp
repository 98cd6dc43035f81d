// The real lifta, liftb and liftc programs on crafted old files in a temporary game
// directory, alone and as the chain from release 4.x to 7.x, checked byte for byte.
#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Pty.h"

namespace vx {
namespace {

using test::TempDir;
using Bytes = std::vector<uint8_t>;

struct LiftRun {
  int code = -1;
  std::string out;
};

// Runs a converter in dir with the answers on its standard input.
LiftRun runLift(const TempDir& dir, const std::string& program, const std::string& answers) {
  TempDir io;
  io.write("in", answers);
  const std::string cmd = "cd '" + dir.path() + "' && '" + test::binPath(program) + "' < '" + io.file("in") +
                          "' > '" + io.file("out") + "' 2>&1";
  LiftRun r;
  const int status = std::system(cmd.c_str());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = io.read("out");
  return r;
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

void put16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void put32(Bytes& b, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// A 4.x player: alias "KESTREL", 1234 credits, sector 300, one cloak and two
// emergency warps in the old counting fields, and a marker in every byte left over.
Bytes user4(uint8_t marker) {
  Bytes u(231, marker);
  u[0] = 1;
  u[35] = 7;
  for (int i = 0; i < 7; ++i) u[36 + i] = static_cast<uint8_t>("KESTREL"[i]);
  put32(u, 87, 1234);
  put16(u, 209, 1);    // cloaking devices
  put16(u, 211, 0);    // anticloaking devices
  put16(u, 217, 2);    // emergency warps
  put16(u, 221, 300);
  return u;
}

// The same player as the 7.x user record must hold it after the three converters.
Bytes user7From4(const Bytes& u4) {
  Bytes u(341, 0);
  std::copy(u4.begin(), u4.end(), u.begin());
  put16(u, 209, 0);   // lottery tickets (liftb)
  put16(u, 211, 0);   // days on team (liftb)
  put16(u, 231, 11);  // slot 1: cloaking device
  put16(u, 233, 0);
  put16(u, 235, 13);  // slot 3: emergency warp
  for (size_t i = 237; i < 341; ++i) u[i] = 0;
  return u;
}

Bytes planet5(uint8_t marker) {
  Bytes p(74, marker);
  p[0] = 1;
  put32(p, 32, 777);
  return p;
}

// A 5.x starbase with recognisable values in its fields.
Bytes starbase5() {
  Bytes s(87, 0);
  s[0] = 1;
  s[1] = 4;
  s[2] = 'H'; s[3] = 'O'; s[4] = 'M'; s[5] = 'E';
  put32(s, 32, 100000);
  put32(s, 44, -5);
  put16(s, 48, 12);
  put16(s, 54, 300);
  put16(s, 56, -3);
  put16(s, 58, 500);
  put16(s, 60, 6);
  put16(s, 62, 7);
  put16(s, 64, 8);
  put16(s, 66, 66);
  put16(s, 68, 68);
  put32(s, 70, 123456);
  put16(s, 74, 900);
  s[76] = 2; s[77] = 15; s[78] = 1;
  put16(s, 79, 2000);
  put16(s, 81, -100);
  put16(s, 83, 83);
  put16(s, 85, 1500);
  return s;
}

Bytes starbase7From5(const Bytes& s5) {
  Bytes s(121, 0);
  std::copy(s5.begin(), s5.begin() + 32, s.begin());
  put32(s, 32, 100000);
  put32(s, 44, -5);
  put16(s, 48, 12);
  put32(s, 54, 300);
  put32(s, 58, -3);
  put32(s, 62, 500);
  put32(s, 66, 6);
  put32(s, 70, 7);
  put32(s, 74, 8);
  put16(s, 78, 66);
  put16(s, 80, 68);
  put32(s, 82, 123456);
  put16(s, 86, 900);
  s[88] = 2; s[89] = 15; s[90] = 1;
  put32(s, 91, 2000);
  put32(s, 95, -100);
  put16(s, 99, 83);
  put16(s, 101, 1500);
  s[114] = 1;  // planetary protection (liftb)
  return s;
}

TEST(LiftEndToEnd, ChainFromFourToSeven) {
  TempDir dir;
  const Bytes a = user4(0x41), b = user4(0x42);
  dir.write("users.vx", str(a) + str(b));  // lower case, as an old directory may hold it
  dir.write("PLANETS.VX", str(planet5(0x50)) + str(planet5(0x51)));
  const Bytes sb = starbase5();
  dir.write("Starbase.VX", str(sb));

  LiftRun ra = runLift(dir, "lifta", "Y\n");
  EXPECT_EQ(ra.code, 0);
  EXPECT_EQ(ra.out, "User File Converter Program\n\nConvert 4.x user file to 5.x user file (Y/N) ? Done.\n");
  EXPECT_FALSE(dir.exists("users.vx"));
  ASSERT_EQ(dir.read("USERS5.VX").size(), 2u * 273u);

  LiftRun rb = runLift(dir, "liftb", "Y\nY\nY\n");
  EXPECT_EQ(rb.code, 0);
  EXPECT_EQ(rb.out,
            "Planet/User File Converter Program\n\n"
            "Convert ver 5.x planet file to ver 6.x planet file (Y/N) ? "
            "Convert 5.x user file to 6.x user file (Y/N) ? "
            "Convert 5.x starbase file to 6.x starbase file (Y/N) ? Done.\n");

  LiftRun rc = runLift(dir, "liftc", "y\ny\n");
  EXPECT_EQ(rc.code, 0);
  EXPECT_EQ(rc.out,
            "User File Converter Program\n\n"
            "Convert 6.x user file to 7.x user file (Y/N) ? "
            "Convert 6.x starbase file to 7.x starbase file (Y/N) ? Done.\n");

  for (const char* gone : {"users.vx", "USERS5.VX", "USERS6.VX", "PLANETS.VX", "Starbase.VX", "STARBA6.VX"})
    EXPECT_FALSE(dir.exists(gone)) << gone;
  Bytes users = user7From4(a), second = user7From4(b);
  users.insert(users.end(), second.begin(), second.end());
  EXPECT_EQ(bytes(dir.read("USERS7.VX")), users);
  Bytes planets;
  for (uint8_t m : {0x50, 0x51}) {
    Bytes p = planet5(m);
    p.insert(p.end(), {0, 0, 0, 0});
    planets.insert(planets.end(), p.begin(), p.end());
  }
  EXPECT_EQ(bytes(dir.read("PLANETS6.VX")), planets);
  EXPECT_EQ(bytes(dir.read("STARBA7.VX")), starbase7From5(sb));
}

TEST(LiftEndToEnd, RefusalsChangeNothing) {
  TempDir dir;
  dir.write("USERS5.VX", std::string(273, 'u'));
  LiftRun rc = runLift(dir, "liftc", "Y\nY\n");
  EXPECT_EQ(rc.code, 0);
  EXPECT_EQ(rc.out,
            "User File Converter Program\n\n"
            "You have a version 5.x file (USERS5.VX) and no version 6.0 file\n"
            "(USERS6.VX). Please run LIFTB first to create the version 6.0 user\n"
            "file first. Then run this program.\n");
  EXPECT_EQ(dir.read("USERS5.VX"), std::string(273, 'u'));
  EXPECT_FALSE(dir.exists("USERS7.VX"));

  dir.write("USERS.VX", std::string(231, 'o'));
  dir.write("USERS6.VX", "keep");
  LiftRun ra = runLift(dir, "lifta", "Y\n");
  EXPECT_EQ(ra.code, 0);
  EXPECT_NE(ra.out.find("USERS5.VX already exists; conversion skipped\n"), std::string::npos) << ra.out;
  EXPECT_EQ(dir.read("USERS.VX"), std::string(231, 'o'));
  EXPECT_EQ(dir.read("USERS5.VX"), std::string(273, 'u'));
}

TEST(LiftEndToEnd, SecondProgramOnTheDirectoryIsRefused) {
  TempDir dir;
  dir.write("USERS.VX", std::string(231, 'o'));
  const int fd = ::open(dir.file("VEXION.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  LiftRun ra = runLift(dir, "lifta", "Y\n");
  ::close(fd);
  EXPECT_EQ(ra.code, 0);
  EXPECT_EQ(ra.out, "The game is in use, please try again later.\n");
  EXPECT_EQ(dir.read("USERS.VX"), std::string(231, 'o'));
  EXPECT_FALSE(dir.exists("USERS5.VX"));
}

}  // namespace
}  // namespace vx
