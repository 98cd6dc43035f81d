// The autopilot: its screens, every refusal, the scout's warning, the course typed
// ahead (moves, transporter hops, the teleporter) and a course flown until a guarded
// sector is declined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "game/Autopilot.h"
#include "game/MainLoop.h"
#include "game/Movement.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Counts the link menu codes pushed and popped.
class MenuLink : public LinkHooks {
 public:
  void pushMenu(uint8_t code) override { pushed.push_back(code); }
  void popMenu() override { ++popped; }
  std::vector<uint8_t> pushed;
  int popped = 0;
};

class AutopilotTest : public GameTest {
 protected:
  AutopilotTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)) {
    enter(1);
    door->setLink(&link);
  }
  ~AutopilotTest() override { door->setLink(nullptr); }

  // Runs Y with the replies given to its two prompts (an empty confirm is not sent).
  void autopilot(const std::string& target, const std::string& confirm = "") {
    after("What sector do you wish to go to ? ", target);
    if (!confirm.empty()) after("Enter course into autopilot (Y/N) ? ", confirm);
    auto c = ctx();
    EXPECT_EQ(-1, run([&] { autopilotCommand(c); }));
    EXPECT_EQ(link.pushed.size(), static_cast<size_t>(link.popped));  // every way out pops
  }
  SectorRecord& sector(int n) { return universe.sectors[static_cast<size_t>(n)]; }

  UserRecord& me;
  MenuLink link;
};

TEST_F(AutopilotTest, ShowsTheRouteAndTypesTheCourseAhead) {
  autopilot("15\r", "y\r");
  EXPECT_EQ(
      "<Autopilot>\n"
      "\n"
      "What sector do you wish to go to ? 15\n"
      "\n"
      "Computing shortest path.\n"
      "\n"
      "The shortest path from sector 12 to sector 15 is:\n"
      " 12 - 13 - 14 - 15 \n"
      "\n"
      "Course will take 3 turns. You have 250 turns left.\n"
      "Enter course into autopilot (Y/N) ? y\n",
      text());
  EXPECT_EQ("M;13;M;14;M;15", state.typeAhead);
  EXPECT_EQ((std::vector<uint8_t>{11}), link.pushed);
  EXPECT_EQ(12, session.currentSector);  // nothing flown yet
  EXPECT_EQ(250, me.turnsLeft);
}

TEST_F(AutopilotTest, BadDestinationsAreRefusedAndDropStackedInput) {
  struct Case {
    std::string reply, message;
  };
  const std::vector<Case> cases{{"0", "Invalid sector number!"},     {"21", "Invalid sector number!"},
                                {"-3", "Invalid sector number!"},    {"abc", "Invalid sector number!"},
                                {"", "Invalid sector number!"},      {"70000", "Invalid sector number!"},
                                {"65537", "Invalid sector number!"}, {"12", "You are in that sector!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    mark();
    autopilot(c.reply + ";S;I\r");  // commands stacked behind the answer are dropped
    EXPECT_EQ("<Autopilot>\n\nWhat sector do you wish to go to ? " + c.reply + ";S;I\n" + c.message + "\n",
              textSinceMark());
    EXPECT_EQ("", state.typeAhead);
  }
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_EQ(12, session.currentSector);
}

TEST_F(AutopilotTest, ARefusedCourseIsNotEntered) {
  for (const std::string reply : {"n\r", "yes\r", "\r", "Y Y\r"}) {
    SCOPED_TRACE(reply);
    state.typeAhead.clear();
    autopilot("14\r", reply);
    EXPECT_EQ("", state.typeAhead);
  }
  // A course typed ahead with the command: the refusal drops what follows it.
  state.typeAhead = "14;N;M;13";
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { autopilotCommand(c); }));
  EXPECT_EQ("", state.typeAhead);
}

TEST_F(AutopilotTest, TheTurnsLeftMustCoverTheCourse) {
  me.turnsLeft = 2;
  autopilot("15\r");
  EXPECT_NE(std::string::npos,
            text().find("Course will take 3 turns. You have 2 turns left.\nNot enough turns left!\n"));
  EXPECT_EQ(std::string::npos, text().find("Enter course"));
  EXPECT_EQ("", state.typeAhead);
  mark();
  me.turnsLeft = 3;  // exactly enough
  autopilot("15\r", "Y\r");
  EXPECT_EQ("M;13;M;14;M;15", state.typeAhead);
}

TEST_F(AutopilotTest, NoRouteStopsAfterTheMessage) {
  autopilot("1\r", "n\r");  // 11 hops: found
  EXPECT_NE(std::string::npos, text().find("Course will take 11 turns."));
  mark();
  me.sector = 20;
  session.currentSector = 20;
  sector(19).warps[1] = 0;  // 19 leads nowhere back
  autopilot("1\r");
  EXPECT_EQ("<Autopilot>\n\nWhat sector do you wish to go to ? 1\n\nComputing shortest path.\n\nNo Solution!!!!\n",
            textSinceMark());
  mark();
  session.excludedSectors[2] = 1;
  autopilot("1\r");
  EXPECT_NE(std::string::npos, textSinceMark().find("Computing shortest path.\n\nNo solution.\n"));
}

TEST_F(AutopilotTest, TheScoutAheadReportsHostileForces) {
  ASSERT_TRUE(installDevice(me, kScoutAutopilot));
  autopilot("15\r", "n\r");
  EXPECT_NE(std::string::npos, text().find(" 12 - 13 - 14 - 15 \n\nScout-Ahead confirms safe passage.\nCourse will take"));
  mark();
  sector(14).mines = 3;
  sector(14).mineProgram = 5;  // player 5's mines, attacking all but the owner
  autopilot("15\r", "n\r");
  EXPECT_NE(std::string::npos,
            textSinceMark().find(" 12 - 13 - 14 - 15 \n\nScout-Ahead detects hostile forces in route!\nCourse will take"));
  // Without the device nothing is said.
  mark();
  me.deviceType[1] = 0;
  autopilot("15\r", "n\r");
  EXPECT_EQ(std::string::npos, textSinceMark().find("Scout-Ahead"));
  EXPECT_NE(std::string::npos, textSinceMark().find(" 12 - 13 - 14 - 15 \n\nCourse will take"));
}

TEST_F(AutopilotTest, CoursesWithTransporterHops) {
  StarbaseRecord base;
  base.active = 1;
  base.owner = 1;  // the player's own: free
  files.writeStarbase(4, base);
  sector(13).port = kStarbasePortBase + 4;
  base.owner = 9;
  base.transportPrice = 800;
  files.writeStarbase(7, base);
  sector(19).port = kStarbasePortBase + 7;
  ASSERT_TRUE(installDevice(me, kSbAwareAutopilot));
  me.deviceData[1] = 1000;
  autopilot("20\r", "Y\r");
  EXPECT_NE(std::string::npos, text().find("The shortest path from sector 12 to sector 20 is:\n 12 - 13 - BASE7 - 20 \n"));
  EXPECT_EQ("M;13;R;7;M;20", state.typeAhead);
  // A first hop by the ship's own Starbase Teleporter uses the device; later hops the
  // starbase's transporter.
  ASSERT_TRUE(installDevice(me, kHolographicImager));
  ASSERT_TRUE(installDevice(me, kStarbaseTeleporter));
  ASSERT_TRUE(installDevice(me, kStarbaseTeleporter));
  me.deviceDamage[4] = 2;  // the highest-numbered working one counts
  state.typeAhead.clear();
  mark();
  autopilot("18\r", "Y\r");
  EXPECT_NE(std::string::npos, textSinceMark().find(" 12 - BASE7 - 18 \n"));
  EXPECT_EQ("B;3;7;Q;M;18", state.typeAhead);
  EXPECT_EQ("M;13;R;7;M;20", autopilotCourse(me, {12, 13, 10007, 20}));
  EXPECT_EQ("B;3;4;Q;R;7", autopilotCourse(me, {12, 10004, 10007}));
  EXPECT_EQ("", autopilotCourse(me, {12}));
}

TEST_F(AutopilotTest, TheCourseIsFlownUntilAGuardedSectorIsDeclined) {
  sector(14).fighters = 100;
  sector(14).fighterProgram = 3;  // player 3's guards
  autopilot("15\r", "Y\r");
  ASSERT_EQ("M;13;M;14;M;15", state.typeAhead);
  after("How many fighters do you wish to use [0]? ", "0\r");
  // The command loop takes each stacked command as if typed.
  auto c = ctx();
  EXPECT_EQ(-1, run([&] {
    while (!state.typeAhead.empty()) {
      const std::string command = door->doorReadLine();
      ASSERT_EQ("M", command);
      moveCommand(c);
    }
  }));
  EXPECT_EQ(13, session.currentSector);
  EXPECT_EQ(249, me.turnsLeft);
  EXPECT_EQ("", state.typeAhead);  // the rest of the course is gone
  EXPECT_EQ(100, sector(14).fighters);
  EXPECT_NE(std::string::npos, text().find("Move to what sector? 14\n<Attack>\nHow many fighters do you wish to use [0]? 0\n"));
}

TEST_F(AutopilotTest, TheCommandLoopFliesAnEnteredCourse) {
  after("Main Command (?=Help) ? ", "y\r");
  after("What sector do you wish to go to ? ", "14\r");
  after("Enter course into autopilot (Y/N) ? ", "Y\r");
  after("Sector: 14\r\n", "");
  after("Main Command (?=Help) ? ", "g\r");  // the next prompt after the course
  after("What sector do you wish to send a battle group to ? ", "0\r");
  after("Main Command (?=Help) ? ", "Q\r");
  after("Are you sure (Y/N) ? ", "Y\r");
  auto c = ctx();
  EXPECT_EQ(-1, run([&] { commandLoop(c); }));
  EXPECT_NE(std::string::npos, text().find("Main Command (?=Help) ? M\n<Move>\nWarps lead to: 12, 14\nMove to what sector? 14\n"));
  EXPECT_NE(std::string::npos, text().find("<Scout/Battle-Group>\n\nWhat sector do you wish to send a battle group to ? 0\n"
                                           "Invalid sector number!\n"));
  EXPECT_EQ(14, me.sector);
  EXPECT_EQ(248, me.turnsLeft);
}

}  // namespace
}  // namespace vx::test
