#include "game/Values.h"

namespace vx {

Real playerValue(const Universe&, DataFiles&, int) { return Real(0); }
Real teamValue(const Universe&, DataFiles&, int) { return Real(0); }
Real universeAverageValue(const Universe&, DataFiles&) { return Real(0); }
Real vaultShare(const Universe&, DataFiles&, int) { return Real(0); }

}  // namespace vx
