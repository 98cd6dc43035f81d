/*
 * Draws the lottery tickets that players hold and pays the prizes into their vaults. runLottery
 * has fillLotteryPool build one pool of numbered cells, then draws a cell from it for each ticket.
 * A hit is booked twice: in a count per prize and, through addLotteryPrize, in a copy of the
 * player's vault. The counts then drive the log, news and report lines and, priced by
 * lotteryPrizeValue, the day's total. A prize's kind decides how its amount is read, so both
 * switches must agree on it.
 */
#include "maintenance/Lottery.h"

#include "data/AuxFiles.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"

namespace vx {

namespace {

// Cell 0 is left out, so placing and drawing both work on cells 1 to 6499.
constexpr int kDrawnCells = kLotteryPoolCells - 1;

int drawCell(Random& random) { return random.below(kDrawnCells) + 1; }

}  // namespace

int64_t lotteryPrizeValue(int i, const GeneralRecord& g) {
  const LotteryPrize& p = lotteryPrize(i);
  switch (p.kind) {
    case PrizeKind::fighters:
      return int64_t{p.amount} * g.fighterCost;
    case PrizeKind::holds:
      return int64_t{p.amount} * g.cargoHoldCost;
    case PrizeKind::device:
      // For a device, amount is an index and not a quantity: amount 15 reads devicePrices[15], the
      // price of one device.
      return g.devicePrices[p.amount];
    case PrizeKind::genesis:
      return g.genesisCost;
    case PrizeKind::mine:
      return g.sectorMineCost;
    case PrizeKind::plasma:
      return g.plasmaDeviceCost;
    case PrizeKind::nothing:
      return 0;
  }
  return 0;
}

void addLotteryPrize(VaultRecord& v, int i) {
  const LotteryPrize& p = lotteryPrize(i);
  switch (p.kind) {
    case PrizeKind::fighters:
      v.fighters = satAdd32(v.fighters, p.amount);
      break;
    case PrizeKind::holds:
      v.holds = satAdd32(v.holds, p.amount);
      break;
    case PrizeKind::device:
      v.storedDevices[p.amount] = satAdd32(v.storedDevices[p.amount], 1);
      break;
    case PrizeKind::genesis:
      v.genesisDevices = satAdd32(v.genesisDevices, 1);
      break;
    case PrizeKind::mine:
      v.mines = satAdd32(v.mines, 1);
      break;
    case PrizeKind::plasma:
      v.plasmaDevices = satAdd32(v.plasmaDevices, 1);
      break;
    case PrizeKind::nothing:
      break;
  }
}

LotteryPool fillLotteryPool(Random& random) {
  LotteryPool pool{};
  for (int i = 1; i <= kLotteryPrizes; ++i) {
    for (int k = 0; k < lotteryPrizeCells(i); ++k) {
      // A taken cell is drawn again, so no prize overwrites another and each keeps its full share,
      // such as 6500 / 60 = 108 cells for prize 1. The whole table fills 272 of the 6499 cells, so
      // retries stay rare.
      int cell = drawCell(random);
      while (pool[static_cast<size_t>(cell)] != 0) cell = drawCell(random);
      pool[static_cast<size_t>(cell)] = static_cast<uint8_t>(i);
    }
  }
  return pool;
}

void runLottery(GameContext& ctx, MaintenanceReport& report) {
  Universe& u = ctx.universe;
  logLine(ctx.files, "Lottery drawings in progress");
  report.section("Lottery:", "Name                       Qt  Desc",
                 "-------------------------  --  -----------------------------------------");
  const LotteryPool pool = fillLotteryPool(ctx.random);
  int64_t total = 0;
  for (int player = 1; player <= kMaxCallers; ++player) {
    UserRecord& p = u.users[player];
    if (p.active == 0 || p.sector == kDeadSector || p.lotteryTickets <= 0) continue;
    VaultRecord vault = ctx.files.readVault(player);
    std::array<int, kLotteryPrizes + 1> won{};
    for (int t = 0; t < p.lotteryTickets; ++t) {
      // A draw leaves the pool unchanged, so two tickets can hit the same cell and both win.
      const int prize = pool[static_cast<size_t>(drawCell(ctx.random))];
      if (prize == 0) continue;
      ++won[static_cast<size_t>(prize)];
      addLotteryPrize(vault, prize);
    }
    const std::string name = ownerName(u, player);
    bool sentToVault = false;
    for (int i = 1; i <= kLotteryPrizes; ++i) {
      const int n = won[static_cast<size_t>(i)];
      if (n == 0) continue;
      const std::string prize(lotteryPrize(i).name);
      const std::string times = n == 1 ? "!" : "! (" + decimalText(n) + " winnings)";
      logLine(ctx.files, "    " + name + " won " + prize + times);
      newsLine(ctx.files, player, "You won " + prize + times);
      report.line(maint::padRight(name, kReportNameWidth) + "  " + maint::numberColumn(n, 2) + "  " + prize);
      total += n * lotteryPrizeValue(i, u.general);
      if (i != kRemovedPrize) sentToVault = true;
    }
    if (sentToVault) newsLine(ctx.files, player, "Your winnings have been sent directly to your personal vault.");
    // All the player's winnings reach the file in this one write, which must come before
    // chargeVaults reads the vaults again later in the run.
    ctx.files.writeVault(player, vault);
    p.lotteryTickets = 0;
  }
  logLine(ctx.files, "    Total lottery prize value for today: " + decimalText(total) + " credits.");
}

}  // namespace vx
