// The real vexion's data start-up in a new game directory: the first start makes the
// universe and every file, a second start opens them, and the same VEXION_SEED makes
// the same universe byte for byte.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/e2e/E2eSupport.h"

namespace vx::test {
namespace {

// Runs the program in scratch directories up to the title menu, leaves it, and judges the run by
// the bytes left on disk. startAndLeave drives one run and waits for the exit as its last step, so
// the files are read once the program has finished. dataFiles copies them into memory, which lets
// a test set the state after one run against the state after the next.
const char* const kDataFiles[] = {"USERS7.VX", "GENERAL.VX", "PORTS.VX",   "SECTORS.VX", "PLANETS6.VX", "TEAMS.VX",
                                  "LOG.VX",    "STARBA7.VX", "VAULT.VX", "USERNEWS.VX", "SPY.VX"};

std::map<std::string, std::string> dataFiles(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const char* name : kDataFiles) files[name] = dir.read(name);
  return files;
}

// Runs a maintenance-free local start that leaves from the title menu.
void startAndLeave(const TempDir& dir, const std::vector<std::string>& expected, const std::string& seed) {
  auto vexion = startVexion(dir, {"/S"}, {"VEXION_SEED=" + seed});
  for (const std::string& text : expected) ASSERT_TRUE(vexion->expectText(text, 10000)) << text << "\n" << vexion->describe();
  // This is the part of the prompt after the highlighted E, so no colour code splits it.
  ASSERT_TRUE(vexion->expectText("]xit ? ", 10000)) << vexion->describe();
  vexion->send("e\r");
  EXPECT_EQ(0, vexion->waitExit());
}

TEST(StartUpE2e, FirstStartCreatesSecondStartOpens) {
  TempDir dir;
  dir.seedDefaults();
  dir.write("VEXION.CTL", controlFile({"NUMSECTORS 1000", "CABALBASE 600", "DEADEND 10"}));
  startAndLeave(dir,
                {"Creating user file.", "Creating general info file.",
                 "Creating port file.", "Creating sector file. (may take a while)", "Creating planet file.",
                 "Creating team file.", "Opening log file.", "Creating starbase file.", "Creating vault file.",
                 "Creating user news file.", "Creating spy file."},
                "4711");
  // Sizes are record count times record length, with a record 0 in front: NUMSECTORS 1000 gives
  // 1001 x 30 = 30030 bytes.
  const std::map<std::string, size_t> sizes{
      {"USERS7.VX", 101 * 341}, {"GENERAL.VX", 5152},     {"PORTS.VX", 1501 * 57}, {"SECTORS.VX", 1001 * 30},
      {"PLANETS6.VX", 501 * 78}, {"TEAMS.VX", 31 * 49},   {"STARBA7.VX", 201 * 121}, {"VAULT.VX", 256 * 454},
      {"USERNEWS.VX", 83},       {"SPY.VX", 160},
  };
  for (const auto& [name, size] : sizes) EXPECT_EQ(dir.read(name).size(), size) << name;
  const std::string planets = dir.read("PLANETS6.VX");
  // Record 1 starts at byte 78, and its second byte is the name's length, 5. The literal is split
  // because \x05 would otherwise swallow the hex digits E and a.
  EXPECT_EQ(planets.substr(78, 7), std::string("\x01\x05") + "Earth");
  // Taken before the second start, which works on the same directory.
  const auto created = dataFiles(dir);

  startAndLeave(dir,
                {"Opening user file.", "Opening general info file.", "Opening port file.", "Opening sector file.",
                 "Opening planet file.", "Opening team file.", "Opening log file.", "Opening starbase file.",
                 "Opening vault file.", "Opening user news file.", "Opening spy file."},
                "4711");
  // Leaving from the title menu changed no data file.
  auto opened = dataFiles(dir);
  EXPECT_EQ(opened["SECTORS.VX"], created.at("SECTORS.VX"));
  EXPECT_EQ(opened["PLANETS6.VX"], created.at("PLANETS6.VX"));
  EXPECT_EQ(opened["PORTS.VX"], created.at("PORTS.VX"));
}

TEST(StartUpE2e, SameSeedSameUniverse) {
  TempDir a, b;
  for (const TempDir* dir : {&a, &b}) {
    dir->seedDefaults();
    // "Creating" shows that each directory got a universe of its own.
    startAndLeave(*dir, {"Creating sector file."}, "99");
  }
  for (const char* name : {"PORTS.VX", "SECTORS.VX", "PLANETS6.VX", "USERS7.VX"})
    EXPECT_EQ(a.read(name), b.read(name)) << name;
}

}  // namespace
}  // namespace vx::test
