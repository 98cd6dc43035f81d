// Helpers of the data tests: byte writers that follow the documented offsets (never
// the product's codec), fixture files built with them, and a local door console whose
// output lands on a text screen.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "door/DoorConsole.h"
#include "platform/ExitStack.h"
#include "platform/Shell.h"
#include "platform/TextScreen.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/Fakes.h"
#include "tests/support/MemFileSystem.h"

namespace vx::test {

using Bytes = std::vector<uint8_t>;

inline void w8(Bytes& b, size_t off, int v) { b.at(off) = static_cast<uint8_t>(v & 0xFF); }
inline void w16(Bytes& b, size_t off, int v) {
  b.at(off) = static_cast<uint8_t>(v & 0xFF);
  b.at(off + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}
inline void w32(Bytes& b, size_t off, int64_t v) {
  for (int i = 0; i < 4; ++i) b.at(off + i) = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
inline void wstr(Bytes& b, size_t off, const std::string& s) {
  b.at(off) = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); ++i) b.at(off + 1 + i) = static_cast<uint8_t>(s[i]);
}
inline int r16(const Bytes& b, size_t off) { return static_cast<int16_t>(b.at(off) | (b.at(off + 1) << 8)); }
inline int ru16(const Bytes& b, size_t off) { return b.at(off) | (b.at(off + 1) << 8); }
inline int32_t r32(const Bytes& b, size_t off) {
  return static_cast<int32_t>(uint32_t{b.at(off)} | uint32_t{b.at(off + 1)} << 8 | uint32_t{b.at(off + 2)} << 16 |
                              uint32_t{b.at(off + 3)} << 24);
}
inline std::string rstr(const Bytes& b, size_t off) {
  return std::string(reinterpret_cast<const char*>(b.data() + off + 1), b.at(off));
}

// A small but complete game directory, every file made from documented offsets:
// GENERAL.VX (5152 bytes), USERS7.VX (101 x 341), SECTORS.VX (N + 1 x 30), PLANETS6.VX
// (501 x 78), TEAMS.VX (30 x 49), PORTS.VX (P + 1 x 57), STARBA7.VX (201 x 121),
// VAULT.VX (256 x 454), USERNEWS.VX, SPY.VX, LOG.VX. Bytes the game does not use hold a
// pattern, so a save that rewrites them shows up.
struct Fixture {
  int sectors = 500;
  int ports = 20;
  std::map<std::string, Bytes> files;

  static Bytes pattern(size_t n, int seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 131 + static_cast<size_t>(seed) * 17 + 7) & 0xFF);
    return b;
  }

  static Fixture standard(int sectors = 500) {
    Fixture f;
    f.sectors = sectors;
    Bytes g(5152, 0);
    w16(g, 0, 250);
    w32(g, 16, 27000);
    for (int i = 1; i <= 55; ++i) wstr(g, 17 + 65 * i, "Company " + std::to_string(i));
    wstr(g, 3657, "PASSWORD");
    for (size_t i = 4223; i < 4285; ++i) g[i] = static_cast<uint8_t>(i);  // reserved bytes
    w16(g, 4299, 2026);
    w16(g, 4301, 12);
    w16(g, 4303, 22);
    w16(g, 4305, 2);
    wstr(g, 4308, "RANKINGS.VX");
    wstr(g, 4580, "7.6");
    wstr(g, 4585, "7.6");
    w16(g, 4716, 137);
    f.files["GENERAL.VX"] = g;

    Bytes users((101) * 341, 0);
    for (int p = 1; p <= 100; ++p) {
      size_t o = static_cast<size_t>(p) * 341;
      if (p <= 3 || p >= 97) users[o] = 1;
      wstr(users, o + 35, p == 99 ? "THE FEDERATION" : "PLAYER " + std::to_string(p));
      users[o + 35 + 25] = 0xEE;  // a byte after the alias text: must survive a save
      w16(users, o + 221, p == 3 ? 64000 : 1);
      w32(users, o + 83, 1000 * p);
    }
    for (size_t i = 0; i < 341; ++i) users[i] = static_cast<uint8_t>(0xA0 + i % 7);  // record 0 kept as is
    f.files["USERS7.VX"] = users;

    Bytes sec(static_cast<size_t>(sectors + 1) * 30, 0);
    for (int s = 1; s <= sectors; ++s) {
      size_t o = static_cast<size_t>(s) * 30;
      w16(sec, o + 0, s > 1 ? s - 1 : 2);
      w16(sec, o + 2, s < sectors ? s + 1 : 0);
      if (s <= f.ports) w16(sec, o + 18, s);
    }
    for (size_t i = 0; i < 30; ++i) sec[i] = static_cast<uint8_t>(0x50 + i);  // record 0
    f.files["SECTORS.VX"] = sec;

    Bytes planets(501 * 78, 0);
    for (int p = 0; p <= 500; ++p) wstr(planets, static_cast<size_t>(p) * 78 + 1, "<None>");
    planets[78] = 1;
    wstr(planets, 79, "Earth");
    planets[0] = 0x77;  // record 0 kept as is
    f.files["PLANETS6.VX"] = planets;

    Bytes teams(30 * 49, 0);
    wstr(teams, 0, "FIRST");
    w16(teams, 31, 1);
    w16(teams, 33, 2);
    teams[39] = 2;
    wstr(teams, 29 * 49, "LAST");
    f.files["TEAMS.VX"] = teams;

    Bytes ports(static_cast<size_t>(f.ports + 1) * 57, 0);
    for (int p = 1; p <= f.ports; ++p) wstr(ports, static_cast<size_t>(p) * 57 + 1, "Port " + std::to_string(p));
    f.files["PORTS.VX"] = ports;
    f.files["STARBA7.VX"] = Bytes(201 * 121, 0);
    f.files["VAULT.VX"] = Bytes(256 * 454, 0);
    Bytes news(83, 0);
    w16(news, 0, 101);
    wstr(news, 2, "Player news file.");
    f.files["USERNEWS.VX"] = news;
    f.files["SPY.VX"] = Bytes(160, 0);
    f.files["LOG.VX"] = Bytes{'\r', '\n'};
    return f;
  }

  void install(MemFileSystem& fs) const {
    for (const auto& [name, bytes] : files) fs.put(name, bytes);
  }
};

// A local-mode door console (no caller line): output on the text screen, input from
// local keys, time from a fake clock.
struct LocalConsole {
  LocalConsole() {
    state.localMode = true;
    state.statusLineOn = false;
    state.minutesAllowed = 60;
    state.nodeNumber = 1;
    state.startTime = clock.now();
    screen.setWindow(1, 1, 80, 24);
    console = std::make_unique<DoorConsole>(state, DoorServices{screen, keys, clock, waiter, tones, shell, files, exits});
  }
  // The screen's text, rows joined by "\n", trailing blanks dropped.
  std::string text() const {
    std::string all;
    for (int r = 1; r <= screen.rows(); ++r) {
      std::string t = screen.rowText(r);
      while (!t.empty() && t.back() == ' ') t.pop_back();
      if (!t.empty()) all += t + "\n";
    }
    return all;
  }

  FakeClock clock;
  FakeWaiter waiter{clock, 30 * 60 * 1000};
  FakeKeys keys;
  RecordingToneSink tones;
  NoShell shell;
  FakeFiles files;
  ExitStack exits;
  TextScreen screen{25};
  DoorState state;
  std::unique_ptr<DoorConsole> console;
};

}  // namespace vx::test
