/*
 * Prints a fixed list of figures about the running game, taken from the general record, the
 * sectors and the users. universeReport first counts ports and players, then writes each figure
 * through row, which pairs a label with a value in its own colour. It reads the universe through a
 * const reference and changes nothing in it.
 */
#include "comms/UniverseReport.h"

#include <cstdio>
#include <string>

#include "data/Real48.h"
#include "game/CombatCommon.h"

namespace vx {
namespace {

constexpr int kHeadingColour = 11;
constexpr int kLabelColour = 2;
constexpr int kValueColour = 15;
constexpr int kFirstTradingPort = 1;
constexpr int kLastTradingPort = 4999;

void row(DoorConsole& d, const std::string& label, const std::string& value) {
  d.doorSetColor(kLabelColour);
  d.doorWrite(label);
  d.doorSetColor(kValueColour);
  d.doorWriteLine(value);
}

// Counts and prices as the console writes 16-bit numbers; a number beyond that range
// (only a damaged record holds one) is written whole rather than wrapped.
std::string number(const DoorConsole& d, int64_t v) {
  if (v >= 0 && v <= 65535) return d.wordText(static_cast<uint16_t>(v));
  return d.longText(saturateToInt32(v));
}

}  // namespace

std::string killPayoffText(const DoorConsole& door, int32_t fighterCost, const Real& payoffPct, const Real& multiplier) {
  // The payoff is a percentage of the fighter price: a cost of 100 at 10 percent gives 10 credits.
  // The multiplier is what remains after each step, so 99 is shown as diminishing by 1.00.
  const Real payoff = Real(fighterCost) * payoffPct / Real(100);
  char diminishing[64];
  std::snprintf(diminishing, sizeof diminishing, "%2.2f", (Real(100) - multiplier).toDouble());
  return number(door, payoff.round()) + " credits/ftr (" + "diminishing by " + diminishing + " %/500 ftrs)";
}

void universeReport(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  const GeneralRecord& g = u.general;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Universe Specifics>");
  d.doorSetColor(kLabelColour);
  d.doorWriteLine();

  int ports = 0;
  for (int s = 1; s <= u.numSectors; ++s) {
    const int port = u.sectors[static_cast<size_t>(s)].port;
    // Ports are counted through the sectors that hold them. A port number outside 1 to 4999,
    // including 0, adds nothing.
    if (port >= kFirstTradingPort && port <= kLastTradingPort) ++ports;
  }
  int active = 0, alive = 0;
  for (int p = 1; p <= kFederation; ++p) {
    // Inactive records are skipped before the sector is looked at, so the alive count can never
    // exceed the active count.
    if (!u.users[p].active) continue;
    ++active;
    // A player in kDeadSector still counts as active, just not as alive.
    if (u.users[p].sector != kDeadSector) ++alive;
  }

  row(d, "Number of sectors............ ", number(d, u.numSectors));
  row(d, "Number of ports.............. ", number(d, ports));
  row(d, "Payoff for destroying cabal.. ",
      killPayoffText(d, g.fighterCost, g.cabalKillPayoffPct.value(), g.cabalKillMultiplier.value()));
  row(d, "Payoff for destroying feds... ",
      killPayoffText(d, g.fighterCost, g.fedKillPayoffPct.value(), g.fedKillMultiplier.value()));
  row(d, "Number of active players..... ", number(d, active));
  row(d, "Number of alive players...... ", number(d, alive));
  row(d, "Port SELL base prices........ ", "EQP: " + number(d, g.sellBaseEqp) + "  ORG: " + number(d, g.sellBaseOrg) +
                                               "  ORE: " + number(d, g.sellBaseOre));
  row(d, "Port BUY base prices......... ", "EQP: " + number(d, g.buyBaseEqp) + "  ORG: " + number(d, g.buyBaseOrg) +
                                               "  ORE: " + number(d, g.buyBaseOre));
  row(d, "Vextrion Version..... ", "7.6");
  normalColour(d);
}

}  // namespace vx
