// What every game rule works with: the console, the universe in memory, the data
// files, the random source, the clock, and the state of this session. Rules receive a
// GameContext and nothing else, so tests build one over a small universe with fakes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "data/Files.h"
#include "data/StartUpControl.h"
#include "data/Tables.h"
#include "door/DoorConsole.h"
#include "game/Stopwatch.h"
#include "platform/Clock.h"
#include "platform/Random.h"

namespace vx {

// The running totals of a mine volley and of armour, shared by movement, combat,
// fighters and mines, planets and starbase defences.
struct VolleyState {
  int32_t fightersLost = 0;
  int32_t holdsLost = 0;
  int32_t armourDeflected = 0;
  bool compact = false;  // the "dot" form of the volley output
  bool quiet = false;
};

struct GameContext;

// The message board, the newspaper, the rankings, the universe report and the team menu
// live in the communication library, which builds on the game. The game reaches them
// through these hooks, which the program installs; an empty hook does nothing.
struct CommsHooks {
  using Hook = std::function<void(GameContext&)>;
  Hook loginMail;         // new mail, after login and before the player's news
  Hook teamMenu;          // main-menu command T
  Hook sendMessage;       // ship computer S, dead player's S
  Hook readMail;          // ship computer R, dead player's R
  Hook newspaper;         // ship computer N: pages with "[C]ontinue,[S]top ? ", link screens 30, 31, ...
  Hook newspaperPlain;    // dead player's N: pages with "<More>"
  Hook rankPlayers;       // ship computer L, and the end of play when rankingsFile is set
  Hook rankPlayersPlain;  // dead player's L
  Hook universeReport;    // dead player's U; the ship computer brackets it in link screen 81
};

// Planets and starbases live in the holdings library, which builds on the game. The
// main loop reaches them through these hooks, which the program installs; an empty
// hook does nothing.
struct HoldingsHooks {
  using Hook = std::function<void(GameContext&)>;
  Hook createPlanet;  // main-menu command J
  Hook landOnPlanet;  // main-menu command L
  // The collapse of planet n once all its productions are 0 (the Pulsar Tube's bombs).
  std::function<void(GameContext&, int planet)> destroyPlanet;
  // Starbases: the maintenance menu (main-menu U, and on resuming inside a base), the
  // trading after docking at a starbase (command P), and the transport (main-menu R,
  // the Starbase Teleporter with the flag set), which gives the destination or 0.
  Hook starbaseMaintenance;
  Hook starbaseCommerce;
  std::function<uint16_t(GameContext&, bool teleporter)> starbaseTransport;
  // The invasion and the weapons of a starbase, reached from its maintenance menu.
  // invadeStarbase(n) is true when the player took starbase n (the menu then opens);
  // the others act on the base the menu holds (B, D, E, Z).
  std::function<bool(GameContext&, int starbase)> invadeStarbase;
  using BaseHook = std::function<void(GameContext&, int starbase, StarbaseRecord& base)>;
  BaseHook starbasePulsarBomb;
  BaseHook starbaseDefences;
  BaseHook starbasePlasma;
  BaseHook starbaseDeviceTransfer;
};

// The establishments and the ship computer live in the institutions library, which
// builds on the game. The main loop reaches them through these hooks, which the program
// installs; an empty hook does nothing.
struct InstitutionsHooks {
  using Hook = std::function<void(GameContext&)>;
  Hook shipComputer;  // main-menu command C
  Hook interstelMenu;  // the Interstel command menu; the Interstel link device opens it anywhere
};

// The daily maintenance and the computer-run forces live in the maintenance library,
// which builds on the game. A maintenance run reaches them through these hooks, which
// the program installs; an empty hook does nothing.
struct MaintenanceHooks {
  using Hook = std::function<void(GameContext&)>;
  Hook runMaintenance;  // the "/M" run; it calls moveForces itself
  Hook moveForces;      // the computer-run forces, after a daily run that was not aborted
};

// The state of one run of the game: who plays, where, and the flags the Parts share.
struct GameSession {
  int32_t initialFreeMemory = 0;
  bool dataLoaded = false;
  bool dataChangedByStartUp = false;  // the start-up created or upgraded a data file
  bool dataFault = false;             // a data-file I/O failure: nothing is written back

  int currentPlayer = 0;     // 0: nobody logged in
  uint16_t currentSector = 0;
  bool endRequested = false;  // the command loop ends after this command

  // Player preferences of the ship computer, both on at start.
  bool starbaseReportOnDock = false;
  bool planetReportOnLanding = false;

  bool onPlanet = false;          // landed (the emergency warp reads it)
  // The group prompt's hidden numbers (control-file settings) and the two flags they
  // arm for the rest of the run; Use Device reads the flags too.
  GroupGrantNumbers groupGrants;
  bool hiddenGrantFirst = false;
  bool hiddenGrantSecond = false;

  // The ship computer's excluded sectors, which route finding never passes (0 = none).
  std::array<uint16_t, 5> excludedSectors{};

  // The sector display's cache of the last sectors shown (30 slots, index 0..29 for
  // slots 1..30): the sector each holds (0 = empty) and its age.
  std::array<uint16_t, 30> displayCache{};
  std::array<uint16_t, 30> displayCacheAge{};

  // The play-window keys of the control file (MAXSESSION, WAITTIME); 0 = no limit.
  int maxSession = 0;
  int waitTime = 0;

  VolleyState volley;
  Stopwatch playStopwatch;

  CommsHooks comms;
  HoldingsHooks holdings;
  InstitutionsHooks institutions;
  MaintenanceHooks maintenance;
};

struct GameContext {
  DoorConsole& door;
  Universe& universe;
  DataFiles& files;
  Random& random;
  Clock& clock;
  GameSession& session;

  UserRecord& player() { return universe.users[session.currentPlayer]; }
};

}  // namespace vx
