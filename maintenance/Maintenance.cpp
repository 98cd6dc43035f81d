/*
 * Runs the game's daily upkeep as one fixed sequence, driven by runMaintenance. Player, sector and
 * general records are changed in the shared Universe in memory, while ports, starbases and vaults
 * are read, changed and written back one at a time through DataFiles. Production, turns and
 * payoffs come before the count of living players; with fewer than three the run ends there,
 * without lottery, trimming, vault rent or the computer powers' turn. That last turn is started
 * through a session hook, which installMaintenanceHooks sets.
 */
#include "maintenance/Maintenance.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/Movement.h"
#include "holdings/Planets.h"
#include "maintenance/Forces.h"
#include "maintenance/Lottery.h"

namespace vx {

namespace {

using maint::numberColumn;
using maint::padRight;

constexpr int kLightGreen = 10;
constexpr int kBrightWhite = 15;
// Keeps ore, organics, equipment and fighter stocks well below the 32-bit limit of 2,147,483,647.
constexpr int64_t kStockCap = 1'500'000'000;
constexpr int64_t kStarbaseProductionCap = 2'500'000;
constexpr int kMinimumPlayers = 3;
constexpr int kCountedPlayers = 95;

void progress(DoorConsole& door, std::string_view title) { door.doorWriteLine(" \xFE " + std::string(title)); }

std::string num(int64_t v) { return decimalText(v); }

int32_t capStock(int64_t v) { return saturateToInt32(std::min(v, kStockCap)); }

// A rental or payoff line of the report: name, reason, amount.
void paymentLine(MaintenanceReport& report, const std::string& name, const std::string& reason, int64_t amount) {
  report.line(padRight(name, kReportNameWidth) + "  " + padRight(reason, kReportNameWidth) + "  " +
              numberColumn(amount, 8));
}

// One increase bank of a starbase: each 10 units become one unit of production, up to
// the production limit, where the units beyond it stay in the bank.
void drawBank(int32_t& production, int32_t& bank) {
  // With production 100 and a bank of 57, production becomes 105 and the 7 units too few for
  // another step stay in the bank.
  const int64_t raised = int64_t{production} + bank / 10;
  if (raised >= kStarbaseProductionCap) {
    // The bank pays only for the steps that fit under the limit. Production 2,499,990 with a bank
    // of 255 needs 10 steps to reach 2,500,000, so 100 units are spent and 155 remain.
    bank = saturateToInt32(int64_t{bank} + 10 * int64_t{production} - 10 * kStarbaseProductionCap);
    production = static_cast<int32_t>(kStarbaseProductionCap);
  } else {
    production = saturateToInt32(raised);
    bank = bank % 10;
  }
}

// A computer-run power's starbase banks half of each stock and sells a quarter of the
// rest at the base prices; its credits buy phasers.
void powerStarbaseTrade(StarbaseRecord& sb, const GeneralRecord& g) {
  auto bankHalf = [](int32_t& stock, int32_t& bank) {
    const int32_t half = stock / 2;
    bank = satAdd32(bank, half);
    stock -= half;
  };
  // Banking comes before selling, so the sale works on the remaining half: of 1000 ore, 500 go to
  // the bank, 125 are sold and 375 stay. produceStarbases has already drawn the banks by now, so
  // what is banked here raises production in the next run at the earliest.
  bankHalf(sb.ore, sb.oreInc);
  bankHalf(sb.org, sb.orgInc);
  bankHalf(sb.eqp, sb.eqpInc);
  auto sellQuarter = [&sb](int32_t& stock, int16_t price) {
    const int32_t quarter = stock / 4;
    stock -= quarter;
    sb.credits = satAdd32(sb.credits, int64_t{quarter} * price);
  };
  sellQuarter(sb.ore, g.buyBaseOre);
  sellQuarter(sb.org, g.buyBaseOrg);
  sellQuarter(sb.eqp, g.buyBaseEqp);
  if (sb.credits != 0) {
    const int32_t bought = sb.credits / 250;
    sb.phasers = satAdd32(sb.phasers, bought);
    sb.credits = saturateToInt32(int64_t{sb.credits} - int64_t{bought} * 125);
  }
}

// What a vault's contents cost in rent for a day (credits and pulsar bombs are free).
Real vaultRent(const VaultRecord& v) {
  // Summed in 64 bits, as a hundred 32-bit counts could overflow a 32-bit total.
  int64_t devices = 0;
  for (int d = 1; d <= 100; ++d) devices += v.storedDevices[d];
  Real rent = Real(v.fighters);
  rent += Real(15 * int64_t{v.mines});
  rent += Real(15 * int64_t{v.plasmaDevices});
  rent += Real(5 * int64_t{v.turns});
  rent += Real(15 * int64_t{v.genesisDevices});
  rent += Real(10 * int64_t{v.holds});
  // The three goods are added in 64 bits and divided as Real, so quarters of a credit are kept: 10
  // units in all cost 2.5.
  rent += Real(int64_t{v.eqp} + v.org + v.ore) / Real(4);
  rent += Real(15 * int64_t{v.transportPasses});
  rent += Real(250 * devices);
  return rent;
}

void clearNegativeCounts(VaultRecord& v) {
  for (int32_t* count : {&v.credits, &v.fighters, &v.mines, &v.plasmaDevices, &v.turns, &v.genesisDevices, &v.holds,
                         &v.eqp, &v.ore, &v.org, &v.transportPasses, &v.pulsarBombs})
    *count = std::max(*count, 0);
  for (int d = 1; d <= 100; ++d) v.storedDevices[d] = std::max(v.storedDevices[d], 0);
}

}  // namespace

int64_t killPayoff(int64_t kills, int32_t fighterCost, const Real& pct, const Real& multiplier) {
  if (kills <= 0) return 0;  // a count below zero (a damaged record) earns nothing, costs nothing
  // The price of the first 500 kills: a percentage of the fighter cost per kill, times 500. With
  // cost 100 and pct 10 a kill earns 10 and the block 5000.
  Real block = Real(fighterCost) * pct / Real(100) * Real(500);
  Real total;
  const Real floor = Real(5);
  // Each full block of 500 is paid at the current price, which is then scaled by multiplier
  // percent. With a first block of 5000 and multiplier 90, 1200 kills earn 5000 + 4500, and the
  // next block price is 4050.
  for (int64_t b = kills / 500; b > 0; --b) {
    total += block;
    block = block * multiplier / Real(100);
    // Once a block is worth less than 5 credits, the remaining full blocks are dropped. With a
    // multiplier below 100 this also keeps the loop short for huge kill counts.
    if (block < floor) break;
  }
  // The kills beyond the last full block are paid pro rata at the price reached by then. In the
  // example above, 200 kills at 4050 / 500 add 1620, for 11120 in all.
  total += block / Real(500) * Real(kills % 500);
  return total.round();
}

void giveTurns(GameContext& ctx, MaintenanceReport& report) {
  Universe& u = ctx.universe;
  report.section("Credit Accounts:", "Name                       Account   Interest",
                 "-------------------------  --------  --------");
  const Real rate = Real::fromDouble(0.05);
  for (int n = 1; n <= kMaxPlayers; ++n) {
    UserRecord& p = u.users[n];
    if (p.active == 0) continue;
    if (teamOf(u, n) != 0) p.daysOnTeam = satAdd16(p.daysOnTeam, 1);
    // Turns are set and not added, so unused turns do not carry over to the next day.
    p.turnsLeft = u.general.turnsPerDay;
    if (p.creditAccount != 0) {
      const int64_t interest = (Real(p.creditAccount) * rate).round();
      // The line is written before the interest is credited, so the Account column shows the
      // balance the interest was worked out on.
      report.line(padRight(ownerName(u, n), kReportNameWidth) + "  " + numberColumn(p.creditAccount, 8) + "  " +
                  numberColumn(interest, 8));
      p.creditAccount = satAdd32(p.creditAccount, interest);
    }
    p.credits = std::max(p.credits, 0);
    p.fighters = std::max(p.fighters, 0);
  }
}

void updatePorts(GameContext& ctx) {
  DataFiles& files = ctx.files;
  const int ports = files.portCount();
  auto produce = [](int32_t& stock, int32_t production) {
    // A port gains two days of production but holds at most ten. With production 100, a stock of
    // 300 grows to 500, 900 stops at 1000, and a stock already above 1000 is cut back to it.
    const int64_t grown = int64_t{stock} + 2 * int64_t{production};
    stock = saturateToInt32(std::min(grown, 10 * int64_t{production}));
  };
  for (int n = 1; n <= ports; ++n) {
    PortRecord port = files.readPort(n);
    produce(port.ore, port.oreProduction);
    produce(port.org, port.orgProduction);
    produce(port.eqp, port.eqpProduction);
    files.writePort(n, port);
  }
}

void payRentalsAndKills(GameContext& ctx, MaintenanceReport& report) {
  Universe& u = ctx.universe;
  const GeneralRecord& g = u.general;
  report.section("Cabal/Federation Kill Payoffs:", "Name                       Reason                     Amount  ",
                 "-------------------------  -------------------------  --------");
  // Program codes 201 to 299 mark fighters or mines under Federation control; ownerOf gives the
  // player number behind the code.
  auto rentedToFederation = [](int program) { return program > 200 && program < 300; };
  for (int s = 1; s <= u.numSectors; ++s) {
    const SectorRecord* sector = u.sectorAt(s);
    if (sector == nullptr) break;
    if (rentedToFederation(sector->fighterProgram)) {
      const int owner = ownerOf(sector->fighterProgram);
      // A tenth of the purchase price, with fractions cut off: 25 fighters at 99 credits give
      // 247.5, so 247 is paid.
      const int64_t fee = (Real(sector->fighters) * Real(g.fighterCost) / Real(10)).trunc();
      // The owner number is used as an index into the users, so the range must be checked first;
      // numbers outside it get no fee.
      if (owner >= 1 && owner <= kMaxCallers) {
        UserRecord& p = u.users[owner];
        p.credits = satAdd32(p.credits, fee);
        playerNews(ctx, owner, "The Federation paid you $" + num(fee) + " for rental of defense forces in sector " +
                                   num(s) + " .");
        paymentLine(report, ownerName(u, owner), "FTR Rental - Sec " + num(s), fee);
      }
    }
    if (rentedToFederation(sector->mineProgram)) {
      const int owner = ownerOf(sector->mineProgram);
      const int64_t fee = (Real(sector->mines) * Real(g.sectorMineCost) / Real(10)).trunc();
      if (owner >= 1 && owner <= kMaxCallers) {
        UserRecord& p = u.users[owner];
        p.credits = satAdd32(p.credits, fee);
        playerNews(ctx, owner, "The Federation paid you $" + num(fee) + " for rental of mines in sector " + num(s) +
                                   " .");
        paymentLine(report, ownerName(u, owner), "Mine Rental - Sec " + num(s), fee);
      }
    }
  }
  for (int n = 1; n <= kMaxPlayers; ++n) {
    UserRecord& p = u.users[n];
    if (p.active == 0 || p.sector == kDeadSector) continue;
    if (p.fedsDestroyed != 0) {
      // Each side pays for the other's losses: the Cabal rewards Federation kills at the fed
      // rates, and the Federation rewards Cabal kills below at the cabal rates.
      const int64_t pay = killPayoff(p.fedsDestroyed, g.fighterCost, g.fedKillPayoffPct.value(), g.fedKillMultiplier.value());
      p.credits = satAdd32(p.credits, pay);
      playerNews(ctx, n, "The Cabal gave you $" + num(pay) + " for killing federation ships.");
      paymentLine(report, ownerName(u, n), "Killing Federation", pay);
    }
    if (p.cabalDestroyed != 0) {
      const int64_t pay =
          killPayoff(p.cabalDestroyed, g.fighterCost, g.cabalKillPayoffPct.value(), g.cabalKillMultiplier.value());
      p.credits = satAdd32(p.credits, pay);
      playerNews(ctx, n, "The Federation gave you $" + num(pay) + " for killing Cabal ships.");
      paymentLine(report, ownerName(u, n), "Killing Cabal", pay);
    }
  }
}

void produceStarbases(GameContext& ctx) {
  const GeneralRecord& g = ctx.universe.general;
  DataFiles& files = ctx.files;
  for (int n = 1; n <= kMaxStarbases; ++n) {
    StarbaseRecord sb = files.readStarbase(n);
    if (sb.active == 0) continue;
    // The banks are drawn first, so the production they add already counts in today's stocks and
    // weapons.
    drawBank(sb.oreProduction, sb.oreInc);
    drawBank(sb.orgProduction, sb.orgInc);
    drawBank(sb.eqpProduction, sb.eqpInc);

    sb.ore = capStock(int64_t{sb.ore} + sb.oreProduction);
    sb.org = capStock(int64_t{sb.org} + sb.orgProduction);
    sb.eqp = capStock(int64_t{sb.eqp} + sb.eqpProduction);

    // Weapon output rests on a weighted sum of production: equipment counts in full, organics
    // half, ore a quarter. With equipment 4000, organics 2000 and ore 4000 it is 6000, which gives
    // 12 mines, 2400 fighters and 4 cloaks.
    const Real s = Real(sb.eqpProduction) + Real(sb.orgProduction) / Real(2) + Real(sb.oreProduction) / Real(4);
    const int64_t base = s.round();
    const int64_t doubled = 2 * base;
    sb.minesMadeToday = saturateToInt16(base / 500);
    sb.mines = satAdd16(sb.mines, sb.minesMadeToday);
    // This daily figure stops at the 16-bit limit of 32767, while the fighter stock below receives
    // the full output.
    sb.fightersMadeToday = saturateToInt16((s / Real::fromDouble(2.5)).round());
    sb.fighters = capStock(int64_t{sb.fighters} + (Real(doubled) / Real(5)).round());
    // Integer division drops the fraction and nothing carries it over, so a base with doubled at
    // 12000 never gets a pulsar at that output, however many days pass.
    sb.pulsars = satAdd16(sb.pulsars, doubled / 16000);
    sb.cloaks = satAdd16(sb.cloaks, doubled / 3000);
    sb.stuns = satAdd16(sb.stuns, doubled / 10000);
    sb.kryptons = satAdd16(sb.kryptons, doubled / 30000);
    sb.plasma = saturateToInt16(doubled / 10000);

    const std::string name = properCase(sb.name.str());
    // The limits are applied after the day's output is added. The surplus is lost, and the owner
    // is told each time a stock goes over, but not when it lands exactly on the limit.
    if (sb.cloaks > g.maxCloaks) {
      sb.cloaks = g.maxCloaks;
      playerNews(ctx, sb.owner, "Starbase " + name + " has reached max cloak capacity of " + num(g.maxCloaks) + ".");
    }
    if (sb.stuns > g.maxStuns) {
      sb.stuns = g.maxStuns;
      playerNews(ctx, sb.owner, "Starbase " + name + " has reached max stun capacity of " + num(g.maxStuns) + ".");
    }
    if (sb.mines > g.maxMines) {
      sb.mines = g.maxMines;
      playerNews(ctx, sb.owner, "Starbase " + name + " has reached max mine capacity of " + num(g.maxMines) + ".");
    }
    // The trade works on the stocks after today's production and must come before the write, which
    // stores both results together.
    if (sb.owner >= kRenegades && sb.owner <= kFederation) powerStarbaseTrade(sb, g);
    files.writeStarbase(n, sb);
  }
}

int countLivingPlayers(const Universe& u) {
  int count = 0;
  for (int n = 1; n <= kCountedPlayers; ++n)
    if (u.users[n].active != 0 && u.users[n].sector != kDeadSector) ++count;
  return count;
}

void tidySectors(Universe& u) {
  for (int s = 1; s <= u.numSectors; ++s)
    if (SectorRecord* sector = u.sectorAt(s)) tidySector(*sector);
}

void chargeVaults(GameContext& ctx) {
  DataFiles& files = ctx.files;
  Random& random = ctx.random;
  int64_t systemCredits = 0;  // taken from vaults 200..202 into 203
  for (int n = 1; n <= 255; ++n) {
    VaultRecord v = files.readVault(n);
    const Real rent = vaultRent(v);
    // Rent is added to the debt and not taken from the vault's credits. It is worked out before
    // the random additions below, so those are first charged in the next run.
    if (!rent.isZero()) v.rentDue.set(v.rentDue.value() + rent);
    if (n == kSalvagedCabalVault) {
      // The count is drawn once, at the start of the loop, and gives 0 to 24 devices.
      for (int k = random.below(25); k > 0; --k) {
        const int device = random.range(1, 53);
        v.storedDevices[device] = satAdd32(v.storedDevices[device], 1);
      }
    }
    if (n == kDonationsVault) {
      v.credits = satAdd32(v.credits, random.below(2500));
      v.fighters = satAdd32(v.fighters, random.below(50));
      v.mines = satAdd32(v.mines, random.below(5));
      v.plasmaDevices = satAdd32(v.plasmaDevices, random.below(1));
      v.genesisDevices = satAdd32(v.genesisDevices, random.below(5));
      v.holds = satAdd32(v.holds, random.below(10));
      v.eqp = satAdd32(v.eqp, random.below(200));
      v.ore = satAdd32(v.ore, random.below(200));
      v.org = satAdd32(v.org, random.below(200));
    }
    // Negative counts are cleared before the sweep below, so a vault with negative credits gives 0
    // instead of lowering the sum passed on.
    clearNegativeCounts(v);
    if (n >= kReclaimedVault && n <= kSalvagedCabalVault) {
      systemCredits += v.credits;
      v.credits = 0;
    }
    // This relies on the loop going upwards: the swept vaults have lower numbers, so their credits
    // are all collected by the time this vault is reached.
    if (n == kDonationsVault) v.credits = satAdd32(v.credits, systemCredits);
    files.writeVault(n, v);
  }
}

MaintenanceOutcome runMaintenance(GameContext& ctx) {
  DoorConsole& door = ctx.door;
  Universe& u = ctx.universe;
  MaintenanceReport report(ctx.files.fs(), ctx.files.fault());
  // Starts the report afresh before any step adds its section.
  report.rewrite();

  door.doorClearScreen();
  door.doorSetColor(kLightGreen);
  door.doorWriteLine("Running maintenance program");
  door.doorWriteLine(std::string(27, '-'));
  door.doorSetColor(kBrightWhite);

  progress(door, "Increasing Planets");
  producePlanets(ctx);

  progress(door, "Giving users their turns.");
  giveTurns(ctx, report);

  progress(door, "Updating ports");
  updatePorts(ctx);

  progress(door, "Paying users for Attack-cabal fighters");
  payRentalsAndKills(ctx, report);

  progress(door, "Starbases are producing");
  produceStarbases(ctx);

  progress(door, "Checking for an insufficient number of players");
  // The steps above have taken effect by now, so a run that stops here has still given out turns,
  // interest, payoffs and production. Lottery tickets are kept, as the drawing comes later.
  if (countLivingPlayers(u) < kMinimumPlayers) {
    door.doorWriteLine("Maintenance was aborted due to an insufficient number of players. The game");
    door.doorWriteLine("must have at least three or more players for maintenance to continue beyond");
    door.doorWriteLine("this point.");
    logLine(ctx.files, "Maintenance was aborted due to an insufficient number of players.");
    report.line();
    report.line("Maint abort due to insufficient players.");
    report.close();
    return MaintenanceOutcome::tooFewPlayers;
  }

  progress(door, "Lottery is being carried out");
  runLottery(ctx, report);

  progress(door, "Cutting the log file down to size");
  trimLog(ctx.files.fs(), ctx.files.fault());
  trimNews(ctx.files);

  progress(door, "Deleting old messages");
  trimMessages(ctx.files.fs(), ctx.files.fault(), ctx.clock.now());

  progress(door, "Sorting/Packing sector warp links");
  tidySectors(u);

  progress(door, "Updating vault charges");
  chargeVaults(ctx);

  if (u.general.autoRelinker != 0) {
    relinkSectors(ctx);
  } else {
    progress(door, "Auto-Relinker is DEACTIVATED.");
  }

  u.general.todaysSpecial = 0;
  // The report must be closed first, because the powers' turn appends its own part to the same
  // file. The donation vault it shares out was filled by chargeVaults above.
  report.close();
  // An unset hook skips the powers' turn, and the run still counts as completed.
  if (ctx.session.maintenance.moveForces) ctx.session.maintenance.moveForces(ctx);
  return MaintenanceOutcome::completed;
}

void installMaintenanceHooks(GameSession& session) {
  // The hook drops the outcome, so a caller that needs to know whether the run stopped early must
  // call runMaintenance directly.
  session.maintenance.runMaintenance = [](GameContext& ctx) { runMaintenance(ctx); };
  session.maintenance.moveForces = [](GameContext& ctx) { moveForces(ctx); };
}

}  // namespace vx
