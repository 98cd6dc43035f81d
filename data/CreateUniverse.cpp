/*
 * Generates the port list and the warp map of a new universe. makeSectors works in stages on one
 * sector table: a chain, the links of sector 1, the ports, random two-way warps, rewiring, then
 * dead ends, each stage relying on the slots the earlier ones filled. A warp value of 0 marks an
 * empty slot. The draws come from the caller's Random in a fixed order, so adding or moving one
 * changes everything generated after it.
 */
#include "data/CreateUniverse.h"

#include <algorithm>

namespace vx {
namespace {

constexpr int kSlots = 8;

// The highest-numbered empty warp slot of a sector, 0 when every slot is taken.
int lastEmptySlot(const SectorRecord& s) {
  for (int k = kSlots; k >= 1; --k)
    if (s.warps[k] == 0) return k;
  return 0;
}

// Warp blocks of 100 sectors, rounded: 50..149 is block 1, 150..249 block 2, ...
int block(int sector) { return (sector + 50) / 100; }

}  // namespace

std::vector<std::string> portNamesFromText(std::string_view text) {
  std::vector<std::string> names;
  // 0x1A is the DOS end-of-file mark; text behind it is ignored.
  const size_t eof = text.find('\x1a');
  if (eof != std::string_view::npos) text = text.substr(0, eof);
  size_t start = 0;
  while (start < text.size() && names.size() < static_cast<size_t>(kMaxPortNames)) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines count as names too, so a name's line number stays its port number.
    names.emplace_back(line.substr(0, kPortNameLength));
    start = next;
  }
  return names;
}

// 0.2125 ports per sector, rounded to nearest: 1000 sectors give 426000 / 2000 = 213.
int portsNeeded(int numSectors) { return (numSectors * 425 + 1000) / 2000; }

PortRecord drawPort(Random& random, std::string_view name) {
  PortRecord p;
  p.class_ = static_cast<uint8_t>(random.below(3) + 1);
  p.eqpProduction = random.below(400) + 50;
  p.oreProduction = random.below(400) + 50;
  p.orgProduction = random.below(400) + 50;
  p.eqp = 10 * p.eqpProduction;
  p.ore = 10 * p.oreProduction;
  p.org = 10 * p.orgProduction;
  p.name.set(name);
  p.eqpPricePct = static_cast<int16_t>(random.below(10) + 100);
  p.orePricePct = static_cast<int16_t>(random.below(10) + 100);
  p.orgPricePct = static_cast<int16_t>(random.below(10) + 100);
  return p;
}

std::vector<PortRecord> makePorts(const std::vector<std::string>& names, Random& random) {
  std::vector<PortRecord> ports;
  ports.reserve(names.size() + 1);
  // An empty record 0, so that port numbers index the table directly.
  ports.emplace_back();
  for (const std::string& name : names) ports.push_back(drawPort(random, name));
  return ports;
}

// Needs n of at least 10, since sectors 1..10 are filled by direct index.
std::vector<SectorRecord> makeSectors(int n, int deadEnds, Random& random) {
  std::vector<SectorRecord> sec(static_cast<size_t>(n) + 1);
  auto at = [&](int s) -> SectorRecord& { return sec[static_cast<size_t>(s)]; };
  auto anySector = [&] { return random.below(n - 1) + 1; };  // 1..N-1

  // A chain 1-2-...-N.
  for (int s = 1; s <= n; ++s) {
    at(s).warps[1] = static_cast<uint16_t>(s - 1);
    if (s < n) at(s).warps[2] = static_cast<uint16_t>(s + 1);
  }
  // Sector 1 is linked both ways with 2..9.
  for (int k = 1; k <= kSlots; ++k) at(1).warps[k] = static_cast<uint16_t>(k + 1);
  // Starts at 3 because the chain already leads from sector 2 back to 1.
  for (int s = 3; s <= 9; ++s) at(s).warps[3] = 1;

  // The special ports and port 10 in sectors 1..10, the others at random.
  for (int s = 1; s <= 10; ++s) at(s).port = static_cast<int16_t>(s);
  const int ports = portsNeeded(n);
  for (int i = 11; i <= ports; ++i) {
    int s;
    do s = random.below(n - 7) + 7;
    while (at(s).port != 0);
    at(s).port = static_cast<int16_t>(i);
  }

  // Random two-way warps, mostly inside a block of 100 sectors.
  for (int link = 0; link < n / 2; ++link) {
    for (;;) {
      const int a = anySector();
      int attempts = 0;
      int b;
      for (;;) {
        ++attempts;
        b = anySector();
        if (b == a) b = anySector();
        for (int k = 1; k <= kSlots; ++k)
          if (at(a).warps[k] == b) b = anySector();
        // Sectors 120 and 149 share block 1 and are accepted at once; 120 and 150 do not, and such
        // a pair passes only from the 40th attempt on.
        if (attempts >= 40 || block(a) == block(b)) break;
      }
      const int fa = lastEmptySlot(at(a));
      const int fb = lastEmptySlot(at(b));
      // Both ends need a free slot before either is written, or the warp would be one-way;
      // otherwise a new pair is drawn.
      if (fa == 0 || fb == 0) continue;
      at(a).warps[fa] = static_cast<uint16_t>(b);
      at(b).warps[fb] = static_cast<uint16_t>(a);
      break;
    }
  }

  // Rewiring: 250 links j-v become v-x and j-y.
  for (int round = 0; round < 250; ++round) {
    const int j = anySector();
    const int d = random.below(2) + 1;
    const int v = at(j).warps[d];
    int x, fx;
    do {
      x = anySector();
      fx = lastEmptySlot(at(x));
    } while (fx == 0);
    if (v >= 1 && v <= n) {
      for (int k = kSlots; k >= 1; --k) {
        if (at(v).warps[k] == j) {
          // x takes over the slot that led to j, so v needs no free slot of its own.
          at(v).warps[k] = static_cast<uint16_t>(x);
          break;
        }
      }
    }
    at(x).warps[fx] = static_cast<uint16_t>(v);
    int y, fy;
    do {
      // Searched only after x's slot is written, so if y is the same sector as x, it gets a
      // different slot.
      y = anySector();
      fy = lastEmptySlot(at(y));
    } while (fy == 0);
    at(j).warps[d] = static_cast<uint16_t>(y);
    at(y).warps[fy] = static_cast<uint16_t>(j);
  }

  // Comes last, as the stages above would add warps to the dead ends again.
  createDeadEnds(sec, n, deadEnds, random);
  sec[0] = sec[1];
  return sec;
}

void createDeadEnds(std::vector<SectorRecord>& sectors, int n, int count, Random& random,
                    const std::function<void(int)>& onRound) {
  if (count < 1 || count > 50) return;
  n = std::min(n, static_cast<int>(sectors.size()) - 1);
  const int top = std::min(n, 2000);
  if (top <= 20) return;
  for (int round = 0; round < count; ++round) {
    // Draws from 20..top-1, so sectors 1..19 are never picked.
    const int s = random.below(top - 20) + 20;
    if (onRound) onRound(s);
    SectorRecord& sec = sectors[static_cast<size_t>(s)];
    int keep = 0;
    for (int draw = 0; draw < 15; ++draw) {
      const int k = random.below(7) + 1;
      // The last filled slot among 15 draws wins. Slots 1..7 are drawn, so a warp in slot 8 is
      // never the one kept; if no draw hits a filled slot, the round changes nothing.
      if (sec.warps[k] != 0) keep = k;
    }
    if (keep == 0) continue;
    for (int k = 1; k <= kSlots; ++k) {
      if (k == keep || sec.warps[k] == 0) continue;
      const int t = sec.warps[k];
      sec.warps[k] = 0;
      if (t < 1 || t > n) continue;
      SectorRecord& other = sectors[static_cast<size_t>(t)];
      // The way back is removed as well, so the neighbour keeps no one-way warp into the dead end.
      for (int m = 1; m <= kSlots; ++m)
        if (other.warps[m] == s) other.warps[m] = 0;
    }
  }
}

// Scales 1859 down for smaller universes, rounding down: 1000 sectors give 929.
int wandererSector(int numSectors) { return numSectors >= 2000 ? 1859 : (1859 * numSectors) / 2000; }

}  // namespace vx
