/*
 * Answers the player at a line prompt: a reply is upper-cased, matched to a command, and the
 * command writes its report through the door before the prompt comes back. Sectors and planets are
 * read from the universe in the context, while port and starbase records are fetched by number
 * from the game files as a report needs them. The session supplies the current player and sector,
 * and its five excluded sectors, which can be set here, also bound the search for the closest
 * port. Two reports cost a turn, taken once the input has been checked. The two settings commands
 * offer a remote menu first and fall back to typed prompts.
 */
#include "institutions/ShipComputer.h"

#include <cstdio>
#include <deque>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "data/RecordHelpers.h"
#include "data/Records.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/Login.h"
#include "game/MainLoop.h"
#include "game/Route.h"
#include "game/Trading.h"
#include "terminal/RemoteMenuBlock.h"

namespace vx {
namespace {

constexpr uint8_t kComputerMenu = 30;
constexpr int kComputerSystem = 2;  // systemDamage slot of the ship computer
constexpr int kHighestTradingPort = 4999;
// Replies found in this string leave the stacked input alone; computerMenu discards that input
// after others, among them "?", "G" and "MAPPER", which it handles itself.
constexpr const char* kComputerLetters = "ABCDEFILNOPQRSTUWXZ";

void normal(GameContext& ctx) { normalColour(ctx.door); }

// Leaves the given colour set, which is why callers follow it with normal() or another colour
// before writing on.
void colourLine(GameContext& ctx, int colour, std::string_view text) {
  ctx.door.doorSetColor(colour);
  ctx.door.doorWriteLine(text);
}

// Text wider than the column is returned whole, so a long number pushes the row to the right
// instead of losing digits. The left-aligned counterpart does cut: "ABCDE" at width 3 becomes
// "ABC".
std::string rightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string leftAligned(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

// The number value of a reply: leading blanks, an optional sign, then digits only;
// nothing otherwise. Long numbers saturate far beyond any sector or port number.
std::optional<long> numberOf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Catches an empty reply, one of blanks alone, and a sign with nothing after it; without this
  // test they would all read as 0.
  if (i == text.size()) return std::nullopt;
  long value = 0;
  constexpr long kCeiling = 1000000000L;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    if (value > kCeiling) value = kCeiling;
  }
  return negative ? -value : value;
}
// Text that is no number counts as 0, so callers must give 0 a harmless meaning: "any port" in the
// port report, out of range in the map, an empty slot in the excludes.
long numberOrZero(std::string_view text) { return numberOf(text).value_or(0); }

// The trading port of a sector (1..4999 and in the port file), or nothing.
std::optional<int> tradingPort(GameContext& ctx, const SectorRecord& s) {
  // Numbers above the limit include 10000 + n, which names starbase n and has no record among the
  // ports. They must be turned away here, before a caller reads the port file.
  if (s.port < 1 || s.port > kHighestTradingPort) return std::nullopt;
  return portOf(s, ctx.files.portCount());
}

// "It'll take one turn ..." and the turn itself; false (nothing paid) without turns.
bool payOneTurn(GameContext& ctx) {
  // The caller checks its input first and calls this last, so a mistyped sector or port costs
  // nothing. When it returns false the refusal has been written and the colour reset, and the
  // caller just returns.
  DoorConsole& d = ctx.door;
  d.doorWrite("It'll take one turn to gather the info.");
  // Held by reference, so the decrement below changes the player's own record and not a copy.
  UserRecord& p = ctx.player();
  if (p.turnsLeft <= 0) {
    d.doorWriteLine();
    colourLine(ctx, 12, "You have no turns left! Aborted!");
    normal(ctx);
    return false;
  }
  d.doorWriteLine(" One turn deducted.");
  --p.turnsLeft;
  d.doorSetColor(2);
  return true;
}

// Anything that is neither ore nor organics is taken as equipment, here and in the two functions
// that follow.
int32_t stockOf(const PortRecord& port, Product x) {
  return x == Product::ore ? port.ore : x == Product::organics ? port.org : port.eqp;
}
uint16_t cargoOf(const UserRecord& p, Product x) {
  return x == Product::ore ? p.cargoOre : x == Product::organics ? p.cargoOrg : p.cargoEqp;
}
// The computer reads a port as selling a good only by its class: 3 ore, 2 organics,
// 1 equipment.
bool classSells(const PortRecord& port, Product x) {
  // A class 2 port is therefore "Selling" organics and "Buying" ore and equipment. A class outside
  // 1..3 matches no good and shows all three as bought.
  return port.class_ == (x == Product::ore ? 3 : x == Product::organics ? 2 : 1);
}
// The order sets the rows of the single-port reports and the columns of the complete report, whose
// headings are fixed text in the same order: ore, organics, equipment. The labels share one width
// so that the status column lines up.
constexpr struct {
  Product product;
  const char* label;
} kGoods[] = {{Product::ore, "Ore....... "}, {Product::organics, "Organics.. "}, {Product::equipment, "Equipment. "}};

void commerceHeading(GameContext& ctx, const PortRecord& port) {
  ctx.door.doorWriteLine();
  colourLine(ctx, 14, "Commerce report for " + port.name.str() + ": " + dateText(ctx.clock) + " " + timeText(ctx.clock));
  ctx.door.doorWriteLine();
}

// Figures written as they are, whatever the hexadecimal mode says.
void plainLine(GameContext& ctx, const std::string& text) {
  // A reference to the door's own setting: it is switched off for this one write and then given
  // back its former value, since the player may have had it off already.
  bool& hex = ctx.door.state().hexMode;
  const bool was = hex;
  hex = false;
  ctx.door.doorWriteLine(text);
  hex = was;
}

void helpScreen(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  LinkScreen screen(d, 83);
  colourLine(ctx, 11, "<Help>");
  d.doorWriteLine();
  d.doorSetColor(15);
  for (const char* line :
       {"[A] Sector finder", "[B] Edit Preferences", "[C] Complete port report", "[D] Port information",
        "[E] Find forces", "[F] Find closest port", "[G] Greatest Warlords of all time", "[I] Sector information",
        "[L] Rank players", "[M] Generate Sector Map", "[N] Newspaper", "[P] Your planetary status",
        "[Q] Quit computer", "[R] Read mail", "[S] Send message", "[T] Team planetary status",
        "[U] Universe specifics", "[W] What happened since your last logon.", "[X] Set sector eXcludes",
        "[Z] Starbase listing"})
    d.doorWriteLine(line);
  normal(ctx);
}

// A hook nobody has installed tests false, and the command then does nothing.
void runHook(GameContext& ctx, const CommsHooks::Hook& hook) {
  if (hook) hook(ctx);
}

// One line of the planet and starbase lists.
std::string holdingLine(GameContext& ctx, const std::string& name, int sector, int32_t ore, int32_t org, int32_t eqp,
                        int32_t fighters, int32_t mines) {
  DoorConsole& d = ctx.door;
  std::string line = leftAligned(name.substr(0, 23), 25);
  line += rightAligned(sector > 0 ? d.wordText(static_cast<uint16_t>(sector)) : "???", 6);
  line += rightAligned(d.longText(ore), 9) + rightAligned(d.longText(org), 9) + rightAligned(d.longText(eqp), 9);
  line += rightAligned(d.longText(fighters), 10) + rightAligned(d.longText(mines), 7);
  return line;
}

// For each number 0..highest, the highest-numbered sector whose field names it (0: none).
template <typename F>
std::vector<int> sectorsNaming(const Universe& u, int highest, F field) {
  // One extra element lets a number be its own index; element 0 stays 0.
  std::vector<int> where(static_cast<size_t>(highest) + 1, 0);
  // A single pass over the sectors answers for all holdings at once, sparing the lists a search
  // per row. Going upward and overwriting is what makes the highest sector win: if sectors 12 and
  // 40 both name planet 3, element 3 ends as 40.
  for (int s = 1; s <= u.numSectors; ++s) {
    const SectorRecord* sector = u.sectorAt(s);
    if (!sector) break;
    const long n = field(*sector);
    // The range test also drops sectors that name nothing of this kind. For starbases the field is
    // the port number less the base, so port 10007 counts as 7 while port 12 gives a negative
    // number and is skipped.
    if (n >= 1 && n <= highest) where[static_cast<size_t>(n)] = s;
  }
  return where;
}

void planetList(GameContext& ctx, bool team) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  {
    // The inner block ends the link screen right after the heading, so the rows below are written
    // outside it.
    LinkScreen screen(d, team ? 18 : 17);
    colourLine(ctx, 11, "<Planetary Status>");
    d.doorSetColor(2);
    d.doorWriteLine();
    if (team) {
      d.doorWriteLine("Planet name              Sector      Ore      Org      Eqp  Fighters  Mines  O");
      d.doorWriteLine("=======================  ======  =======  =======  =======  ========  =====  =");
    } else {
      d.doorWriteLine("Planet name              Sector      Ore      Org      Eqp  Fighters  Mines");
      d.doorWriteLine("=======================  ======  =======  =======  =======  ========  =====");
    }
    d.doorSetColor(15);
  }
  const auto where = sectorsNaming(ctx.universe, kMaxPlanets, [](const SectorRecord& s) { return long{s.planet}; });
  for (int n = 1; n <= kMaxPlanets; ++n) {
    const PlanetRecord& planet = ctx.universe.planets[n];
    if (!planet.active) continue;
    // A planet's owner is not stored as such here but derived from its defence program; starbases
    // carry an owner field instead.
    const int owner = ownerOf(planet.defenseProgram);
    // The team list takes planets whose owner passes sameTeam with the player, the personal list
    // those of the player alone. The star added below falls under the "O" column and marks the
    // player's own among the team's.
    if (team ? !sameTeam(ctx.universe, owner, me) : owner != me) continue;
    std::string line = holdingLine(ctx, planet.name.str(), where[static_cast<size_t>(n)], planet.ore, planet.org,
                                   planet.eqp, planet.fighters, planet.mines);
    if (team && owner == me) line += "  *";
    d.doorWriteLine(line);
  }
  normal(ctx);
}

void whatHappened(GameContext& ctx) {
  colourLine(ctx, 11, "<What happened since your last logon>");
  normal(ctx);
  showPlayerNews(ctx, true);
}

// Replies of any other length are ignored, so a word never runs the command of its first letter.
// "?" and "G" also arrive here after computerMenu has dealt with them and end in the default case.
void runCommand(GameContext& ctx, const std::string& reply) {
  GameSession& s = ctx.session;
  if (reply.size() != 1) return;
  switch (reply[0]) {
    case 'A': sectorFinder(ctx); break;
    case 'B': setPreferences(ctx); break;
    case 'C': completePortReport(ctx); break;
    case 'D': portInformation(ctx); break;
    case 'E': findForces(ctx); break;
    case 'F': findClosestPort(ctx); break;
    case 'I': sectorInfo(ctx); break;
    case 'L': runHook(ctx, s.comms.rankPlayers); break;
    case 'N': runHook(ctx, s.comms.newspaper); break;
    case 'P': planetStatus(ctx); break;
    case 'R': runHook(ctx, s.comms.readMail); break;
    case 'S': runHook(ctx, s.comms.sendMessage); break;
    case 'T': teamPlanetStatus(ctx); break;
    // The braces are required: without them the later case labels would jump past the
    // initialisation of screen, which C++ forbids.
    case 'U': {
      LinkScreen screen(ctx.door, 81);
      runHook(ctx, s.comms.universeReport);
      break;
    }
    case 'W': whatHappened(ctx); break;
    case 'X': setExcludes(ctx); break;
    case 'Z': listTeamStarbases(ctx); break;
    default: break;  // "O" and "Q": nothing here
  }
}

}  // namespace

void computerMenu(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kComputerMenu);
  colourLine(ctx, 11, "<Computer>");
  normal(ctx);
  // Tested once, on entry, before the prompt loop starts.
  if (ctx.player().systemDamage[kComputerSystem] != 0) {
    colourLine(ctx, 12, "Computer damaged... Please see Damage Control from more information...");
    normal(ctx);
    return;
  }
  std::string reply;
  do {
    d.doorWriteLine();
    d.doorSetColor(14);
    d.doorWrite("Computer command (?=Help) ? ");
    d.doorSetColor(15);
    reply = upperText(d.doorReadLine());
    normal(ctx);
    if (reply == "?") helpScreen(ctx);
    if (reply == "G") hallOfFame(ctx);
    if (reply == "MAPPER") warpMap(ctx);
    // The empty reply needs its own test because find("") succeeds at position 0 and would pass
    // for a known letter.
    if (reply.empty() || std::string_view(kComputerLetters).find(reply) == std::string_view::npos)
      discardStackedInput(d);
    runCommand(ctx, reply);
  } while (reply != "Q");
}

void sectorFinder(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  colourLine(ctx, 11, "<Sector finder>");
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWrite("Sector number ? ");
  d.doorSetColor(15);
  const uint16_t target = d.doorReadWord();
  normal(ctx);
  // Zero is the way out of the prompt. The tests run from here to the route search, so findRoute
  // sees only a target from 1 to the last sector that differs from the current one.
  if (target == 0) {
    colourLine(ctx, 12, "<Abort>");
  } else if (target > ctx.universe.numSectors) {
    colourLine(ctx, 12, "Invalid sector number!");
  } else if (target == ctx.session.currentSector) {
    colourLine(ctx, 12, "You are in that sector!");
  } else {
    const RouteResult result = findRoute(ctx, ctx.session.currentSector, target);
    colourLine(ctx, 13,
               "The shortest path from sector " + d.wordText(ctx.session.currentSector) + " to sector " +
                   d.wordText(target) + " is:");
    d.doorSetColor(15);
    std::string line;
    if (result.found())
      for (uint16_t entry : result.route) line += " " + d.wordText(entry) + " -";
    if (!line.empty()) line.pop_back();
    d.doorWriteLine(line);
    normal(ctx);
    d.doorWriteLine();
    return;
  }
  normal(ctx);
}

void listTeamStarbases(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  {
    LinkScreen screen(d, 16);
    colourLine(ctx, 11, "<Starbase Listing>");
    d.doorSetColor(2);
    d.doorWriteLine();
    d.doorWriteLine("Starbase name            Sector      Ore      Org      Eqp  Fighters  Mines  O");
    d.doorWriteLine("=======================  ======  =======  =======  =======  ========  =====  =");
    d.doorSetColor(15);
  }
  // The starbases' places come from the sectors' port fields, gathered before the loop. The
  // records themselves are then read from the file one number at a time.
  const auto where = sectorsNaming(ctx.universe, kMaxStarbases,
                                   [](const SectorRecord& s) { return long{s.port} - kStarbasePortBase; });
  for (int n = 1; n <= kMaxStarbases; ++n) {
    const StarbaseRecord base = ctx.files.readStarbase(n);
    if (!base.active || !sameTeam(ctx.universe, base.owner, me)) continue;
    std::string line = holdingLine(ctx, base.name.str(), where[static_cast<size_t>(n)], base.ore, base.org, base.eqp,
                                   base.fighters, base.mines);
    if (base.owner == me) line += "  *";
    d.doorWriteLine(line);
  }
  normal(ctx);
}

void planetStatus(GameContext& ctx) { planetList(ctx, false); }
void teamPlanetStatus(GameContext& ctx) { planetList(ctx, true); }

void sectorInfo(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  colourLine(ctx, 11, "<Sector info>");
  d.doorSetColor(2);
  d.doorWriteLine();
  d.doorWrite("Get info on what sector ? ");
  d.doorSetColor(15);
  const uint16_t n = d.doorReadWord();
  normal(ctx);
  if (n == 0) {
    colourLine(ctx, 12, "<abort>");
    normal(ctx);
    return;
  }
  if (n > ctx.universe.numSectors) {
    colourLine(ctx, 12, "Invalid sector number !");
    normal(ctx);
    return;
  }
  const SectorRecord* at = ctx.universe.sectorAt(n);
  // The turn is charged after the number has proved valid but before the contents are looked at,
  // so "No information available." costs a turn too.
  if (!at || !payOneTurn(ctx)) return;
  const SectorRecord& s = *at;
  // The fighter count is tested first, so the owner in the fighter program matters only while
  // fighters are present. Fighters of someone outside the player's team hide both planet and port.
  const bool hostileFighters =
      s.fighters != 0 && !sameTeam(ctx.universe, ownerOf(s.fighterProgram), ctx.session.currentPlayer);
  if (hostileFighters || (s.planet == 0 && s.port == 0)) {
    d.doorWriteLine("No information available.");
  } else {
    if (const PlanetRecord* planet = ctx.universe.planetAt(s.planet)) d.doorWriteLine("Planet: " + planet->name.str());
    // A starbase's port number gets past the test for an empty sector but is no trading port, so
    // no port line is written for it.
    if (auto portNumber = tradingPort(ctx, s)) {
      const PortRecord port = ctx.files.readPort(*portNumber);
      d.doorWriteLine("Port: " + port.name.str() + ", selling " + std::string(portClassText(port.class_)));
    }
  }
  normal(ctx);
}

long findPort(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const std::string text = upperText(d.doorReadLine());
  if (text.empty()) return 0;
  // A reply that reads as a number is never tried as a name. It may be negative or far too large,
  // which is why portInformation checks the range.
  if (auto number = numberOf(text)) return *number;
  const int ports = ctx.files.portCount();
  // Both sides are upper-cased, so "sol" finds a port called "New Sol". Matches come in port
  // order, and a reply other than "Y" moves on to the next one.
  for (int n = 1; n <= ports; ++n) {
    const PortRecord port = ctx.files.readPort(n);
    if (upperText(port.name.str()).find(text) == std::string::npos) continue;
    d.doorWrite(properCase(port.name.str()) + " (Y/N) ? ");
    if (upperText(d.doorReadLine()) == "Y") return n;
  }
  // Reached both when no name matched and when every match was declined.
  d.doorWriteLine("NOT FOUND");
  return 0;
}

void portInformation(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  colourLine(ctx, 11, "<Port Information>");
  d.doorSetColor(2);
  d.doorWrite("Port name/number for report ? ");
  d.doorSetColor(15);
  const long n = findPort(ctx);
  normal(ctx);
  // Drops the 0 of an abandoned search as well as numbers outside the file. It has to come before
  // the turn is paid and before the number is narrowed to int.
  if (n < 1 || n > ctx.files.portCount()) return;
  if (!payOneTurn(ctx)) return;
  const PortRecord port = ctx.files.readPort(static_cast<int>(n));
  commerceHeading(ctx, port);
  d.doorSetColor(2);
  d.doorWriteLine(" Items     Status    # units  In holds");
  d.doorWriteLine(" =====     ======    =======  ========");
  d.doorSetColor(15);
  const UserRecord& p = ctx.player();
  for (const auto& good : kGoods) {
    char figures[48];
    // The quantity shown is the port's stock passed through scaleByHolds with the player's holds,
    // not the bare figure in the record. The casts make the arguments fit the format, which
    // snprintf cannot check.
    std::snprintf(figures, sizeof figures, "%9lld%9u",
                  static_cast<long long>(scaleByHolds(p.holds, stockOf(port, good.product))),
                  unsigned{cargoOf(p, good.product)});
    plainLine(ctx, std::string(good.label) + (classSells(port, good.product) ? "Selling" : "Buying ") + figures);
  }
  normal(ctx);
}

void completePortReport(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const int sectors = ctx.universe.numSectors;
  colourLine(ctx, 11, "<Complete port report>");
  normal(ctx);
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWrite("Find ports selling [1]-Equipment, [2]-Organics, or [3]-Ore (ENTER = ANY) ? ");
  d.doorSetColor(15);
  const std::string filterText = upperText(d.doorReadLine());
  if (filterText == "Q") {
    colourLine(ctx, 12, "<Abort>");
    normal(ctx);
    return;
  }
  // Compared with the port class below, so 2 keeps the ports that sell organics. Text that is no
  // number gives 0 and leaves the list unfiltered.
  const long filter = numberOrZero(filterText);  // 0: any port
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWrite("Start at what sector? (Enter)=FIRST: ");
  d.doorSetColor(15);
  int start = d.doorReadWord();
  // Bounds are moved into range here, not refused. The start is settled first because the end is
  // measured against it: with 500 sectors, start 600 and end 20 both become 500, and one sector is
  // looked at.
  if (start == 0) start = 1;
  if (start > sectors) start = sectors;
  d.doorSetColor(2);
  d.doorWrite("End at what sector? (Enter)=LAST: ");
  d.doorSetColor(15);
  int end = d.doorReadWord();
  if (end == 0) end = sectors;
  if (end < start) end = start;
  if (end > sectors) end = sectors;

  // The pages are numbered 30, 31, 32 and so on. They are opened and closed by hand because a page
  // ends in the middle of the loop, where a scoped screen would not fit.
  int screen = 30;
  d.link().beginScreen(screen);
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWriteLine("Sector  Port name             Price   Ore      Price   Org      Price   Eqp    ");
  d.doorWriteLine("------  --------------------  ------- -------  ------- -------  ------- -------");
  d.doorSetColor(15);
  const UserRecord& p = ctx.player();
  int listed = 0;
  // With a universe of no sectors the start has been lowered to 0, and the test for 1 keeps the
  // loop from running.
  for (int s = start; s >= 1 && s <= end; ++s) {
    const SectorRecord* at = ctx.universe.sectorAt(s);
    if (!at) break;
    auto portNumber = tradingPort(ctx, *at);
    if (!portNumber) continue;
    const PortRecord port = ctx.files.readPort(*portNumber);
    if (filter != 0 && port.class_ != filter) continue;
    std::string line = rightAligned(d.wordText(static_cast<uint16_t>(s)), 6) + "  " +
                       leftAligned(port.name.str(), 20) + "  ";
    bool first = true;
    for (const auto& good : kGoods) {
      if (!first) line += "  ";
      first = false;
      char price[32];
      std::snprintf(price, sizeof price, "%5.2f",
                    unitPrice(ctx.universe.general, port, good.product, p.holds).toDouble());
      // The letter gives the port's side of the trade: "S" where it sells the good, "B" where it
      // buys.
      line += std::string(classSells(port, good.product) ? "S " : "B ") + price + " " +
              rightAligned(d.longText(static_cast<int32_t>(scaleByHolds(p.holds, stockOf(port, good.product)))), 7);
    }
    d.doorWriteLine(line);
    // Counts rows written, not sectors passed, so filtered sectors do not shorten a page. The
    // screen is closed before the prompt.
    if (++listed % 23 != 0) continue;
    d.link().endScreen();
    d.doorSetColor(3);
    d.doorWrite("[C]ontinue, [S]top ? ");
    normal(ctx);
    const int key = d.doorGetKey();
    // Erase the prompt (bounded, in case the screen reports nothing sensible).
    for (int i = 0; i < 80 && d.screen().whereX() > 1; ++i) d.doorWrite("\b \b");
    // Returning directly is right here because this page's screen was already closed above; the
    // endScreen at the end belongs to the page opened after "Continue".
    if (key == 'S' || key == 's') return;
    d.link().beginScreen(++screen);
    d.doorSetColor(15);
  }
  normal(ctx);
  d.link().endScreen();
}

void findClosestPort(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  std::vector<uint8_t> seen;
  std::deque<std::pair<int, int>> queue;
  try {
    // Sector numbers index this directly, hence the extra element.
    seen.assign(static_cast<size_t>(u.numSectors) + 1, 0);
  } catch (const std::bad_alloc&) {
    colourLine(ctx, 12, "Insufficient memory");
    normal(ctx);
    return;
  }
  colourLine(ctx, 11, "<Find closest port>");
  // Slots holding 0 are empty. The sector the player is in is not put to this test, so the search
  // starts there even when it is excluded.
  const auto excluded = [&](int w) {
    for (uint16_t x : ctx.session.excludedSectors)
      if (x != 0 && x == w) return true;
    return false;
  };
  const int here = ctx.session.currentSector;
  if (u.isSector(here)) {
    seen[static_cast<size_t>(here)] = 1;
    queue.emplace_back(here, 0);
  }
  const UserRecord& p = ctx.player();
  // A breadth-first search: sectors leave the queue in order of distance, so ports are offered
  // nearest first. If sector 10 warps to 12 and 15, and 12 warps to 20, the order is 10 at 0, 12
  // and 15 at 1, then 20 at 2.
  while (!queue.empty()) {
    // Copied out of the queue, since pop_front destroys the element on the next line.
    const auto [s, distance] = queue.front();
    queue.pop_front();
    const SectorRecord& sector = *u.sectorAt(s);
    // Neighbours are queued before the port is looked at. Placed after the port test, this loop
    // would be skipped for sectors without a port and the search would end at them.
    for (int k = 1; k <= 8; ++k) {
      const int w = u.warpTarget(sector, k);
      if (w == 0 || seen[static_cast<size_t>(w)] || excluded(w)) continue;
      // Marked when queued, not when visited, so a sector reachable by several warps enters the
      // queue once, at its shortest distance.
      seen[static_cast<size_t>(w)] = 1;
      queue.emplace_back(w, distance + 1);
    }
    auto portNumber = tradingPort(ctx, sector);
    if (!portNumber) continue;
    const PortRecord port = ctx.files.readPort(*portNumber);
    d.doorWriteLine();
    colourLine(ctx, 2, "Sector: " + d.wordText(static_cast<uint16_t>(s)) + ", distance: " +
                           d.intText(static_cast<int16_t>(distance)));
    commerceHeading(ctx, port);
    d.doorSetColor(2);
    d.doorWriteLine(" Items     Status    Price  # units  In holds");
    d.doorWriteLine(" =====     ======    =====  =======  ========");
    d.doorSetColor(15);
    for (const auto& good : kGoods) {
      char figures[64];
      std::snprintf(figures, sizeof figures, "%8.2f%8lld%9u",
                    unitPrice(u.general, port, good.product, p.holds).toDouble(),
                    static_cast<long long>(scaleByHolds(p.holds, stockOf(port, good.product))),
                    unsigned{cargoOf(p, good.product)});
      plainLine(ctx, std::string(good.label) + (classSells(port, good.product) ? "Selling" : "Buying ") + figures);
    }
    d.doorWriteLine();
    d.doorSetColor(14);
    d.doorWrite("Continue (Y/N) ? ");
    const std::string reply = upperText(d.doorReadLine());
    // An empty line or any reply but "N" goes on to the next port.
    if (reply == "N") break;
  }
  normal(ctx);
}

void findForces(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const int me = ctx.session.currentPlayer;
  colourLine(ctx, 11, "<Find Forces>");
  d.doorSetColor(2);
  for (int n = 1; n <= ctx.universe.numSectors; ++n) {
    const SectorRecord* at = ctx.universe.sectorAt(n);
    if (!at) break;
    const SectorRecord& s = *at;
    // Compares the owner with the player alone, so the forces of team mates are not listed.
    // Fighters and mines are tested apart because one sector may hold those of different owners.
    const bool fighters = ownerOf(s.fighterProgram) == me;
    const bool mines = ownerOf(s.mineProgram) == me;
    if (!fighters && !mines) continue;
    d.doorSetColor(2);
    d.doorWrite("Sector " + d.wordText(static_cast<uint16_t>(n)) + ": ");
    d.doorSetColor(15);
    if (fighters) d.doorWrite(d.longText(s.fighters) + " fighters    ");
    if (mines) d.doorWrite(d.wordText(s.mines) + " mines");
    d.doorWriteLine();
  }
  normal(ctx);
}

void hallOfFame(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  colourLine(ctx, 11, "<Greatest Warlords of All Time>");
  normal(ctx);
  d.doorWriteLine();
  // Looked up first so that a missing file gives the message below.
  if (d.services().files.find("WARLORDS.TXT")) {
    d.doorShowFile("WARLORDS.TXT");
  } else {
    colourLine(ctx, 3, "No one has overcome the challenge!");
    normal(ctx);
  }
}

void warpMap(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  colourLine(ctx, 11, "<Vextrion Map>");
  normal(ctx);
  d.doorWriteLine();
  d.doorSetColor(2);
  d.doorWrite("Starting sector number [Enter = first] ? ");
  d.doorSetColor(15);
  const std::string first = d.doorReadLine();
  // Enter stands for the default, whereas text that is no number becomes 0 and fails the range
  // test below. Unlike the complete port report, the map refuses bad bounds and does not adjust
  // them.
  const long start = first.empty() ? 1 : numberOrZero(first);
  d.doorSetColor(2);
  d.doorWrite("Ending sector number [Enter = last] ? ");
  d.doorSetColor(15);
  const std::string last = d.doorReadLine();
  const long end = last.empty() ? u.numSectors : numberOrZero(last);
  normal(ctx);
  if (!(1 <= start && start <= end && end <= u.numSectors)) {
    colourLine(ctx, 12, "<Invalid>");
    normal(ctx);
    return;
  }
  d.doorSetColor(2);
  d.doorWrite("Display only sectors with ports (Y/N) ? ");
  d.doorSetColor(15);
  const bool portsOnly = upperText(d.doorReadLine()) == "Y";
  d.doorSetColor(2);
  d.doorWriteLine("Sect     1     2     3     4     5     6     7     8  Port                  ");
  d.doorWriteLine("----  ----  ----  ----  ----  ----  ----  ----  ----  ----------------------");
  d.doorSetColor(15);
  for (long n = start; n <= end; ++n) {
    const SectorRecord* at = u.sectorAt(n);
    if (!at) break;
    const SectorRecord& s = *at;
    auto portNumber = tradingPort(ctx, s);
    // Goes by trading ports, so a sector with a starbase is left out as well.
    if (portsOnly && !portNumber) continue;
    std::string line = rightAligned(d.wordText(static_cast<uint16_t>(n)), 4) + "  ";
    for (int k = 1; k <= 8; ++k) line += rightAligned(d.wordText(s.warps[k]), 4) + "  ";
    if (portNumber) line += leftAligned(ctx.files.readPort(*portNumber).name.str(), 22);
    d.doorWriteLine(line);
  }
  normal(ctx);
}

void setExcludes(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  auto& excluded = ctx.session.excludedSectors;
  colourLine(ctx, 11, "<Set eXcludes>");
  d.doorSetColor(15);
  uint16_t current[5];
  for (int k = 0; k < 5; ++k) current[k] = excluded[static_cast<size_t>(k)];
  // When the remote menu has been used, all five values are taken over in one go and the prompts
  // are skipped. Its fields count from 1, the session's slots from 0.
  if (d.link().remoteMenu(sectorExcludesMenu(current).bytes())) {
    for (int k = 1; k <= 5; ++k) excluded[static_cast<size_t>(k - 1)] = d.link().menuValue(k);
    return;
  }
  // Captures by reference, so each "L" shows the slots as they stand after the latest change.
  const auto list = [&] {
    d.doorWriteLine();
    for (int k = 1; k <= 5; ++k)
      d.doorWriteLine(d.intText(static_cast<int16_t>(k)) + ". " + d.wordText(excluded[static_cast<size_t>(k - 1)]));
    d.doorWriteLine();
  };
  list();
  std::string reply;
  do {
    d.doorSetColor(14);
    d.doorWrite("Set which exclude [1..5], [L] to list, [Q] to quit ? ");
    d.doorSetColor(15);
    reply = upperText(d.doorReadLine());
    if (reply == "L") {
      d.doorSetColor(15);
      list();
    }
    const long k = numberOrZero(reply);
    // In a do-while loop, continue jumps to the condition, so "Q", which reads as 0 here, still
    // ends the loop.
    if (k < 1 || k > 5) continue;
    d.doorSetColor(10);
    d.doorWrite("Exclude sector number ? ");
    d.doorSetColor(15);
    const long value = numberOrZero(d.doorReadLine());
    normal(ctx);
    // Anything out of range empties the slot. The test is made on the wide value because narrowing
    // first would turn 70000 into 4464, which could pass for a real sector.
    excluded[static_cast<size_t>(k - 1)] =
        value >= 0 && value <= ctx.universe.numSectors ? static_cast<uint16_t>(value) : 0;
  } while (reply != "Q");
}

std::string hexItemNumber(GameContext& ctx) {
  const DoorState& st = ctx.door.state();
  if (upperText(st.userFirstName + " " + st.userLastName) == "TALEN MORVIK")
    return std::to_string(ctx.random.range(4, 93));
  return "4";
}

void setPreferences(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  GameSession& s = ctx.session;
  DoorState& st = d.state();
  // Drawn once for the whole visit to this command, so the number shown by "L" is the one the loop
  // accepts. Drawn anew inside the loop, the two could differ.
  const std::string hexItem = hexItemNumber(ctx);
  colourLine(ctx, 11, "<Set Preferences>");
  normal(ctx);
  if (d.link().remoteMenu(preferencesMenu(s.starbaseReportOnDock, s.planetReportOnLanding, st.ansiEnabled,
                                          st.hexMode)
                              .bytes())) {
    // The bits stand in the order of the menu's arguments above: 1 docking report, 2 landing
    // report, 4 colour, 8 hexadecimal. A value of 5 switches the first and third on and the other
    // two off.
    const uint8_t bits = d.link().menuOptions();
    s.starbaseReportOnDock = bits & 1;
    s.planetReportOnLanding = bits & 2;
    st.ansiEnabled = bits & 4;
    st.hexMode = bits & 8;
    return;
  }
  // Writes the setting in its own colour, then returns to the colour of the labels for the next
  // row.
  const auto yesNo = [&](bool on, const char* no = "No") {
    d.doorSetColor(15);
    d.doorWriteLine(on ? "Yes" : no);
    d.doorSetColor(10);
  };
  std::string reply;
  do {
    d.doorWriteLine();
    d.doorSetColor(2);
    d.doorWrite("Preferences [1..4], [L]ist, [Q]uit ? ");
    d.doorSetColor(15);
    reply = upperText(d.doorReadLine());
    normal(ctx);
    if (reply == "L") {
      LinkScreen screen(d, 82);
      d.doorSetColor(10);
      d.doorWriteLine();
      d.doorWrite(" 1. Starbase report on Docking........ ");
      yesNo(s.starbaseReportOnDock);
      d.doorWrite(" 2. Planet report on landing.......... ");
      yesNo(s.planetReportOnLanding);
      d.doorWrite(" 3. Color Activated................... ");
      yesNo(st.ansiEnabled);
      // A one-digit number gets a leading blank so that its row lines up with the others when two
      // digits are drawn.
      d.doorWrite((hexItem.size() == 1 ? " " : "") + hexItem + ". Hex mode.......................... ");
      yesNo(st.hexMode, "NO");
    } else if (reply == "1") {
      s.starbaseReportOnDock = !s.starbaseReportOnDock;
      colourLine(ctx, 3, s.starbaseReportOnDock ? "Starbase report is ON." : "Starbase report is OFF.");
    } else if (reply == "2") {
      s.planetReportOnLanding = !s.planetReportOnLanding;
      colourLine(ctx, 3, s.planetReportOnLanding ? "Planetary report is ON." : "Planetary report is OFF.");
    } else if (reply == "3") {
      st.ansiEnabled = !st.ansiEnabled;
      colourLine(ctx, 3, st.ansiEnabled ? "Color is activated." : "Color is deactivated.");
    } else if (reply == hexItem) {
      st.hexMode = !st.hexMode;
      colourLine(ctx, 3, st.hexMode ? "Hexadecimal notation is activated." : "Hexadecimal notation is deactivated.");
    }
  } while (reply != "Q");
  normal(ctx);
}

void installShipComputerHooks(GameSession& session) { session.institutions.shipComputer = computerMenu; }

}  // namespace vx
