// The log, news, message board trim, vault operations and trivia lines.
#include <gtest/gtest.h>

#include <cerrno>

#include "data/AuxFiles.h"
#include "tests/data/DataTestSupport.h"

namespace vx {
namespace {

using test::Bytes;
using test::MemFileSystem;
using test::r16;
using test::r32;
using test::rstr;

// Both ends are included, so lines(26, 100) is exactly 75 lines.
std::string lines(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// openLog creates the file only when it is missing, so calling it again must not add a second
// empty line or drop what was logged.
TEST(Log, CreatedWithOneEmptyLineAndAppendedLineByLine) {
  MemFileSystem fs;
  DataFault fault;
  openLog(fs, fault);
  EXPECT_EQ("\r\n", fs.text("LOG.VX"));
  logLine(fs, fault, "Zorba died.");
  EXPECT_EQ("\r\nZorba died.\r\n", fs.text("LOG.VX"));
  openLog(fs, fault);
  EXPECT_EQ("\r\nZorba died.\r\n", fs.text("LOG.VX")) << "an existing log is kept";
}

// The limit counts an unterminated last line as a line: 76 lines plus "last" make 77, so the first
// two go and "last" gains its CR LF. Short logs keep their lines but are still rewritten through
// the copy.
TEST(Log, TrimKeepsTheLastSeventyFiveLinesThroughLogBak) {
  struct Case {
    std::string before, after;
  } cases[] = {
      {lines(1, 100), lines(26, 100)},
      {lines(1, 75), lines(1, 75)},
      {lines(1, 10), lines(1, 10)},
      {"a\nb\n", "a\r\nb\r\n"},  // LF lines are read and written back with CR LF
      {lines(1, 76) + "last", lines(3, 76) + "last\r\n"},
  };
  for (const auto& c : cases) {
    MemFileSystem fs;
    DataFault fault;
    fs.putText("LOG.VX", c.before);
    trimLog(fs, fault);
    EXPECT_EQ(c.after, fs.text("LOG.VX"));
    EXPECT_FALSE(fs.exists("Log.bak"));
    bool sawCopyRenamed = false;
    // The order of file operations matters as much as the result: if the log were removed first,
    // an interruption before the rename would leave no LOG.VX.
    for (const auto& op : fs.log) sawCopyRenamed |= op == "rename Log.bak LOG.VX";
    EXPECT_TRUE(sawCopyRenamed) << "the copy is renamed over the log, not delete-then-rename";
    for (const auto& op : fs.log) EXPECT_NE("remove LOG.VX", op);
  }
}

// Builds a raw 83-byte news record, the player number as a word at 0 and the text from byte 2, so
// the trim is tested against the file layout and not against the program's own writer.
Bytes newsRecord(int player, const std::string& text) {
  Bytes b(83, 0);
  test::w16(b, 0, player);
  test::wstr(b, 2, text);
  return b;
}

TEST(News, LinesAreCutAndThePowersGetNone) {
  MemFileSystem fs;
  DataFiles files(fs);
  files.openNews();
  newsLine(files, 5, std::string(100, 'x'));
  newsLine(files, 96, "last caller");
  newsLine(files, 97, "renegades");
  newsLine(files, 99, "federation");
  Bytes b = *fs.get("USERNEWS.VX");
  // Opening the news creates a header record, so the first line is record 1 at byte 83 and the
  // second is at 166. Three records in all show that players 97 and 99 added nothing.
  ASSERT_EQ(3u * 83, b.size());
  EXPECT_EQ(5, r16(b, 83));
  EXPECT_EQ(std::string(79, 'x'), rstr(b, 85));
  EXPECT_EQ(96, r16(b, 166));
}

// Records stay in file order and are chosen by number alone: 1 and 99 are the edges that remain, 0
// and 100 the ones that go. The old header text is replaced by a header of zeros.
TEST(News, TrimKeepsPlayersOneToNinetyNineUnderAFreshHeader) {
  MemFileSystem fs;
  Bytes file = newsRecord(101, "Player news file.");
  for (auto [player, text] : std::vector<std::pair<int, std::string>>{
           {3, "kept 1"}, {0, "nobody"}, {100, "player 100"}, {99, "kept 2"}, {150, "team"}, {1, "kept 3"}}) {
    Bytes r = newsRecord(player, text);
    file.insert(file.end(), r.begin(), r.end());
  }
  fs.put("USERNEWS.VX", file);
  DataFiles files(fs);
  files.openNews();
  trimNews(files);
  Bytes expected = newsRecord(0, "");
  for (auto [player, text] : std::vector<std::pair<int, std::string>>{{3, "kept 1"}, {99, "kept 2"}, {1, "kept 3"}}) {
    Bytes r = newsRecord(player, text);
    expected.insert(expected.end(), r.begin(), r.end());
  }
  EXPECT_EQ(expected, *fs.get("USERNEWS.VX"));
  EXPECT_FALSE(fs.exists("USERNEWS.BAK"));
  EXPECT_TRUE(files.news.isOpen());
  // A line written after the trim proves that the file is open and usable again: header, three
  // kept records and this one make 5 * 83 bytes.
  newsLine(files, 4, "after the trim");
  EXPECT_EQ(5u * 83, fs.get("USERNEWS.VX")->size()) << "reopened for the run";
}

Bytes message(int to, int readFlag, int y, int m, int d, const std::string& text) {
  Bytes b(336, 0);
  test::wstr(b, 0, text);
  test::w16(b, 324, to);
  test::w16(b, 328, readFlag);
  test::w16(b, 330, y);
  test::w16(b, 332, m);
  test::w16(b, 334, d);
  return b;
}

// A message stays for at most 3 days, and a personal one goes as soon as it is read, even on the
// same day. The read flag does not matter for a message to everybody, as the first case shows.
TEST(Messages, AgeAndTrim) {
  const DateTime today{2026, 3, 2, 1, 12, 0, 0, 0};
  struct Case {
    int to, readFlag, y, m, d;
    bool kept;
  } cases[] = {
      {0, 1, 2026, 2, 27, true},    // to everybody, read, 3 days old (no leap days: Feb has 28)
      {0, 1, 2026, 2, 26, false},   // 4 days old
      {5, 0, 2026, 2, 28, true},    // personal, unread, 2 days
      {5, 1, 2026, 3, 2, false},    // personal and read
      {0, 0, 2026, 3, 3, false},    // dated after today: counts as old
      {0, 0, 2025, 12, 31, false},  // across the year
      {0, 0, 2026, 13, 1, false},   // month outside 1..12: old
      {0, 0, 2026, 0, 1, false},
  };
  MemFileSystem fs;
  Bytes file, expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    Bytes m = message(c.to, c.readFlag, c.y, c.m, c.d, "message " + std::to_string(i));
    file.insert(file.end(), m.begin(), m.end());
    // Kept records are expected byte for byte and in their old order.
    if (c.kept) expected.insert(expected.end(), m.begin(), m.end());
  }
  fs.put("MESSAGES.VX", file);
  DataFault fault;
  trimMessages(fs, fault, today);
  EXPECT_EQ(expected, *fs.get("MESSAGES.VX"));
  EXPECT_FALSE(fs.exists("messages.bak"));

  MessageRecord m;
  m.year = 2026, m.month = 2, m.day = 27;
  EXPECT_EQ(3, messageAgeDays(m, today));
  m.day = 28, m.month = 3, m.year = 2026;
  // 28 March lies 26 days after 2 March, and -26 as an unsigned 16-bit number is 65510. A date in
  // the future therefore looks very old, which is why the trim drops it.
  EXPECT_EQ(65535 - 25, messageAgeDays(m, today)) << "taken as unsigned 16 bits";
}

TEST(Messages, TheFirstMessageCreatesTheFileAndReadingMarksOneRecord) {
  MemFileSystem fs;
  DataFault fault;
  EXPECT_TRUE(readMessages(fs, fault).empty());
  MessageRecord m;
  m.lines[1].set("hello");
  m.toPlayer = 4;
  // appendMessage returns the index of the new record, counted from 0, and creates the file if
  // there is none.
  EXPECT_EQ(0, appendMessage(fs, fault, m));
  m.lines[1].set("again");
  EXPECT_EQ(1, appendMessage(fs, fault, m));
  ASSERT_EQ(672u, fs.get("MESSAGES.VX")->size());
  auto all = readMessages(fs, fault);
  ASSERT_EQ(2u, all.size());
  EXPECT_EQ("again", all[1].lines[1].str());
  all[0].readFlag = 1;
  fs.log.clear();
  writeMessage(fs, fault, 0, all[0]);
  // Byte 328 is the read flag of the first record. The single logged operation shows that marking
  // it does not rewrite the whole file.
  EXPECT_EQ(1, r16(*fs.get("MESSAGES.VX"), 328));
  EXPECT_EQ(1u, fs.log.size());
  // Two messages exist, so index 2 is past the end; writing there must throw and not extend the
  // file.
  EXPECT_THROW(writeMessage(fs, fault, 2, m), DataError);
}

// A missing message file must cause no file operation at all, not even an empty file or a backup.
TEST(Messages, NoFileNoTrim) {
  MemFileSystem fs;
  DataFault fault;
  trimMessages(fs, fault, DateTime{});
  EXPECT_FALSE(fs.exists("MESSAGES.VX"));
  EXPECT_TRUE(fs.log.empty());
}

// Vault n starts at n * 454 and device d at 4 * (d - 1) within it. The amounts sit far from each
// other in price so that a wrong price or offset changes the sum, here 15133560; turns and pulsar
// bombs are set but must add nothing.
TEST(Vaults, ValueAtTheGeneralPricesInSixtyFourBits) {
  GeneralRecord g = defaultGeneralRecord("", DateTime{});
  MemFileSystem fs;
  Bytes all(256 * 454, 0);
  size_t o = 7 * 454;
  test::w32(all, o + 400, 1000);     // credits
  test::w32(all, o + 404, 10);       // fighters x 98
  test::w32(all, o + 408, 2);        // mines x 15000
  test::w32(all, o + 416, 500);      // turns: not counted
  test::w32(all, o + 424, 3);        // holds x 500
  test::w32(all, o + 428, 4);        // eqp x 20
  test::w32(all, o + 450, 9);        // pulsar bombs: not counted
  test::w32(all, o + 4 * 0, 1);      // device 1 x 100000
  test::w32(all, o + 4 * 49, 2);     // device 50 x 7500000
  size_t big = 8 * 454;
  test::w32(all, big + 404, 2000000000);  // fighters x 98 overflows 32 bits
  fs.put("VAULT.VX", all);
  DataFiles files(fs);
  files.openVaults();
  EXPECT_EQ(1000 + 980 + 30000 + 1500 + 80 + 100000 + 15000000, vaultValue(files, g, 7).round());
  // 2000000000 * 98 is 196000000000, far beyond 32 bits, so the product has to be formed in a
  // wider type.
  EXPECT_EQ(int64_t{2000000000} * 98, vaultValue(files, g, 8).round());
  // The file holds 256 vaults numbered from 0, so 255 is the last one and 256 is worth 0 without
  // an error.
  EXPECT_EQ(0, vaultValue(files, g, 256).round()) << "no such vault";
}

// Amounts are added to what vault 200 already holds, so devices 3 + 4 give 7. Rent due is the
// exception: it is cleared in both vaults and not added up.
TEST(Vaults, ReclaimMovesEverythingButPulsarBombsIntoVault200) {
  MemFileSystem fs;
  Bytes all(256 * 454, 0);
  size_t v = 5 * 454, r = 200 * 454;
  test::w32(all, v + 400, 100);
  test::w32(all, v + 404, 2147483000);  // fighters: the sum saturates
  test::w32(all, r + 404, 1000);
  test::w32(all, v + 4 * 9, 3);          // device 10
  test::w32(all, r + 4 * 9, 4);
  test::w32(all, v + 416, 7);            // turns
  const uint8_t rent[6] = {0x84, 0, 0, 0, 0, 0x20};  // 10.0
  for (int i = 0; i < 6; ++i) all[v + 440 + i] = all[r + 440 + i] = rent[i];
  test::w32(all, v + 450, 6);            // pulsar bombs stay
  fs.put("VAULT.VX", all);
  DataFiles files(fs);
  files.openVaults();
  fs.log.clear();
  reclaimVault(files, 5);
  Bytes b = *fs.get("VAULT.VX");
  EXPECT_EQ(100, r32(b, r + 400));
  // 2147483000 + 1000 would pass the 32-bit maximum and wrap to a negative count, so the sum stops
  // at 2147483647.
  EXPECT_EQ(2147483647, r32(b, r + 404));
  EXPECT_EQ(7, r32(b, r + 4 * 9));
  EXPECT_EQ(7, r32(b, r + 416));
  EXPECT_EQ(0, b[r + 440]) << "rent due of vault 200 is cleared";
  EXPECT_EQ(0, r32(b, r + 450));
  // Everything before the pulsar bombs at 450 is emptied, which keeps the moved goods from
  // existing twice.
  for (size_t i = 0; i < 450; ++i) ASSERT_EQ(0, b[v + i]) << "vault 5 byte " << i;
  EXPECT_EQ(6, r32(b, v + 450));
  ASSERT_EQ(2u, fs.log.size());
  EXPECT_EQ("write VAULT.VX", fs.log[0]);

  // Adding vault 200 to itself and then emptying it would destroy its contents, so this call and
  // the one for vault 0 must leave the file unchanged.
  reclaimVault(files, 200);  // into itself: nothing happens
  reclaimVault(files, 0);
  EXPECT_EQ(b, *fs.get("VAULT.VX"));

  vaultAddHolds(files, 9, 25);
  vaultAddDevice(files, 9, 100);
  // By the offset rule device 101 would fall on byte 400, the credits field, so the number must be
  // checked before it is used.
  vaultAddDevice(files, 9, 101);  // no such device: nothing
  b = *fs.get("VAULT.VX");
  EXPECT_EQ(25, r32(b, 9 * 454 + 424));
  EXPECT_EQ(1, r32(b, 9 * 454 + 396));
}

// The split is by column, not by a separator. Trailing blanks of the question are cut, and a line
// that ends before column 60 has an empty answer.
TEST(Trivia, QuestionInTheFirstFiftyNineColumnsAnswerAfter) {
  std::string q = "What is the capital of Vextrion?";
  std::string line = q + std::string(59 - q.size(), ' ') + "NOVA PRIME";
  TriviaItem item = triviaItem(line);
  EXPECT_EQ(q, item.question);
  EXPECT_EQ("NOVA PRIME", item.answer);
  EXPECT_EQ("", triviaItem("Short question   ").answer);
  EXPECT_EQ("Short question", triviaItem("Short question   ").question);
  // CR LF and a bare LF both end a line, an empty line is kept, and a last line without an end
  // still counts.
  EXPECT_EQ((std::vector<std::string>{"a", "", "b"}), splitTextLines("a\r\n\nb"));
}

TEST(TextFiles, WrittenWholeThroughATemporaryFile) {
  MemFileSystem fs;
  DataFault fault;
  fs.putText("RANKINGS.VX", "old");
  writeTextFile(fs, fault, "RANKINGS.VX", "new ranks\r\n");
  EXPECT_EQ("new ranks\r\n", fs.text("RANKINGS.VX"));
  // Failing here, before the temporary file replaces the old one, must leave the old rankings
  // readable and remove the unfinished copy.
  fs.failAt(2, ENOSPC);  // the write of the temporary file
  EXPECT_THROW(writeTextFile(fs, fault, "RANKINGS.VX", "lost"), DataError);
  EXPECT_EQ("new ranks\r\n", fs.text("RANKINGS.VX"));
  EXPECT_FALSE(fs.exists("RANKINGS.VX.new"));
}

}  // namespace
}  // namespace vx
