#include "combat/Devices.h"

namespace vx {

const DeviceInfo* deviceInfo(int) { return nullptr; }
std::string_view deviceName(int) { return {}; }
uint16_t initialDeviceData(int) { return 0; }
int deviceCapacity(int) { return 0; }
bool isArmor(int) { return false; }
bool isMineDeflector(int) { return false; }
bool slotEmpty(const UserRecord&, int) { return false; }
bool slotsFull(const UserRecord&) { return true; }
int countDevices(const UserRecord&, int) { return 0; }
bool hasWorkingDevice(const UserRecord&, int) { return false; }
int32_t shipPhasers(const UserRecord&) { return 0; }
int32_t shipShields(const UserRecord&) { return 0; }
int32_t holoFighters(const UserRecord&) { return 0; }
int32_t sensorReading(Random&, int64_t, int) { return 0; }
int narrowSpread(const UserRecord&, int spread) { return spread; }
int32_t scanFuzz(Random&, int64_t) { return 0; }
bool installDevice(UserRecord&, int) { return false; }
void addDeviceDamage(UserRecord&, int, int64_t) {}
void addSystemDamage(UserRecord&, int, int64_t) {}
TransportLoad transportLoad(uint16_t) { return {}; }
uint16_t transportData(TransportLoad) { return 0; }
std::string deviceDataText(const Universe&, int, uint16_t) { return "---"; }

}  // namespace vx
