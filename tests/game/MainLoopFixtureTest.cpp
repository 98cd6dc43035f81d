// The game fixture itself: a scripted caller answers prompts, a used-up script ends the
// session as a hang-up, and the small universe has the shape its header promises.
#include <gtest/gtest.h>

#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

TEST_F(GameTest, ScriptedCallerAnswersPromptsAndHangsUpAtTheEnd) {
  after("Name? ", "Ada\r");
  std::string answer;
  const int code = run([&] {
    door->doorWrite("Name? ");
    answer = door->doorReadLine();
    door->doorWrite("More? ");
    door->doorReadLine();
  });
  EXPECT_EQ("Ada", answer);
  EXPECT_EQ(0, code);
  EXPECT_EQ("Name? Ada\nMore? ", text());
}

TEST_F(GameTest, SmallUniverseHasItsDocumentedShape) {
  ASSERT_EQ(kSectors, universe.numSectors);
  EXPECT_EQ(2, universe.sectors[1].warps[1]);
  EXPECT_EQ(0, universe.sectors[1].warps[2]);
  EXPECT_EQ(4, universe.sectors[5].warps[1]);
  EXPECT_EQ(6, universe.sectors[5].warps[2]);
  EXPECT_EQ(11, universe.sectors[12].port);
  EXPECT_EQ(12, files.portCount());
  EXPECT_EQ("Dunmore Station", port(11).name.str());
  EXPECT_EQ(1, universe.users[kFederation].active);
  EXPECT_EQ(0, universe.users[1].active);
  UserRecord& p = addPlayer(3, "Ada Byron", "ADA", 5);
  enter(3);
  EXPECT_EQ(5, session.currentSector);
  EXPECT_EQ(&p, &ctx().player());
}

}  // namespace
}  // namespace vx::test
