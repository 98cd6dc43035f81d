// Making a new universe: the port table from the port names, the sector graph with its
// warps and ports, and the dead-end sectors. Every random draw goes through the Random
// passed in, in a fixed order, so a seed gives the same universe everywhere.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Records.h"
#include "platform/Random.h"

namespace vx {

inline constexpr int kMaxPortNames = 1500;
inline constexpr int kPortNameLength = 25;

// The names of PORTNAME.TXT, line i naming port i: each cut to 25 characters, at most
// 1500 of them. Lines end in LF or CR LF; a Ctrl-Z ends the text.
std::vector<std::string> portNamesFromText(std::string_view text);

// Ports a universe of numSectors sectors places: round(numSectors x 425 / 2000).
int portsNeeded(int numSectors);

// One port as the creation draws it: class, the three productions (equipment, ore,
// organics), then the three price percentages (equipment, ore, organics).
PortRecord drawPort(Random& random, std::string_view name);

// The port file of a new universe: record 0 all zero, then one drawn port per name.
std::vector<PortRecord> makePorts(const std::vector<std::string>& names, Random& random);

// The sector table of a new universe: entries 0..numSectors, entry 0 a copy of sector 1
// (as record 0 of the sector file), ports 1..portsNeeded(numSectors) placed, with
// deadEnds dead-end sectors cut.
std::vector<SectorRecord> makeSectors(int numSectors, int deadEnds, Random& random);

// Turns count random sectors into dead ends (a count outside 1..50 makes none). Each
// round draws a sector in 20..min(N, 2000)-1 and tells onRound about it, then keeps one
// of its warps and cuts the others in both directions. sectors holds entries
// 0..numSectors; warps outside 1..numSectors are cut on this side only.
void createDeadEnds(std::vector<SectorRecord>& sectors, int numSectors, int count, Random& random,
                    const std::function<void(int sector)>& onRound = {});

// Sector of the Wanderer's planet: 1859, scaled in proportion below 2000 sectors.
int wandererSector(int numSectors);

}  // namespace vx
