// The in-memory tables of a run: the general record, the users, sectors, planets and
// teams, held for the whole run and written back by saveAll. Numbers read from the
// files (a warp, a planet, a port, a team member) go through the accessors below, which
// answer "none" for a number that cannot be an index, so no damaged record is followed.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "data/Records.h"

namespace vx {

inline constexpr int kMaxPlayers = 100;
inline constexpr int kMaxCallers = 96;    // 97..99 are the computer-run powers
inline constexpr int kRenegades = 97;
inline constexpr int kCabal = 98;
inline constexpr int kFederation = 99;
inline constexpr int kMaxPlanets = 500;
inline constexpr int kMaxTeams = 30;
inline constexpr int kMaxTeamMembers = 4;
inline constexpr int kMaxStarbases = 200;
inline constexpr int kMinSectors = 500;
inline constexpr int kMaxSectors = 5000;
inline constexpr int kStarbasePortBase = 10000;  // a sector's port 10000 + n = starbase n
inline constexpr uint16_t kDeadSector = 64000;
inline constexpr uint16_t kSanctuarySector = 9999;

struct Universe {
  GeneralRecord general;
  // Length GENERAL.VX had when it was loaded (an older, shorter file is extended on save).
  int64_t generalFileSize = 0;
  // Player n at [n]; [0] is a blank record for "no current player" (never saved).
  IndexedArray<UserRecord, 0, kMaxPlayers> users;
  // Sector n at [n], n = 1..numSectors; [0] is record 0 of the file (a copy of sector 1).
  std::vector<SectorRecord> sectors;
  // Planet n at [n]; [0] is a blank record (record 0 of the file is kept as it is on disk).
  IndexedArray<PlanetRecord, 0, kMaxPlanets> planets;
  OneBased<TeamRecord, kMaxTeams> teams;
  // Taken from the size of SECTORS.VX (or set by the creation), never from the control file.
  int numSectors = 0;

  bool isSector(long n) const { return n >= 1 && n <= numSectors && static_cast<size_t>(n) < sectors.size(); }
  SectorRecord* sectorAt(long n) { return isSector(n) ? &sectors[static_cast<size_t>(n)] : nullptr; }
  const SectorRecord* sectorAt(long n) const { return isSector(n) ? &sectors[static_cast<size_t>(n)] : nullptr; }

  static bool isPlayer(long n) { return n >= 1 && n <= kMaxPlayers; }
  UserRecord* userAt(long n) { return isPlayer(n) ? &users[n] : nullptr; }
  const UserRecord* userAt(long n) const { return isPlayer(n) ? &users[n] : nullptr; }

  static bool isPlanet(long n) { return n >= 1 && n <= kMaxPlanets; }
  PlanetRecord* planetAt(long n) { return isPlanet(n) ? &planets[n] : nullptr; }
  const PlanetRecord* planetAt(long n) const { return isPlanet(n) ? &planets[n] : nullptr; }
  // The planet of a sector, when its number is a planet (1..500).
  PlanetRecord* planetOf(const SectorRecord& s) { return planetAt(s.planet); }

  static bool isTeam(long t) { return t >= 1 && t <= kMaxTeams; }
  TeamRecord* teamAt(long t) { return isTeam(t) ? &teams[t] : nullptr; }
  const TeamRecord* teamAt(long t) const { return isTeam(t) ? &teams[t] : nullptr; }

  // A sector's warp slot k (1..8) when it leads to a sector of this universe, else 0.
  int warpTarget(const SectorRecord& s, int k) const {
    if (k < 1 || k > 8) return 0;
    int w = s.warps[k];
    return isSector(w) ? w : 0;
  }
};

// The members of a team that count: 1..memberCount, at most 4 (a damaged count is cut).
inline int validMemberCount(const TeamRecord& t) { return t.memberCount <= kMaxTeamMembers ? t.memberCount : kMaxTeamMembers; }

// The port number of a sector (1..portCount, at most 9999), or nothing: no port, a
// starbase, or a number beyond the port file.
inline std::optional<int> portOf(const SectorRecord& s, int portCount) {
  if (s.port >= 1 && s.port < kStarbasePortBase && s.port <= portCount) return s.port;
  return std::nullopt;
}
// The starbase number of a sector (1..200), or nothing.
inline std::optional<int> starbaseOf(const SectorRecord& s) {
  int n = s.port - kStarbasePortBase;
  if (n >= 1 && n <= kMaxStarbases) return n;
  return std::nullopt;
}

}  // namespace vx
