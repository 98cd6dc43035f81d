// The log, news, message trim, vault and text-file operations.
#include "data/AuxFiles.h"

#include <cerrno>

#include "data/Save.h"

namespace vx {

// A CR goes only when it stands right before an LF or ends the text, so one inside a line
// survives. The letter a, two CR LF pairs and the letter b give three lines, the middle one empty;
// empty text gives none.
std::vector<std::string> splitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    size_t end = i;
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text.substr(start, end - start));
    start = i + 1;
  }
  // Text that ends with an LF leaves start at its size, so no extra empty line is added.
  if (start < text.size()) {
    std::string_view rest = text.substr(start);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    lines.emplace_back(rest);
  }
  return lines;
}

namespace {

std::vector<uint8_t> bytesOf(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Opens the file for this one append, creating it when absent, and writes at its current size so
// that what it holds stays.
void appendText(FileSystem& fs, DataFault& fault, const char* name, std::string_view text) {
  DataFile f(fs, fault, name);
  if (fs.exists(name))
    f.open(true);
  else
    f.create();
  auto bytes = bytesOf(text);
  f.write(static_cast<uint64_t>(f.size()), bytes);
}

}  // namespace

// ---- LOG.VX ---------------------------------------------------------------------------------

void openLog(FileSystem& fs, DataFault& fault) {
  if (fs.exists(kLogFile)) {
    DataFile f(fs, fault, kLogFile);
    f.open(true);
    return;
  }
  replaceFileWhole(fs, fault, kLogFile, bytesOf("\r\n"));
}

void logLine(FileSystem& fs, DataFault& fault, std::string_view text) {
  appendText(fs, fault, kLogFile, std::string(text) + "\r\n");
}

void trimLog(FileSystem& fs, DataFault& fault) {
  auto bytes = readWholeFile(fs, fault, kLogFile);
  if (!bytes) return;
  auto lines = splitTextLines(textOf(*bytes));
  // With 80 lines skip is 5 and the last 75 stay. The comparison comes first because the unsigned
  // subtraction would wrap for a shorter log.
  size_t skip = lines.size() > static_cast<size_t>(kLogLinesKept) ? lines.size() - kLogLinesKept : 0;
  std::string kept;
  for (size_t i = skip; i < lines.size(); ++i) kept += lines[i] + "\r\n";
  replaceFileWhole(fs, fault, kLogFile, bytesOf(kept), kLogTempFile);
}

// ---- USERNEWS.VX ----------------------------------------------------------------------------

void newsLine(DataFiles& files, int player, std::string_view text) {
  if (player > kMaxCallers) return;
  UserNewsRecord r;
  r.player = static_cast<int16_t>(player);
  r.text.set(text.substr(0, kNewsTextLength));
  // Opened on first need and left open for the next line.
  if (!files.news.isOpen()) files.openNews();
  files.news.append(r);
}

void trimNews(DataFiles& files) {
  bool wasOpen = files.news.isOpen();
  auto bytes = readWholeFile(files.fs(), files.fault(), kNewsFile);
  std::vector<uint8_t> out(UserNewsRecord::kSize, 0);  // header: player 0, empty text
  if (bytes) {
    // The division drops an incomplete record at the end of the file.
    size_t records = bytes->size() / UserNewsRecord::kSize;
    // Record 0 is the old header; out already starts with a fresh one, so copying begins at 1.
    for (size_t n = 1; n < records; ++n) {
      std::span<const uint8_t> rec(bytes->data() + n * UserNewsRecord::kSize, UserNewsRecord::kSize);
      // Decoded only to look at the player; the raw bytes are copied, so a kept record stays the
      // same byte for byte.
      int player = decodeRecord<UserNewsRecord>(rec).player;
      if (player >= 1 && player <= 99) out.insert(out.end(), rec.begin(), rec.end());
    }
  }
  // Closed before the swap, so that the replacement does not happen under an open news file; it is
  // opened again below only if it was open on entry.
  files.closeNews();
  replaceFileWhole(files.fs(), files.fault(), kNewsFile, out, kNewsTempFile);
  if (wasOpen) files.news.open();
}

// ---- MESSAGES.VX ----------------------------------------------------------------------------

std::vector<MessageRecord> readMessages(FileSystem& fs, DataFault& fault) {
  std::vector<MessageRecord> out;
  auto bytes = readWholeFile(fs, fault, kMessagesFile);
  if (!bytes) return out;
  size_t records = bytes->size() / MessageRecord::kSize;
  for (size_t n = 0; n < records; ++n)
    out.push_back(decodeRecord<MessageRecord>(
        std::span<const uint8_t>(bytes->data() + n * MessageRecord::kSize, MessageRecord::kSize)));
  return out;
}

int appendMessage(FileSystem& fs, DataFault& fault, const MessageRecord& m) {
  if (!fs.exists(kMessagesFile)) {
    replaceFileWhole(fs, fault, kMessagesFile, encodeRecord(m));
    return 0;
  }
  RecordFile<MessageRecord> file(fs, fault, kMessagesFile);
  file.open();
  return file.append(m);
}

void writeMessage(FileSystem& fs, DataFault& fault, int n, const MessageRecord& m) {
  RecordFile<MessageRecord> file(fs, fault, kMessagesFile);
  file.open();
  if (n < 0 || n >= file.count()) raiseDataError(fault, kMessagesFile, "write", 0);
  file.write(n, m);
}

int messageAgeDays(const MessageRecord& m, const DateTime& today) {
  static constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (m.month < 1 || m.month > 12 || today.month < 1 || today.month > 12) return 65535;
  // For a message of 30 December and a today of 2 January in the next year: 365 + 0 + 2 - 334 - 30
  // = 3 days.
  long age = (long{today.year} - m.year) * 365 + kDaysBefore[today.month] + today.day - kDaysBefore[m.month] - m.day;
  // A message dated tomorrow has age -1, which becomes 65535 and so counts as old.
  return static_cast<uint16_t>(age);
}

bool messageIsTrimmed(const MessageRecord& m, const DateTime& today) {
  // A message to player 0 is not dropped for having been read; its age alone decides.
  if (m.toPlayer != 0 && m.readFlag != 0) return true;
  // A message exactly 3 days old stays; at 4 days it goes.
  return messageAgeDays(m, today) > 3;
}

void trimMessages(FileSystem& fs, DataFault& fault, const DateTime& today) {
  auto bytes = readWholeFile(fs, fault, kMessagesFile);
  if (!bytes) return;
  std::vector<uint8_t> out;
  size_t records = bytes->size() / MessageRecord::kSize;
  for (size_t n = 0; n < records; ++n) {
    std::span<const uint8_t> rec(bytes->data() + n * MessageRecord::kSize, MessageRecord::kSize);
    if (!messageIsTrimmed(decodeRecord<MessageRecord>(rec), today)) out.insert(out.end(), rec.begin(), rec.end());
  }
  // Messages behind a dropped one move up, so record numbers taken before a trim must not be
  // passed to writeMessage afterwards.
  replaceFileWhole(fs, fault, kMessagesFile, out, kMessagesTempFile);
}

// ---- VAULT.VX -------------------------------------------------------------------------------

Real vaultValue(const VaultRecord& v, const GeneralRecord& g) {
  // Widened before multiplying: 2,000,000 items at 10,000 each make 20,000,000,000, past the
  // 32-bit range.
  auto product = [](int32_t count, int32_t price) { return Real(int64_t{count} * int64_t{price}); };
  Real sum = Real(v.credits);
  sum += product(v.fighters, g.fighterCost);
  sum += product(v.mines, g.sectorMineCost);
  sum += product(v.plasmaDevices, g.plasmaDeviceCost);
  sum += product(v.genesisDevices, g.genesisCost);
  sum += product(v.holds, g.cargoHoldCost);
  sum += product(v.eqp, g.sellBaseEqp);
  sum += product(v.org, g.sellBaseOrg);
  sum += product(v.ore, g.sellBaseOre);
  sum += product(v.transportPasses, g.transportPassCost);
  for (int d = 1; d <= 100; ++d) sum += product(v.storedDevices[d], g.devicePrices[d]);
  return sum;
}

Real vaultValue(DataFiles& files, const GeneralRecord& g, int vault) {
  if (vault < 1 || vault > 255) return Real(0);
  return vaultValue(files.readVault(vault), g);
}

void reclaimVault(DataFiles& files, int vault) {
  // Vault 200 must not go into itself: v and r would be two copies of it, and writing the emptied
  // v last would wipe its contents.
  if (vault < 1 || vault > 255 || vault == kReclaimedVault) return;
  VaultRecord v = files.readVault(vault);
  VaultRecord r = files.readVault(kReclaimedVault);
  auto move = [](int32_t& to, int32_t& from) {
    // What exceeds the limit is lost: 2,000,000,000 plus 500,000,000 leaves 2,147,483,647 in the
    // target.
    to = satAdd32(to, from);
    from = 0;
  };
  move(r.fighters, v.fighters);
  move(r.credits, v.credits);
  move(r.mines, v.mines);
  move(r.plasmaDevices, v.plasmaDevices);
  move(r.turns, v.turns);
  move(r.genesisDevices, v.genesisDevices);
  move(r.holds, v.holds);
  move(r.eqp, v.eqp);
  move(r.org, v.org);
  move(r.ore, v.ore);
  move(r.transportPasses, v.transportPasses);
  for (int d = 1; d <= 100; ++d) move(r.storedDevices[d], v.storedDevices[d]);
  // The rent due moves too, and the reclaimed-equipment vault owes none afterwards.
  r.rentDue.set(Real(0));
  v.rentDue.set(Real(0));
  // The receiving vault is written first, so a stop between the two writes leaves the goods in
  // both vaults rather than in neither.
  files.writeVault(kReclaimedVault, r);
  files.writeVault(vault, v);
}

void vaultAddHolds(DataFiles& files, int vault, int count) {
  if (vault < 1 || vault > 255) return;
  // The record is read afresh and written back whole, so a caller that holds its own copy of this
  // vault must not write that copy afterwards.
  VaultRecord v = files.readVault(vault);
  v.holds = satAdd32(v.holds, count);
  files.writeVault(vault, v);
}

void vaultAddDevice(DataFiles& files, int vault, int device) {
  if (vault < 1 || vault > 255 || device < 1 || device > 100) return;
  VaultRecord v = files.readVault(vault);
  v.storedDevices[device] = satAdd32(v.storedDevices[device], 1);
  files.writeVault(vault, v);
}

// ---- text files -----------------------------------------------------------------------------

TriviaItem triviaItem(std::string_view line) {
  constexpr size_t kQuestionColumns = 59;
  TriviaItem item;
  std::string_view q = line.substr(0, kQuestionColumns);
  while (!q.empty() && q.back() == ' ') q.remove_suffix(1);
  item.question = std::string(q);
  // A line of 59 characters or fewer has no answer. The size test is needed because substr throws
  // when its start lies past the end. Blanks in the answer are kept.
  if (line.size() > kQuestionColumns) item.answer = std::string(line.substr(kQuestionColumns));
  return item;
}

// The text is written as given, so the caller supplies the CR LF line ends.
void writeTextFile(FileSystem& fs, DataFault& fault, const std::string& name, std::string_view text) {
  replaceFileWhole(fs, fault, name, bytesOf(text));
}

}  // namespace vx
