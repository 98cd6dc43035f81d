// ZELINK.FON and the dialing directory window: the 44-byte record, the file made at
// the first start, paging, editing and choosing an entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/Dialer.h"
#include "terminal/DialingDirectory.h"
#include "tests/terminal/ZelinkTestSupport.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the expected record by hand, so that the encoder is checked against a second statement of
// the layout. Each text has its length byte in front (at 0 and 26), unused bytes stay zero and the
// speed is stored low byte first. Nothing is cut here: the name must fit in 25 bytes and the
// number in 15.
Bytes record(const std::string& name, const std::string& number, uint16_t baud) {
  Bytes r(44, 0);
  r[0] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), r.begin() + 1);
  r[26] = static_cast<uint8_t>(number.size());
  std::copy(number.begin(), number.end(), r.begin() + 27);
  r[42] = static_cast<uint8_t>(baud & 0xFF);
  r[43] = static_cast<uint8_t>(baud >> 8);
  return r;
}

// An entry row: the number right-aligned in 2, ". ", the name padded to 27, the speed
// right-aligned in 6, two blanks and the number.
std::string entryText(const std::string& n, const std::string& name, const std::string& baud, const std::string& number) {
  // n comes in already padded, as " 1". The name may have at most 27 characters and the speed 6,
  // or the unsigned subtraction would wrap round. "Board 1" gets 20 blanks after it and "2400" two
  // in front.
  return n + ". " + name + std::string(27 - name.size(), ' ') + std::string(6 - baud.size(), ' ') + baud + "  " + number;
}

TEST(DialEntryRecord, LayoutIsFortyFourBytes) {
  const auto r = encodeDialEntry({"Board", "host:23", 9600});
  EXPECT_EQ(Bytes(r.begin(), r.end()), record("Board", "host:23", 9600));
  // 9600 is 0x2580, low byte first.
  EXPECT_EQ(r[42], 0x80);
  EXPECT_EQ(r[43], 0x25);
  // Longer texts are cut to the fields.
  const auto cut = encodeDialEntry({std::string(30, 'n'), std::string(20, '5'), 1});
  // The limits follow from the layout: a name from byte 1 has 25 bytes before the length at 26,
  // and a number from 27 has 15 before the speed at 42.
  EXPECT_EQ(cut[0], 25);
  EXPECT_EQ(cut[26], 15);
  EXPECT_EQ(decodeDialEntry(cut.data()).name, std::string(25, 'n'));
}

TEST(DialEntryRecord, ALengthByteBeyondTheFieldIsTakenAsTheField) {
  Bytes r = record("x", "y", 300);
  // Taken literally, these lengths would run out of their fields, and 255 past the whole record.
  // Both are held to the field size, so the decoded texts include the zero padding.
  r[0] = 200;
  r[26] = 255;
  const DialEntry e = decodeDialEntry(r.data());
  EXPECT_EQ(e.name.size(), 25u);
  EXPECT_EQ(e.number.size(), 15u);
  EXPECT_EQ(e.baud, 300);
}

class DirectoryFile : public ::testing::Test {
 protected:
  test::MemFileSystem files;
  // Built on files, so it has to be declared after it.
  test::MemLocator locator{files};
  DialingDirectory dir;
};

TEST_F(DirectoryFile, IsCreatedWithTheDefaultEntryInRecordsZeroAndOne) {
  ASSERT_TRUE(dir.open(files, locator));
  const auto bytes = files.get("ZELINK.FON");
  ASSERT_TRUE(bytes);
  // Record 0 plus entries 1 to 50; entry n starts at byte n * 44.
  ASSERT_EQ(bytes->size(), 51u * 44u);
  const Bytes expected = record("The Copper Kettle bbs", "localhost:23", 2400);
  EXPECT_EQ(Bytes(bytes->begin(), bytes->begin() + 44), expected);
  EXPECT_EQ(Bytes(bytes->begin() + 44, bytes->begin() + 88), expected);
  // The remaining 49 records, entries 2 to 50, are all zero.
  EXPECT_EQ(Bytes(bytes->begin() + 88, bytes->end()), Bytes(49 * 44, 0));
  EXPECT_EQ(dir.entry(1), (DialEntry{"The Copper Kettle bbs", "localhost:23", 2400}));
  EXPECT_EQ(dir.entry(2), DialEntry{});
}

TEST_F(DirectoryFile, AnExistingFileIsUsedWhateverItsCaseAndWrittenAtOnce) {
  Bytes file(44 * 3, 0);  // short: entries beyond it are empty
  const Bytes second = record("Second", "10.0.0.2:23", 19200);
  // Byte 88 is 2 * 44, the start of entry 2.
  std::copy(second.begin(), second.end(), file.begin() + 88);
  files.put("zelink.fon", file);
  ASSERT_TRUE(dir.open(files, locator));
  // The lower-case file is the one in use; no second file appears under the upper-case name.
  EXPECT_FALSE(files.get("ZELINK.FON"));
  EXPECT_EQ(dir.entry(2).name, "Second");
  EXPECT_EQ(dir.entry(3), DialEntry{});
  // Entries 0 and 51 lie outside 1..50 and read as empty, although record 0 exists in the file.
  EXPECT_EQ(dir.entry(0), DialEntry{});
  EXPECT_EQ(dir.entry(51), DialEntry{});
  ASSERT_TRUE(dir.write(5, {"Fifth", "h:1", 1200}));
  EXPECT_FALSE(dir.write(51, {"No", "x", 1}));
  const auto bytes = files.get("zelink.fon");
  // Writing entry 5 makes the file grow from three records to six, just far enough to hold it, not
  // to the full 51.
  ASSERT_EQ(bytes->size(), 6u * 44u);
  EXPECT_EQ(Bytes(bytes->begin() + 5 * 44, bytes->end()), record("Fifth", "h:1", 1200));
}

TEST_F(DirectoryFile, WithoutAFileTheDirectoryIsEmpty) {
  // Every operation on every name now reports an error, so the file can be neither opened nor
  // created.
  files.fault = [](test::MemFileSystem::Op, const std::string&) { return 13; };
  EXPECT_FALSE(dir.open(files, locator));
  EXPECT_EQ(dir.entry(1), DialEntry{});
  EXPECT_FALSE(dir.write(1, {"a", "b", 1}));
}

class DirectoryWindowTest : public ::testing::Test {
 protected:
  // The body runs after all the members are made, so the window exists before the directory is
  // opened and has to show entries loaded later.
  DirectoryWindowTest() {
    Bytes file(51 * 44, 0);
    for (int n = 1; n <= 50; ++n) {
      const Bytes r = record("Board " + std::to_string(n), "host" + std::to_string(n) + ":23", 2400);
      std::copy(r.begin(), r.end(), file.begin() + n * 44);
    }
    files.put("ZELINK.FON", file);
    dir.open(files, locator);
  }
  // The flag in PcKey tells a plain character from the scan code of an extended key. Both helpers
  // pass the same selection, so what one key chose is still there at the next.
  DirectoryWindow::Action key(int c) { return window.key(PcKey{false, c}, selection); }
  DirectoryWindow::Action extended(int scan) { return window.key(PcKey{true, scan}, selection); }
  std::string row(int r) const { return screen.rowText(r); }

  TextScreen screen;
  test::ScriptKeys keys;
  test::FakeClock clock;
  test::FakeWaiter waiter{clock};
  test::ScriptedModem modem;
  test::FakeSerial serial{&modem};
  ZelinkColours colours;
  test::MemFileSystem files;
  test::MemLocator locator{files};
  DialingDirectory dir;
  // Takes the members above it, so it must stay below them.
  DirectoryWindow window{{screen, keys, clock, waiter, serial, colours, {}}, dir};
  DialSelection selection;
};

TEST_F(DirectoryWindowTest, DrawsThirteenEntriesBetweenRules) {
  window.open();
  // cell() counts columns from 1 but the row strings from 0. The frame's corners are in columns 10
  // and 70, so substr(10, 59) is exactly what lies between its sides.
  EXPECT_EQ(screen.cell(2, 10).ch, 0xC9);
  EXPECT_EQ(screen.cell(20, 70).ch, 0xBC);
  // Centred: (59 - 17) / 2 = 21 blanks after index 10 gives 31.
  EXPECT_EQ(row(4).substr(31, 17), "Dialing Directory");
  EXPECT_EQ(row(5).substr(10, 59), std::string(59, '\xC4'));
  EXPECT_EQ(row(19).substr(10, 59), std::string(59, '\xC4'));
  const std::string first = entryText(" 1", "Board 1", "2400", "host1:23");
  EXPECT_EQ(row(6).substr(11, first.size() + 1), first + " ");
  // Thirteen entries fill rows 6 to 18, entry 13 being on the last.
  EXPECT_EQ(row(18).substr(11, 14), "13. Board 13  ");
  EXPECT_EQ(row(20).substr(10, 48), "       ## to dial, PGUP, PGDN, [Q]uit, or [E]dit");
  EXPECT_EQ(screen.cell(20, 9).ch, ' ');
  EXPECT_EQ(screen.cell(20, 59).ch, 0xCD);  // the frame goes on after the text
  EXPECT_EQ(screen.cell(6, 12).attr, 0x70);
  EXPECT_EQ(screen.cell(5, 12).attr, 0x70);
}

TEST_F(DirectoryWindowTest, PagesOfThirteen) {
  window.open();
  extended(keys::kPgDn);
  EXPECT_EQ(window.firstShown(), 14);
  EXPECT_EQ(row(6).substr(11, 12), "14. Board 14");
  EXPECT_EQ(row(18).substr(11, 12), "26. Board 26");
  extended(keys::kPgDn);
  extended(keys::kPgDn);
  // The pages start at 1, 14, 27 and 40. The last would run to 52, so the rows for 51 and 52 show
  // dashes.
  EXPECT_EQ(window.firstShown(), 40);
  EXPECT_EQ(row(16).substr(11, 12), "50. Board 50");
  EXPECT_EQ(row(17).substr(11, 4), "--- ");
  EXPECT_EQ(row(18).substr(11, 4), "--- ");
  extended(keys::kPgDn);  // 53 would be beyond 50
  EXPECT_EQ(window.firstShown(), 40);
  extended(keys::kPgUp);
  EXPECT_EQ(window.firstShown(), 27);
  extended(keys::kPgUp);
  extended(keys::kPgUp);
  extended(keys::kPgUp);
  // From 27 the pages go back to 14 and 1, and the third key press stays at 1.
  EXPECT_EQ(window.firstShown(), 1);
}

TEST_F(DirectoryWindowTest, EditWritesTheEntryAtOnce) {
  window.open();
  // The answers are queued first, because the edit asks all its questions within the one key()
  // call.
  keys.push("7\r");
  keys.then([&] { EXPECT_EQ(row(20).substr(10, 14), "       Name > "); });
  // The speed is asked for before the number, although the record stores the number first.
  keys.push("My Own BBS\r9600\r10.1.2.3:2323\r");
  EXPECT_EQ(key('E'), DirectoryWindow::Action::Stay);
  EXPECT_EQ(dir.entry(7), (DialEntry{"My Own BBS", "10.1.2.3:2323", 9600}));
  const auto bytes = files.get("ZELINK.FON");
  EXPECT_EQ(Bytes(bytes->begin() + 7 * 44, bytes->begin() + 8 * 44), record("My Own BBS", "10.1.2.3:2323", 9600));
  const std::string edited = entryText(" 7", "My Own BBS", "9600", "10.1.2.3:2323");
  // Entry 7 is on row 6 + 7 - 1 = 12, redrawn without reopening the window.
  EXPECT_EQ(row(12).substr(11, edited.size()), edited);
  EXPECT_EQ(row(20).substr(10, 48), "       ## to dial, PGUP, PGDN, [Q]uit, or [E]dit");
  // A number outside 1..50, or ESC, changes nothing.
  keys.push("60\r");
  key('e');
  keys.push("8\rName\x1b");
  key('E');
  EXPECT_EQ(dir.entry(8).name, "Board 8");
}

TEST_F(DirectoryWindowTest, ADigitAsksForTheNumberToDial) {
  window.open();
  // The digit that opened the prompt is already its first character, so "1" followed by "2" dials
  // entry 12.
  keys.then([&] { EXPECT_EQ(row(20).substr(10, 25), "       Number to dial ? 1"); });
  keys.push("2\r");
  EXPECT_EQ(key('1'), DirectoryWindow::Action::Dial);
  EXPECT_EQ(selection.name, "Board 12");
  EXPECT_EQ(selection.number, "host12:23");
  EXPECT_EQ(selection.baud, 2400);
  keys.push("\b99\r");  // any other number clears the selection
  EXPECT_EQ(key('5'), DirectoryWindow::Action::Dial);
  // The selection still held Board 12 from the call before, so this shows that it is really
  // cleared. The action is Dial all the same; only the empty fields tell that no entry was chosen.
  EXPECT_EQ(selection.baud, 0);
  EXPECT_EQ(selection.name, "");
  keys.push("\x1b");  // ESC cancels
  EXPECT_EQ(key('3'), DirectoryWindow::Action::Stay);
  EXPECT_EQ(key('q'), DirectoryWindow::Action::Close);
  EXPECT_EQ(key(keys::kEsc), DirectoryWindow::Action::Close);
  EXPECT_EQ(key('x'), DirectoryWindow::Action::Stay);
}

}  // namespace
}  // namespace vx
