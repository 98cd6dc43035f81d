#include "game/Vexion.h"

#include "door/ErrorReport.h"
#include "door/TextUtil.h"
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
    : platform_(platform), door_(platform.door, platform.lines, platform.makeSerial) {}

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
  door.doorSetColor(kNormalColour);

  showTitleScreen(door);

  // The universe is loaded here once the data store exists; nothing is loaded yet.

  if (maintenanceRun_) door.doorExit(0);
  titleMenu();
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
      // The link with the player's terminal is switched on here once it exists.
    } else if (answer == "ZELINKOFF") {
      door.link().linkOff();
    } else if (answer == "E") {
      // Leaving from the title menu writes nothing back, unless this very start-up
      // created or upgraded data that must not be lost.
      if (!session_.dataChangedByStartUp) platform_.door.exits.pop(gameHandler_);
      door.doorExit(0);
    } else if (answer == "P") {
      // Play begins with the login once players exist; until then the menu returns.
      continue;
    }
  }
}

void VexionProgram::gameExitHandler() {
  if (!session_.dataLoaded) return;
  // Writing the tables back comes with the data store.
}

}  // namespace vx
