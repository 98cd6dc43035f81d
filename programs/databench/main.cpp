// databench: how long a run spends on its data at the start and at the end, for a full
// universe (5000 sectors, 96 players, 500 planets, 200 starbases): the start-up load
// (recovery, structure checks, the five tables read, the record files opened, the index
// warnings) and the crash-safe write-back of the five tables with their flushes.
// Prints the figures; not a test.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Files.h"
#include "data/Save.h"
#include "data/TablesCheck.h"
#include "platform/Random.h"
#include "platform/posix/PosixFileSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const vx::DateTime kToday{2026, 12, 22, 2, 10, 0, 0, 0};

// A full universe with every record in use, written as a first run would leave it.
void makeFullUniverse(const std::string& dir) {
  vx::PosixFileSystem fs(dir);
  vx::DataFiles files(fs);
  vx::Universe u;
  // A fixed seed makes the same universe on every run of the program.
  vx::SeededRandom random(42);
  createUsers(files, u);
  createGeneral(files, u, "QUILLMARE", kToday);
  createPlanets(files, u);
  createTeams(files, u);
  u.numSectors = 5000;
  // 5001 records, because sectors are numbered 1 to 5000 and slot 0 comes on top.
  u.sectors.assign(5001, vx::SectorRecord{});
  for (int s = 1; s <= 5000; ++s) {
    auto& sec = u.sectors[static_cast<size_t>(s)];
    // Warps are drawn at random, so they may repeat or go one way; this data is for loading and
    // saving, not for play.
    for (int k = 1; k <= 3; ++k) sec.warps[k] = static_cast<uint16_t>(random.below(5000) + 1);
    sec.fighters = random.below(10000);
    sec.fighterProgram = static_cast<int16_t>(random.below(400));
    // The first 1063 sectors each get the port of their own number, which matches the port records
    // made below.
    if (s <= 1063) sec.port = static_cast<int16_t>(s);
  }
  u.sectors[0] = u.sectors[1];
  for (int p = 1; p <= 96; ++p) {
    auto& user = u.users[p];
    user.active = 1;
    user.alias.set("PLAYER " + std::to_string(p));
    user.credits = random.below(1000000);
    user.sector = static_cast<uint16_t>(random.below(5000) + 1);
  }
  for (int p = 1; p <= 500; ++p) {
    u.planets[p].active = 1;
    u.planets[p].name.set("Planet " + std::to_string(p));
    u.planets[p].fighters = random.below(100000);
  }
  saveTables(files, u, vx::kAllTables);
  // 1064 entries give ports 1 to 1063; entry 0 stays unnamed.
  std::vector<vx::PortRecord> ports(1064);
  for (size_t i = 1; i < ports.size(); ++i) ports[i].name.set("Port " + std::to_string(i));
  files.createPorts(ports);
  files.createStarbases();
  for (int b = 1; b <= 200; ++b) {
    vx::StarbaseRecord base;
    base.active = 1;
    // Spreads the bases over owners 1 to 96: base 95 goes to 96, base 96 to 1 and base 200 to 9.
    base.owner = static_cast<uint8_t>(b % 96 + 1);
    files.writeStarbase(b, base);
  }
  files.createVaults();
  files.openNews();
  files.openSpy();
}

// Times one start-up load in milliseconds, or gives -1 when the structure check reports something.
// The record files stay open on return, as the caller goes on to save and close them.
double loadMs(vx::PosixFileSystem& fs, vx::DataFiles& files, vx::Universe& u) {
  vx::DataFiles* filesOut = &files;
  auto t0 = Clock::now();
  // Recovery comes first, so that the check and the loads see the files as it leaves them.
  vx::recoverInterruptedSave(fs, filesOut->fault());
  if (!vx::checkFileStructure(fs).empty()) return -1;
  loadUsers(*filesOut, u);
  loadGeneral(*filesOut, u, kToday);
  loadSectors(*filesOut, u);
  loadPlanets(*filesOut, u);
  loadTeams(*filesOut, u);
  filesOut->openPorts();
  filesOut->openStarbases();
  filesOut->openVaults();
  filesOut->openNews();
  filesOut->openSpy();
  vx::indexWarnings(u, *filesOut);
  return Ms(Clock::now() - t0).count();
}

// Takes a copy, so sorting leaves the caller's list alone. The list must not be empty; with nine
// values the result is v[4], and an even count would give the upper of the middle two.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  char pattern[] = "/tmp/databench.XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string dir = pattern;
  makeFullUniverse(dir);
  std::vector<double> loads, saves;
  // Each run builds its own file system, data files and universe, so nothing loaded by one run is
  // still in memory objects for the next.
  for (int run = 0; run < 9; ++run) {
    vx::PosixFileSystem fs(dir);
    vx::DataFiles files(fs);
    vx::Universe u;
    loads.push_back(loadMs(fs, files, u));
    u.users[1].credits += 1;  // something to write back
    // The closes are timed together with the save, so work they do counts as write-back.
    auto t0 = Clock::now();
    saveTables(files, u, vx::kAllTables);
    files.closePorts();
    files.closeStarbases();
    files.closeVaults();
    files.closeNews();
    saves.push_back(Ms(Clock::now() - t0).count());
  }
  std::printf("full universe: 5000 sectors, 96 players, 500 planets, 200 starbases\n");
  std::printf("start-up load        median %7.2f ms  (min %.2f, max %.2f)\n", median(loads),
              *std::min_element(loads.begin(), loads.end()), *std::max_element(loads.begin(), loads.end()));
  std::printf("saveAll write-back   median %7.2f ms  (min %.2f, max %.2f)\n", median(saves),
              *std::min_element(saves.begin(), saves.end()), *std::max_element(saves.begin(), saves.end()));
  // This is the sum of the two medians, not the median of each run's total.
  std::printf("load + save          median %7.2f ms\n", median(loads) + median(saves));
  // The last run's objects are gone by now, since they live inside the loop body.
  std::filesystem::remove_all(dir);
  return 0;
}
