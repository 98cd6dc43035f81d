#include "game/MainLoop.h"

#include "door/TextUtil.h"
#include "game/Autopilot.h"
#include "game/Combat.h"
#include "game/DamageControl.h"
#include "game/DeviceUse.h"
#include "game/Forces.h"
#include "game/Groups.h"
#include "game/Help.h"
#include "game/Login.h"
#include "game/MainLoopScreens.h"
#include "game/Movement.h"
#include "game/SectorDisplay.h"
#include "game/TitleScreens.h"
#include "game/Trading.h"

namespace vx {
namespace {

constexpr int kLinkStateColour = 3;
constexpr int kPromptColour = 14;
constexpr int kAnswerColour = 15;
constexpr int kHeadingColour = 11;
constexpr uint8_t kMainMenu = 14;
constexpr uint8_t kQuitMenu = 15;

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

void showInstructions(GameContext& ctx) { ctx.door.doorShowFile("VXINSTR"); }

// "Q": true when the player confirms.
bool confirmQuit(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kQuitMenu);
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Quit>");
  d.doorSetColor(kPromptColour);
  d.doorWrite("Are you sure (Y/N) ? ");
  d.doorSetColor(kAnswerColour);
  const std::string reply = d.doorReadLine();
  normalColour(ctx);
  return reply == "Y" || reply == "y";
}

// Commands whose rules live in the libraries built on the game, reached through the
// session's hooks (nothing happens while a hook is not installed).
void createPlanetCommand(GameContext& ctx) {
  if (ctx.session.holdings.createPlanet) ctx.session.holdings.createPlanet(ctx);
}
void landCommand(GameContext& ctx) {
  if (ctx.session.holdings.landOnPlanet) ctx.session.holdings.landOnPlanet(ctx);
}
void starbaseTransportCommand(GameContext& ctx) {
  if (!ctx.session.holdings.starbaseTransport) return;
  const uint16_t to = ctx.session.holdings.starbaseTransport(ctx, false);
  if (to != 0) ctx.session.currentSector = to;
}
void starbaseMaintenanceCommand(GameContext& ctx) {
  if (ctx.session.holdings.starbaseMaintenance) ctx.session.holdings.starbaseMaintenance(ctx);
}
void shipComputerCommand(GameContext& ctx) {
  if (ctx.session.institutions.shipComputer) ctx.session.institutions.shipComputer(ctx);
}
void teamCommand(GameContext& ctx) {
  if (ctx.session.comms.teamMenu) ctx.session.comms.teamMenu(ctx);
}

// Every letter of the prompt and the rule that carries it out. Rules not built yet have
// none and answer nothing.
constexpr std::array<CommandEntry, 24> kCommands{{
    {'A', attackCommand},       // attack a ship
    {'B', useDeviceCommand},    // use a device
    {'C', shipComputerCommand},  // ship computer
    {'D', minesCommand},        // leave or program sector mines
    {'E', nullptr},             // sysop editor (only with remoteEditor, or locally)
    {'F', fightersCommand},     // take or leave fighters
    {'G', battleGroupCommand},  // launch a scout or battle group
    {'H', damageControlCommand},  // damage control
    {'I', showPlayerInfo},      // player information
    {'J', createPlanetCommand},  // create a planet
    {'L', landCommand},         // land on a planet
    {'M', moveCommand},         // move to a sector
    {'O', nullptr},             // removed: nothing
    {'P', portCommand},         // dock at the port
    {'Q', nullptr},             // quit: the loop's own
    {'R', starbaseTransportCommand},  // starbase transporter (a returned sector becomes current)
    {'S', sensorScan},          // sensor scan
    {'T', teamCommand},         // team menu
    {'U', starbaseMaintenanceCommand},  // starbase maintenance
    {'V', recordMacroCommand},  // record the CTRL-N macro
    {'W', nullptr},             // plasma device
    {'Y', autopilotCommand},    // autopilot
    {'Z', showInstructions},    // the instructions file
    {'?', helpCommand},         // help menu
}};

// The words the prompt knows without listing them.
void hiddenWord(GameContext& ctx, const std::string& word) {
  DoorConsole& d = ctx.door;
  if (word == "VER") {
    showVersionScreen(d);
  } else if (word == "MEM") {
    memoryReport(ctx);
  } else if (word == "MAINT") {
    d.doorShowFile("MAINT.TXT");
  } else if (word == "ZELINKON") {
    d.link().linkOn();
    d.link().sendUniverseSize(static_cast<uint16_t>(ctx.universe.numSectors));
  } else if (word == "ZELINKRECORD") {
    d.link().recordLines();
  } else if (word == "ZELINKOFF") {
    d.link().linkOff();
  } else if (word == "GETINS") {
    d.link().sendFile("VXINSTR");
  }
}

bool editorAllowed(GameContext& ctx) { return ctx.universe.general.remoteEditor != 0 || ctx.door.state().localMode; }

}  // namespace

const std::array<CommandEntry, 24>& commandTable() { return kCommands; }

void discardStackedInput(DoorConsole& door) {
  door.state().typeAhead.clear();
  door.state().macroPlayback.clear();
}

void commandLoop(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  GameSession& session = ctx.session;
  session.endRequested = false;
  resumePlacement(ctx);
  while (!session.endRequested) {
    ctx.player().sector = session.currentSector;
    showCurrentSector(ctx);

    d.doorSetColor(kLinkStateColour);
    d.doorWriteLine(d.link().active() ? "[ZELINK is on]" : "[ZELINK is off]");
    if (d.link().active()) d.link().sendTime();  // the terminal's clock of the caller's time
    d.doorWriteLine();

    d.doorSetColor(kPromptColour);
    d.doorWrite("Main Command (?=Help) ? ");
    std::string reply;
    {
      MenuScope menu(d, kMainMenu);
      d.doorSetColor(kAnswerColour);
      reply = d.doorReadLine();
    }
    normalColour(ctx);

    const std::string upper = upperText(reply);
    if (upper.empty() || std::string_view(kCommandLetters).find(upper) == std::string_view::npos) discardStackedInput(d);
    hiddenWord(ctx, upper);

    bool quit = false;
    if (upper.size() == 1) {
      const char letter = upper[0];
      if (letter == 'Q') {
        quit = confirmQuit(ctx);
      } else {
        for (const CommandEntry& c : kCommands) {
          if (c.letter != letter || !c.run) continue;
          if (letter == 'E' && !editorAllowed(ctx)) continue;
          c.run(ctx);
        }
      }
    }
    d.doorWriteLine();
    if (quit || ctx.player().sector == kDeadSector) break;
  }
  if (ctx.player().sector != kDeadSector) bankExcessTurns(ctx);
  d.link().popMenu();
}

}  // namespace vx
