// Crash-safe whole-table saves, their recovery at start-up, and saveAll.
#include "data/Save.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "door/DoorConsole.h"

namespace vx {

namespace {

// The marker is text: this header, one file name per line, then END, each line closed by CR LF.
// END goes last, so a marker cut short by a crash can be told from a whole one.
constexpr std::string_view kMarkerHeader = "VEXTRION SAVE";
constexpr std::string_view kMarkerEnd = "END";

// The files a marker may name and whose ".new" leftovers the recovery removes.
const char* const kReplaceableFiles[] = {kGeneralFile, kUsersFile, kSectorsFile, kPlanetsFile, kTeamsFile,
                                         kPortsFile,   kStarbasesFile, kVaultFile, kNewsFile,  kSpyFile};

bool isReplaceable(std::string_view name) {
  return std::any_of(std::begin(kReplaceableFiles), std::end(kReplaceableFiles),
                     [&](const char* f) { return name == f; });
}

std::string tempOf(const std::string& name) { return name + kNewSuffix; }

// Writes bytes to a new temporary file and flushes it.
void writeTemp(FileSystem& fs, DataFault& fault, const std::string& temp, const std::string& like,
               const std::vector<uint8_t>& bytes) {
  int error = 0;
  auto f = fs.open(temp, OpenMode::CreateOrTruncate, &error);
  if (!f) raiseDataError(fault, temp, "create", error);
  if (int e = f->writeAt(0, bytes.data(), bytes.size())) raiseDataError(fault, temp, "write", e);
  // The bytes must be on disk before the caller renames the file over the old one, or a crash
  // could leave the real name on unwritten contents.
  if (int e = f->sync()) raiseDataError(fault, temp, "flush", e);
  if (fs.exists(like)) fs.copyPermissions(like, temp);  // best effort: keep the sysop's modes
}

void syncDir(FileSystem& fs, DataFault& fault) {
  if (int e = fs.syncDirectory()) raiseDataError(fault, ".", "flush", e);
}

// Removes what a failed first phase left; errors here are ignored (the next start-up
// removes leftovers too).
void discardTemps(FileSystem& fs, const std::vector<std::string>& temps) {
  for (const auto& t : temps) fs.remove(t);
}

// Cuts at LF, drops one CR before it and keeps a last line that has no LF. "END\r\n" and "END"
// both give END, but "END\r" keeps its CR, so a marker cut there counts as incomplete.
std::vector<std::string> splitLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string cur;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      lines.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(static_cast<char>(b));
    }
  }
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace

// Works in two phases split by the flushed marker. Up to that point no old file has been touched
// and a DataError is undone by deleting the temporaries; afterwards the only way is forward, and
// recoverInterruptedSave makes the renames still missing. An empty set writes nothing, not even a
// marker.
void commitImages(FileSystem& fs, DataFault& fault, const std::vector<TableImage>& images) {
  if (images.empty()) return;
  std::vector<std::string> temps;
  std::string marker = std::string(kMarkerHeader) + "\r\n";
  try {
    for (const auto& img : images) {
      // Listed before the write, so that a temporary left half written is deleted too.
      temps.push_back(tempOf(img.name));
      writeTemp(fs, fault, temps.back(), img.name, img.bytes);
      marker += img.name + "\r\n";
    }
    marker += std::string(kMarkerEnd) + "\r\n";
    writeTemp(fs, fault, kSaveMarkerFile, "", std::vector<uint8_t>(marker.begin(), marker.end()));
    // Makes the directory entries of the temporaries and the marker durable before the first
    // rename, so no table is replaced while the marker could still be lost.
    syncDir(fs, fault);
  } catch (const DataError&) {
    temps.push_back(kSaveMarkerFile);
    discardTemps(fs, temps);
    throw;
  }
  // From here on the set is committed: a failure leaves the marker for the next start-up.
  for (const auto& img : images)
    if (int e = fs.rename(tempOf(img.name), img.name)) raiseDataError(fault, img.name, "rename", e);
  // The renames must be durable before the marker goes. If its removal reached the disk first, a
  // crash could leave old and new tables mixed with no marker to finish the set.
  syncDir(fs, fault);
  if (int e = fs.remove(kSaveMarkerFile)) raiseDataError(fault, kSaveMarkerFile, "remove", e);
  syncDir(fs, fault);
}

void replaceFileWhole(FileSystem& fs, DataFault& fault, const std::string& name, const std::vector<uint8_t>& bytes,
                      const std::string& tempName) {
  std::string temp = tempName.empty() ? tempOf(name) : tempName;
  try {
    writeTemp(fs, fault, temp, name, bytes);
  } catch (const DataError&) {
    fs.remove(temp);
    throw;
  }
  // A single file needs no marker: until this one rename succeeds the old file stands, and a
  // failure costs only the temporary.
  if (int e = fs.rename(temp, name)) {
    fs.remove(temp);
    raiseDataError(fault, name, "rename", e);
  }
  syncDir(fs, fault);
}

SaveRecovery recoverInterruptedSave(FileSystem& fs, DataFault& fault) {
  SaveRecovery result = SaveRecovery::Nothing;
  if (fs.exists(kSaveMarkerFile)) {
    auto bytes = readWholeFile(fs, fault, kSaveMarkerFile);
    auto lines = splitLines(bytes ? *bytes : std::vector<uint8_t>{});
    bool complete = lines.size() >= 2 && lines.front() == kMarkerHeader && lines.back() == kMarkerEnd;
    if (complete) {
      // Names lie between the first and last lines: with a header, two names and END, the size is
      // 4 and i takes 1 and 2.
      for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& name = lines[i];
        if (!isReplaceable(name)) continue;  // defensive: a marker names only table files
        // A name without a temporary was already renamed before the crash. Skipping it lets the
        // recovery itself be interrupted and run again.
        if (fs.exists(tempOf(name)))
          if (int e = fs.rename(tempOf(name), name)) raiseDataError(fault, name, "rename", e);
      }
      result = SaveRecovery::Completed;
    } else {
      // commitImages flushes the whole marker before it renames anything, so behind an incomplete
      // one the old tables still stand.
      result = SaveRecovery::Discarded;
    }
    syncDir(fs, fault);
  }
  // Leftovers of an unfinished first phase (or of a completed set): never used.
  for (const char* name : kReplaceableFiles) {
    std::string temp = tempOf(name);
    if (fs.exists(temp)) {
      if (int e = fs.remove(temp)) raiseDataError(fault, temp, "remove", e);
      if (result == SaveRecovery::Nothing) result = SaveRecovery::Discarded;
    }
  }
  // The marker goes last: after a crash in the steps above it is still there, and the next
  // start-up repeats them.
  if (fs.exists(kSaveMarkerFile))
    if (int e = fs.remove(kSaveMarkerFile)) raiseDataError(fault, kSaveMarkerFile, "remove", e);
  if (result != SaveRecovery::Nothing) syncDir(fs, fault);
  return result;
}

namespace {

template <LaidOutRecord R>
void putRecord(std::vector<uint8_t>& image, size_t n, const R& r) {
  // Record n fills the bytes from n * kSize up to (n + 1) * kSize. The image must already be that
  // long, because subspan does not check.
  encodeRecord(r, std::span<uint8_t>(image).subspan(n * R::kSize, R::kSize));
}

std::vector<uint8_t> currentBytes(DataFiles& files, const char* name) {
  auto bytes = readWholeFile(files.fs(), files.fault(), name);
  return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

}  // namespace

std::vector<TableImage> buildTableImages(DataFiles& files, const Universe& u, unsigned tables) {
  std::vector<TableImage> images;
  if (tables & kUsersTable) {
    auto image = currentBytes(files, kUsersFile);
    // Grows a short or missing file with zeros but never cuts a longer one. The extra record is
    // number 0, which the loop leaves alone.
    image.resize(std::max(image.size(), (kMaxPlayers + 1) * UserRecord::kSize), 0);
    for (int n = 1; n <= kMaxPlayers; ++n) putRecord(image, static_cast<size_t>(n), u.users[n]);
    images.push_back({kUsersFile, std::move(image)});
  }
  if (tables & kGeneralTable) {
    auto image = currentBytes(files, kGeneralFile);
    image.resize(std::max(image.size(), GeneralRecord::kSize), 0);
    putRecord(image, 0, u.general);
    images.push_back({kGeneralFile, std::move(image)});
  }
  if (tables & kSectorsTable) {
    auto image = currentBytes(files, kSectorsFile);
    // Must be taken before the resize, after which the image always holds record 0 and would never
    // look new.
    bool fresh = image.size() < SectorRecord::kSize;
    size_t records = static_cast<size_t>(u.numSectors) + 1;
    // An exact size, not a minimum: startUp derives the number of sectors from the file's length,
    // so 1000 sectors must give 1001 records and surplus ones are cut off.
    image.resize(records * SectorRecord::kSize, 0);
    if (fresh && !u.sectors.empty()) putRecord(image, 0, u.sectors[0]);
    for (size_t n = 1; n < records && n < u.sectors.size(); ++n) putRecord(image, n, u.sectors[n]);
    images.push_back({kSectorsFile, std::move(image)});
  }
  if (tables & kPlanetsTable) {
    auto image = currentBytes(files, kPlanetsFile);
    bool fresh = image.size() < PlanetRecord::kSize;
    image.resize(std::max(image.size(), (kMaxPlanets + 1) * PlanetRecord::kSize), 0);
    if (fresh) putRecord(image, 0, freePlanetRecord());
    for (int n = 1; n <= kMaxPlanets; ++n) putRecord(image, static_cast<size_t>(n), u.planets[n]);
    images.push_back({kPlanetsFile, std::move(image)});
  }
  if (tables & kTeamsTable) {
    std::vector<uint8_t> image(kMaxTeams * TeamRecord::kSize, 0);
    // Teams have no record 0 in the file: team 1 goes to slot 0 and team 30 to slot 29. The old
    // file is not read at all.
    for (int t = 1; t <= kMaxTeams; ++t) putRecord(image, static_cast<size_t>(t - 1), u.teams[t]);
    images.push_back({kTeamsFile, std::move(image)});
  }
  return images;
}

void saveTables(DataFiles& files, const Universe& u, unsigned tables) {
  if (files.dataFault()) return;
  commitImages(files.fs(), files.fault(), buildTableImages(files, u, tables));
}

bool saveAll(DoorConsole& console, DataFiles& files, const Universe& u) {
  auto closeAll = [&] {
    files.closePorts();
    files.closeStarbases();
    files.closeVaults();
    files.closeNews();
  };
  if (files.dataFault()) {
    closeAll();
    return false;
  }
  try {
    console.doorSetColor(2);
    console.doorWrite("Standby, Returning to bbs..");
    std::vector<TableImage> images;
    // Only builds images in memory. Nothing on disk changes until commitImages gets all five
    // tables as one set, so the dots up to teams come before the writing.
    auto add = [&](unsigned table) {
      auto one = buildTableImages(files, u, table);
      for (auto& img : one) images.push_back(std::move(img));
      console.doorWrite(".");
    };
    add(kUsersTable);
    add(kGeneralTable);
    files.closePorts();
    console.doorWrite(".");
    add(kSectorsTable);
    add(kPlanetsTable);
    add(kTeamsTable);
    commitImages(files.fs(), files.fault(), images);
    files.closeStarbases();
    console.doorWrite(".");
    files.closeVaults();
    console.doorWrite(".");
    files.closeNews();
    console.doorWriteLine(".");
    console.doorSetColor(console.state().defaultFore);
    return true;
  } catch (const DataError& e) {
    // The failure may come after some files were closed, so closePorts, for one, can run a second
    // time here.
    closeAll();
    console.doorWriteLine();
    console.doorSetColor(console.state().defaultFore);
    console.localWriteLine(e.message());
    return false;
  }
}

}  // namespace vx
