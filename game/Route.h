// Finding the shortest way between two sectors: a level-by-level search over the warps,
// at most 18 hops, that never passes through the player's excluded sectors and, with an
// Sb-Aware Autopilot, may hop between starbases by their transporters. Used by the
// autopilot, battle groups, the ship computer and the computer-run forces.
//
// Ties: sectors of one level are expanded in ascending order and their warps in slot
// order, and the first sector to reach another keeps it; so of two equally short routes
// the one through the lower-numbered sector at the first difference wins.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/Records.h"
#include "data/Tables.h"
#include "game/GameContext.h"

namespace vx {

inline constexpr int kMaxRouteHops = 18;
inline constexpr int kMaxStarbaseLinks = 200;
// A route entry above this is a transporter hop: 10000 + the starbase number.
inline constexpr uint16_t kRouteBaseEntry = 10000;
// A transport price of 64000 closes a starbase's transporter.
inline constexpr uint16_t kClosedTransportPrice = 64000;
// The Sb-Aware Autopilot's price limit that switches the device off.
inline constexpr uint16_t kAutopilotIgnored = 65535;
// The Federation's transport service is special port 5.
inline constexpr int kFederationTransportPort = 5;

// A route: the start sector first, then per hop the sector reached by a warp, or
// 10000 + the starbase number of a transporter hop (the Federation's service is 0).
using Route = std::vector<uint16_t>;

// One place a transporter reaches: the starbase (0: the Federation's port 5), its
// sector, and what it charges this player (0 at a starbase of the player or team).
struct StarbaseLink {
  uint8_t starbase = 0;
  uint16_t sector = 0;
  uint16_t price = 0;
};

// What the player's Sb-Aware Autopilot knows of the transporters.
struct TransporterMap {
  std::vector<StarbaseLink> links;  // at most 200, the Federation's service first
  uint16_t priceLimit = 0;          // the autopilot's deviceData
  bool teleporter = false;          // a working Starbase Teleporter: hops from the start too
  uint16_t federationSector = 0;    // the sector of port 5; 0: none
  // Sectors 0..numSectors: 1 where a starbase sends ships on (its owner is the player or
  // on the player's team, or its price is below 64000).
  std::vector<uint8_t> sendsFrom;
  // The sectors that send ships on, ascending: those of sendsFrom and port 5's.
  std::vector<uint16_t> senders;
};

// The link list for a player: the first sector with port 5, then the sectors holding
// starbases 1..200 in sector order, at most 200 entries. readStarbase is asked for each
// starbase number at most once.
TransporterMap buildTransporterMap(const Universe& u, int player, uint16_t priceLimit, bool teleporter,
                                   const std::function<StarbaseRecord(int)>& readStarbase);

// The highest-numbered slot holding an undamaged device of the type; 0 = none.
int workingSlot(const UserRecord& p, int code);

// The player's transporter map when the ship has a working Sb-Aware Autopilot whose
// limit is not 65535 (the highest-numbered working one counts); empty links otherwise.
// Starbases are read from STARBA7.VX (none when it is not open).
TransporterMap playerTransporters(const Universe& u, DataFiles& files, int player);

enum class RouteOutcome {
  found,
  excluded,  // the start or the destination is an excluded sector
  noRoute,   // not within 18 hops
};

struct RouteResult {
  RouteOutcome outcome = RouteOutcome::noRoute;
  Route route;    // transporter hops as 10000 + starbase
  Route sectors;  // the same route with every entry a plain sector (the battle-group form)
  // No sector of the route after the start holds hostile program-0 fighters or mines.
  bool safe = true;
  bool found() const { return outcome == RouteOutcome::found; }
};

// Which sectors warp into each sector: made once for many searches over a universe
// whose warps do not change meanwhile (make a new one after they do).
class RouteIndex {
 public:
  explicit RouteIndex(const Universe& u);
  int numSectors() const { return numSectors_; }
  // The sectors with a warp into v, ascending (one entry per warp); none outside 1..n.
  std::span<const uint16_t> into(int v) const;

 private:
  int numSectors_ = 0;
  std::vector<uint32_t> start_;
  std::vector<uint16_t> from_;
};

// The search, with its work space kept between searches (one finder per thread).
class RouteFinder {
 public:
  // player decides which forces are hostile (the safety flag); excluded holds sector
  // numbers never expanded (0 = none); transporters may be null (warps only).
  //
  // With an index of the same universe the search runs from both ends and meets in the
  // middle, which visits far fewer sectors; the route is the same one: every sector
  // of a route has as predecessor the lowest-numbered sector one level closer to the
  // start that leads to it, and of its ways there a warp before a transporter hop.
  RouteResult find(const Universe& u, int player, int from, int to, std::span<const uint16_t> excluded,
                   const TransporterMap* transporters, const RouteIndex* index = nullptr);

 private:
  RouteResult findForward(const Universe& u, int player, int from, int to, std::span<const uint16_t> excluded,
                          const TransporterMap* transporters);
  RouteResult findBothWays(const Universe& u, int player, int from, int to, std::span<const uint16_t> excluded,
                           const TransporterMap* transporters, const RouteIndex& index);
  void selectUsableLinks(const TransporterMap* transporters);

  void reach(int sector, int from, int level, uint8_t link);
  void expand(const Universe& u, int sector, int level, std::span<const uint16_t> excluded,
              const TransporterMap* transporters);
  void transport(int from, int level);

  // The search state of one sector, valid once the sector is reached.
  struct Node {
    uint16_t predecessor;
    uint8_t level;
    uint8_t link;  // 255: by a warp, else the starbase of the transporter hop
  };
  bool reached(int sector) const { return (reached_[static_cast<size_t>(sector) >> 6] >> (sector & 63)) & 1; }

  std::vector<Node> nodes_;
  std::vector<uint64_t> reached_;   // sectors reached, as bits
  std::vector<uint64_t> frontier_;  // sectors of the level being expanded
  std::vector<uint64_t> next_;      // sectors reached at the level after it
  std::vector<StarbaseLink> usable_;  // links within the price limit, in list order
  int numSectors_ = 0;

  // The search from both ends: levels from the start and to the destination (255: not
  // reached), the shortest routes' sectors beyond the start's side by their level, and
  // the transporter hop that reaches a sector (255: none).
  static constexpr uint8_t kUnseen = 255;
  std::vector<uint8_t> forward_, backward_, middle_, entryLink_;
  std::vector<uint16_t> forwardFrontier_, backwardFrontier_, grown_, layer_, nextLayer_;
};

// The current player's search from one sector to another, with the session's excluded
// sectors and the ship's transporters. On failure the message is shown: "No solution."
// (start or destination excluded) or "No Solution!!!!".
RouteResult findRoute(GameContext& ctx, int from, int to);

// The route as the listings show it: " 12 - 13 - BASE4 " (each entry a blank, the
// number or "BASE" and the starbase, and " -"; the last "-" removed).
std::string routeText(const Route& route);

}  // namespace vx
