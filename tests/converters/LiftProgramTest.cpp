// The converters' dialogue and file handling, in process on an in-memory directory.
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "converters/Lift.h"
#include "tests/support/MemFileSystem.h"

namespace vx::lift {
namespace {

using test::MemFileSystem;
using Bytes = std::vector<uint8_t>;

// Plays the user: readLine hands out the prepared answers in order, and what the program writes
// collects in out, where the tests compare the whole dialogue. A screen clear is recorded as the
// text <clear>, so its place in the dialogue is checked too.
class ScriptConsole : public LiftConsole {
 public:
  explicit ScriptConsole(std::deque<std::string> answers) : answers_(std::move(answers)) {}
  void clearScreen() override { out += "<clear>"; }
  void write(std::string_view text) override { out += text; }
  std::optional<std::string> readLine() override {
    // Running out of answers stands for the end of the input, which a converter must survive
    // without converting.
    if (answers_.empty()) return std::nullopt;
    std::string a = answers_.front();
    answers_.pop_front();
    out += a + "\n";  // the echo a terminal shows
    return a;
  }
  std::string out;

 private:
  std::deque<std::string> answers_;
};

// Fills count records with one running sequence, not one restarted per record. With size 231 and
// seed 1 the first record starts with 1 and the second with (1 + 3 * 231) mod 256 = 182, so
// swapped or repeated records show up.
Bytes records(size_t size, size_t count, uint8_t seed) {
  Bytes b(size * count);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(seed + 3 * i);
  return b;
}

TEST(LiftA, DialogueAndConversion) {
  MemFileSystem fs;
  Bytes old = records(231, 2, 1);
  fs.put("users.vx", old);  // found whatever its case
  ScriptConsole con({"y"});
  EXPECT_EQ(runLiftA(fs, con), 0);
  EXPECT_EQ(con.out,
            "<clear>User File Converter Program\n\n"
            "Convert 4.x user file to 5.x user file (Y/N) ? y\n"
            "Done.\n");
  EXPECT_FALSE(fs.exists("users.vx"));
  std::optional<Bytes> lifted = fs.get("USERS5.VX");
  ASSERT_TRUE(lifted);
  ASSERT_EQ(lifted->size(), 2u * 273u);
  // Records grow from 231 to 273 bytes, so the second one must start at 273 in the new file
  // although it started at 231 in the old.
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + 231, lifted->begin()));
  EXPECT_TRUE(std::equal(old.begin() + 231, old.end(), lifted->begin() + 273));
  // The converter builds the new file under this temporary name; a leftover would mean that the
  // final rename did not happen.
  EXPECT_FALSE(fs.exists("USERS5.VX.TMP"));
}

// Covers a plain no, the word "yes" and the end of the input. "yes" does not count as consent
// although it begins with y. The run still returns 0 and says Done.
TEST(LiftA, NoAnswerOrNoChangesNothing) {
  for (std::deque<std::string> answers : {std::deque<std::string>{"N"}, std::deque<std::string>{"yes"},
                                          std::deque<std::string>{}}) {
    MemFileSystem fs;
    fs.put("USERS.VX", records(231, 1, 0));
    auto before = fs.snapshot();
    ScriptConsole con(answers);
    EXPECT_EQ(runLiftA(fs, con), 0);
    EXPECT_EQ(fs.snapshot(), before);
    EXPECT_NE(con.out.find("Done."), std::string::npos);
  }
}

// Each case breaks one precondition of the conversion: the old file exists, the target does not,
// and the old size is a multiple of 231. A refusal is not an error, so the code stays 0 and the
// directory must be identical afterwards. Users5.vx shows that an existing target is found in
// whatever case, while the message uses the upper case name.
TEST(LiftRefusals, MissingOldExistingTargetBrokenSize) {
  struct Case {
    std::vector<std::pair<std::string, size_t>> files;  // name, bytes
    std::string message;
  };
  const Case cases[] = {
      {{}, "USERS.VX not found; conversion skipped\n"},
      {{{"USERS.VX", 231}, {"Users5.vx", 273}}, "USERS5.VX already exists; conversion skipped\n"},
      {{{"USERS.VX", 232}}, "USERS.VX is not a whole number of 231-byte records; conversion skipped\n"},
  };
  for (const Case& c : cases) {
    MemFileSystem fs;
    for (const auto& [name, size] : c.files) fs.put(name, Bytes(size, 7));
    auto before = fs.snapshot();
    ScriptConsole con({"Y"});
    EXPECT_EQ(runLiftA(fs, con), 0);
    EXPECT_EQ(fs.snapshot(), before) << c.message;
    EXPECT_NE(con.out.find(c.message), std::string::npos) << con.out;
  }
}

TEST(LiftIo, FailureAtAnyStepKeepsTheOldFile) {
  const Bytes old = records(293, 3, 9);
  // Count the changing operations of a clean run, then fail each one in turn.
  int steps = 0;
  {
    MemFileSystem fs;
    fs.put("USERS6.VX", old);
    ScriptConsole con({"Y", "N"});
    // Counting starts after the setup, so that storing USERS6.VX is not taken for a step of the
    // converter.
    fs.resetCount();
    ASSERT_EQ(runLiftC(fs, con), 0);
    steps = fs.changes();
  }
  // Guards the loop below: with few or no counted steps it would pass without having tested much.
  ASSERT_GT(steps, 4);
  for (int n = 1; n <= steps; ++n) {
    MemFileSystem fs;
    fs.put("USERS6.VX", old);
    // Each round starts from a fresh file system and fails one later operation than the round
    // before, so every changing step of the clean run gets its turn.
    fs.failAt(n, ENOSPC);
    ScriptConsole con({"Y", "N"});
    const int code = runLiftC(fs, con);
    EXPECT_FALSE(fs.exists("USERS7.VX.TMP")) << "step " << n;
    // Which promise applies depends on whether the new file has its final name. Before that the
    // old file must be intact and the code 1; after it the new file must be complete, 3 * 341 =
    // 1023 bytes, and the code is left open.
    if (fs.exists("USERS7.VX")) {
      // Failed after the rename: the new file is whole.
      EXPECT_EQ(fs.get("USERS7.VX")->size(), 3u * 341u) << "step " << n;
    } else {
      EXPECT_EQ(fs.get("USERS6.VX"), old) << "step " << n;
      EXPECT_EQ(code, 1) << "step " << n;
    }
    // ENOSPC is 28 on Linux, so the message must carry the number of the injected error.
    if (code != 0) {
      EXPECT_NE(con.out.find("I/O error 28 on "), std::string::npos) << con.out;
    }
  }
}

// The expected output contains no question and no echoed answer, so the check for the skipped step
// comes before the dialogue. It also holds back the planet file, which could have been converted
// on its own.
TEST(LiftB, RefusesUntilLiftAHasRun) {
  MemFileSystem fs;
  fs.put("USERS.VX", records(231, 1, 0));
  fs.put("PLANETS.VX", records(74, 1, 0));
  auto before = fs.snapshot();
  ScriptConsole con({"Y", "Y", "Y"});
  EXPECT_EQ(runLiftB(fs, con), 0);
  EXPECT_EQ(fs.snapshot(), before);
  EXPECT_EQ(con.out,
            "<clear>Planet/User File Converter Program\n\n"
            "You have a version 4.x file (USERS.VX) and no version 5.0 file\n"
            "(USERS5.VX). Please run LIFTA first to create the version 5.0 user\n"
            "file first. Then run this program.\n");
}

TEST(LiftC, RefusesUntilLiftBHasRun) {
  {
    MemFileSystem fs;
    fs.put("USERS5.VX", records(273, 1, 0));
    auto before = fs.snapshot();
    ScriptConsole con({"Y", "Y"});
    EXPECT_EQ(runLiftC(fs, con), 0);
    EXPECT_EQ(fs.snapshot(), before);
    EXPECT_EQ(con.out,
              "<clear>User File Converter Program\n\n"
              "You have a version 5.x file (USERS5.VX) and no version 6.0 file\n"
              "(USERS6.VX). Please run LIFTB first to create the version 6.0 user\n"
              "file first. Then run this program.\n");
  }
  {
    // Here the user files are in order and the starbase file alone is a step behind. That is
    // enough to stop the user conversion as well, since the snapshot may not change.
    MemFileSystem fs;
    fs.put("USERS6.VX", records(293, 1, 0));
    fs.put("STARBASE.VX", records(87, 1, 0));
    auto before = fs.snapshot();
    ScriptConsole con({"Y", "Y"});
    EXPECT_EQ(runLiftC(fs, con), 0);
    EXPECT_EQ(fs.snapshot(), before);
    EXPECT_NE(con.out.find("(STARBA6.VX). Please run LIFTB first to create the version 6.0 starbase\n"),
              std::string::npos);
  }
}

// The questions are independent: declining the user file leaves it alone but does not stop the
// starbase question after it. Planets grow from 74 to 78 bytes and starbases from 87 to 102, and a
// converted old file is removed.
TEST(LiftB, AsksThreeQuestionsInOrder) {
  MemFileSystem fs;
  fs.put("PLANETS.VX", records(74, 2, 0));
  fs.put("USERS5.VX", records(273, 2, 0));
  fs.put("STARBASE.VX", records(87, 2, 0));
  ScriptConsole con({"Y", "n", "Y"});
  EXPECT_EQ(runLiftB(fs, con), 0);
  EXPECT_EQ(con.out,
            "<clear>Planet/User File Converter Program\n\n"
            "Convert ver 5.x planet file to ver 6.x planet file (Y/N) ? Y\n"
            "Convert 5.x user file to 6.x user file (Y/N) ? n\n"
            "Convert 5.x starbase file to 6.x starbase file (Y/N) ? Y\n"
            "Done.\n");
  EXPECT_EQ(fs.get("PLANETS6.VX")->size(), 2u * 78u);
  EXPECT_EQ(fs.get("STARBA6.VX")->size(), 2u * 102u);
  EXPECT_TRUE(fs.exists("USERS5.VX"));
  EXPECT_FALSE(fs.exists("USERS6.VX"));
  EXPECT_FALSE(fs.exists("PLANETS.VX"));
}

}  // namespace
}  // namespace vx::lift
