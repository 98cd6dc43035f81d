/*
 * Finds the shortest route between two sectors over warps and, where the player's device allows
 * it, transporter hops. The transporter map is built first from the sector table and the starbase
 * records; RouteFinder::find then checks the ends, fixes the sector count and the affordable
 * links, and picks one of two searches. The forward search spreads level by level from the start,
 * while the two-ended one needs a RouteIndex and falls back to the forward search when the index
 * does not fit the warps. Both must apply the same tie rule, so a change to the order of expansion
 * in one has to be matched in the other. The work arrays belong to the finder and are prepared
 * again by each search.
 */
#include "game/Route.h"

#include <algorithm>
#include <array>
#include <optional>

#include "combat/Devices.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"

namespace vx {
namespace {

// Cannot clash with a transporter hop, whose link is a starbase number of 0 to 200.
constexpr uint8_t kByWarp = 255;

bool isExcluded(std::span<const uint16_t> excluded, int sector) {
  // Zero marks an unused slot of the list, so it is skipped rather than matched.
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
  // A sector outside the table counts as unguarded. Below, a stack's program is looked at only
  // when its count is above zero, so what an empty stack still holds in its program field does not
  // matter.
  if (s == nullptr) return false;
  return (s->fighters > 0 && hostileGuard(u, player, s->fighterProgram)) ||
         (s->mines > 0 && hostileGuard(u, player, s->mineProgram));
}

}  // namespace

int workingSlot(const UserRecord& p, int code) {
  // Slots are numbered from 1, which leaves 0 free to mean that no slot matched.
  for (int s = kDeviceSlots; s >= 1; --s)
    if (p.deviceType[s] == code && p.deviceDamage[s] == 0) return s;
  return 0;
}

TransporterMap buildTransporterMap(const Universe& u, int player, uint16_t priceLimit, bool teleporter,
                                   const std::function<StarbaseRecord(int)>& readStarbase) {
  TransporterMap map;
  map.priceLimit = priceLimit;
  map.teleporter = teleporter;
  // Indexed directly by sector number, hence the extra element for the unused sector 0; a negative
  // sector count is treated as zero.
  map.sendsFrom.assign(static_cast<size_t>(std::max(u.numSectors, 0)) + 1, 0);
  for (int n = 1; n <= u.numSectors; ++n) {
    const SectorRecord* s = u.sectorAt(n);
    if (s != nullptr && s->port == kFederationTransportPort) {
      map.federationSector = static_cast<uint16_t>(n);
      // Entered before the loop over the starbases, so the Federation's service comes first in the
      // list, with starbase number 0 and price 0. Only the lowest-numbered sector with the port
      // counts.
      map.links.push_back({0, static_cast<uint16_t>(n), 0});
      break;
    }
  }
  // Remembers each record by starbase number, so a number found in several sectors is still read
  // once.
  std::array<std::optional<StarbaseRecord>, kMaxStarbases + 1> read;
  for (int n = 1; n <= u.numSectors; ++n) {
    const SectorRecord* s = u.sectorAt(n);
    if (s == nullptr) continue;
    const std::optional<int> base = starbaseOf(*s);  // only starbases 1..200 exist
    if (!base) continue;
    auto& record = read[static_cast<size_t>(*base)];
    if (!record) record = readStarbase(*base);
    const bool friendly = sameTeam(u, record->owner, player);
    // A friendly starbase sends ships on whatever its price; another one does so only below the
    // closing price, so 63999 is open and 64000 is not.
    if (friendly || record->transportPrice < kClosedTransportPrice) map.sendsFrom[static_cast<size_t>(n)] = 1;
    if (map.sendsFrom[static_cast<size_t>(n)] || n == map.federationSector) map.senders.push_back(static_cast<uint16_t>(n));
    // The limit covers the Federation's entry too: with port 5 present, 199 starbases fit. Only
    // the link list is cut off; sendsFrom and senders go on recording later sectors.
    if (map.links.size() < static_cast<size_t>(kMaxStarbaseLinks))
      map.links.push_back({static_cast<uint8_t>(*base), static_cast<uint16_t>(n),
                           friendly ? uint16_t{0} : record->transportPrice});
  }
  // The Federation's sector is already in the list if the loop met a starbase there. Otherwise it
  // goes in at its sorted place: senders 4 and 9 with port 5 in sector 7 become 4, 7, 9. The
  // binary search relies on the loop having added sectors in ascending order.
  if (map.federationSector != 0 && !std::binary_search(map.senders.begin(), map.senders.end(), map.federationSector))
    map.senders.insert(std::lower_bound(map.senders.begin(), map.senders.end(), map.federationSector),
                       map.federationSector);
  return map;
}

// Packs all incoming lists into one array by a counting sort: count the warps into each sector,
// sum the counts into start offsets, then fill in the sources. Both passes must accept exactly the
// same warps, or the offsets no longer match the entries.
RouteIndex::RouteIndex(const Universe& u) {
  // Limited to the sectors the table really holds; its element 0 is not a sector, hence the minus
  // 1.
  numSectors_ = std::max(0, std::min<int>(u.numSectors, static_cast<int>(u.sectors.size()) - 1));
  const auto size = static_cast<size_t>(numSectors_) + 1;
  start_.assign(size + 1, 0);
  for (int s = 1; s <= numSectors_; ++s)
    for (int k = 1; k <= 8; ++k) {
      const int w = u.sectors[static_cast<size_t>(s)].warps[k];
      // Counted one place further on, so that the running sum turns counts into starts. With two
      // warps into sector 1 and one into sector 2, start_ ends as 0, 0, 2, 3: the list of sector 1
      // is entries 0 and 1, that of sector 2 is entry 2.
      if (w != 0 && w <= numSectors_) ++start_[static_cast<size_t>(w) + 1];
    }
  for (size_t v = 1; v <= size; ++v) start_[v] += start_[v - 1];
  from_.assign(start_[size], 0);
  // A separate write position per sector, so start_ keeps the beginnings that into() needs.
  std::vector<uint32_t> fill(start_.begin(), start_.end() - 1);
  for (int s = 1; s <= numSectors_; ++s)  // ascending, so every list is in order
    for (int k = 1; k <= 8; ++k) {
      const int w = u.sectors[static_cast<size_t>(s)].warps[k];
      if (w != 0 && w <= numSectors_) from_[fill[static_cast<size_t>(w)]++] = static_cast<uint16_t>(s);
    }
}

// The span points into from_, so it must not outlive the index.
std::span<const uint16_t> RouteIndex::into(int v) const {
  if (v < 1 || v > numSectors_) return {};
  const auto i = static_cast<size_t>(v);
  return std::span<const uint16_t>(from_).subspan(start_[i], start_[i + 1] - start_[i]);
}

TransporterMap playerTransporters(const Universe& u, DataFiles& files, int player) {
  const UserRecord* p = u.userAt(player);
  if (p == nullptr) return {};
  const int slot = workingSlot(*p, kSbAwareAutopilot);
  // An empty map is the sign for no transporters: findRoute passes a null pointer when the links
  // are empty.
  if (slot == 0 || p->deviceData[slot] == kAutopilotIgnored) return {};
  const bool teleporter = hasWorkingDevice(*p, kStarbaseTeleporter);
  const bool haveFile = files.starbases.isOpen();
  return buildTransporterMap(u, player, p->deviceData[slot], teleporter, [&](int n) {
    return haveFile ? files.readStarbase(n) : StarbaseRecord{};
  });
}

// Sets the bit in both reached_ and next_, so the sector is also queued for expansion at the
// following level. Sector 70, for example, is bit 6 of word 1. An earlier node would be
// overwritten, so callers test reached() first.
void RouteFinder::reach(int sector, int from, int level, uint8_t link) {
  const auto s = static_cast<size_t>(sector);
  nodes_[s] = {static_cast<uint16_t>(from), static_cast<uint8_t>(level), link};
  const uint64_t bit = uint64_t{1} << (s & 63);
  reached_[s >> 6] |= bit;
  next_[s >> 6] |= bit;
}

// When two links lead to the same sector, the earlier one in usable_ is kept, because the sector
// then already counts as reached.
void RouteFinder::transport(int from, int level) {
  for (const StarbaseLink& l : usable_)
    if (!reached(l.sector)) reach(l.sector, from, level, l.starbase);
}

void RouteFinder::expand(const Universe& u, int sector, int level, std::span<const uint16_t> excluded,
                         const TransporterMap* transporters) {
  // An excluded sector may be reached, but nothing is reached from it, so no route passes through.
  if (isExcluded(excluded, sector)) return;
  const SectorRecord& s = u.sectors[static_cast<size_t>(sector)];
  // Warps go before transporters: a sector that both lead to is recorded as reached by warp.
  for (int k = 1; k <= 8; ++k) {
    const int w = s.warps[k];
    if (w != 0 && w <= numSectors_ && !reached(w)) reach(w, sector, level, kByWarp);
  }
  if (transporters == nullptr) return;
  if (transporters->sendsFrom[static_cast<size_t>(sector)] || sector == transporters->federationSector)
    transport(sector, level);
}

RouteResult RouteFinder::find(const Universe& u, int player, int from, int to, std::span<const uint16_t> excluded,
                              const TransporterMap* transporters, const RouteIndex* index) {
  RouteResult result;
  // Tested before the range check, so an excluded end is reported as excluded even if its number
  // is no valid sector.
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
  if (transporters != nullptr &&
      (transporters->links.empty() || transporters->sendsFrom.size() < static_cast<size_t>(numSectors_) + 1))
    transporters = nullptr;  // nothing to hop to, or a map made for another universe
  // Needs numSectors_ set above, since links beyond it are dropped. Both searches read usable_
  // afterwards.
  selectUsableLinks(transporters);
  // Equal ends go to the forward search, because the two-ended one notices a meeting only while
  // growing a level and would miss the one at hop 0.
  if (index != nullptr && index->numSectors() == numSectors_ && from != to)
    return findBothWays(u, player, from, to, excluded, transporters, *index);
  return findForward(u, player, from, to, excluded, transporters);
}

void RouteFinder::selectUsableLinks(const TransporterMap* transporters) {
  usable_.clear();
  if (transporters == nullptr) return;
  // The closing price is tested apart from the limit: with a limit of 64500, a price of 64000
  // would otherwise pass. The sector range matters because links index arrays sized by
  // numSectors_.
  for (const StarbaseLink& l : transporters->links)
    if (l.price <= transporters->priceLimit && l.price != kClosedTransportPrice && l.sector >= 1 &&
        l.sector <= numSectors_)
      usable_.push_back(l);
}

RouteResult RouteFinder::findForward(const Universe& u, int player, int from, int to,
                                     std::span<const uint16_t> excluded, const TransporterMap* transporters) {
  RouteResult result;
  const auto size = static_cast<size_t>(numSectors_) + 1;
  // Old nodes are left in place; clearing the reached_ bits is enough to make them invalid.
  if (nodes_.size() < size) nodes_.resize(size);  // read only where reached
  const size_t words = (size + 63) / 64;
  reached_.assign(words, 0);
  frontier_.assign(words, 0);
  next_.assign(words, 0);

  // The start counts as reached from a sector that does not exist, at level 0.
  reach(from, numSectors_ + 1, 0, kByWarp);
  // reach() has just queued the start as well, but it is expanded separately below, where the
  // teleporter also applies.
  next_[static_cast<size_t>(from) >> 6] &= ~(uint64_t{1} << (from & 63));  // never expanded again
  int level = 1;
  if (from != to) {
    expand(u, from, level, excluded, transporters);
    // Harmless after expand() has already used the transporters, since reached sectors are
    // skipped.
    if (transporters != nullptr && transporters->teleporter) transport(from, level);
  }
  // On entry, next_ holds the sectors one hop away. The last pass runs with level 18, which makes
  // that the longest route.
  while (!reached(to) && level < kMaxRouteHops) {
    ++level;
    frontier_.swap(next_);
    std::fill(next_.begin(), next_.end(), 0);
    bool any = false;
    for (size_t w = 0; w < words && !reached(to); ++w) {
      uint64_t bits = frontier_[w];
      while (bits != 0) {
        any = true;
        // Takes the lowest set bit first and then clears it, so sectors are expanded in ascending
        // order, which the tie rule depends on.
        const int bit = __builtin_ctzll(bits);
        bits &= bits - 1;
        expand(u, static_cast<int>(w * 64) + bit, level, excluded, transporters);
        // The first to reach a sector keeps it: once the destination is reached its
        // route cannot change, so the rest of the level is not needed.
        if (reached(to)) break;
      }
    }
    if (!any) break;  // nothing left to expand: no deeper level can reach it
  }
  if (!reached(to)) {
    result.outcome = RouteOutcome::noRoute;
    return result;
  }

  const int hops = from == to ? 0 : nodes_[static_cast<size_t>(to)].level;
  result.outcome = RouteOutcome::found;
  result.route.assign(static_cast<size_t>(hops) + 1, 0);
  result.sectors.assign(static_cast<size_t>(hops) + 1, 0);
  result.route[0] = result.sectors[0] = static_cast<uint16_t>(from);
  int at = to;
  for (int k = hops; k >= 1; --k) {
    const Node& node = nodes_[static_cast<size_t>(at)];
    // A hop to starbase 4 is stored as 10004, one by the Federation's service as 10000.
    result.route[static_cast<size_t>(k)] =
        node.link == kByWarp ? static_cast<uint16_t>(at) : static_cast<uint16_t>(kRouteBaseEntry + node.link);
    result.sectors[static_cast<size_t>(k)] = static_cast<uint16_t>(at);
    // The walk ends before the start, so forces in the start sector do not affect the flag.
    if (guardedAgainst(u, player, at)) result.safe = false;
    at = node.predecessor;
  }
  return result;
}

RouteResult RouteFinder::findBothWays(const Universe& u, int player, int from, int to,
                                      std::span<const uint16_t> excluded, const TransporterMap* transporters,
                                      const RouteIndex& index) {
  // Lies above every possible level (at most 18) yet differs from kUnseen. Such a sector is
  // therefore neither entered as new nor taken for a meeting point.
  constexpr uint8_t kBlocked = 254;  // an excluded sector: no route enters it
  const int n = numSectors_;
  const auto size = static_cast<size_t>(n) + 1;
  forward_.assign(size, kUnseen);
  backward_.assign(size, kUnseen);
  middle_.assign(size, kUnseen);
  entryLink_.assign(size, kUnseen);
  for (uint16_t e : excluded)
    if (e >= 1 && e <= n) forward_[e] = backward_[e] = middle_[e] = kBlocked;
  for (const StarbaseLink& l : usable_)
    if (entryLink_[l.sector] == kUnseen) entryLink_[l.sector] = l.starbase;  // the first entry hops there

  // Where a sector leads, and what leads into one.
  auto forwardOut = [&](int x, auto&& visit) {
    // Must describe the same hops as backwardIn below, seen from the other end; if one gains a
    // rule the other lacks, the two sides no longer agree on distances.
    const SectorRecord& s = u.sectors[static_cast<size_t>(x)];
    for (int k = 1; k <= 8; ++k) {
      const int w = s.warps[k];
      if (w != 0 && w <= n) visit(w);
    }
    if (transporters != nullptr &&
        (transporters->sendsFrom[static_cast<size_t>(x)] || x == transporters->federationSector ||
         (x == from && transporters->teleporter)))
      for (const StarbaseLink& l : usable_) visit(l.sector);
  };
  auto backwardIn = [&](int y, auto&& visit) {
    for (uint16_t x : index.into(y)) visit(x);
    // A sector with a usable link can be entered from every sender, and from the start with a
    // teleporter. The same sector may be visited twice, so the callbacks have to tolerate repeats.
    if (transporters != nullptr && entryLink_[static_cast<size_t>(y)] != kUnseen) {
      for (uint16_t x : transporters->senders)
        if (x >= 1 && x <= n) visit(x);
      if (transporters->teleporter) visit(from);
    }
  };

  // Levels grow from whichever end has the smaller frontier, until the two meet. When
  // they first meet after a levels from the start and b to the destination, the
  // shortest route has exactly a + b hops.
  forward_[static_cast<size_t>(from)] = 0;
  backward_[static_cast<size_t>(to)] = 0;
  forwardFrontier_.assign(1, static_cast<uint16_t>(from));
  backwardFrontier_.assign(1, static_cast<uint16_t>(to));
  int a = 0, b = 0;
  bool met = false;
  // A level is always finished, even after the sides have met. The later steps need all its
  // sectors to find the lowest-numbered predecessor, not just the first meeting point.
  while (!met && a + b < kMaxRouteHops && !forwardFrontier_.empty() && !backwardFrontier_.empty()) {
    grown_.clear();
    if (forwardFrontier_.size() <= backwardFrontier_.size()) {
      const auto level = static_cast<uint8_t>(++a);
      for (uint16_t x : forwardFrontier_)
        forwardOut(x, [&](int w) {
          // Turns away both sectors that already have a level and excluded ones.
          if (forward_[static_cast<size_t>(w)] != kUnseen) return;
          forward_[static_cast<size_t>(w)] = level;
          grown_.push_back(static_cast<uint16_t>(w));
          if (backward_[static_cast<size_t>(w)] < kBlocked) met = true;
        });
      forwardFrontier_.swap(grown_);
    } else {
      const auto level = static_cast<uint8_t>(++b);
      for (uint16_t y : backwardFrontier_)
        backwardIn(y, [&](int x) {
          if (backward_[static_cast<size_t>(x)] != kUnseen) return;
          backward_[static_cast<size_t>(x)] = level;
          grown_.push_back(static_cast<uint16_t>(x));
          if (forward_[static_cast<size_t>(x)] < kBlocked) met = true;
        });
      backwardFrontier_.swap(grown_);
    }
  }
  RouteResult result;
  if (!met) {
    result.outcome = RouteOutcome::noRoute;
    return result;
  }
  const int hops = a + b;

  // The sectors of shortest routes beyond the start's side, level by level: those a
  // hop from the previous level that are as far from the destination as they must be.
  layer_.clear();
  // Keeps the sectors where the sides meet: a hops from the start and b from the destination.
  for (uint16_t x : forwardFrontier_)
    if (backward_[x] == b) layer_.push_back(x);
  for (int j = a; j < hops; ++j) {
    nextLayer_.clear();
    for (uint16_t x : layer_)
      forwardOut(x, [&](int y) {
        // With a = 2 and b = 3 there are 5 hops: j = 2 takes sectors 2 hops from the destination
        // as level 3, j = 3 those 1 hop away as level 4, and j = 4 the destination itself as level
        // 5.
        if (backward_[static_cast<size_t>(y)] != hops - j - 1 || middle_[static_cast<size_t>(y)] != kUnseen) return;
        middle_[static_cast<size_t>(y)] = static_cast<uint8_t>(j + 1);
        nextLayer_.push_back(static_cast<uint16_t>(y));
      });
    layer_.swap(nextLayer_);
  }

  // Back from the destination: each sector's predecessor is the lowest-numbered sector
  // of the level before it that leads there.
  result.outcome = RouteOutcome::found;
  result.route.assign(static_cast<size_t>(hops) + 1, 0);
  result.sectors.assign(static_cast<size_t>(hops) + 1, 0);
  result.route[0] = result.sectors[0] = static_cast<uint16_t>(from);
  int at = to;
  for (int k = hops; k >= 1; --k) {
    int best = 0;
    backwardIn(at, [&](int x) {
      // forward_ is complete only up to level a; beyond it middle_ holds the levels. With a = 2,
      // the predecessor at level 2 is looked up in forward_, the one at level 3 in middle_.
      const bool onLevel = k - 1 <= a ? forward_[static_cast<size_t>(x)] == k - 1
                                      : middle_[static_cast<size_t>(x)] == k - 1;
      // The minimum is taken explicitly, because warps, senders and the start do not arrive in one
      // ascending order.
      if (onLevel && (best == 0 || x < best)) best = x;
    });
    if (best == 0) return findForward(u, player, from, to, excluded, transporters);  // an index of other warps
    // A warp is preferred over a transporter hop between the same two sectors, as in expand().
    bool byWarp = false;
    for (int slot = 1; slot <= 8; ++slot)
      if (u.sectors[static_cast<size_t>(best)].warps[slot] == at) byWarp = true;
    const uint8_t link = byWarp ? kByWarp : entryLink_[static_cast<size_t>(at)];
    result.route[static_cast<size_t>(k)] =
        link == kByWarp ? static_cast<uint16_t>(at) : static_cast<uint16_t>(kRouteBaseEntry + link);
    result.sectors[static_cast<size_t>(k)] = static_cast<uint16_t>(at);
    if (guardedAgainst(u, player, at)) result.safe = false;
    at = best;
  }
  return result;
}

RouteResult findRoute(GameContext& ctx, int from, int to) {
  const int player = ctx.session.currentPlayer;
  // Built anew for each call, so changes to the ship's devices or to starbase prices take effect
  // at once. No index is passed, so this search runs forward only.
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
    // The first entry is always a plain sector, so it is shown as a number even from 10000 up.
    text += k > 0 && e >= kRouteBaseEntry ? "BASE" + decimalText(e - kRouteBaseEntry) : decimalText(e);
    text += " -";
  }
  // Removes only the last dash and leaves the blank before it. An empty route gives an empty text,
  // on which pop_back would be undefined.
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace vx
