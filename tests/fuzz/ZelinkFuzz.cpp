// The terminal program's parsers over arbitrary input: ZELINK.CTL (with its macros and
// the command line), the ZELINK.FON records, and the game's help file.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileLocator.h"
#include "platform/FileSystem.h"
#include "terminal/DialingDirectory.h"
#include "terminal/ZelinkHelp.h"
#include "terminal/ZelinkSettings.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

std::string_view text(const uint8_t* d, size_t n) { return {reinterpret_cast<const char*>(d), n}; }

// Every colour setting must fit 16 foreground and 8 background colours, whatever number the
// control file gave.
void checkPair(const vx::ColourPair& p) {
  VX_FUZZ_CHECK(p.fore <= 15);
  VX_FUZZ_CHECK(p.back <= 7);
}

// Reads the same bytes three ways: as a control file, as the text of one macro and as command-line
// words. A seed written for one of them therefore exercises the others too.
void zelinkControl(const uint8_t* d, size_t n) {
  const vx::ZelinkSettings s = vx::parseZelinkControl(text(d, n));
  const vx::ZelinkColours& c = s.colours;
  for (const vx::ColourPair* p : {&c.headerNorm, &c.headerHilight, &c.menuNorm, &c.menuBorder, &c.menuHilight,
                                  &c.footer, &c.dialDir, &c.dialDirBorder, &c.dialBorder, &c.dial, &c.conBorder,
                                  &c.con, &c.conHilight, &c.helpBorder, &c.help, &c.log, &c.logBorder, &c.rm,
                                  &c.rmBorder, &c.rmHilight})
    checkPair(*p);
  VX_FUZZ_CHECK(s.options <= 1);
  VX_FUZZ_CHECK(s.port >= 0 && s.port <= 4);
  VX_FUZZ_CHECK(s.baud >= 0 && s.baud <= 65535);
  // The limit applies to the macros after translation, the same bound that the direct
  // translateMacro call below must keep.
  for (const std::string& m : s.macros) VX_FUZZ_CHECK(m.size() <= vx::ZelinkSettings::kMacroLength);
  VX_FUZZ_CHECK(vx::translateMacro(text(d, n)).size() <= vx::ZelinkSettings::kMacroLength);
  // The same bytes as command-line words.
  std::vector<std::string> words;
  std::string word;
  for (size_t i = 0; i < n; ++i) {
    // Spaces and zero bytes separate words, and a run of them yields no empty word. Tabs and line
    // breaks stay inside a word.
    if (d[i] == ' ' || d[i] == 0) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(d[i]);
    }
  }
  // The last word has no separator after it to push it.
  if (!word.empty()) words.push_back(word);
  const vx::ZelinkCommandLine line = vx::parseZelinkCommandLine(words);
  VX_FUZZ_CHECK(line.port >= 0 && line.port <= 4);
  VX_FUZZ_CHECK(line.baud >= 0 && line.baud <= 65535);
}

// A file system holding one file, for the directory over fuzzed bytes.
class OneFile final : public vx::FileSystem {
 public:
  // The bytes sit behind a shared pointer that every handle also holds. A write through one handle
  // is seen by the others and by size(), and the bytes live on while any handle does.
  explicit OneFile(std::string bytes) : data_(std::make_shared<std::string>(std::move(bytes))) {}
  class Handle final : public vx::File {
   public:
    explicit Handle(std::shared_ptr<std::string> d) : d_(std::move(d)) {}
    int64_t readAt(uint64_t offset, uint8_t* data, size_t count) override {
      // Must come before the subtraction below, which would wrap round for an offset past the end.
      // A read that crosses the end is cut short: in a 95-byte file, 44 bytes asked for at offset
      // 88 return 7.
      if (offset >= d_->size()) return 0;
      const size_t n = std::min<size_t>(count, d_->size() - offset);
      std::copy_n(d_->data() + offset, n, data);
      return static_cast<int64_t>(n);
    }
    int writeAt(uint64_t offset, const uint8_t* data, size_t count) override {
      // Refused before the resize, so a wild offset can't make the string grow without bound.
      if (offset > (1u << 20)) return 27;
      // A write past the end fills the gap with zeros.
      if (d_->size() < offset + count) d_->resize(offset + count, '\0');
      std::copy_n(data, count, d_->data() + offset);
      return 0;
    }
    int64_t size() override { return static_cast<int64_t>(d_->size()); }
    int truncate(uint64_t size) override {
      d_->resize(size);
      return 0;
    }
    int sync() override { return 0; }

   private:
    std::shared_ptr<std::string> d_;
  };
  // Any name and mode opens the same bytes, and the error pointer is left untouched.
  std::unique_ptr<vx::File> open(const std::string&, vx::OpenMode, int*) override {
    return std::make_unique<Handle>(data_);
  }
  bool exists(const std::string&) override { return true; }
  int rename(const std::string&, const std::string&) override { return 0; }
  int remove(const std::string&) override { return 0; }
  int syncDirectory() override { return 0; }
  std::vector<std::string> list() override { return {"ZELINK.FON"}; }
  int copyPermissions(const std::string&, const std::string&) override { return 0; }
  std::unique_ptr<vx::FileLock> tryLock(const std::string&, int*) override { return nullptr; }
  size_t size() const { return data_->size(); }

 private:
  std::shared_ptr<std::string> data_;
};

// Returns each name as its own path, so a lookup always succeeds and the contents can come only
// from the OneFile.
class Found final : public vx::FileLocator {
 public:
  std::optional<std::string> find(const std::string& name) override { return name; }
  std::optional<std::string> readAll(const std::string&) override { return std::nullopt; }
  bool append(const std::string&, const std::string&) override { return false; }
};

void zelinkDirectory(const uint8_t* d, size_t n) {
  OneFile files(std::string(text(d, n)));
  Found locator;
  vx::DialingDirectory dir;
  VX_FUZZ_CHECK(dir.open(files, locator));
  // Starts below the first entry and runs two past the last. Numbers outside 1 to kDialEntries, 0
  // among them, must give a default entry rather than bytes from the file.
  for (int i = -1; i <= vx::kDialEntries + 2; ++i) {
    const vx::DialEntry e = dir.entry(i);
    VX_FUZZ_CHECK(e.name.size() <= vx::kDialNameLength);
    VX_FUZZ_CHECK(e.number.size() <= vx::kDialNumberLength);
    if (i < 1 || i > vx::kDialEntries) VX_FUZZ_CHECK(e == vx::DialEntry{});
  }
  // Writing an entry and reading it back gives it, cut to the fields.
  const vx::DialEntry written{std::string(text(d, std::min<size_t>(n, 40))), "x:23", 2400};
  VX_FUZZ_CHECK(dir.write(3, written));
  const vx::DialEntry back = dir.entry(3);
  // A name too long for its field must be cut, not refused.
  VX_FUZZ_CHECK(back.name == written.name.substr(0, vx::kDialNameLength));
  VX_FUZZ_CHECK(back.baud == 2400);
  // Slots count from 0, so entry 3 ends at four entry sizes. The file must reach that far even
  // when the input was empty.
  VX_FUZZ_CHECK(files.size() >= 4 * vx::kDialEntrySize);
}

void zelinkHelp(const uint8_t* d, size_t n) {
  const std::vector<vx::HelpIndexEntry> index = vx::helpIndex(text(d, n));
  VX_FUZZ_CHECK(index.size() <= vx::kHelpIndexEntries);
  for (size_t i = 0; i < index.size(); ++i) {
    // Topic 0 must not be listed, though the first help seed has a line for it.
    VX_FUZZ_CHECK(index[i].topic > 0);
    VX_FUZZ_CHECK(index[i].title.size() <= vx::kHelpTitleLength);
    // The index is in ascending order of title; equal titles may stand side by side.
    if (i > 0) VX_FUZZ_CHECK(!(index[i].title < index[i - 1].title));
  }
  // The first byte gives a topic from 0 to 7 and is also part of the text. The first help seed
  // starts with '1', which is 49, and 49 % 8 is 1, so its topic 1 is the one read.
  const int topic = n > 0 ? d[0] % 8 : 1;
  const std::vector<std::string> lines = vx::helpTopicText(text(d, n), topic);
  VX_FUZZ_CHECK(lines.size() <= vx::kHelpTopicLines);
  for (const std::string& line : lines) VX_FUZZ_CHECK(line.size() <= vx::kHelpLineLength);
}

// The third seed is meant as command-line words, the others as control files. The second has macro
// numbers 0 and 10, a baud too large for 64 bits and a negative port.
[[maybe_unused]] std::vector<std::string> controlSeeds() {
  return {
      "Zelink settings\r\nHEADERNORMFORE 14\r\nRMHILIGHTBACK 4\r\nONELINE\r\nSECTSCAN\r\nPORT 2\r\nBAUD 38400\r\n"
      "MACRO 1 ATZ^M\r\nMACRO 2 ^1\\0x41 end^\r\n; comment\r\n",
      "x\nMACRO 10 \\0x0d\\0xff^^^\nMACRO 0 zero\nBAUD 99999999999999999999\nPORT -3\n",
      "COM 3 BAUD 9600 FOSSIL com4 baud",
      "\n\n\n   \t  \n\x1a",
  };
}

[[maybe_unused]] std::vector<std::string> directorySeeds() {
  // 51 slots of 44 bytes, the first left zero. Entry 1 starts at offset 44 with a length byte of 5
  // and the name; the number's length, 12, is at 70.
  std::string file(51 * 44, '\0');
  file[44] = 5;
  file.replace(45, 5, "Board");
  file[70] = 12;
  file.replace(71, 12, "localhost:23");
  // The baud rate, low byte first: 60 09 is 0x0960, or 2400.
  file[86] = 0x60;
  file[87] = 0x09;
  // Two whole slots and 7 bytes of a third. Every length byte reads 255, so a reader that trusted
  // it would run past the field.
  std::string broken(44 * 2 + 7, '\xff');
  return {file, broken, "", std::string(44, '\x30')};
}

// The later seeds press on the limits: a line of 200 characters, 150 line breaks and a topic
// number of 60 digits.
[[maybe_unused]] std::vector<std::string> helpSeeds() {
  return {
      "1 Moving\r\n2 Trading\r\n0 zero\r\nx junk\r\ntrail \r\n:1\r\nUse M to move.\r\n:2\r\nPorts trade.\r\n\x1a\x1a",
      ":3\n" + std::string(200, 'a') + "\n" + std::string(150, '\n'),
      std::string(60, '7') + " title\n",
  };
}

}  // namespace

// Only the control-file parsers run under libFuzzer; the directory and help targets run in the
// GoogleTest build alone.
VX_FUZZ_TARGET(zelinkControl, controlSeeds)
VX_FUZZ_TEST(zelinkDirectory, directorySeeds)
VX_FUZZ_TEST(zelinkHelp, helpSeeds)
