// Docking at ports: the P command, the special establishments of ports 1..9, and the
// trading posts from port 10 up with their prices, quantities and offers; and the
// Federation's sale or tax.
#pragma once
#include <cstdint>
#include <span>

#include "data/Real48.h"
#include "data/Records.h"
#include "game/GameContext.h"

namespace vx {

enum class Product { ore, organics, equipment };

// The P command.
void portCommand(GameContext& ctx);

// The establishment of a special port 1..9 after docking (port 3 only when gambling is
// enabled). False when the port has none, so it trades like any other.
bool specialPort(GameContext& ctx, int port);

// True when the port (by its class) sells the product; otherwise it buys it.
bool portSells(const PortRecord& port, Product product);

// A trader's view of stock figures: with H holds below 50 unchanged, else times
// min(H / 50, 275) (truncated); and the inverse for changes to the port's stock.
int64_t scaleByHolds(uint16_t holds, int64_t x);
int64_t unscaleByHolds(uint16_t holds, int64_t x);

// The base price of a product at the port: percent x base / 100 (sell base when the port
// sells, buy base when it buys).
Real basePrice(const GeneralRecord& g, const PortRecord& port, Product product);
// The fill ratio (C - A) / C of a product, C = S(10 x production), A = S(stock); 0 when
// the production is 0 or below.
Real fillRatio(uint16_t holds, const PortRecord& port, Product product);
// The price of one unit to a trader with that many holds.
Real unitPrice(const GeneralRecord& g, const PortRecord& port, Product product, uint16_t holds);

// The Federation's price factor for the current player's team, in [0.55, 2.0]; shows the
// sale or tax message.
Real federationPriceFactor(GameContext& ctx);
// The list form used by the stores: the link status message, the sale or tax message,
// then every price multiplied by the factor.
void federationPrices(GameContext& ctx, std::span<Real> prices);

}  // namespace vx
