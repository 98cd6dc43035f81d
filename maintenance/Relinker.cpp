// The relinking of the daily run: a sector that no route from sector 1 reaches gets a
// two-way warp to a random sector with a free slot.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "data/AuxFiles.h"
#include "door/TextUtil.h"
#include "game/Route.h"
#include "maintenance/Maintenance.h"

namespace vx {

namespace {

constexpr int kSkippedSectors = 500;

int firstEmptySlot(const SectorRecord& s) {
  for (int k = 1; k <= 8; ++k)
    if (s.warps[k] == 0) return k;
  return 0;
}

// Links sector s, which no route reaches, to a random sector. Nothing is linked when no
// other sector has a free slot.
void linkSector(GameContext& ctx, int s, int sectors) {
  Universe& u = ctx.universe;
  SectorRecord& from = u.sectors[static_cast<size_t>(s)];
  int slot = firstEmptySlot(from);
  if (slot == 0) {
    // Slot 8 is given up: its neighbour forgets the way back.
    slot = 8;
    if (const int neighbour = u.warpTarget(from, 8); neighbour != 0) {
      SectorRecord& back = u.sectors[static_cast<size_t>(neighbour)];
      for (int k = 1; k <= 8; ++k)
        if (back.warps[k] == s) {
          back.warps[k] = 0;
          break;
        }
    }
  }
  // The draw below never ends unless some other sector it can pick has a free slot.
  bool anyFree = false;
  for (int y = 1; y <= sectors - 1 && !anyFree; ++y)
    anyFree = y != s && firstEmptySlot(u.sectors[static_cast<size_t>(y)]) != 0;
  if (!anyFree) return;
  int y = 0;
  do {
    y = ctx.random.below(sectors - 1) + 1;
  } while (y == s || firstEmptySlot(u.sectors[static_cast<size_t>(y)]) == 0);
  logLine(ctx.files, "    Linked sector #" + decimalText(s) + " to sector #" + decimalText(y));
  SectorRecord& to = u.sectors[static_cast<size_t>(y)];
  from.warps[slot] = static_cast<uint16_t>(y);
  to.warps[firstEmptySlot(to)] = static_cast<uint16_t>(s);
}

}  // namespace

void relinkSectors(GameContext& ctx) {
  Universe& u = ctx.universe;
  const int sectors = std::min<int>(u.numSectors, static_cast<int>(u.sectors.size()) - 1);
  if (sectors < 2) return;
  std::vector<uint8_t> checked(static_cast<size_t>(sectors) + 1, 0);
  for (int k = 0; k < kSkippedSectors; ++k) checked[static_cast<size_t>(ctx.random.below(sectors - 1) + 1)] = 1;

  KeySource& localKeys = ctx.door.services().keys;
  RouteFinder finder;
  std::optional<RouteIndex> index;  // made again after each new link
  bool rebuilding = false;
  for (int s = 2; s <= sectors; ++s) {
    if (localKeys.keyWaiting()) break;  // the sysop stops the check
    if (checked[static_cast<size_t>(s)] != 0) continue;
    ctx.door.doorWrite(" \xFE Checking Warps (at #" + decimalText(s) + ")\r");
    if (!index) index.emplace(u);
    const RouteResult route = finder.find(u, 0, 1, s, {}, nullptr, &*index);
    if (route.found()) {
      for (uint16_t c : route.sectors)
        if (c >= 1 && c <= sectors) checked[c] = 1;
      continue;
    }
    if (!rebuilding) {
      logLine(ctx.files, "Sector Re-builders at work.");
      rebuilding = true;
    }
    linkSector(ctx, s, sectors);
    index.reset();
  }
}

}  // namespace vx
