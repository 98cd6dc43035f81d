// The two device stores, "Amazing Devices" at special ports 6 and 7: buying at the
// Federation's taxed prices, selling back at a quarter of the value, today's special
// and the identification of devices from the sysop's DEVDESC.TXT.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/Records.h"
#include "game/GameContext.h"
#include "platform/Random.h"

namespace vx {

inline constexpr const char* kDeviceDescriptionFile = "DEVDESC.TXT";
inline constexpr int32_t kIdentifyPrice = 1000;

// A device code for today's special: random(255) drawn until it lies in 37..53.
int randomSpecial(Random& random);

// The store of port 6 (store 1, devices 1..18) or port 7 (store 2, devices 19..36).
void deviceStore(GameContext& ctx, int store);

// What the store pays for the device in the slot: its devicePrices entry div 4, for a
// working Device Transport with its load's value added before the division; 0 for an
// empty slot or an unknown code.
int32_t deviceSellPrice(const GeneralRecord& g, const UserRecord& p, int slot);

// A reply read as a 16-bit unsigned number: a negative number wraps as the word does,
// a larger one saturates at 65535; nullopt for a reply that is no number.
std::optional<uint16_t> wordAnswer(std::string_view reply);

// Shows device n's entry of DEVDESC.TXT (title in colour 3, the text in colour 15).
// True when there was an entry to show.
bool showDeviceDescription(GameContext& ctx, int code);

}  // namespace vx
