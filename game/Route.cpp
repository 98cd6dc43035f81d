#include "game/Route.h"

#include <algorithm>
#include <array>
#include <optional>

#include "combat/Devices.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"

namespace vx {
namespace {

constexpr uint8_t kByWarp = 255;

bool isExcluded(std::span<const uint16_t> excluded, int sector) {
  for (uint16_t e : excluded)
    if (e != 0 && e == sector) return true;
  return false;
}

// A program-0 stack (code below 100) whose owner is neither the player nor on the
// player's team.
bool hostileGuard(const Universe& u, int player, int programCode) {
  return programCode < 100 && !sameTeam(u, ownerOf(programCode), player);
}

bool guardedAgainst(const Universe& u, int player, int sector) {
  const SectorRecord* s = u.sectorAt(sector);
  if (s == nullptr) return false;
  return (s->fighters > 0 && hostileGuard(u, player, s->fighterProgram)) ||
         (s->mines > 0 && hostileGuard(u, player, s->mineProgram));
}

}  // namespace

int workingSlot(const UserRecord& p, int code) {
  for (int s = kDeviceSlots; s >= 1; --s)
    if (p.deviceType[s] == code && p.deviceDamage[s] == 0) return s;
  return 0;
}

TransporterMap buildTransporterMap(const Universe& u, int player, uint16_t priceLimit, bool teleporter,
                                   const std::function<StarbaseRecord(int)>& readStarbase) {
  TransporterMap map;
  map.priceLimit = priceLimit;
  map.teleporter = teleporter;
  map.sendsFrom.assign(static_cast<size_t>(std::max(u.numSectors, 0)) + 1, 0);
  for (int n = 1; n <= u.numSectors; ++n) {
    const SectorRecord* s = u.sectorAt(n);
    if (s != nullptr && s->port == kFederationTransportPort) {
      map.federationSector = static_cast<uint16_t>(n);
      map.links.push_back({0, static_cast<uint16_t>(n), 0});
      break;
    }
  }
  std::array<std::optional<StarbaseRecord>, kMaxStarbases + 1> read;
  for (int n = 1; n <= u.numSectors; ++n) {
    const SectorRecord* s = u.sectorAt(n);
    if (s == nullptr) continue;
    const std::optional<int> base = starbaseOf(*s);  // only starbases 1..200 exist
    if (!base) continue;
    auto& record = read[static_cast<size_t>(*base)];
    if (!record) record = readStarbase(*base);
    const bool friendly = sameTeam(u, record->owner, player);
    if (friendly || record->transportPrice < kClosedTransportPrice) map.sendsFrom[static_cast<size_t>(n)] = 1;
    if (map.links.size() < static_cast<size_t>(kMaxStarbaseLinks))
      map.links.push_back({static_cast<uint8_t>(*base), static_cast<uint16_t>(n),
                           friendly ? uint16_t{0} : record->transportPrice});
  }
  return map;
}

TransporterMap playerTransporters(const Universe& u, DataFiles& files, int player) {
  const UserRecord* p = u.userAt(player);
  if (p == nullptr) return {};
  const int slot = workingSlot(*p, kSbAwareAutopilot);
  if (slot == 0 || p->deviceData[slot] == kAutopilotIgnored) return {};
  const bool teleporter = hasWorkingDevice(*p, kStarbaseTeleporter);
  const bool haveFile = files.starbases.isOpen();
  return buildTransporterMap(u, player, p->deviceData[slot], teleporter, [&](int n) {
    return haveFile ? files.readStarbase(n) : StarbaseRecord{};
  });
}

void RouteFinder::reach(int sector, int from, int level, uint8_t link) {
  const auto s = static_cast<size_t>(sector);
  predecessor_[s] = static_cast<uint16_t>(from);
  level_[s] = static_cast<uint8_t>(level);
  link_[s] = link;
  next_[s >> 6] |= uint64_t{1} << (s & 63);
}

void RouteFinder::transport(int from, int level) {
  for (const StarbaseLink& l : usable_)
    if (predecessor_[l.sector] == 0) reach(l.sector, from, level, l.starbase);
}

void RouteFinder::expand(const Universe& u, int sector, int level, std::span<const uint16_t> excluded,
                         const TransporterMap* transporters) {
  if (isExcluded(excluded, sector)) return;
  const SectorRecord& s = u.sectors[static_cast<size_t>(sector)];
  for (int k = 1; k <= 8; ++k) {
    const int w = s.warps[k];
    if (w != 0 && w <= numSectors_ && predecessor_[static_cast<size_t>(w)] == 0) reach(w, sector, level, kByWarp);
  }
  if (transporters == nullptr || transporters->links.empty()) return;
  if (transporters->sendsFrom[static_cast<size_t>(sector)] || sector == transporters->federationSector)
    transport(sector, level);
}

RouteResult RouteFinder::find(const Universe& u, int player, int from, int to, std::span<const uint16_t> excluded,
                              const TransporterMap* transporters) {
  RouteResult result;
  if (isExcluded(excluded, from) || isExcluded(excluded, to)) {
    result.outcome = RouteOutcome::excluded;
    return result;
  }
  // Only sectors the table holds take part; a warp beyond them leads nowhere.
  numSectors_ = std::min<int>(u.numSectors, static_cast<int>(u.sectors.size()) - 1);
  if (!u.isSector(from) || !u.isSector(to) || from > numSectors_ || to > numSectors_) {
    result.outcome = RouteOutcome::noRoute;
    return result;
  }
  if (transporters != nullptr && transporters->sendsFrom.size() < static_cast<size_t>(numSectors_) + 1)
    transporters = nullptr;  // a map made for another universe

  const auto size = static_cast<size_t>(numSectors_) + 1;
  predecessor_.assign(size, 0);
  level_.assign(size, 0);
  link_.assign(size, kByWarp);
  const size_t words = (size + 63) / 64;
  frontier_.assign(words, 0);
  next_.assign(words, 0);
  usable_.clear();
  if (transporters != nullptr) {
    for (const StarbaseLink& l : transporters->links)
      if (l.price <= transporters->priceLimit && l.price != kClosedTransportPrice && l.sector >= 1 &&
          l.sector <= numSectors_)
        usable_.push_back(l);
  }
  target_ = to;

  // The start counts as reached from a sector that does not exist.
  predecessor_[static_cast<size_t>(from)] = static_cast<uint16_t>(numSectors_ + 1);
  int level = 1;
  if (from != to) {
    expand(u, from, level, excluded, transporters);
    if (transporters != nullptr && transporters->teleporter) transport(from, level);
  }
  while (predecessor_[static_cast<size_t>(to)] == 0 && level < kMaxRouteHops) {
    ++level;
    frontier_.swap(next_);
    std::fill(next_.begin(), next_.end(), 0);
    bool any = false;
    for (size_t w = 0; w < words && predecessor_[static_cast<size_t>(to)] == 0; ++w) {
      uint64_t bits = frontier_[w];
      while (bits != 0) {
        any = true;
        const int bit = __builtin_ctzll(bits);
        bits &= bits - 1;
        expand(u, static_cast<int>(w * 64) + bit, level, excluded, transporters);
        // The first to reach a sector keeps it: once the destination is reached its
        // route cannot change, so the rest of the level is not needed.
        if (predecessor_[static_cast<size_t>(to)] != 0) break;
      }
    }
    if (!any) break;  // nothing left to expand: no deeper level can reach it
  }
  if (predecessor_[static_cast<size_t>(to)] == 0) {
    result.outcome = RouteOutcome::noRoute;
    return result;
  }

  const int hops = from == to ? 0 : level_[static_cast<size_t>(to)];
  result.outcome = RouteOutcome::found;
  result.route.assign(static_cast<size_t>(hops) + 1, 0);
  result.sectors.assign(static_cast<size_t>(hops) + 1, 0);
  result.route[0] = result.sectors[0] = static_cast<uint16_t>(from);
  int at = to;
  for (int k = hops; k >= 1; --k) {
    const uint8_t link = link_[static_cast<size_t>(at)];
    result.route[static_cast<size_t>(k)] =
        link == kByWarp ? static_cast<uint16_t>(at) : static_cast<uint16_t>(kRouteBaseEntry + link);
    result.sectors[static_cast<size_t>(k)] = static_cast<uint16_t>(at);
    if (guardedAgainst(u, player, at)) result.safe = false;
    at = predecessor_[static_cast<size_t>(at)];
  }
  return result;
}

RouteResult findRoute(GameContext& ctx, int from, int to) {
  const int player = ctx.session.currentPlayer;
  const TransporterMap transporters = playerTransporters(ctx.universe, ctx.files, player);
  RouteFinder finder;
  RouteResult r = finder.find(ctx.universe, player, from, to, ctx.session.excludedSectors,
                              transporters.links.empty() ? nullptr : &transporters);
  if (r.outcome == RouteOutcome::excluded) ctx.door.doorWriteLine("No solution.");
  if (r.outcome == RouteOutcome::noRoute) ctx.door.doorWriteLine("No Solution!!!!");
  return r;
}

std::string routeText(const Route& route) {
  std::string text;
  for (size_t k = 0; k < route.size(); ++k) {
    const uint16_t e = route[k];
    text += ' ';
    text += k > 0 && e >= kRouteBaseEntry ? "BASE" + decimalText(e - kRouteBaseEntry) : decimalText(e);
    text += " -";
  }
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace vx
