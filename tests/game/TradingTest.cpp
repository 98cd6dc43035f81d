// Docking and trading: the commerce report, prices against their formulas, buys and
// sells checked on the port record on disk, the Federation's sale or tax, refusals and
// bad replies at every prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Devices.h"
#include "game/Trading.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Docks a trader at a port and checks the dialogue, the cargo, credits and turns in memory, and
// the port record on disk. A docking test first changes the trader, the port or the universe,
// queues its replies with after() in the order the prompts will come, and then calls dock(). The
// trader starts in sector 12 with 25 holds, 35000 credits and 250 turns. The price and quantity
// examples rest on these figures and on the port stocks written here.
class TradingTest : public GameTest {
 protected:
  TradingTest() : me(addPlayer(1, "JOHN SMITH", "JOHNNY", 12)) {
    enter(1);
    PortRecord p = files.readPort(11);  // Dunmore Station: sells equipment
    p.ore = 2000;                       // still wants 2000 ore
    p.eqp = 1000;                       // has 1000 equipment left
    files.writePort(11, p);
  }
  int dock() {
    auto c = ctx();
    return run([&] { portCommand(c); });
  }
  UserRecord& me;
};

TEST_F(TradingTest, PricesFollowStockAndProduction) {
  const GeneralRecord& g = universe.general;
  PortRecord p = files.readPort(11);
  EXPECT_FALSE(portSells(p, Product::ore));
  EXPECT_TRUE(portSells(p, Product::equipment));
  // Buying ore: base 8, demand 2000 of 5000 met 60%: 8 - 8 x 0.05 x 0.6.
  EXPECT_NEAR(7.76, unitPrice(g, p, Product::ore, 25).toDouble(), 1e-9);
  // Selling equipment: base 20, 1000 of 5000 left: 20 + 20 x 0.05 x 0.8.
  EXPECT_NEAR(20.8, unitPrice(g, p, Product::equipment, 25).toDouble(), 1e-9);
  // Organics untouched: full demand pays the base; an empty one 1.05 x base when selling.
  EXPECT_EQ(Real(14), unitPrice(g, p, Product::organics, 25));
  // An empty stock earns the full 5 percent, 20 + 20 x 0.05 = 21; a full one of 5000 leaves the
  // base of 20.
  p.eqp = 0;
  EXPECT_NEAR(21.0, unitPrice(g, p, Product::equipment, 25).toDouble(), 1e-9);
  p.eqp = 5000;
  EXPECT_EQ(Real(20), unitPrice(g, p, Product::equipment, 25));
  // Production 0 or below: no swing at all.
  p.eqpProduction = 0;
  p.eqp = 0;
  EXPECT_EQ(Real(20), unitPrice(g, p, Product::equipment, 25));
  p.eqpProduction = -5;
  EXPECT_EQ(Real(0), fillRatio(25, p, Product::equipment));
  // Classes 4, 6, 7 and above buy everything at the buy base.
  p.class_ = 7;
  // At class 7 the port turns buyer: it pays a buy base of 25 for equipment, against the sell base
  // of 20 above.
  p.eqp = 5000;
  p.eqpProduction = 500;
  EXPECT_FALSE(portSells(p, Product::equipment));
  EXPECT_EQ(Real(25), unitPrice(g, p, Product::equipment, 25));
}

TEST_F(TradingTest, HoldsScaleTheStockFigures) {
  // The factor is holds / 50 but not below 1: 49 holds leave 2000 as it is, and 1000 holds
  // multiply it by 20. Unscaling divides by the same factor. For 65000 holds it would be 1300
  // without the cap.
  EXPECT_EQ(2000, scaleByHolds(49, 2000));
  EXPECT_EQ(40000, scaleByHolds(1000, 2000));
  EXPECT_EQ(10, unscaleByHolds(1000, 200));
  EXPECT_EQ(2000 * 275, scaleByHolds(65000, 2000));  // the factor stops at 275
  EXPECT_EQ(3, scaleByHolds(75, 2));                 // 1.5 x 2 = 3, truncated
  EXPECT_EQ(1, unscaleByHolds(75, 2));
}

TEST_F(TradingTest, ASellAndABuyChangeCargoCreditsAndThePortOnDisk) {
  me.cargoOre = 10;
  // An empty reply takes the default in the brackets. The later default for buying is 25, not 15,
  // because the ore sold here frees its 10 holds first.
  after("do you want to sell [ 10 ] ?", "\r");
  after("Do you accept ? ", "Y\r");
  after("do you want to buy [ 25 ] ?", "25\r");
  after("Do you accept ? ", "y\r");
  EXPECT_EQ(-1, dock());
  const std::string t = text();
  EXPECT_NE(std::string::npos, t.find("<Port>\n\n\nDocking, One turn deducted.\n\nTime left: 60  *  Turns:  249\n\n"
                                      "Commerce report for Dunmore Station: "));
  EXPECT_NE(std::string::npos, t.find(" Items     Status    Price  # units  In holds\n"
                                      " =====     ======    =====  =======  ========\n"
                                      "Ore....... Buying     7.76    2000       10\n"
                                      "Organics.. Buying    14.00    5000        0\n"
                                      "Equipment. Selling   20.80    1000        0\n\n"
                                      "You have 35000 credits and 15 empty cargo holds.\n\n"
                                      "We are buying up to 2000. You have 10 in your holds.\n"
                                      "How many holds of ore do you want to sell [ 10 ] ?\n\n"
                                      "We'll buy them for 78 credits.\nDo you accept ? Y\n\n"
                                      "We are selling up to 1000. You have 0 in your holds.\n"
                                      "How many holds of equipment do you want to buy [ 25 ] ?25\n\n"
                                      "We'll sell them for 520 credits.\nDo you accept ? y\n\n"))
      << t;
  EXPECT_EQ(0, me.cargoOre);
  EXPECT_EQ(25, me.cargoEqp);
  // 10 x 7.76 = 77.6, rounded to 78; 25 x 20.8 = 520 exactly.
  EXPECT_EQ(35000 + 78 - 520, me.credits);
  EXPECT_EQ(249, me.turnsLeft);
  PortRecord p = port(11);
  // The port's figure is what it will still trade, whether it buys or sells, so both fall: the
  // demand for ore by 10, the stock of equipment by 25.
  EXPECT_EQ(1990, p.ore);
  EXPECT_EQ(975, p.eqp);
  EXPECT_EQ(5000, p.org);
}

TEST_F(TradingTest, TheDefaultPurchaseIsWhatTheTraderCanAfford) {
  me.credits = 100;  // m = 100 / 20 = 5, less round(0.05 x 0.8 x 5) = 0
  after("do you want to buy [ 5 ] ?", "6\r");  // too many: asked again, no message
  after("do you want to buy [ 5 ] ?", "0\r");
  EXPECT_EQ(-1, dock());
  EXPECT_EQ(std::string::npos, text().find("You don't have"));
  EXPECT_EQ(100, me.credits);
  me.credits = 20000;  // m = 1000, less round(40) = 960; the holds limit first
  // With 25 holds the offer would stop at 25. The 5000 holds bring 960 within reach and also scale
  // the stock of 1000 by 5000 / 50 = 100, hence the 100000 below.
  me.holds = 5000;
  mark();
  after("do you want to buy [ 960 ] ?", "0\r");
  EXPECT_EQ(-1, dock());
  EXPECT_NE(std::string::npos, textSinceMark().find("We are selling up to 100000."));
}

TEST_F(TradingTest, BigShipsSeeScaledStocksAndMoveThePortLess) {
  me.holds = 1000;
  me.cargoOre = 200;
  after("do you want to sell [ 200 ] ?", "\r");
  after("Do you accept ? ", "Y\r");
  after("do you want to buy [ ", "0\r");
  EXPECT_EQ(-1, dock());
  EXPECT_NE(std::string::npos, text().find("We are buying up to 40000. You have 200 in your holds."));
  // The port moves by the unscaled quantity: 200 units / 20 = 10, so 2000 goes down to 1990.
  EXPECT_EQ(1990, port(11).ore);
}

TEST_F(TradingTest, BadRepliesAtTheQuantityPromptTradeNothing) {
  // These replies end the step at once, unlike a number just over the limit, which is asked again.
  // The 300 nines also count as no trade, not as a quantity that is too large.
  for (const std::string& reply : std::vector<std::string>{"abc\r", "-5\r", "0\r", std::string(300, 'z') + "\r",
                                                           std::string(300, '9') + "\r"}) {
    SCOPED_TRACE(reply.substr(0, 8));
    me.cargoOre = 10;
    me.turnsLeft = 100;
    after("do you want to sell [ 10 ] ?", reply);
    after("do you want to buy [ 15 ] ?", reply);
    EXPECT_EQ(-1, dock());
    EXPECT_EQ(10, me.cargoOre);
    EXPECT_EQ(35000, me.credits);
    EXPECT_EQ(2000, port(11).ore);
    EXPECT_EQ(1000, port(11).eqp);
  }
}

TEST_F(TradingTest, TooManyIsAskedAgainWithTheReason) {
  me.cargoOre = 10;
  // 70000 breaks both limits, the 10 in the holds and the 2000 the port wants, and gets both
  // messages; 11 breaks only the first. The buying step mirrors this with 15 free holds and a
  // stock of 1000.
  after("do you want to sell [ 10 ] ?", "70000\r");
  after("do you want to sell [ 10 ] ?", "11\r");
  after("do you want to sell [ 10 ] ?", "4\r");
  after("Do you accept ? ", "N\r");
  after("do you want to buy [ 15 ] ?", "70000\r");
  after("do you want to buy [ 15 ] ?", "16\r");
  after("do you want to buy [ 15 ] ?", "\r");
  after("Do you accept ? ", "\r");
  EXPECT_EQ(-1, dock());
  const std::string t = text();
  EXPECT_NE(std::string::npos, t.find("?70000\nYou don't have that much.\nWe aren't buying that many.\n"
                                      "We are buying up to 2000."));
  EXPECT_NE(std::string::npos, t.find("?11\nYou don't have that much.\nWe are buying"));
  EXPECT_NE(std::string::npos, t.find("?70000\nYou don't have enough free holds.\nWe aren't selling that many.\n"));
  EXPECT_NE(std::string::npos, t.find("?16\nYou don't have enough free holds.\nWe are selling"));
  // Both offers declined: the tally grows by twice the units, nothing else changes.
  EXPECT_EQ(2 * 4 + 2 * 15, universe.general.companies[4].revenue);
  EXPECT_EQ(10, me.cargoOre);
  EXPECT_EQ(35000, me.credits);
  EXPECT_EQ(2000, port(11).ore);
}

TEST_F(TradingTest, NothingToTradeSkipsTheSteps) {
  PortRecord p = port(11);
  p.ore = 0;
  p.eqp = -40;  // a damaged stock counts as nothing
  files.writePort(11, p);
  me.cargoOre = 10;
  // No replies are queued, because no prompt may come: the 10 ore meet no demand, there are no
  // organics to sell, and a stock below 0 leaves nothing to buy. The report still lists the
  // equipment.
  EXPECT_EQ(-1, dock());
  EXPECT_EQ(std::string::npos, text().find("We are"));
  EXPECT_NE(std::string::npos, text().find("Equipment. Selling"));
}

TEST_F(TradingTest, RefusalsAtTheDock) {
  struct Case {
    const char* what;
    // Spoils one condition. It runs after the loop has restored port, sector, damage and turns, so
    // the cases do not build on each other.
    std::function<void(GameTest&, UserRecord&)> setUp;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"no port", [](GameTest& f, UserRecord&) { f.session.currentSector = 11; },
       "<Port>\n\nThere are no ports in this sector!!\n"},
      {"port beyond the file", [](GameTest& f, UserRecord&) { f.universe.sectors[12].port = 13; },
       "<Port>\n\nThere are no ports in this sector!!\n"},
      {"starbase above 200", [](GameTest& f, UserRecord&) { f.universe.sectors[12].port = 10201; },
       "<Port>\n\nThere are no ports in this sector!!\n"},
      {"cargo bay", [](GameTest&, UserRecord& p) { p.systemDamage[5] = 2; },
       "<Port>\nCargo Bay damaged.... Please see Damage Control from more information....\n"},
      {"no turns", [](GameTest&, UserRecord& p) { p.turnsLeft = 0; }, "<Port>\n\n\nYou have no turns left!\n"},
      {"negative turns", [](GameTest&, UserRecord& p) { p.turnsLeft = -7; }, "<Port>\n\n\nYou have no turns left!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    universe.sectors[12].port = 11;
    session.currentSector = 12;
    me.systemDamage[5] = 0;
    me.turnsLeft = 100;
    c.setUp(*this, me);
    // Read after setUp, so the cases that start with 0 or -7 turns are held to that same value.
    int16_t turns = me.turnsLeft;
    mark();
    EXPECT_EQ(-1, dock());
    EXPECT_EQ(c.expected, textSinceMark());
    EXPECT_EQ(turns, me.turnsLeft);
    EXPECT_EQ(2000, port(11).ore);
  }
}

TEST_F(TradingTest, SpeedDockAndPortOneCostNoTurnAndDockingRepairs) {
  installDevice(me, kSpeedDock);
  installDevice(me, kCloakingDevice);
  me.deviceDamage[2] = 3;
  after("do you want to buy [ ", "0\r");
  EXPECT_EQ(-1, dock());
  EXPECT_NE(std::string::npos, text().find("<Port>\n\n\nSpeed-Docking in progress, no turns deducted.\n\nTime left:"));
  EXPECT_EQ(250, me.turnsLeft);
  EXPECT_EQ(2, me.deviceDamage[2]);
  session.currentSector = 1;
  // The port in sector 1 docks a ship with no turns left and prints neither the refusal nor the
  // speed-dock line. The visit ends after the status line, without a commerce report.
  me.turnsLeft = 0;
  mark();
  EXPECT_EQ(-1, dock());
  EXPECT_EQ("<Port>\n\n\nTime left: 60  *  Turns:  0\n", textSinceMark());
}

TEST_F(TradingTest, PortThreeTradesWhenGamblingIsOff) {
  session.currentSector = 3;
  universe.general.gamblingEnabled = 1;
  EXPECT_EQ(-1, dock());
  EXPECT_EQ(std::string::npos, text().find("Commerce report"));
  universe.general.gamblingEnabled = 0;
  mark();
  EXPECT_EQ(-1, dock());
  EXPECT_NE(std::string::npos, textSinceMark().find("Commerce report for Lucky Star: "));
}

TEST_F(TradingTest, PortTenSellsEverythingWithTheFederationsFactor) {
  session.currentSector = 10;
  after("do you want to buy [ ", "0\r");
  after("do you want to buy [ ", "0\r");
  after("do you want to buy [ ", "0\r");
  EXPECT_EQ(-1, dock());
  const std::string t = text();
  // The trader is the only player, so his worth equals the average and the factor is 1. With full
  // stocks the prices are then the plain sell bases 5, 10 and 20.
  EXPECT_NE(std::string::npos, t.find("The Federation is charging a tax of 0 percent !\n\nCommerce report for Grand Exchange"));
  EXPECT_NE(std::string::npos, t.find("Ore....... Selling    5.00    5000        0\n"
                                      "Organics.. Selling   10.00    5000        0\n"
                                      "Equipment. Selling   20.00    5000        0\n"));
  PortRecord p = port(10);
  EXPECT_EQ(5, p.class_);
  EXPECT_EQ(100, p.orePricePct);
}

TEST_F(TradingTest, TheReportsFiguresStayDecimalInHexadecimalMode) {
  state.hexMode = true;
  after("do you want to buy [ ", "0\r");
  EXPECT_EQ(-1, dock());
  EXPECT_NE(std::string::npos, text().find("Ore....... Buying     7.76    2000        0\n")) << text();
  // 249 is F9h, written with a leading 0 because it starts with a letter, and 60 is 3Ch. The
  // report's 7.76 and 2000 ignore hexMode.
  EXPECT_NE(std::string::npos, text().find("Time left: 3Ch  *  Turns:  0F9h\n")) << text();
}

TEST_F(TradingTest, AnyOfferReplyButYDeclines) {
  me.cargoOre = 10;
  // "YES" fails although it begins with Y: the reply has to be the single letter, which the sale
  // and purchase above accept in either case.
  for (const std::string& reply : std::vector<std::string>{"YES\r", "-1\r", std::string(300, 'Y') + "\r", "70000\r"}) {
    after("do you want to sell [ 10 ] ?", "\r");
    after("Do you accept ? ", reply);
    after("do you want to buy [ 15 ] ?", "0\r");
    EXPECT_EQ(-1, dock());
  }
  EXPECT_EQ(10, me.cargoOre);
  EXPECT_EQ(35000, me.credits);
  EXPECT_EQ(2000, port(11).ore);
  // Each of the four visits offers 10 ore and adds 2 x 10 to the tally although it is declined, 80
  // in all. The 0 at the equipment prompt makes no offer and adds nothing.
  EXPECT_EQ(4 * 2 * 10, universe.general.companies[4].revenue);
}

TEST_F(TradingTest, PortNineOffersSanctuary) {
  session.currentSector = 9;
  after("Log off in sanctuary (Y/N) ? ", "Y\r");
  EXPECT_EQ(-1, dock());
  // Accepting moves the player's record to the sanctuary sector and asks the session to end; the
  // docking still costs its turn.
  EXPECT_EQ(kSanctuarySector, me.sector);
  EXPECT_TRUE(session.endRequested);
  EXPECT_EQ(249, me.turnsLeft);
}

class FederationFactorTest : public TradingTest {
 protected:
  Real factor() {
    auto c = ctx();
    Real f;
    run([&] { f = federationPriceFactor(c); });
    return f;
  }
};

TEST_F(FederationFactorTest, ClampedBetweenASaleOf45AndATaxOf100) {
  UserRecord& rich = addPlayer(2, "ADA BYRON", "ADA", 3);
  // The factor is the trader's worth divided by the average. With equal credits and the same
  // starting ship, both players stand at the average.
  rich.credits = me.credits;
  EXPECT_EQ(Real(1), factor());
  EXPECT_EQ("The Federation is charging a tax of 0 percent !\n", text());
  // Ada's credits lift the average so far above the trader's worth that the ratio drops below the
  // floor of 0.55, announced as a sale of 1 - 0.55 = 45 percent.
  rich.credits = 100000000;
  mark();
  EXPECT_EQ(Real::fromDouble(0.55), factor());
  EXPECT_EQ("The Federation is having a sale of 45 percent !\n", textSinceMark());
  // With these four at zero Ada is worth nothing, so the average is half the trader's worth and
  // the ratio is 2, a tax of 100 percent.
  rich.credits = 0;
  rich.holds = 0;
  rich.fighters = 0;
  rich.lotteryTickets = 0;
  mark();
  EXPECT_EQ(Real(2), factor());
  EXPECT_EQ("The Federation is charging a tax of 100 percent !\n", textSinceMark());
  // On one team the two share one average: factor 1.
  universe.teams[1].name.set("ROVERS");
  universe.teams[1].members[1] = 1;
  universe.teams[1].members[2] = 2;
  universe.teams[1].memberCount = 2;
  EXPECT_EQ(Real(1), factor());
}

TEST_F(FederationFactorTest, AWorthlessUniverseGivesFactorOne) {
  // The trader's worth and the average are both 0 here, so the ratio would be 0 / 0; the factor
  // falls back to 1.
  me.credits = 0;
  me.holds = 0;
  me.fighters = 0;
  me.lotteryTickets = 0;
  EXPECT_EQ(Real(1), factor());
}

TEST_F(FederationFactorTest, TheListFormMultipliesTheStoresPrices) {
  // A worthless second player halves the average, which makes the factor 2. The list is changed in
  // place: 1000 becomes 2000 and 250 becomes 500.
  UserRecord& poor = addPlayer(2, "ADA BYRON", "ADA", 3);
  poor.credits = 0;
  poor.holds = 0;
  poor.fighters = 0;
  poor.lotteryTickets = 0;
  std::vector<Real> prices{Real(1000), Real(250)};
  auto c = ctx();
  run([&] { federationPrices(c, prices); });
  EXPECT_EQ(Real(2000), prices[0]);
  EXPECT_EQ(Real(500), prices[1]);
}

}  // namespace
}  // namespace vx::test
