/*
 * Raises the data of an older release to the current version by running, oldest first, each step
 * that is newer than the version found. The general record, users and sectors change in memory in
 * u, while port records are read and written through files. Rebuilding the ports is left to the
 * caller's two functions.
 */
#include "data/UpgradeData.h"

#include "data/TablesCheck.h"

namespace vx {

namespace {

// A null name or a class of 0 leaves that field as it is, and a number beyond the port file is
// ignored.
void renamePort(DataFiles& files, int n, const char* name, int portClass = 0) {
  if (n < 1 || n > files.portCount()) return;
  PortRecord p = files.readPort(n);
  if (name) p.name.set(name);
  if (portClass) p.class_ = static_cast<uint8_t>(portClass);
  files.writePort(n, p);
}

void setPort(Universe& u, int sector, int port) {
  if (SectorRecord* s = u.sectorAt(sector)) s->port = static_cast<int16_t>(port);
}

void defaultPrices(GeneralRecord& g, int first, int last) {
  for (int d = first; d <= last; ++d) g.devicePrices[d] = defaultDevicePrice(d);
}

}  // namespace

UpgradeResult upgradeData(Universe& u, DataFiles& files, const std::function<bool()>& portsCanBeRebuilt,
                          const std::function<void()>& rebuildPorts) {
  GeneralRecord& g = u.general;
  const std::optional<int> version = parseDataVersion(g.dataVersion.str());
  if (!version) return UpgradeResult::BadVersion;
  if (*version == kCurrentVersion) return UpgradeResult::Current;
  const int v = *version;

  // The port file is rebuilt by the 7.04 step; make sure it can be before changing anything.
  if (v < 7040 && !portsCanBeRebuilt()) return UpgradeResult::Refused;

  // The tests are independent, not alternatives, so old data falls through all later steps:
  // version 6000 skips the first four and runs the last two. Their order matters, since a later
  // step may replace an earlier value, as with the name of port 6.
  if (v < 5000) {
    g.pulsarBombCost = 215000;
    g.transportPassCost = 17500;
    for (int s = 1; s <= 7; ++s) setPort(u, s, s);
    renamePort(files, 4, "Joe's Bar and Grill");
    renamePort(files, 5, "Federation Transport");
    renamePort(files, 6, "Amazing Devices, Inc.");
  }
  if (v < 5100) defaultPrices(g, 14, 18);
  if (v < 5200)
    for (int p = 1; p <= kMaxPlayers; ++p) u.users[p].timesDied = 0;
  if (v < 6000) {
    g.lotteryTicketCost = 500;
    defaultPrices(g, 19, 19);
  }
  if (v < 7040) {
    renamePort(files, 6, "Amazing Devices I");
    renamePort(files, 7, "Amazing Devices II");
    setPort(u, 7, 7);
    defaultPrices(g, 19, 53);
    rebuildPorts();
  }
  if (v < 7360) {
    for (int d = 1; d <= 30; ++d) g.devicePrices[d] = g.oldDevicePrices[d];
    defaultPrices(g, 31, 53);
    // Ports 1 to 7 keep their names and get classes 8 to 14; ports 8 and 9 carry on with 15 and
    // 16.
    for (int p = 1; p <= 7; ++p) renamePort(files, p, nullptr, 7 + p);
    renamePort(files, 8, "We-Store-It", 15);
    setPort(u, 8, 8);
    renamePort(files, 9, "Sanctuary", 16);
    setPort(u, 9, 9);
  }
  // Set last, so an exception from a step above leaves the old version in the record.
  g.dataVersion.set("7.6");
  return UpgradeResult::Upgraded;
}

}  // namespace vx
