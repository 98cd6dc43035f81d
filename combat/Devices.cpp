/*
 * Answers what a ship's devices do for it and changes the slots that hold them. A slot is one
 * index, 1 to kDeviceSlots, into parallel arrays of the UserRecord: type, data and damage, where
 * type 0 marks an empty slot and damage 0 a working one. The tests and strength sums walk those
 * arrays afresh at every call, so a change to a slot counts at once. Names and the meaning of a
 * slot's data come from one constant table, while the sensor rules blur a true value by a random
 * percentage.
 */
#include "combat/Devices.h"

#include <array>

#include "data/Real48.h"
#include "door/TextUtil.h"

namespace vx {
namespace {

using K = DeviceDataKind;

// deviceInfo finds a row by its position, code - 1, and not by the code column, so the rows must
// stay in code order without gaps. A misplaced row would give a device another one's name and data
// kind.
constexpr std::array<DeviceInfo, kDeviceTypes> kCatalogue{{
    {1, "Starbase Teleporter", 100000, K::none, true},
    {2, "Early Warning Sensor", 75000, K::none, false},
    {3, "Ship-to-Ship scanner", 50000, K::none, true},
    {4, "Planetary scanner", 125000, K::none, true},
    {5, "Pulsar Tube", 350000, K::none, true},
    {6, "Anticloak sensor", 80000, K::none, false},
    {7, "Sensor Beacon", 30000, K::sector, true},
    {8, "Starbase scanner", 175000, K::none, true},
    {9, "Fusion Cell", 20000, K::storedTurns, true},
    {10, "Mine Deflector", 100000, K::capacity, false},
    {11, "Cloaking Device", 18000, K::none, false},
    {12, "AntiCloaking Device", 22000, K::none, false},
    {13, "Emergency Warp", 27000, K::none, false},
    {14, "Krypton Bomb", 250000, K::none, false},
    {15, "Interstel link", 8000, K::none, true},
    {16, "Homing Beacon", 80000, K::player, true},
    {17, "Speed Dock", 22000, K::none, false},
    {18, "Mine Diffuser", 100000, K::capacity, true},
    {19, "Stun Mine", 50000, K::none, false},
    {20, "Homing Detector", 40000, K::none, true},
    {21, "Homing Jammer", 160000, K::none, false},
    {22, "Phaser Bank-1000", 150000, K::none, false},
    {23, "Phaser Shield-1000", 175000, K::none, false},
    {24, "Phaser Bank-5000", 575000, K::none, false},
    {25, "Phaser Shield-5000", 680000, K::none, false},
    {26, "Renegade Pass", 60000, K::none, false},
    {27, "Distortion Minimizer", 100000, K::none, false},
    {28, "Holographic Imager", 75000, K::none, false},
    {29, "Sb-Aware Autopilot", 50000, K::costLimit, true},
    {30, "Scout-Autopilot", 75000, K::none, false},
    {31, "Titanium Armor", 50000, K::capacity, false},
    {32, "Regenerative Armor", 300000, K::capacity, false},
    {33, "B-Group ACloak + 25%", 250000, K::none, false},
    {34, "Planetary Autodetect", 85000, K::none, false},
    {35, "Device Transport", 25000, K::transportLoad, true},
    {36, "Krypton Deflect 10%", 500000, K::none, false},
    {37, "Mine Deflector (10)", 250000, K::capacity, false},
    {38, "Mine Deflector (15)", 500000, K::capacity, false},
    {39, "Mine Deflector (20)", 750000, K::capacity, false},
    {40, "Mine Deflector (25)", 1000000, K::capacity, false},
    {41, "Low Armor", 25000, K::capacity, false},
    {42, "Medium Armor", 100000, K::capacity, false},
    {43, "Heavy Armor", 300000, K::capacity, false},
    {44, "Super Regen Armor", 1000000, K::capacity, false},
    {45, "Phaser Shield-10000", 1500000, K::none, false},
    {46, "Phaser Bank-10000", 2500000, K::none, false},
    {47, "Phaser Shield-20000", 3000000, K::none, false},
    {48, "Cloak/Anticloak pack", 180000, K::none, false},
    {49, "Scanner Pack", 2500000, K::none, true},
    {50, "Invasion Pack", 7500000, K::none, false},
    {51, "Red Cylinder", 150000, K::none, false},
    {52, "Blue Cylinder", 500000, K::none, false},
    {53, "Black Box", 250000, K::none, true},
}};

// A pack stands for the devices it contains.
bool packContains(int pack, int code) {
  // The slot keeps the pack's own code; only hasWorkingDevice looks inside it this way.
  // shipPhasers, shipShields and narrowSpread name the packs themselves, so a change to a pack's
  // contents may have to be made there too.
  switch (pack) {
    case kCloakPack:
      return code == kAnticloakSensor || code == kCloakingDevice || code == kAntiCloakingDevice;
    case kScannerPack:
      return code == kEarlyWarningSensor || code == kShipToShipScanner || code == kPlanetaryScanner ||
             code == kStarbaseScanner || code == kDistortionMinimizer;
    case kInvasionPack:
      return code == kKryptonDeflect || code == kPhaserShield10000 || code == kPhaserBank10000;
    default:
      return false;
  }
}

// An undamaged empty slot passes as well, so callers must also look at the type. The slot number
// is not checked here.
bool working(const UserRecord& p, int slot) { return p.deviceDamage[slot] == 0; }

// Sums of working devices, weighted; formed in 64 bits.
template <class Weight>
int64_t workingSum(const UserRecord& p, Weight weight) {
  int64_t sum = 0;
  // The weight function gives 0 for types that do not count, which also makes empty slots add
  // nothing.
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (working(p, s)) sum += weight(p.deviceType[s]);
  return sum;
}

// Rounding comes before the limit is applied, so a result too large for 32 bits ends at the limit
// instead of wrapping.
int32_t roundToInt32(const Real& r) { return saturateToInt32(r.round()); }

}  // namespace

const DeviceInfo* deviceInfo(int code) {
  // Code 0, the type of an empty slot, must be refused here: code - 1 would become a huge unsigned
  // index.
  if (code < 1 || code > kDeviceTypes) return nullptr;
  return &kCatalogue[static_cast<size_t>(code - 1)];
}

std::string_view deviceName(int code) {
  const DeviceInfo* d = deviceInfo(code);
  // The view points at a string literal of the table, so it stays valid after the call.
  return d ? d->name : std::string_view{};
}

uint16_t initialDeviceData(int code) {
  // For mine deflectors and armour these figures are also the ceiling that deviceCapacity returns,
  // so changing one changes both. Codes not listed, unknown ones included, start at 0.
  switch (code) {
    case kMineDeflector: return 5;
    case kMineDiffuser: return 100;
    case kSbAwareAutopilot: return 65535;  // -1: deactivated
    case kTitaniumArmor: return 150;
    case kRegenerativeArmor: return 150;
    case kMineDeflector10: return 10;
    case kMineDeflector15: return 15;
    case kMineDeflector20: return 20;
    case kMineDeflector25: return 25;
    case kLowArmor: return 75;
    case kMediumArmor: return 250;
    case kHeavyArmor: return 1000;
    case kSuperRegenArmor: return 500;
    default: return 0;
  }
}

int deviceCapacity(int code) {
  // The Mine Diffuser also starts with a figure, 100, but is neither a deflector nor armour, so
  // its capacity is 0.
  if (isMineDeflector(code) || isArmor(code)) return initialDeviceData(code);
  return 0;
}

bool isArmor(int code) {
  // Codes 41 to 44 are tested as a range, which relies on the four armours staying next to each
  // other in the enum.
  return code == kTitaniumArmor || code == kRegenerativeArmor || (code >= kLowArmor && code <= kSuperRegenArmor);
}

bool isMineDeflector(int code) { return code == kMineDeflector || (code >= kMineDeflector10 && code <= kMineDeflector25); }

// The range test comes first, so an impossible slot number gives false without reading the array.
bool slotEmpty(const UserRecord& p, int slot) { return p.deviceType.contains(slot) && p.deviceType[slot] == 0; }

bool slotsFull(const UserRecord& p) {
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (slotEmpty(p, s)) return false;
  return true;
}

int countDevices(const UserRecord& p, int code) {
  int n = 0;
  // A pack counts only as itself here, not as its contents, and code 0 counts the empty slots.
  for (int s = 1; s <= kDeviceSlots; ++s)
    if (p.deviceType[s] == code) ++n;
  return n;
}

bool hasWorkingDevice(const UserRecord& p, int code) {
  // Without this test an undamaged empty slot, whose type is 0, would match code 0.
  if (code == 0) return false;
  for (int s = 1; s <= kDeviceSlots; ++s) {
    int t = p.deviceType[s];
    // A damaged copy does not end the search: a later working copy, or a working pack with the
    // device in it, is enough.
    if (working(p, s) && (t == code || packContains(t, code))) return true;
  }
  return false;
}

int32_t shipPhasers(const UserRecord& p) {
  // Units are thousands: a working Bank-5000 and a working Invasion Pack give 5 + 10 = 15, so
  // 15000. A damaged bank adds nothing at all.
  int64_t units = workingSum(p, [](int t) -> int64_t {
    switch (t) {
      case kPhaserBank1000: return 1;
      case kPhaserBank5000: return 5;
      case kPhaserBank10000: return 10;
      case kInvasionPack: return 10;
      default: return 0;
    }
  });
  return saturateToInt32(units * 1000);
}

int32_t shipShields(const UserRecord& p) {
  // The Invasion Pack appears in this sum and in the phaser sum, so one working pack gives 10000
  // of each.
  int64_t units = workingSum(p, [](int t) -> int64_t {
    switch (t) {
      case kPhaserShield1000: return 1;
      case kPhaserShield5000: return 5;
      case kPhaserShield10000: return 10;
      case kPhaserShield20000: return 20;
      case kInvasionPack: return 10;
      default: return 0;
    }
  });
  return saturateToInt32(units * 1000);
}

int32_t holoFighters(const UserRecord& p) {
  return saturateToInt32(workingSum(p, [](int t) -> int64_t { return t == kHolographicImager ? 10000 : 0; }));
}

int32_t sensorReading(Random& random, int64_t value, int spread) {
  // At 200 the lowest factor is 200 - 199 = 1 percent. A wider spread could turn the reading
  // negative: 300 would reach 250 - 299 = -49.
  if (spread > 200) spread = 200;
  if (spread < 0) spread = 0;
  // The half is taken in Real, so an odd spread keeps its .5. With a spread of 20 the factor runs
  // from 110 - 19 = 91 to 110, and a value of 1000 reads as 910 to 1100.
  Real factor = Real(100) + Real(spread) / Real(2) - Real(random.below(spread));
  return roundToInt32(Real(value) * factor / Real(100));
}

int narrowSpread(const UserRecord& scanner, int spread) {
  int steps = 0;
  for (int s = 1; s <= kDeviceSlots; ++s) {
    if (!working(scanner, s)) continue;
    if (scanner.deviceType[s] == kDistortionMinimizer) steps += 1;
    if (scanner.deviceType[s] == kScannerPack) steps += 2;
  }
  static const Real kNarrowing = Real::fromDouble(0.8);
  // Each step rounds before the next. One Scanner Pack takes 100 to 80 and then 64, but a spread
  // of 2 gives 1.6 and rounds back to 2, so a positive spread never shrinks to 0.
  for (int i = 0; i < steps; ++i) spread = static_cast<int>((Real(spread) * kNarrowing).round());
  return spread;
}

int32_t scanFuzz(Random& random, int64_t value) {
  // A value of 200 comes out between 152 and 250.
  return roundToInt32(Real(value) * Real(125 - random.below(50)) / Real(100));
}

bool installDevice(UserRecord& p, int code) {
  // An unknown code is refused before any slot is touched, so a failed call leaves the record as
  // it was.
  if (!deviceInfo(code)) return false;
  for (int s = 1; s <= kDeviceSlots; ++s) {
    if (!slotEmpty(p, s)) continue;
    p.deviceType[s] = static_cast<int16_t>(code);
    p.deviceData[s] = initialDeviceData(code);
    // Damage left in the slot by an earlier device must not pass to the new one.
    p.deviceDamage[s] = 0;
    return true;
  }
  return false;
}

void addDeviceDamage(UserRecord& p, int slot, int64_t turns) {
  // Zero or negative turns are ignored, so this call can never repair a device.
  if (!p.deviceDamage.contains(slot) || turns <= 0) return;
  // The sum is formed in 64 bits because the field holds only 16: 32760 + 10 is stored as 32767
  // and does not wrap to a negative number.
  int64_t v = int64_t{p.deviceDamage[slot]} + turns;
  p.deviceDamage[slot] = static_cast<int16_t>(v > 32767 ? 32767 : v);
}

void addSystemDamage(UserRecord& p, int system, int64_t turns) {
  // Follows the same rules as addDeviceDamage, on the ship's systems instead of its slots.
  if (!p.systemDamage.contains(system) || turns <= 0) return;
  int64_t v = int64_t{p.systemDamage[system]} + turns;
  p.systemDamage[system] = static_cast<int16_t>(v > 32767 ? 32767 : v);
}

TransportLoad transportLoad(uint16_t data) {
  // Data 523 is 2 x 256 + 11, so it reads as two of device 11.
  TransportLoad load{data & 0xFF, data >> 8};
  if (load.device == 0 || load.count == 0) return {};
  return load;
}

uint16_t transportData(TransportLoad load) {
  // A device above 255 would spill into the count's byte, so it is stored as empty, whereas a
  // count above 255 is merely cut to 255.
  if (load.device <= 0 || load.count <= 0 || load.device > 255) return 0;
  int count = load.count > 255 ? 255 : load.count;
  return static_cast<uint16_t>(count << 8 | load.device);
}

std::string deviceDataText(const Universe& u, int code, uint16_t data) {
  const DeviceInfo* d = deviceInfo(code);
  if (!d) return "---";
  switch (d->data) {
    case K::none: return "---";
    case K::sector: return "Sector " + decimalText(data);
    case K::storedTurns: return decimalText(data) + " Turns";
    case K::player: {
      // A number without a user record gives an empty text.
      const UserRecord* p = u.userAt(data);
      return p ? p->alias.str() : std::string();
    }
    case K::capacity: return decimalText(data) + " left";
    case K::costLimit:
      return data == 65535 ? std::string("Deactivated") : "Max=$" + decimalText(data);
    case K::transportLoad: {
      TransportLoad load = transportLoad(data);
      // transportLoad clears both fields when either is zero, so testing the count alone is
      // enough.
      if (load.count == 0) return "Empty";
      return decimalText(load.count) + " " + std::string(deviceName(load.device)) + "(s)";
    }
  }
  return "---";
}

}  // namespace vx
