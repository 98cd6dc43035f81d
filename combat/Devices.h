// The ship's device catalogue and the device tests every game rule shares: which
// devices a ship carries and whether they work, phaser and shield strength, sensor
// readings and their spread, and installing a device into a free slot.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Records.h"
#include "data/Tables.h"
#include "platform/Random.h"

namespace vx {

inline constexpr int kDeviceSlots = 15;
inline constexpr int kDeviceTypes = 53;

// Device codes.
enum Device : int {
  kStarbaseTeleporter = 1,
  kEarlyWarningSensor = 2,
  kShipToShipScanner = 3,
  kPlanetaryScanner = 4,
  kPulsarTube = 5,
  kAnticloakSensor = 6,
  kSensorBeacon = 7,
  kStarbaseScanner = 8,
  kFusionCell = 9,
  kMineDeflector = 10,
  kCloakingDevice = 11,
  kAntiCloakingDevice = 12,
  kEmergencyWarp = 13,
  kKryptonBomb = 14,
  kInterstelLink = 15,
  kHomingBeacon = 16,
  kSpeedDock = 17,
  kMineDiffuser = 18,
  kStunMine = 19,
  kHomingDetector = 20,
  kHomingJammer = 21,
  kPhaserBank1000 = 22,
  kPhaserShield1000 = 23,
  kPhaserBank5000 = 24,
  kPhaserShield5000 = 25,
  kRenegadePass = 26,
  kDistortionMinimizer = 27,
  kHolographicImager = 28,
  kSbAwareAutopilot = 29,
  kScoutAutopilot = 30,
  kTitaniumArmor = 31,
  kRegenerativeArmor = 32,
  kBGroupACloak = 33,
  kPlanetaryAutodetect = 34,
  kDeviceTransport = 35,
  kKryptonDeflect = 36,
  kMineDeflector10 = 37,
  kMineDeflector15 = 38,
  kMineDeflector20 = 39,
  kMineDeflector25 = 40,
  kLowArmor = 41,
  kMediumArmor = 42,
  kHeavyArmor = 43,
  kSuperRegenArmor = 44,
  kPhaserShield10000 = 45,
  kPhaserBank10000 = 46,
  kPhaserShield20000 = 47,
  kCloakPack = 48,
  kScannerPack = 49,
  kInvasionPack = 50,
  kRedCylinder = 51,
  kBlueCylinder = 52,
  kBlackBox = 53,
};

// What the device list shows of a slot's deviceData.
enum class DeviceDataKind : uint8_t {
  none = 0,           // "---"
  sector = 1,         // "Sector " n
  storedTurns = 2,    // n " Turns"
  player = 3,         // the player's alias
  capacity = 4,       // n " left"
  costLimit = 5,      // "Max=$" n, or "Deactivated" for -1
  transportLoad = 6,  // count " " name "(s)", or "Empty"
};

struct DeviceInfo {
  int code;
  std::string_view name;
  int32_t baseValue;  // the default of the general record's devicePrices
  DeviceDataKind data;
  bool activated;  // used through Use Device; otherwise always on
};

// The catalogue entry of device 1..53; nullptr for any other code.
const DeviceInfo* deviceInfo(int code);
// The device's name; "" for a code outside 1..53.
std::string_view deviceName(int code);
// The deviceData a newly installed device starts with (the Sb-Aware Autopilot's -1 is
// 65535 in the unsigned field).
uint16_t initialDeviceData(int code);
// The most points a mine deflector (10, 37..40) or an armour holds; 0 for other devices.
int deviceCapacity(int code);

bool isArmor(int code);          // 31, 32, 41, 42, 43, 44
bool isMineDeflector(int code);  // 10, 37, 38, 39, 40

// Slot tests; slots are 1..15, any other number is neither empty nor usable.
bool slotEmpty(const UserRecord& p, int slot);
bool slotsFull(const UserRecord& p);
// Slots holding the type, working or not.
int countDevices(const UserRecord& p, int code);

// Some slot holds the device, or a pack containing it, with no damage.
bool hasWorkingDevice(const UserRecord& p, int code);
// 1000 x the working phaser banks (1, 5, 10 per Bank-1000/5000/10000, 10 per Invasion Pack).
int32_t shipPhasers(const UserRecord& p);
// 1000 x the working shields (1, 5, 10, 20 per Shield-1000/5000/10000/20000, 10 per Invasion Pack).
int32_t shipShields(const UserRecord& p);
// 10000 decoy fighters per working Holographic Imager.
int32_t holoFighters(const UserRecord& p);

// round(value x (100 + spread/2 - random(spread)) / 100), the spread cut to 200;
// saturated at the 32-bit limits.
int32_t sensorReading(Random& random, int64_t value, int spread);
// The spread narrowed by the scanning player's working Distortion Minimizers (once
// each) and Scanner Packs (twice each): x 0.8, rounded, per step.
int narrowSpread(const UserRecord& scanner, int spread);
// round(value x (125 - random(50)) / 100): 76% to 125% of the value.
int32_t scanFuzz(Random& random, int64_t value);

// Puts the device into the first empty slot, undamaged, with its initial data. False
// (and nothing changes) when every slot is taken or the code is not a device.
bool installDevice(UserRecord& p, int code);
// Adds turns of damage to a slot, saturating at 32767.
void addDeviceDamage(UserRecord& p, int slot, int64_t turns);
// Adds turns of damage to system 1..9, saturating at 32767.
void addSystemDamage(UserRecord& p, int system, int64_t turns);

// A Device Transport's load: low byte the device carried, high byte the count; a zero
// in either means empty, and both are then zero.
struct TransportLoad {
  int device = 0;
  int count = 0;
};
TransportLoad transportLoad(uint16_t data);
uint16_t transportData(TransportLoad load);

// The device list's text for a slot's data: "---", "Sector 12", "5 Turns", an alias,
// "3 left", "Max=$500" / "Deactivated", "2 Cloaking Device(s)" / "Empty".
std::string deviceDataText(const Universe& u, int code, uint16_t data);

}  // namespace vx
