// Bringing the data of an older release up to data version 7.6.
#pragma once
#include <functional>

#include "data/Files.h"
#include "data/Tables.h"

namespace vx {

inline constexpr int kCurrentVersion = 7600;

enum class UpgradeResult {
  Current,   // already 7.6: nothing changed
  Upgraded,  // the steps below the old version ran; dataVersion is now "7.6"
  Refused,   // the port file had to be rebuilt and rebuildPorts refused
  BadVersion // dataVersion is not a number
};

// Applies, in order, each change whose mark lies above the data version (read as
// thousandths by parseDataVersion: "7.6" is 7600, "0000" 0). Ports are
// renamed by reading and writing their records (those beyond the port file are
// skipped). Below 7.04 the port file is built anew by rebuildPorts, at its place in
// the steps; portsCanBeRebuilt is asked first, before anything changes, and a false
// answer (it shows why) refuses the upgrade with nothing changed.
UpgradeResult upgradeData(Universe& u, DataFiles& files, const std::function<bool()>& portsCanBeRebuilt,
                          const std::function<void()>& rebuildPorts);

}  // namespace vx
