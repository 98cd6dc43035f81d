// The Damage Control screen: the rows of systems and devices, the repair need (the
// largest counter), repairs paid in turns, and the answers to bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "door/LinkHooks.h"
#include "game/DamageControl.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Runs the Damage Control command against a scripted caller and compares the printed text, the
// colour codes, the turns left and the damage counters with fixed values. The fixture attaches a
// counting link to the door. Its open() queues a reply, runs the command and checks that each menu
// and screen marker set was also undone. The link is not reset between runs, so its totals add up
// within a test. One test skips the command and calls the row printer directly.
class MenuCount : public LinkHooks {
 public:
  void pushMenu(uint8_t code) override { codes.push_back(code), ++pushes; }
  void popMenu() override { ++pops; }
  void beginScreen(int n) override { screens.push_back(n), ++begun; }
  void endScreen() override { ++ended; }
  int pushes = 0, pops = 0, begun = 0, ended = 0;
  std::vector<int> codes, screens;
};

class DamageControlTest : public GameTest {
 protected:
  DamageControlTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)) {
    enter(1);
    door->setLink(&link);
  }
  // An empty reply queues nothing, so a repair question then meets a caller who has hung up. The
  // result is -1 when the command ends by itself and 0 after a hang-up; the marker checks hold for
  // both.
  int open(const std::string& reply = "") {
    if (!reply.empty()) after("executing repairs (Now) ? ", reply);
    auto c = ctx();
    int rc = run([&] { damageControlCommand(c); });
    EXPECT_EQ(link.pushes, link.pops);
    EXPECT_EQ(link.begun, link.ended);
    return rc;
  }

  // Stops before the closing rule, because the rows of installed devices come between the systems
  // and that rule.
  static constexpr const char* kAllWorking =
      "<Damage Control>\n\n[------------------------------------------------]\n"
      "Engines....................Operational\n"
      "Computer...................Operational\n"
      "Sensors....................Operational\n"
      "B-Group Control............Operational\n"
      "Cargo Bay..................Operational\n"
      "Landing Thrusters..........Operational\n";

  MenuCount link;
  UserRecord& me;
};

TEST_F(DamageControlTest, NothingDamagedEndsAfterTheList) {
  // Slots 2 and 7 leave gaps on purpose: the list prints filled slots in slot order and gives
  // empty ones no row.
  me.deviceType[2] = kCloakingDevice;
  me.deviceType[7] = kTitaniumArmor;
  EXPECT_EQ(-1, open());
  EXPECT_EQ(std::string(kAllWorking) +
                "Cloaking Device............Operational\n"
                "Titanium Armor.............Operational\n"
                "[------------------------------------------------]\n",
            text());
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;32mOperational"));  // colour 10
  // With no counter above zero the question is never asked, so the turns stay as they were.
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_EQ((std::vector<int>{1}), link.codes);
  EXPECT_EQ((std::vector<int>{2, 109}), link.screens);
}

// Repairs run side by side, so the need is the maximum and not the sum: counters 7, 4, 12 and 5
// need 12 turns, not 28. The values 4 and 5 also straddle the wording: 4 reads Stunned, 5 reads
// Damaged.
TEST_F(DamageControlTest, TheNeedIsTheLargestCounterAndRepairsSpendTurns) {
  me.systemDamage[1] = 7;
  me.systemDamage[3] = 4;
  me.deviceType[1] = kCloakingDevice;
  me.deviceDamage[1] = 12;
  me.deviceType[3] = kEmergencyWarp;
  me.deviceDamage[3] = 5;
  EXPECT_EQ(-1, open("12\r"));
  const std::string t = text();
  EXPECT_EQ(0u, t.find("<Damage Control>\n\n[------------------------------------------------]\n"
                       "Engines....................Damaged - 7 turns\n"
                       "Computer...................Operational\n"
                       "Sensors....................Stunned - 4 turns\n"));
  // Repairs are reported from the smallest counter up, systems and devices mixed: Sensors 4,
  // Emergency Warp 5, Engines 7, Cloaking Device 12.
  EXPECT_NE(std::string::npos,
            t.find("Landing Thrusters..........Operational\n"
                   "Cloaking Device............Damaged - 12 turns\n"
                   "Emergency Warp.............Damaged - 5 turns\n"
                   "[------------------------------------------------]\n"
                   "\nTo fully repair all systems, 12 turns are required. You \n"
                   "have 250 turns remaining. You may either repair\n"
                   "your damaged systems now, or they can be repaired as you play.\n\n"
                   "How many turns do you wish to spend executing repairs (Now) ? 12\n"
                   "Repairing......\n"
                   "Your Sensors have been repaired.\n"
                   "Your Emergency Warp is repaired.\n"
                   "Your Warp Engines have been repaired.\n"
                   "Your Cloaking Device is repaired.\n"));
  EXPECT_NE(std::string::npos, raw().find("\x1b[1;31mStunned - 4 turns"));  // colour 12
  EXPECT_EQ(238, me.turnsLeft);
  EXPECT_EQ(0, me.systemDamage[1]);
  EXPECT_EQ(0, me.deviceDamage[1]);
}

// The need is 2, but the answer 20 is taken whole: 20 - 20 leaves 0 turns. An answer equal to the
// turns left is still accepted.
TEST_F(DamageControlTest, MoreTurnsThanNeededAreAllSpentAndAllTurnsMayBeUsed) {
  me.systemDamage[5] = 2;
  me.turnsLeft = 20;
  EXPECT_EQ(-1, open("20\r"));
  EXPECT_EQ(0, me.turnsLeft);
  EXPECT_EQ(0, me.systemDamage[5]);
  EXPECT_NE(std::string::npos, text().find("Warning: 0 turns remaining.\n"));
}

TEST_F(DamageControlTest, BadAnswersAbortAndChangeNothing) {
  me.systemDamage[2] = 9;
  me.turnsLeft = 30;
  struct Case {
    std::string reply;
    const char* colour;  // 12 for no number, 11 for too many turns
  };
  // 31 is one more than the 30 turns left, the smallest answer refused for size. A negative number
  // gets the same colour as no number.
  const std::vector<Case> cases = {
      {"0\r", "\x1b[1;31m"},     {"\r", "\x1b[1;31m"},      {"abc\r", "\x1b[1;31m"}, {"-3\r", "\x1b[1;31m"},
      {"31\r", "\x1b[1;36m"},    {"70000\r", "\x1b[1;36m"},  // held at 65535: more than the turns left
      {"99999999999999\r", "\x1b[1;36m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // The raw output keeps growing over the passes, so the colour search must start here or it
    // could match an earlier abort.
    const size_t from = raw().size();
    mark();
    EXPECT_EQ(-1, open(c.reply));
    const std::string out = textSinceMark();
    // The abort line is 8 characters with its newline and must be the last thing printed.
    EXPECT_EQ("<Abort>\n", out.substr(out.size() - 8));
    EXPECT_NE(std::string::npos, raw().find(std::string(c.colour) + "<Abort>", from));
    EXPECT_EQ(30, me.turnsLeft);
    EXPECT_EQ(9, me.systemDamage[2]);
  }
}

TEST_F(DamageControlTest, CountersAreShownUnsigned) {
  me.deviceType[4] = kPhaserBank1000;
  me.deviceDamage[4] = -1;  // a damaged record
  // The 0 aborts, so the command ends once the list and the need have been printed. The stored -1
  // reads as 65535 in both places.
  EXPECT_EQ(-1, open("0\r"));
  EXPECT_NE(std::string::npos, text().find("Phaser Bank-1000...........Damaged - 65535 turns\n"));
  EXPECT_NE(std::string::npos, text().find("To fully repair all systems, 65535 turns are required."));
}

// Labels are filled with dots to 27 characters: 7 letters get 20 dots, 26 get one, 27 get none. A
// longer label is printed whole and pushes the state to the right.
TEST_F(DamageControlTest, RowsPutTheStateInColumn28) {
  struct Case {
    std::string label;
    uint16_t counter;
    std::string row;
  };
  const std::vector<Case> cases = {
      {"", 1, "...........................Stunned - 1 turns\n"},
      {"Engines", 5, "Engines....................Damaged - 5 turns\n"},
      {"A label of 26 characters..", 0, "A label of 26 characters...Operational\n"},
      {"A label of 27 characters...", 0, "A label of 27 characters...Operational\n"},
      {"A label of twenty-seven chars!", 0, "A label of twenty-seven chars!Operational\n"},
  };
  // The row printer raises this running maximum in place. From 3, the counter 1 leaves it alone, 5
  // lifts it to 5, and the later zeros do not lower it.
  uint16_t need = 3;
  for (const Case& c : cases) {
    mark();
    damageStatusRow(*door, c.label, c.counter, need);
    EXPECT_EQ(c.row, textSinceMark());
  }
  EXPECT_EQ(5, need);
}

// Leaving through a hang-up must still undo the menu marker, which open() checks, and must not
// touch the counters.
TEST_F(DamageControlTest, AHangUpAtTheQuestionStillPopsTheMenu) {
  me.systemDamage[1] = 3;
  EXPECT_EQ(0, open());
  EXPECT_EQ(1, link.pushes);
  EXPECT_EQ(3, me.systemDamage[1]);
}

}  // namespace
}  // namespace vx::test
