#include "game/Trading.h"

namespace vx {

void portCommand(GameContext&) {}
bool specialPort(GameContext&, int) { return false; }
bool portSells(const PortRecord&, Product) { return false; }
int64_t scaleByHolds(uint16_t, int64_t x) { return x; }
int64_t unscaleByHolds(uint16_t, int64_t x) { return x; }
Real basePrice(const GeneralRecord&, const PortRecord&, Product) { return Real(0); }
Real fillRatio(uint16_t, const PortRecord&, Product) { return Real(0); }
Real unitPrice(const GeneralRecord&, const PortRecord&, Product, uint16_t) { return Real(0); }
Real federationPriceFactor(GameContext&) { return Real(1); }
void federationPrices(GameContext&, std::span<Real>) {}

}  // namespace vx
