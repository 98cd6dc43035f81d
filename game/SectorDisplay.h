// What the player sees of space: the current sector (mines, planet, port or starbase,
// other ships, fighters, warps), one neighbour's block of the sensor scan, the scan
// itself and the planet marker before warp numbers. Cloaked things are seen by chance,
// so the displays draw from the random source.
#pragma once
#include <string>

#include "data/Tables.h"
#include "game/GameContext.h"

namespace vx {

// The current sector, once per prompt, as link screen 110..139 (its cache slot).
void showCurrentSector(GameContext& ctx);

// One neighbour's block of the scan.
void showNeighbour(GameContext& ctx, int sector);

// The S command: every neighbour of the current sector, unless the sensors are damaged.
void sensorScan(GameContext& ctx);

// The "*" before a warp number: the viewer's Planetary Autodetect finds a planet there.
// With anticloakSensor the viewer's Anticloak sensor sees through its cloaks.
bool planetMarker(GameContext& ctx, int sector, bool anticloakSensor);

// The text after "Mines: " count " set to " for a mine program; "" for a code that has
// none (the line is then left open).
std::string mineProgramText(const Universe& u, int mineProgram);

// The cache slot 1..30 of the sector display for the current sector: found or taken
// over from the oldest entry, the ages of the others grown by one.
int displayCacheSlot(GameSession& session, uint16_t sector);

}  // namespace vx
