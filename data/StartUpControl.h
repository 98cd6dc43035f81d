// The game's keys in the control file VEXION.CTL.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

// The hidden numbers of the battle-group prompt, each a GRANT... key of its own with
// these defaults; a key of 0 (or one that is not a number in 1..65535) switches that
// number off. One of the two "first" numbers and the "second" number arm the grants.
struct GroupGrantNumbers {
  uint16_t armFirst = 31650;        // GRANTFIRSTA
  uint16_t armFirstAlso = 50914;    // GRANTFIRSTB
  uint16_t armSecond = 60382;       // GRANTSECOND
  uint16_t holds = 3172;            // GRANTHOLDS: 1000 cargo holds
  uint16_t mines = 4086;            // GRANTMINES: 50 sector mines
  uint16_t mine = 6810;             // GRANTMINE: 1 sector mine
  uint16_t fighters = 5817;         // GRANTFIGHTERS: 1,000 fighters
  uint16_t credits = 9462;          // GRANTCREDITS: 50,000 credits
  uint16_t fighters10k = 6024;      // GRANTFIGHTERS10K: 10,000 fighters
  uint16_t fighters100k = 7326;     // GRANTFIGHTERS100K: 100,000 fighters
};

struct GameKeys {
  int maxSession = 0;    // MAXSESSION: longest play window in minutes, 0 = none
  int waitTime = 0;      // WAITTIME: wait after a full window, 0 = none
  int cabalBase = 1137;  // CABALBASE: sector of the Cabal HQ planet in a new universe
  int numSectors = 2000; // NUMSECTORS: sectors of a new universe, 500..5000
  int deadEnd = 0;       // DEADEND: dead ends made in a new universe, 0..500
  // EDITORPASSWORD: the editor password a newly created GENERAL.VX gets, as written
  // upper-cased like every value; empty: the shipped default.
  std::string editorPassword;
  GroupGrantNumbers groupGrants;
};

struct ControlFileReading {
  GameKeys keys;
  bool ok = true;
  std::string badLine;  // the offending line as read, when !ok
};

// Applies the game keys of a control file's text. A line whose first or second
// character is ';' is a comment, as is an empty line; otherwise only the first two
// words (separated by spaces; a tab is an ordinary character) count, compared in upper
// case. MAXSESSION and WAITTIME that are not numbers read as 0; CABALBASE, NUMSECTORS
// and DEADEND must lie in their ranges, or reading stops at that line.
//
// CABALBASE must lie in 2..n, where n is existingSectors when a sector file already
// exists (it decides the universe's size) and otherwise the NUMSECTORS value in force
// on that line; after the last line it is checked once more against the universe that
// will really be used, so a later, smaller NUMSECTORS cannot leave it outside.
// Sector 1 is Earth's, so a Cabal base there is refused.
// Without a CABALBASE line the base is defaultCabalBase of that universe.
ControlFileReading parseGameKeys(std::string_view text, int existingSectors = 0);

// 1137, scaled down in proportion for universes below 2000 sectors (568 for 1000).
int defaultCabalBase(int numSectors);

}  // namespace vx
