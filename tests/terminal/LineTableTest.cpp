/*
 * Checks how a file of fixed 81-byte records, built here by a small helper, becomes the text of a
 * line table, and that a file of broken length is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "terminal/LineTable.h"

namespace vx {
namespace {

// The text must not exceed 80 characters, or the record grows past 81 bytes.
std::string record(const std::string& text) {
  std::string r(81, '\0');
  r[0] = static_cast<char>(text.size());
  r.replace(1, text.size(), text);
  return r;
}

TEST(LineTable, RecordKBecomesLineKAfterTheHeader) {
  std::string records;
  records += record("line zero is not in the table");
  records += record("Welcome aboard.");
  records += record("");
  records += record("Third\r\nline");
  for (int k = 4; k < 301; ++k) records += record("");
  std::string error;
  const auto table = lineTableFromRecords(records, "Vextrion line table", error);
  ASSERT_TRUE(table) << error;
  // Record 0 is dropped, CR and LF inside a text become blanks, and trailing empty records add no
  // lines.
  EXPECT_EQ(*table, "Vextrion line table\r\nWelcome aboard.\r\n\r\nThird  line\r\n");
}

TEST(LineTable, BrokenRecordFilesAreRefused) {
  std::string error;
  EXPECT_FALSE(lineTableFromRecords(std::string(100, '\0'), "h", error));
  EXPECT_NE(error.find("81-byte records"), std::string::npos);
  // An empty record file gives just the header; a length byte beyond 80 reads 80.
  EXPECT_EQ(*lineTableFromRecords("", "h", error), "h\r\n");
  std::string records = record("") + "\xFF" + std::string(80, 'x');
  EXPECT_EQ(*lineTableFromRecords(records, "h", error), "h\r\n" + std::string(80, 'x') + "\r\n");
}

}  // namespace
}  // namespace vx
