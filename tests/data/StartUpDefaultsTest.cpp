// The shipped sysop files read as the game reads them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "data/AuxFiles.h"
#include "data/CreateUniverse.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

// Binary mode keeps carriage returns, so the search for '\r' in the names tests what splitting
// does with real line ends. A file that can't be opened gives an empty string, and each test's
// line or device count then fails.
std::string shipped(const std::string& name) {
  std::ifstream in(test::sourcePath("defaults/" + name), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShippedDefaults, PortNamesForEveryUniverseSize) {
  const std::string text = shipped("PORTNAME.TXT");
  EXPECT_EQ(splitTextLines(text).size(), 1500u);
  std::vector<std::string> names = portNamesFromText(text);
  ASSERT_EQ(names.size(), 1500u);
  // 5000 sectors is the largest universe, so a list that covers it covers the smaller ones too.
  EXPECT_GE(static_cast<int>(names.size()), portsNeeded(5000));
  std::set<std::string> unique;
  for (const std::string& n : names) {
    EXPECT_FALSE(n.empty());
    EXPECT_LE(n.size(), 25u) << n;
    EXPECT_EQ(n.find('\r'), std::string::npos);
    unique.insert(n);
  }
  // A set drops duplicates, so 1500 entries mean that no name repeats.
  EXPECT_EQ(unique.size(), 1500u);
}

TEST(ShippedDefaults, TriviaQuestionsAndAnswers) {
  const std::vector<std::string> lines = splitTextLines(shipped("TRIVIA.VX"));
  ASSERT_GT(lines.size(), 10u);  // the gambling port needs more than ten lines
  for (const std::string& line : lines) {
    TriviaItem item = triviaItem(line);
    EXPECT_FALSE(item.question.empty()) << line;
    EXPECT_FALSE(item.answer.empty()) << line;
    EXPECT_NE(item.answer.front(), ' ') << line;
  }
}

TEST(ShippedDefaults, DeviceDescriptionForEveryDevice) {
  const std::vector<std::string> lines = splitTextLines(shipped("DEVDESC.TXT"));
  std::set<int> devices;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Only marker lines carry a number: "$12" gives device 12. Title and description lines are
    // skipped.
    if (lines[i].empty() || lines[i][0] != '$') continue;
    devices.insert(std::stoi(lines[i].substr(1)));
    ASSERT_LT(i + 1, lines.size());
    EXPECT_NE(lines[i + 1][0], '$');  // the title line follows the marker
  }
  // 53 distinct whole numbers with lowest 1 and highest 53 leave no gap, so these three checks
  // together prove that each device from 1 to 53 has an entry.
  EXPECT_EQ(devices.size(), 53u);
  EXPECT_EQ(*devices.begin(), 1);
  EXPECT_EQ(*devices.rbegin(), 53);
}

}  // namespace
}  // namespace vx
