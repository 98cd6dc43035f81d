// Creation values of the records and the port class texts.
#include "data/Records.h"

namespace vx {

namespace {

// Device d is entry d - 1, so device 3 costs 50000. The position is the device number: inserting a
// price in the middle would shift those of the devices after it.
constexpr int32_t kDevicePrices1to53[53] = {
    100000, 75000,  50000,   125000,  350000,  80000,   30000,   175000, 20000,   100000, 18000,
    22000,  27000,  250000,  8000,    80000,   22000,   100000,  50000,  40000,   160000, 150000,
    175000, 575000, 680000,  60000,   100000,  75000,   50000,   75000,  50000,   300000, 250000,
    85000,  25000,  500000,  250000,  500000,  750000,  1000000, 25000,  100000,  300000, 1000000,
    1500000, 2500000, 3000000, 180000, 2500000, 7500000, 150000, 500000, 250000};

constexpr std::string_view kCompanyNames[5] = {"Genesis, Inc.", "Federation Command", "Weapons R Us", "Traders Guild",
                                               "Amazing Devices, Inc."};

constexpr std::string_view kPortClassTexts[16] = {
    "Selling: Equ",       "Selling: Org",         "Selling: Ore",           "Selling: Weapons",
    "Selling: All",       "Selling: None",        "Not trading",            "The Vextrion Market",
    "Federation Operations", "Gambling",          "Selling: Information",   "Offering Transportation",
    "Selling: Devices",   "Selling: Devices",     "Providing secure storage", "Providing safe refuge"};

// The fields whose load-time presets differ from zero (files of older releases lack them).
void applyPresets(GeneralRecord& g) {
  // These are not the creation values. defaultGeneralRecord uses 15 and 35 where the next two
  // lines use 10 and 40, and 0 for autoRelinker where this uses 1, so a change to one list does
  // not belong in the other by itself.
  g.cabalAttackEarthPct = 10;
  g.cabalAttackTopPlayerPct = 10;
  g.cabalStayOnHqPlanetPct = 40;
  g.cabalStayInHqSectorPct = 20;
  g.cabalMayhemGroups = 15;
  g.cabalRevengePct = 0;
  g.wandererTarget = 0;
  g.autoRelinker = 1;
  g.statisticsEnabled = 1;
  g.gamblingEnabled = 1;
  g.triviaEncrypted = 0;
  g.maxBet = 10000;
  g.triviaCost = 500;
  g.triviaPayoff = 5000;
  g.maxHolds = 16384;
  g.createdVersion.set("7.6");
  // Differs from the "7.6" of a newly created record, so a record that kept this preset can be
  // told from a new one.
  g.dataVersion.set("0000");
  g.maxCloaks = 30;
  g.maxStuns = 20;
  g.maxMines = 1000;
  g.cabalBase = 1137;
  g.cabalHqPlanet = 2;
  g.todaysSpecial = 0;
  g.repairTurnCost = 250;
}

}  // namespace

std::string_view portClassText(int portClass) {
  // The class comes from a raw file byte that can hold 0 to 255, so the range is checked before
  // class 1 is mapped to entry 0.
  if (portClass < 1 || portClass > 16) return {};
  return kPortClassTexts[portClass - 1];
}

int32_t defaultDevicePrice(int device) {
  if (device >= 1 && device <= 53) return kDevicePrices1to53[device - 1];
  if (device >= 54 && device <= 100) return 100000;
  return 0;
}

GeneralRecord defaultGeneralRecord(std::string_view editorPassword, const DateTime& today) {
  // The members start at 0, so what is not set below, such as the statistics and priceHistory, is
  // written as 0.
  GeneralRecord g;
  g.turnsPerDay = 250;
  g.daysBeforeDeletion = 21;
  g.fighterCost = 98;
  g.genesisCost = 10000;
  g.pulsarBombCost = 215000;
  // The member is raw bytes, so the number is laid down little-endian by hand: 27000 is 6978 in
  // hexadecimal and is stored as 78 69 00 00.
  putI32(g.reserved16.data(), 27000);
  g.sectorMineCost = 15000;
  g.lotteryTicketCost = 500;
  g.anticloakCost = 18000;
  g.plasmaDeviceCost = 56000;
  g.transportPassCost = 17500;
  g.cargoHoldCost = 500;
  g.turnCost = 1500;
  g.outpostCost = 50000;
  g.starbaseCost = 200000;
  g.daysUntilCabal = 3;
  g.startingHolds = 25;
  g.startingFighters = 200;
  g.startingCredits = 35000;
  g.sellBaseEqp = 20;
  g.sellBaseOrg = 10;
  g.sellBaseOre = 5;
  g.buyBaseEqp = 25;
  g.buyBaseOrg = 14;
  g.buyBaseOre = 8;
  for (int i = 1; i <= 55; ++i) {
    CompanyEntry& c = g.companies[i];
    c.name.set(kCompanyNames[i <= 5 ? i - 1 : 0]);  // 6..55 start with company 1's name
    c.sharePrice = 5000;
    c.sharesAvailable = 250;
  }
  g.editorPassword.set(editorPassword);
  g.cabalAttackEarthPct = 10;
  g.cabalAttackTopPlayerPct = 15;
  g.cabalStayOnHqPlanetPct = 35;
  g.cabalStayInHqSectorPct = 20;
  g.cabalMayhemGroups = 15;
  g.cabalRevengePct = 0;
  g.autoRelinker = 0;
  // The slots run year, month, day, day of week, not in the month, day, year order of dateText.
  g.lastRunDate[1] = static_cast<int16_t>(today.year);
  g.lastRunDate[2] = static_cast<int16_t>(today.month);
  g.lastRunDate[3] = static_cast<int16_t>(today.day);
  g.lastRunDate[4] = static_cast<int16_t>(today.dayOfWeek);
  g.statisticsEnabled = 1;
  g.rankingsFile.set("RANKINGS.VX");
  g.gamblingEnabled = 1;
  g.triviaEncrypted = 0;
  g.maxBet = 10000;
  g.triviaCost = 500;
  g.triviaPayoff = 5000;
  g.maxHolds = 16384;
  g.createdVersion.set("7.6");
  g.dataVersion.set("7.6");
  g.maxCloaks = 30;
  g.maxStuns = 20;
  g.maxMines = 1000;
  g.cabalBase = 1137;
  g.cabalHqPlanet = 2;
  // Whole numbers convert to Real exactly, so no rounding enters these four fields.
  g.fedKillPayoffPct.set(Real(5));
  g.fedKillMultiplier.set(Real(99));
  g.cabalKillPayoffPct.set(Real(10));
  g.cabalKillMultiplier.set(Real(99));
  for (int d = 1; d <= 100; ++d) g.devicePrices[d] = defaultDevicePrice(d);
  g.todaysSpecial = 0;
  g.repairTurnCost = 250;
  return g;
}

GeneralRecord presetGeneralRecord() {
  GeneralRecord g;
  // What applyPresets does not name stays 0, including the device prices and the four kill payoff
  // fields that a new record fills.
  applyPresets(g);
  return g;
}

PlanetRecord freePlanetRecord() {
  PlanetRecord p;
  // A free slot therefore has a non-empty name; the zero active flag is what marks it as free.
  p.name.set("<None>");
  return p;
}

}  // namespace vx
