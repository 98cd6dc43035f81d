// Start-up checks of the data files.
#include "data/TablesCheck.h"

#include <cstring>

namespace vx {

namespace {

struct FileShape {
  const char* name;
  size_t recordSize;
  int64_t minRecords;  // 0 = no minimum
};

// The users and planets files are counted with a record 0 ahead of record 1, so 100 players need
// 101 records; the teams minimum has no such extra record.
constexpr FileShape kShapes[] = {
    {kUsersFile, UserRecord::kSize, kMaxPlayers + 1},
    {kSectorsFile, SectorRecord::kSize, 0},  // checked below
    {kPlanetsFile, PlanetRecord::kSize, kMaxPlanets + 1},
    {kTeamsFile, TeamRecord::kSize, kMaxTeams},
    {kPortsFile, PortRecord::kSize, 11},
    {kStarbasesFile, StarbaseRecord::kSize, 0},  // a short file is extended when opened
    {kVaultFile, VaultRecord::kSize, 256},
    {kNewsFile, UserNewsRecord::kSize, 0},
    {kSpyFile, SpyRecord::kSize, 0},
    {kMessagesFile, MessageRecord::kSize, 0},
};

std::string n2s(int64_t v) { return std::to_string(v); }

// The size of a file that exists; a file that cannot be opened is reported in problems.
std::optional<int64_t> sizeOf(FileSystem& fs, const char* name, std::vector<std::string>& problems) {
  // An absent file gives nothing and adds no problem, so callers just skip it.
  if (!fs.exists(name)) return std::nullopt;
  int error = 0;
  auto f = fs.open(name, OpenMode::ReadOnly, &error);
  // An open error is folded into a negative size, so a failed open and a negative answer from
  // size() share the branch below, which turns the sign back for strerror.
  int64_t size = f ? f->size() : -error;
  if (size < 0) {
    problems.push_back(std::string(name) + " cannot be read: " + std::strerror(static_cast<int>(-size)));
    return std::nullopt;
  }
  return size;
}

}  // namespace

// Goes through all the files and collects every fault instead of stopping at the first. The
// general file is tested only for being empty, because an older, shorter one is legal and is
// extended on save.
std::vector<std::string> checkFileStructure(FileSystem& fs) {
  std::vector<std::string> problems;
  if (auto size = sizeOf(fs, kGeneralFile, problems); size && *size == 0)
    problems.push_back(std::string(kGeneralFile) + " is damaged: the file is empty.");
  for (const auto& shape : kShapes) {
    auto size = sizeOf(fs, shape.name, problems);
    if (!size) continue;
    const std::string name = shape.name;
    auto recSize = static_cast<int64_t>(shape.recordSize);
    // An empty file passes this test, as 0 is a whole number of records; it fails further down
    // only where a minimum is set.
    if (*size % recSize != 0) {
      problems.push_back(name + " is damaged: its " + n2s(*size) + " bytes are not a whole number of " + n2s(recSize) +
                         "-byte records.");
      continue;
    }
    int64_t records = *size / recSize;
    if (name == kSectorsFile) {
      // Record 0 comes on top of the sectors, so 500 to 5000 sectors mean 501 to 5001 records.
      if (records < kMinSectors + 1 || records > kMaxSectors + 1)
        problems.push_back(name + " is damaged: it holds " + n2s(records) + " records; a universe has " +
                           n2s(kMinSectors) + " to " + n2s(kMaxSectors) + " sectors.");
    } else if (shape.minRecords > 0 && records < shape.minRecords) {
      problems.push_back(name + " is damaged: it holds " + n2s(records) + " records; at least " +
                         n2s(shape.minRecords) + " are needed.");
    }
  }
  return problems;
}

// Works digit by digit in whole numbers, so versions compare exactly. "7.36" gives whole 7 and
// thousandths 36 after two fraction digits, is padded to 360 and returns 7360.
std::optional<int> parseDataVersion(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  text = text.substr(b, e - b);
  // A blank version counts as 0, older than any other, so it is upgraded rather than refused.
  if (text.empty()) return 0;
  int whole = 0, thousandths = 0, fractionDigits = 0, digits = 0;
  bool point = false;
  for (char c : text) {
    // Only the first point is taken here; a second one, as in "7.3.6", fails the digit test below.
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    ++digits;
    if (!point) {
      // Tested before the multiplication, so whole stays at or below 1000009 and the final whole *
      // 1000 still fits in 32 bits.
      if (whole > 100000) return std::nullopt;  // no version is that large
      whole = whole * 10 + (c - '0');
    } else if (fractionDigits < 3) {
      thousandths = thousandths * 10 + (c - '0');
      ++fractionDigits;
    }
  }
  if (digits == 0) return std::nullopt;
  // Without this padding "7.6" would become 7006 and sort below "7.36" at 7036; with it they are
  // 7600 and 7360.
  for (; fractionDigits < 3; ++fractionDigits) thousandths *= 10;
  return whole * 1000 + thousandths;
}

std::optional<std::string> checkDataVersion(const GeneralRecord& g) {
  if (parseDataVersion(g.dataVersion.str())) return std::nullopt;
  return std::string(kGeneralFile) + " is damaged: its data version \"" + g.dataVersion.str() + "\" is not a number.";
}

// Changes nothing in the tables, which must already be loaded. Every fault goes through warn,
// which counts them all but keeps only the first maxLines texts.
std::vector<std::string> indexWarnings(const Universe& u, DataFiles& files, size_t maxLines) {
  std::vector<std::string> lines;
  size_t total = 0;
  auto warn = [&](std::string line) {
    ++total;
    if (lines.size() < maxLines) lines.push_back("Warning: " + std::move(line));
  };
  const int n = u.numSectors;
  const int ports = files.portCount();
  // Starts at 1 because record 0 is a copy of sector 1 and would be reported twice. The second
  // bound keeps the loop inside the vector if numSectors is larger.
  for (int s = 1; s <= n && static_cast<size_t>(s) < u.sectors.size(); ++s) {
    const SectorRecord& sec = u.sectors[static_cast<size_t>(s)];
    std::string where = std::string(kSectorsFile) + " sector " + n2s(s) + ": ";
    for (int k = 1; k <= 8; ++k)
      if (sec.warps[k] != 0 && !u.isSector(sec.warps[k]))
        warn(where + "warp " + n2s(k) + " leads to " + n2s(sec.warps[k]) + ", beyond the " + n2s(n) + " sectors.");
    if (sec.planet < 0 || sec.planet > kMaxPlanets) warn(where + "planet " + n2s(sec.planet) + " is no planet number.");
    // Accepted are 0, an ordinary port up to the port count and at most 9999, and 10001 to 10200
    // for starbases; 10000 itself is warned about.
    bool portOk = sec.port == 0 || portOf(sec, ports) || starbaseOf(sec);
    if (!portOk) warn(where + "port " + n2s(sec.port) + " is neither a port of " + kPortsFile + " nor a starbase.");
    if (sec.fighterProgram < 0) warn(where + "fighter program " + n2s(sec.fighterProgram) + " is negative.");
    if (sec.mineProgram < 0) warn(where + "mine program " + n2s(sec.mineProgram) + " is negative.");
  }
  for (int p = 1; p <= kMaxPlanets; ++p)
    if (u.planets[p].defenseProgram < 0)
      warn(std::string(kPlanetsFile) + " planet " + n2s(p) + ": defense program " + n2s(u.planets[p].defenseProgram) +
           " is negative.");
  for (int t = 1; t <= kMaxTeams; ++t)
    if (u.teams[t].memberCount > kMaxTeamMembers)
      warn(std::string(kTeamsFile) + " team " + n2s(t) + ": member count " + n2s(u.teams[t].memberCount) +
           " is above 4.");
  for (int p = 1; p <= kMaxPlayers; ++p)
    for (int k = 1; k <= 15; ++k) {
      int d = u.users[p].deviceType[k];
      if (d < 0 || d > 100)
        warn(std::string(kUsersFile) + " player " + n2s(p) + ": device slot " + n2s(k) + " holds device " + n2s(d) +
             ", beyond 100.");
    }
  // The starbase records are read from their file rather than from u, so they are checked only
  // while that file is open.
  if (files.starbases.isOpen()) {
    int count = files.starbases.count();
    // Numbering starts at record 0, so the last readable record is count - 1; a short file just
    // ends the loop early.
    for (int b = 1; b <= kMaxStarbases && b < count; ++b) {
      StarbaseRecord base = files.starbases.read(b);
      if (base.owner > 99)
        warn(std::string(kStarbasesFile) + " starbase " + n2s(b) + ": owner " + n2s(base.owner) +
             " is not a player number.");
    }
  }
  // The difference is taken before this line is added: 25 faults with maxLines 20 report 5 more.
  if (total > lines.size()) lines.push_back("Warning: " + n2s(total - lines.size()) + " more numbers out of range.");
  return lines;
}

}  // namespace vx
