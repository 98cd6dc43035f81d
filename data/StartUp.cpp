/*
 * Brings the game's data to a usable state before play: it finishes or drops an interrupted save,
 * refuses unconverted or damaged files, then opens or creates each file in turn, filling the
 * universe and the open data files held by the context. Order matters, since the general record is
 * checked before the control keys are used, the sector count decides how many ports are needed,
 * and the planets and powers are set up on top of users and sectors. Tables made or upgraded on
 * the way are marked in a bit mask and saved together near the end. A refusal shows its reason,
 * pauses and returns false.
 */
#include "data/StartUp.h"

#include <algorithm>
#include <cerrno>

#include "data/AuxFiles.h"
#include "data/CreatePowers.h"
#include "data/CreateUniverse.h"
#include "data/Save.h"
#include "data/TablesCheck.h"
#include "data/UpgradeData.h"

namespace vx {
namespace {

constexpr int kWhite = 15;
constexpr int kGreen = 2;
constexpr int kGrey = 7;

// Changes ASCII letters only, whatever the locale; other bytes pass through unchanged.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The entry of the directory called name, whatever its case.
std::optional<std::string> findCaseless(FileSystem& fs, std::string_view name) {
  // The exact spelling wins. Only without it is the directory searched, and then the first entry
  // that matches regardless of case is taken.
  if (fs.exists(std::string(name))) return std::string(name);
  const std::string want = upper(name);
  for (const std::string& entry : fs.list())
    if (upper(entry) == want) return entry;
  return std::nullopt;
}

// n must not be negative, as the cast would turn it into an enormous length.
std::string bells(int n) { return std::string(static_cast<size_t>(n), '\a'); }

// Records in a file that exists, from its size (the file's checks come first).
int recordsIn(DataFiles& files, const char* name, size_t recordSize) {
  DataFile f(files.fs(), files.fault(), name);
  f.open(false);
  // Whole division drops a partial record at the end. The count includes record 0, which callers
  // must take off themselves.
  return static_cast<int>(f.size() / static_cast<int64_t>(recordSize));
}

std::optional<std::string> readText(StartUpContext& ctx, const std::string& path) {
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(ctx.fs, ctx.files.fault(), path);
  // Nothing is not the same as an empty string: an empty file goes on to the parsers, while the
  // callers report nothing as a missing file.
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

// The port names for a port file that must hold at least `needed` ports; shows the
// refusal and gives nothing when the file is missing or too short.
std::optional<std::vector<std::string>> portNames(StartUpContext& ctx, int needed) {
  std::optional<std::string> path = findCaseless(ctx.fs, kPortNameFile);
  std::optional<std::string> text = path ? readText(ctx, *path) : std::nullopt;
  if (!text) {
    ctx.screen.writeLine(bells(6) + "Port name file, PORTNAME.TXT is missing! Loadup aborted!");
    ctx.clock.pauseMs(1000);
    return std::nullopt;
  }
  std::vector<std::string> names = portNamesFromText(*text);
  if (static_cast<int>(names.size()) < needed) {
    ctx.screen.writeLine(bells(6) + "Port name file, PORTNAME.TXT, holds " + std::to_string(names.size()) +
                         " names; " + std::to_string(needed) + " are needed! Loadup aborted!");
    ctx.clock.pauseMs(1000);
    return std::nullopt;
  }
  return names;
}

// Always returns false, so that startUp can show the message and stop in one return statement.
bool refuse(StartUpContext& ctx, std::string_view message, int bellCount, int waitMs) {
  ctx.screen.write(bells(bellCount));
  statusLine(ctx.screen, message);
  ctx.clock.pauseMs(waitMs);
  return false;
}

}  // namespace

// Leaves the colour green, so later text that needs another colour has to set it.
void statusLine(StartUpScreen& screen, std::string_view text) {
  screen.setColour(kWhite);
  screen.write(" \xFE ");
  screen.setColour(kGreen);
  screen.write(text);
  screen.writeLine();
}

// Looks only at the directory's names and returns the first refusal that fits, or an empty string
// when the start may go on. Entries are upper-cased before comparing, so the names given to has
// must be in capitals.
std::string conversionRefusal(const std::vector<std::string>& names) {
  auto has = [&](const char* name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return upper(n) == name; });
  };
  if (has("USERS.VX") && !has("USERS6.VX") && !has("USERS5.VX"))
    return "User file not converted! Run the LIFTA,LIFTB,LIFTC file converter programs!";
  // Must come before the next test, which is also true for USERS5.VX with USERS6.VX but would name
  // only the last converter.
  if (has("USERS5.VX") && has("USERS6.VX") && !has("USERS7.VX"))
    return "User file not converted! Run the LIFTB and LIFTC file converter programs!";
  if (has("USERS6.VX") && !has("USERS7.VX"))
    return "User file not converted! Run the LIFTC file converter program!";
  if (has("PLANETS.VX") && !has("PLANETS6.VX"))
    return "Planet file not converted! Run the LIFTB file converter program!";
  // The same order as for users: with STARBASE.VX and STARBA6.VX present, the test below would
  // match too and leave out LIFTB.
  if (has("STARBASE.VX") && has("STARBA6.VX") && !has("STARBA7.VX"))
    return "Starbase file not converted! Run the LIFTB and LIFTC file converter programs!";
  if (has("STARBA6.VX") && !has("STARBA7.VX"))
    return "Starbase file not converted! Run the LIFTC file converter program!";
  return {};
}

bool readControlFile(StartUpContext& ctx, int existingSectors) {
  std::optional<std::string> path = findCaseless(ctx.fs, kControlFile);
  std::optional<std::string> text = path ? readText(ctx, *path) : std::nullopt;
  if (!text) {
    ctx.screen.writeLine(bells(3) + "Configuration file, " + kControlFile + ", is missing!" + bells(3));
    ctx.clock.pauseMs(2000);
    return false;
  }
  // existingSectors is 0 when there is no sector file yet.
  ControlFileReading r = parseGameKeys(*text, existingSectors);
  if (!r.ok) {
    ctx.screen.writeLine(bells(5));
    ctx.screen.writeLine("Invalid Parameter, " + r.badLine);
    ctx.screen.writeLine(bells(5));
    ctx.clock.pauseMs(2000);
    return false;
  }
  // Reached only after a full, valid reading; on a failure the context keeps the keys it had.
  ctx.keys = r.keys;
  return true;
}

// Returns true when the game may run. A false return before the final save skips it, so the tables
// marked until then are not written by it. A DataError is not caught here and passes to the
// caller.
bool startUp(StartUpContext& ctx) {
  FileSystem& fs = ctx.fs;
  DataFiles& files = ctx.files;
  Universe& u = ctx.universe;
  StartUpScreen& screen = ctx.screen;
  unsigned changed = 0;  // tables to write back at the end

  // A save that a crash interrupted is completed or thrown away before anything else.
  recoverInterruptedSave(fs, files.fault());

  ctx.clock.pauseMs(1000);
  screen.setColour(kGrey);
  screen.clear();
  screen.write("Startup of Vextrion version ");
  screen.setColour(kGreen);
  screen.writeLine(kGameVersion);
  screen.setColour(kWhite);
  screen.write(std::string(80, '\xC4'));
  screen.gotoRow(4);

  // 1. Files of older releases must be converted first.
  const std::string refusal = conversionRefusal(fs.list());
  if (!refusal.empty()) return refuse(ctx, refusal, 9, 2000);

  // Broken files end the run here, before anything is written.
  const std::vector<std::string> faults = checkFileStructure(fs);
  if (!faults.empty()) {
    screen.write(bells(3));
    // Shows each fault found, not just the first, so that they can be dealt with together.
    for (const std::string& line : faults) statusLine(screen, line);
    ctx.clock.pauseMs(2000);
    return false;
  }

  // The universe on disk, when there is one, decides the number of sectors.
  const bool haveSectors = fs.exists(kSectorsFile);
  // Record 0 is not a sector: 1001 records mean 1000 sectors. The max keeps an empty file from
  // giving -1.
  const int existingSectors = haveSectors ? std::max(0, recordsIn(files, kSectorsFile, SectorRecord::kSize) - 1) : 0;

  // 2. Users.
  if (fs.exists(kUsersFile)) {
    statusLine(screen, "Opening user file.");
    loadUsers(files, u);
  } else {
    statusLine(screen, "Creating user file.");
    createUsers(files, u);
    changed |= kUsersTable;
  }

  // 3. General, and the game keys of the control file.
  const DateTime today = ctx.clock.now();
  if (fs.exists(kGeneralFile)) {
    statusLine(screen, "Opening general info file.");
  } else {
    statusLine(screen, "Creating general info file.");
    createGeneral(files, u, ctx.editorPassword, today);
    // With a new general file the control file is read here and again below, so a bad one stops
    // the start before loadGeneral.
    if (!readControlFile(ctx, existingSectors)) return false;
  }
  loadGeneral(files, u, today);
  if (std::optional<std::string> bad = checkDataVersion(u.general)) return refuse(ctx, *bad, 3, 2000);
  if (!readControlFile(ctx, existingSectors)) return false;
  // An existing sector file outranks the control file, so changing the key there does not resize a
  // universe already made.
  const int numSectors = haveSectors ? existingSectors : ctx.keys.numSectors;

  // 4. Ports.
  if (fs.exists(kPortsFile)) {
    statusLine(screen, "Opening port file.");
    files.openPorts();
  } else {
    statusLine(screen, "Creating port file.");
    // portNames has already shown the reason and paused when it gives nothing.
    std::optional<std::vector<std::string>> names = portNames(ctx, portsNeeded(numSectors));
    if (!names) return false;
    // Ports have no bit among the saved tables, so the save at the end does not cover them.
    files.createPorts(makePorts(*names, ctx.random));
  }

  // 5. Sectors. A new graph is written with the planets and powers, at the end.
  if (haveSectors) {
    statusLine(screen, "Opening sector file.");
    loadSectors(files, u);
  } else {
    statusLine(screen, "Creating sector file. (may take a while)");
    const int needed = portsNeeded(numSectors);
    // Needed because an existing port file skipped the check on names above and may be too short
    // for the new sectors.
    if (files.portCount() < needed) {
      screen.writeLine(bells(6) + "Port file, PORTS.VX, holds " + std::to_string(files.portCount()) + " ports; " +
                       std::to_string(needed) + " are needed! Loadup aborted!");
      ctx.clock.pauseMs(1000);
      return false;
    }
    u.sectors = makeSectors(numSectors, ctx.keys.deadEnd, ctx.random);
    // Must agree with the graph just made, as buildTableImages sizes the sector file by it.
    u.numSectors = numSectors;
    ctx.createdUniverse = true;
    changed |= kSectorsTable;
  }

  // 6. Planets and the computer-run powers (the file is written at the end).
  if (fs.exists(kPlanetsFile)) {
    statusLine(screen, "Opening planet file.");
    loadPlanets(files, u);
  } else {
    statusLine(screen, "Creating planet file.");
    u.planets.fill(freePlanetRecord());
    u.planets[0] = PlanetRecord{};
    setupPowers(u, ctx.keys.cabalBase, ctx.random);
    ctx.createdUniverse = true;
    // All four are saved as one set. If the planet file could appear alone, a crash would make the
    // next start take the opening branch and never run setupPowers.
    changed |= kPlanetsTable | kUsersTable | kGeneralTable | kSectorsTable;
  }

  // 7. Teams.
  if (fs.exists(kTeamsFile)) {
    statusLine(screen, "Opening team file.");
    loadTeams(files, u);
  } else {
    statusLine(screen, "Creating team file.");
    createTeams(files, u);
  }

  // 8. The log.
  statusLine(screen, "Opening log file.");
  openLog(fs, files.fault());

  // 9. Starbases.
  if (fs.exists(kStarbasesFile)) {
    statusLine(screen, "Opening starbase file.");
    files.openStarbases();
  } else {
    statusLine(screen, "Creating starbase file.");
    files.createStarbases();
  }

  // 10. Vaults.
  if (fs.exists(kVaultFile)) {
    statusLine(screen, "Opening vault file.");
    files.openVaults();
  } else {
    statusLine(screen, "Creating vault file.");
    files.createVaults();
  }

  // 11, 12. Player news and spy reports.
  statusLine(screen, fs.exists(kNewsFile) ? "Opening user news file." : "Creating user news file.");
  files.openNews();
  statusLine(screen, fs.exists(kSpyFile) ? "Opening spy file." : "Creating spy file.");
  files.openSpy();

  // 13. Older data versions.
  std::vector<std::string> rebuiltNames;
  // The two callbacks share rebuiltNames: the first fetches the names and returns false if there
  // are too few, the second builds the ports from them. The second therefore depends on the first
  // having succeeded.
  const UpgradeResult upgrade = upgradeData(
      u, files,
      [&] {
        std::optional<std::vector<std::string>> names = portNames(ctx, portsNeeded(u.numSectors));
        if (names) rebuiltNames = std::move(*names);
        return names.has_value();
      },
      [&] { files.replacePorts(makePorts(rebuiltNames, ctx.random)); });
  if (upgrade == UpgradeResult::Refused) return false;
  // The fallback text serves when checkDataVersion itself has no complaint about the record.
  if (upgrade == UpgradeResult::BadVersion) return refuse(ctx, checkDataVersion(u.general).value_or("GENERAL.VX: bad data version"), 3, 2000);
  if (upgrade == UpgradeResult::Upgraded) changed |= kAllTables;

  // What this start-up created or upgraded reaches the disk now, as one set.
  if (changed) saveTables(files, u, changed);
  // Set only once the save has gone through, since a DataError from saveTables would leave before
  // this line.
  ctx.dataChanged = changed != 0;

  // Numbers that cannot be used as indexes are reported; the editors repair them.
  const std::vector<std::string> warnings = indexWarnings(u, files);
  // Warnings do not stop the start: they are shown and the function still returns true.
  if (!warnings.empty()) {
    screen.setColour(14);
    for (const std::string& line : warnings) screen.writeLine(line);
  }

  // 14.
  screen.writeLine();
  ctx.clock.pauseMs(1000);
  return true;
}

}  // namespace vx
