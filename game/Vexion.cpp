#include "game/Vexion.h"

#include <algorithm>

#include "data/Save.h"
#include "data/StartUp.h"
#include "data/StartUpScreen.h"
#include "door/ErrorReport.h"
#include "door/TextUtil.h"
#include "game/Login.h"
#include "game/TitleScreens.h"

namespace vx {

namespace {

// Seed from the date, the time and its hundredths, as the random source always was.
uint64_t clockSeed(const DateTime& t) {
  uint64_t seed = static_cast<uint64_t>(t.year);
  for (int part : {t.month, t.day, t.hour, t.minute, t.second, t.hundredths}) seed = seed * 100 + static_cast<uint64_t>(part);
  return seed;
}

}  // namespace

VexionProgram::VexionProgram(VexionPlatform& platform)
    : platform_(platform),
      door_(platform.door, platform.lines, platform.makeSerial),
      link_(door_.door()),
      files_(platform.fs) {}

VexionProgram::~VexionProgram() = default;

void VexionProgram::run(const std::vector<std::string>& args) {
  args_ = args;
  DoorConsole& door = door_.door();
  ExitStack& exits = platform_.door.exits;

  // The serial layer is made by the door start-up once it knows the driver; the text
  // utilities need no preparing. The local ANSI interpreter starts afresh.
  door.ansi().ansiInit();
  installErrorReport(exits, platform_.door.screen, platform_.door.clock, platform_.door.files, door_.state());
  session_.initialFreeMemory = platform_.memory.freeBytes();
  session_.starbaseReportOnDock = true;
  session_.planetReportOnLanding = true;

  door_.start("VEXION.CTL", args_);
  if (platform_.doorStarted) platform_.doorStarted(door_);

  DoorState& state = door_.state();
  state.statusTitle = "Vextrion";
  if (upperText(state.userFirstName + " " + state.userLastName) == "TALEN MORVIK") state.hexMode = true;
  random_.reseed(platform_.seed ? *platform_.seed : clockSeed(platform_.door.clock.now()));

  maintenanceRun_ = !args_.empty() && upperText(args_[0]) == "/M";
  gameHandler_ = exits.push([this] { gameExitHandler(); });
  state.pagerOn = false;
  state.defaultFore = kNormalColour;  // the game's normal colour, whatever FOREGROUND says

  showTitleScreen(door);
  loadUniverse();

  // The daily maintenance, which runs the computer-run forces after it.
  if (maintenanceRun_) {
    if (session_.maintenance.runMaintenance) {
      GameContext ctx = context();
      session_.maintenance.runMaintenance(ctx);
    }
    door.doorExit(0);
  }
  titleMenu();
}

GameContext VexionProgram::context() {
  return GameContext{door_.door(), *universe_, files_, random_, platform_.door.clock, session_};
}

void VexionProgram::loadUniverse() {
  DoorConsole& door = door_.door();
  // One program at a time works on a game directory.
  lock_ = lockGameDirectory(platform_.fs);
  if (!lock_.lock) {
    door.localWriteLine(lock_.inUse ? kGameInUseText : "Can't open VEXION.LCK.");
    door.doorExit(0);
  }
  universe_ = std::make_unique<Universe>();
  // The editor password a new GENERAL.VX gets is a setting (EDITORPASSWORD), with the
  // shipped default when the control file names none.
  std::string editorPassword = kDefaultEditorPassword;
  if (auto path = platform_.door.files.find(kControlFile)) {
    if (auto text = platform_.door.files.readAll(*path)) {
      std::string fromFile = parseGameKeys(*text).keys.editorPassword;
      if (!fromFile.empty()) editorPassword = fromFile;
    }
  }
  StartUpConsoleScreen screen(door);
  StartUpContext startUpContext{.fs = platform_.fs, .files = files_, .universe = *universe_, .random = random_,
                                .clock = platform_.door.clock, .screen = screen, .editorPassword = editorPassword,
                                .keys = {}, .createdUniverse = false, .dataChanged = false};
  if (!startUp(startUpContext)) door.doorExit(0);
  session_.dataLoaded = true;
  session_.dataChangedByStartUp = startUpContext.dataChanged;
  session_.maxSession = startUpContext.keys.maxSession;
  session_.waitTime = startUpContext.keys.waitTime;
  session_.groupGrants = startUpContext.keys.groupGrants;
}

void VexionProgram::reportDataError(const DataError& error) {
  session_.dataFault = true;
  door_.door().localWriteLine();
  door_.door().localWriteLine(error.message());
}

void VexionProgram::titleMenu() {
  DoorConsole& door = door_.door();
  for (;;) {
    showTitleMenuPrompt(door);
    const std::string answer = upperText(door.doorReadLine());
    door.doorSetColor(kNormalColour);
    if (answer == "R") {
      door.doorShowFile("VXinstr");
    } else if (answer == "ZELINKON") {
      door.link().linkOn();
    } else if (answer == "ZELINKOFF") {
      door.link().linkOff();
    } else if (answer == "E") {
      // Leaving from the title menu writes nothing back. What this very start-up
      // created or upgraded was already written as one set when it finished.
      platform_.door.exits.pop(gameHandler_);
      door.doorExit(0);
    } else if (answer == "P") {
      session_.playStopwatch.start(platform_.door.clock.now());
      GameContext ctx = context();
      playGame(ctx);
      if (!universe_->general.rankingsFile.str().empty() && session_.comms.rankPlayers) session_.comms.rankPlayers(ctx);
      door.doorExit(0);
    }
  }
}

void VexionProgram::gameExitHandler() {
  if (!session_.dataLoaded || !universe_) return;
  DoorConsole& door = door_.door();
  Universe& u = *universe_;
  GeneralRecord& general = u.general;
  const DateTime now = platform_.door.clock.now();
  if (!maintenanceRun_) {
    if (UserRecord* player = u.userAt(session_.currentPlayer); player && session_.currentPlayer >= 1 &&
                                                               player->sector != kDeadSector) {
      player->sector = session_.currentSector;
      const int used = player->minutesUsed + std::max<int>(0, door.doorMinutesUsed());
      player->minutesUsed = static_cast<uint8_t>(std::min(used, 255));
    }
    general.timesToday = static_cast<int16_t>(general.timesToday + 1);
    general.minutesToday = static_cast<int16_t>(general.minutesToday + session_.playStopwatch.minutesSince(now));
    if (general.statisticsEnabled) {
      showStatisticsBlock(door, ActivityStatistics{general.minutesToday, general.minutesTotal, general.timesToday,
                                                   general.timesTotal, general.daysActivated});
    }
  }
  // Return to the board: the tables are written back (nothing after a data fault).
  saveAll(door, files_, u);
  universe_.reset();
  session_.dataLoaded = false;
  platform_.door.screen.clearWindow();
}

}  // namespace vx
