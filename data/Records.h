// The records of the game's data files, each with its one field list.
//
// Offsets are those of the files, byte for byte. Members keep the files' field names;
// the one exception is a port's and a starbase's `class`, a C++ keyword, spelled
// `class_`. Fields that hold numbers above 32767 (a player's sector 64000, holds and
// cargo, mines, warps, the general maximum of holds, a starbase's transport price and
// the device data, whose 65535 switches the Sb-Aware autopilot off) are unsigned 16-bit;
// the bytes are the same as the signed form. Flags are the raw byte (non-zero = true;
// the game writes 1).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "data/Real48.h"
#include "data/RecordCodec.h"
#include "platform/Clock.h"

namespace vx {

// ---- GENERAL.VX -------------------------------------------------------------------------

struct CompanyEntry {  // 65 bytes, inside GeneralRecord::companies
  // The size fixes where the outer record continues: 55 entries of 65 bytes take 3575, and from
  // offset 82 that leads to 3657, where editorPassword starts. Changing it would move everything
  // after the companies.
  static constexpr size_t kSize = 65;
  // Takes 31 bytes in the file, the length byte and 30 characters, which is why sharePrice starts
  // at the odd offset 31.
  CountedString<30> name;
  int32_t sharePrice = 0;
  Reserved<2> reserved35{};  // offset 35: not used
  int32_t sharesAvailable = 0;
  // Slots 1 to 4 take 16 bytes. Index 0 is not today's price but a fault: IndexedArray throws for
  // it.
  OneBased<int32_t, 4> priceHistory;  // price 1..4 days ago
  int32_t revenue = 0;
  Reserved<4> reserved61{};  // offset 61: not used
  // Reserved bytes and the string bytes past the length count too, so two entries that show the
  // same values can still compare unequal.
  friend bool operator==(const CompanyEntry&, const CompanyEntry&) = default;
};

// Offsets here are relative to the entry. Codec<CompanyEntry> passes decodeInto a pointer to the
// entry's first byte, so company 2's name is read at 82 + 65 = 147 in the outer record.
template <>
struct RecordLayout<CompanyEntry> {
  using R = CompanyEntry;
  // The array type and its length are deduced from the entries, so a new field needs only its line
  // here. The sizes must still add up: the last field starts at 61 and its 4 bytes end at 65,
  // which is kSize.
  static constexpr std::array fields{
      field<&R::name>(0, "name"),
      field<&R::sharePrice>(31, "sharePrice"),
      reserved<&R::reserved35>(35, "reserved35"),
      field<&R::sharesAvailable>(37, "sharesAvailable"),
      field<&R::priceHistory>(41, "priceHistory"),
      field<&R::revenue>(57, "revenue"),
      reserved<&R::reserved61>(61, "reserved61"),
  };
};

struct GeneralRecord {  // GENERAL.VX, one record of 5152 bytes
  // decodeRecord throws for a buffer shorter than this, so a shorter file cannot be passed to it
  // as it is. The last field starts at 5148 and its 4 bytes end exactly here.
  static constexpr size_t kSize = 5152;
  int16_t turnsPerDay = 0;
  int16_t daysBeforeDeletion = 0;
  int32_t fighterCost = 0;
  int32_t genesisCost = 0;
  int32_t pulsarBombCost = 0;
  Reserved<4> reserved16{};  // offset 16: a 32-bit number written as 27000 at creation, not used
  int32_t sectorMineCost = 0;
  int32_t lotteryTicketCost = 0;
  int32_t anticloakCost = 0;
  int32_t plasmaDeviceCost = 0;
  int32_t transportPassCost = 0;
  int32_t cargoHoldCost = 0;
  int32_t turnCost = 0;
  int32_t outpostCost = 0;
  int32_t starbaseCost = 0;
  int16_t daysUntilCabal = 0;
  // A 32-bit number, while UserRecord::holds has 16 unsigned bits. A plain cast wraps, so that
  // 70000 would become 4464; the value has to be limited before it is stored there.
  int32_t startingHolds = 0;
  int32_t startingFighters = 0;
  int32_t startingCredits = 0;
  int16_t sellBaseEqp = 0;
  int16_t sellBaseOrg = 0;
  int16_t sellBaseOre = 0;
  int16_t buyBaseEqp = 0;
  int16_t buyBaseOrg = 0;
  int16_t buyBaseOre = 0;
  // The 55 entries match the 55 slots of UserRecord::shares, so a company number indexes both
  // arrays. A change to one count needs the other changed as well.
  OneBased<CompanyEntry, 55> companies;
  // Takes 256 bytes with its length byte, 3657 to 3912. A longer text given to set() is cut to 255
  // characters without an error.
  CountedString<255> editorPassword;
  OneBased<int16_t, 50> knownCabalSectors;   // 0 = empty slot
  OneBased<int32_t, 50> knownCabalFighters;
  uint8_t remoteEditor = 0;
  uint8_t cabalAttackEarthPct = 0;
  uint8_t cabalAttackTopPlayerPct = 0;
  uint8_t cabalStayOnHqPlanetPct = 0;
  uint8_t cabalStayInHqSectorPct = 0;
  uint8_t cabalMayhemGroups = 0;
  uint8_t cabalRevengePct = 0;
  int16_t wandererTarget = 0;
  uint8_t autoRelinker = 0;
  // These 62 bytes are kept as loaded and written back, which holds minutesToday at 4223 + 62 =
  // 4285.
  Reserved<62> reserved4223{};  // offset 4223: not used by the game
  int16_t minutesToday = 0;
  int16_t timesToday = 0;
  int16_t daysActivated = 0;
  int32_t minutesTotal = 0;
  int32_t timesTotal = 0;
  // Four 16-bit numbers, so they pass through int16_t casts when a new record is created.
  OneBased<int16_t, 4> lastRunDate;  // [1] year, [2] month, [3] day, [4] day of week
  uint8_t statisticsEnabled = 0;
  CountedString<255> rankingsFile;
  uint8_t gamblingEnabled = 0;
  uint8_t triviaEncrypted = 0;
  int32_t maxBet = 0;
  int32_t triviaCost = 0;
  int32_t triviaPayoff = 0;
  uint16_t maxHolds = 0;
  // Room for four characters in five file bytes. "7.6" is stored as length 3, the three characters
  // and one zero byte; the preset "0000" fills the field completely.
  CountedString<4> createdVersion;
  CountedString<4> dataVersion;
  // Must stay in place even for current data: its 30 prices take 120 bytes, from 4590 up to
  // maxCloaks at 4710. The prices in use are in devicePrices, which has a slot for each of 100
  // devices.
  OneBased<int32_t, 30> oldDevicePrices;  // read only by the upgrade of old data
  int16_t maxCloaks = 0;
  int16_t maxStuns = 0;
  int16_t maxMines = 0;
  int16_t cabalBase = 0;
  int16_t cabalHqPlanet = 0;
  // Six raw bytes, not a number: read it with value() and write it with set(). Equality compares
  // the bytes, so a zero with stray bytes differs from a plain zero although both decode to 0.
  Real48Field fedKillPayoffPct;
  Real48Field fedKillMultiplier;
  Real48Field cabalKillPayoffPct;
  Real48Field cabalKillMultiplier;
  int16_t tournamentValue = 0;
  // Indexed by device number 1 to 100. A device number read from a file needs contains() or get()
  // first, because [] throws outside that range.
  OneBased<int32_t, 100> devicePrices;
  int16_t todaysSpecial = 0;
  int32_t repairTurnCost = 0;
  friend bool operator==(const GeneralRecord&, const GeneralRecord&) = default;
};

// layoutTiles can check that this list covers 5152 bytes without gap or overlap. It cannot notice
// two members of the same size with their offsets swapped, such as sellBaseEqp and sellBaseOrg, so
// the offsets have to be compared with the file format by hand.
template <>
struct RecordLayout<GeneralRecord> {
  using R = GeneralRecord;
  // The nested companies need only one entry: the codec of the indexed array calls the codec of
  // CompanyEntry 55 times, 65 bytes apart.
  static constexpr std::array fields{
      field<&R::turnsPerDay>(0, "turnsPerDay"),
      field<&R::daysBeforeDeletion>(2, "daysBeforeDeletion"),
      field<&R::fighterCost>(4, "fighterCost"),
      field<&R::genesisCost>(8, "genesisCost"),
      field<&R::pulsarBombCost>(12, "pulsarBombCost"),
      reserved<&R::reserved16>(16, "reserved16"),
      field<&R::sectorMineCost>(20, "sectorMineCost"),
      field<&R::lotteryTicketCost>(24, "lotteryTicketCost"),
      field<&R::anticloakCost>(28, "anticloakCost"),
      field<&R::plasmaDeviceCost>(32, "plasmaDeviceCost"),
      field<&R::transportPassCost>(36, "transportPassCost"),
      field<&R::cargoHoldCost>(40, "cargoHoldCost"),
      field<&R::turnCost>(44, "turnCost"),
      field<&R::outpostCost>(48, "outpostCost"),
      field<&R::starbaseCost>(52, "starbaseCost"),
      field<&R::daysUntilCabal>(56, "daysUntilCabal"),
      field<&R::startingHolds>(58, "startingHolds"),
      field<&R::startingFighters>(62, "startingFighters"),
      field<&R::startingCredits>(66, "startingCredits"),
      field<&R::sellBaseEqp>(70, "sellBaseEqp"),
      field<&R::sellBaseOrg>(72, "sellBaseOrg"),
      field<&R::sellBaseOre>(74, "sellBaseOre"),
      field<&R::buyBaseEqp>(76, "buyBaseEqp"),
      field<&R::buyBaseOrg>(78, "buyBaseOrg"),
      field<&R::buyBaseOre>(80, "buyBaseOre"),
      field<&R::companies>(82, "companies"),
      field<&R::editorPassword>(3657, "editorPassword"),
      field<&R::knownCabalSectors>(3913, "knownCabalSectors"),
      field<&R::knownCabalFighters>(4013, "knownCabalFighters"),
      field<&R::remoteEditor>(4213, "remoteEditor"),
      field<&R::cabalAttackEarthPct>(4214, "cabalAttackEarthPct"),
      field<&R::cabalAttackTopPlayerPct>(4215, "cabalAttackTopPlayerPct"),
      field<&R::cabalStayOnHqPlanetPct>(4216, "cabalStayOnHqPlanetPct"),
      field<&R::cabalStayInHqSectorPct>(4217, "cabalStayInHqSectorPct"),
      field<&R::cabalMayhemGroups>(4218, "cabalMayhemGroups"),
      field<&R::cabalRevengePct>(4219, "cabalRevengePct"),
      field<&R::wandererTarget>(4220, "wandererTarget"),
      field<&R::autoRelinker>(4222, "autoRelinker"),
      reserved<&R::reserved4223>(4223, "reserved4223"),
      field<&R::minutesToday>(4285, "minutesToday"),
      field<&R::timesToday>(4287, "timesToday"),
      field<&R::daysActivated>(4289, "daysActivated"),
      field<&R::minutesTotal>(4291, "minutesTotal"),
      field<&R::timesTotal>(4295, "timesTotal"),
      field<&R::lastRunDate>(4299, "lastRunDate"),
      field<&R::statisticsEnabled>(4307, "statisticsEnabled"),
      field<&R::rankingsFile>(4308, "rankingsFile"),
      field<&R::gamblingEnabled>(4564, "gamblingEnabled"),
      field<&R::triviaEncrypted>(4565, "triviaEncrypted"),
      field<&R::maxBet>(4566, "maxBet"),
      field<&R::triviaCost>(4570, "triviaCost"),
      field<&R::triviaPayoff>(4574, "triviaPayoff"),
      field<&R::maxHolds>(4578, "maxHolds"),
      field<&R::createdVersion>(4580, "createdVersion"),
      field<&R::dataVersion>(4585, "dataVersion"),
      field<&R::oldDevicePrices>(4590, "oldDevicePrices"),
      field<&R::maxCloaks>(4710, "maxCloaks"),
      field<&R::maxStuns>(4712, "maxStuns"),
      field<&R::maxMines>(4714, "maxMines"),
      field<&R::cabalBase>(4716, "cabalBase"),
      field<&R::cabalHqPlanet>(4718, "cabalHqPlanet"),
      field<&R::fedKillPayoffPct>(4720, "fedKillPayoffPct"),
      field<&R::fedKillMultiplier>(4726, "fedKillMultiplier"),
      field<&R::cabalKillPayoffPct>(4732, "cabalKillPayoffPct"),
      field<&R::cabalKillMultiplier>(4738, "cabalKillMultiplier"),
      field<&R::tournamentValue>(4744, "tournamentValue"),
      field<&R::devicePrices>(4746, "devicePrices"),
      field<&R::todaysSpecial>(5146, "todaysSpecial"),
      field<&R::repairTurnCost>(5148, "repairTurnCost"),
  };
};

// ---- USERS7.VX --------------------------------------------------------------------------

struct UserRecord {  // 341 bytes; record n = player n (1..100), record 0 unused
  // Also the distance between records: player n starts at n x 341, so player 1 is at byte 341,
  // after the unused record 0.
  static constexpr size_t kSize = 341;
  // findUser skips records with 0 here, so an old alias left in an inactive record is not offered.
  uint8_t active = 0;
  int16_t turnsLeft = 0;
  uint8_t minutesUsed = 0;
  CountedString<30> realName;
  // ownerName shows this through properCase, while findUser searches the stored bytes, so the
  // spelling on screen can differ from the one that is matched.
  CountedString<30> alias;
  CountedString<8> lastDateOn;
  uint16_t holds = 0;
  // The cargo order here is eqp, ore, org; sectors aside, the planet, port and starbase records
  // each use another order, so copy between them by member name and not by position.
  uint16_t cargoEqp = 0;
  uint16_t cargoOre = 0;
  uint16_t cargoOrg = 0;
  int32_t fighters = 0;
  int32_t credits = 0;
  int32_t creditAccount = 0;
  // One count for each company slot of GeneralRecord, 55 x 2 = 110 bytes, from 95 up to mines at
  // 205.
  OneBased<int16_t, 55> shares;
  uint16_t mines = 0;
  int16_t pulsarBombs = 0;
  int16_t lotteryTickets = 0;
  int16_t daysOnTeam = 0;
  int16_t genesisDevices = 0;
  int16_t plasmaDevices = 0;
  int16_t timesDied = 0;
  int16_t transportPasses = 0;
  // Must stay unsigned: 64000 read as a signed 16-bit number would be -1536 and fail a comparison
  // with 64000. The special values overlap no port code; 10005 here means the player is in
  // starbase 5.
  uint16_t sector = 0;  // 64000 dead, 9999 in sanctuary, 10000 + n in starbase n
  // isFederationEnemy tests for more than 1000, so a player with exactly 1000 still counts as
  // friendly.
  int32_t fedsDestroyed = 0;
  int32_t cabalDestroyed = 0;
  // This array and the next two have the same 15 slots and take 30 bytes each, at 231, 261 and
  // 291. Slot 16 throws instead of reading on into the next array.
  OneBased<int16_t, 15> deviceType;
  // Unsigned so that the switch-off value 65535 compares as written; the same two bytes read as
  // signed would give -1.
  OneBased<uint16_t, 15> deviceData;
  OneBased<int16_t, 15> deviceDamage;
  OneBased<int16_t, 9> systemDamage;
  uint8_t windowHour = 0;
  uint8_t windowMinute = 0;
  friend bool operator==(const UserRecord&, const UserRecord&) = default;
};

// Many of these offsets are odd, because single bytes and counted strings come in between. The
// codecs put numbers together byte by byte, so neither alignment nor the padding of the C++ struct
// matters; copying the struct as a block would not give the file's layout.
template <>
struct RecordLayout<UserRecord> {
  using R = UserRecord;
  static constexpr std::array fields{
      field<&R::active>(0, "active"),
      field<&R::turnsLeft>(1, "turnsLeft"),
      field<&R::minutesUsed>(3, "minutesUsed"),
      field<&R::realName>(4, "realName"),
      field<&R::alias>(35, "alias"),
      field<&R::lastDateOn>(66, "lastDateOn"),
      field<&R::holds>(75, "holds"),
      field<&R::cargoEqp>(77, "cargoEqp"),
      field<&R::cargoOre>(79, "cargoOre"),
      field<&R::cargoOrg>(81, "cargoOrg"),
      field<&R::fighters>(83, "fighters"),
      field<&R::credits>(87, "credits"),
      field<&R::creditAccount>(91, "creditAccount"),
      field<&R::shares>(95, "shares"),
      field<&R::mines>(205, "mines"),
      field<&R::pulsarBombs>(207, "pulsarBombs"),
      field<&R::lotteryTickets>(209, "lotteryTickets"),
      field<&R::daysOnTeam>(211, "daysOnTeam"),
      field<&R::genesisDevices>(213, "genesisDevices"),
      field<&R::plasmaDevices>(215, "plasmaDevices"),
      field<&R::timesDied>(217, "timesDied"),
      field<&R::transportPasses>(219, "transportPasses"),
      field<&R::sector>(221, "sector"),
      field<&R::fedsDestroyed>(223, "fedsDestroyed"),
      field<&R::cabalDestroyed>(227, "cabalDestroyed"),
      field<&R::deviceType>(231, "deviceType"),
      field<&R::deviceData>(261, "deviceData"),
      field<&R::deviceDamage>(291, "deviceDamage"),
      field<&R::systemDamage>(321, "systemDamage"),
      field<&R::windowHour>(339, "windowHour"),
      field<&R::windowMinute>(340, "windowMinute"),
  };
};

// ---- SECTORS.VX -------------------------------------------------------------------------

struct SectorRecord {  // 30 bytes; record n = sector n, record 0 a copy of sector 1
  // Sector n starts at n x 30. Record 0 repeats sector 1, so a pass over the real sectors starts
  // at 1 or it meets that sector twice.
  static constexpr size_t kSize = 30;
  // Because gaps are allowed, a search has to look at all 8 slots and skip zeros; stopping at the
  // first 0 would lose the warps behind it.
  OneBased<uint16_t, 8> warps;  // 0 = empty slot; slots are not kept packed
  // 0 can only mean no planet, since record 0 of the planet file is unused.
  int16_t planet = 0;
  // One number covers two files. Test for 10000 and above before using it as a port number: 10007
  // is starbase 7, not a port record.
  int16_t port = 0;  // 0 none, 1..9999 port, 10000 + n starbase n
  int32_t fighters = 0;
  int16_t fighterProgram = 0;
  // Plain 16-bit arithmetic would wrap, 65535 + 1 giving 0; satAddU16 stops at 65535, and at 0
  // when mines are taken away.
  uint16_t mines = 0;
  int16_t mineProgram = 0;
  friend bool operator==(const SectorRecord&, const SectorRecord&) = default;
};

// The 8 warps fill bytes 0 to 15. After them only fighters is 32 bits wide, at 20 to 23, and
// mineProgram ends the record at 28 + 2 = 30.
template <>
struct RecordLayout<SectorRecord> {
  using R = SectorRecord;
  static constexpr std::array fields{
      field<&R::warps>(0, "warps"),
      field<&R::planet>(16, "planet"),
      field<&R::port>(18, "port"),
      field<&R::fighters>(20, "fighters"),
      field<&R::fighterProgram>(24, "fighterProgram"),
      field<&R::mines>(26, "mines"),
      field<&R::mineProgram>(28, "mineProgram"),
  };
};

// ---- PLANETS6.VX ------------------------------------------------------------------------

struct PlanetRecord {  // 78 bytes; record n = planet n (1..500), record 0 unused
  // Planet 1 starts at byte 78 and planet 500 at 39000, so a file that reaches the last planet has
  // 501 records.
  static constexpr size_t kSize = 78;
  uint8_t active = 0;
  // Free slots made by freePlanetRecord are named "<None>", so an empty name is no test for a free
  // planet; use active.
  CountedString<30> name;
  int32_t fighters = 0;
  int32_t fighterProduction = 0;
  int32_t ore = 0;
  int32_t org = 0;
  int32_t eqp = 0;
  int32_t oreProduction = 0;
  int32_t orgProduction = 0;
  int32_t eqpProduction = 0;
  // 32 bits here, but 16 in the sector, user and starbase records. Moving mines out of a planet
  // has to limit the amount first and subtract only what the target could take, or mines are lost.
  int32_t mines = 0;
  int32_t mineProduction = 0;
  int16_t defenseProgram = 0;
  int16_t cloaks = 0;
  int16_t stuns = 0;
  friend bool operator==(const PlanetRecord&, const PlanetRecord&) = default;
};

// From 32 to 71 lie ten 32-bit numbers in a row, 40 bytes, followed by three 16-bit ones that end
// at 78.
template <>
struct RecordLayout<PlanetRecord> {
  using R = PlanetRecord;
  static constexpr std::array fields{
      field<&R::active>(0, "active"),
      field<&R::name>(1, "name"),
      field<&R::fighters>(32, "fighters"),
      field<&R::fighterProduction>(36, "fighterProduction"),
      field<&R::ore>(40, "ore"),
      field<&R::org>(44, "org"),
      field<&R::eqp>(48, "eqp"),
      field<&R::oreProduction>(52, "oreProduction"),
      field<&R::orgProduction>(56, "orgProduction"),
      field<&R::eqpProduction>(60, "eqpProduction"),
      field<&R::mines>(64, "mines"),
      field<&R::mineProduction>(68, "mineProduction"),
      field<&R::defenseProgram>(72, "defenseProgram"),
      field<&R::cloaks>(74, "cloaks"),
      field<&R::stuns>(76, "stuns"),
  };
};

// ---- PORTS.VX ---------------------------------------------------------------------------

struct PortRecord {  // 57 bytes; record n = port n (1..records-1), record 0 unused
  static constexpr size_t kSize = 57;
  // The raw byte can hold 0 or a value above 16 in a damaged file; portClassText returns an empty
  // text for those instead of reading past its table.
  uint8_t class_ = 0;  // port class 1..16 (the file's `class`)
  CountedString<25> name;
  // The three groups of this record do not share one order: stock runs eqp, org, ore, production
  // ore, eqp, org, and the percentages eqp, ore, org. Each offset below follows its own group's
  // order.
  int32_t eqp = 0;
  int32_t org = 0;
  int32_t ore = 0;
  int32_t oreProduction = 0;
  int32_t eqpProduction = 0;
  int32_t orgProduction = 0;
  int16_t eqpPricePct = 0;
  int16_t orePricePct = 0;
  int16_t orgPricePct = 0;
  friend bool operator==(const PortRecord&, const PortRecord&) = default;
};

// Swapping two goods within a group would still pass layoutTiles, since the sizes are equal, and
// would quietly exchange their values on loading and saving. The quoted name "class" is only a
// label; the member is class_.
template <>
struct RecordLayout<PortRecord> {
  using R = PortRecord;
  static constexpr std::array fields{
      field<&R::class_>(0, "class"),
      field<&R::name>(1, "name"),
      field<&R::eqp>(27, "eqp"),
      field<&R::org>(31, "org"),
      field<&R::ore>(35, "ore"),
      field<&R::oreProduction>(39, "oreProduction"),
      field<&R::eqpProduction>(43, "eqpProduction"),
      field<&R::orgProduction>(47, "orgProduction"),
      field<&R::eqpPricePct>(51, "eqpPricePct"),
      field<&R::orePricePct>(53, "orePricePct"),
      field<&R::orgPricePct>(55, "orgPricePct"),
  };
};

// The text shown for port class 1..16; "" outside that range.
std::string_view portClassText(int portClass);

// ---- STARBA7.VX -------------------------------------------------------------------------

struct StarbaseRecord {  // 121 bytes; record n = starbase n (1..200), record 0 unused
  // Starbase n starts at n x 121. The same n appears as 10000 + n in SectorRecord::port and
  // UserRecord::sector, so 10000 has to be taken off before it is used as a record number.
  static constexpr size_t kSize = 121;
  uint8_t active = 0;
  CountedString<30> name;
  int32_t ore = 0;
  int32_t org = 0;
  int32_t eqp = 0;
  int32_t credits = 0;
  // The three prices are 16 bits wide, while the stocks before them and the credits are 32. A
  // product of price and stock needs 64 bits: 32767 x 100000 is already above the 32-bit limit.
  int16_t orePrice = 0;
  int16_t orgPrice = 0;
  int16_t eqpPrice = 0;
  int32_t oreProduction = 0;
  int32_t orgProduction = 0;
  int32_t eqpProduction = 0;
  int32_t oreInc = 0;
  int32_t orgInc = 0;
  int32_t eqpInc = 0;
  int16_t fightersMadeToday = 0;
  int16_t minesMadeToday = 0;
  int32_t fighters = 0;
  // Signed here, so it holds at most 32767, whereas a sector or a player can hold up to 65535
  // mines. A transfer has to respect the smaller limit.
  int16_t mines = 0;
  uint8_t class_ = 0;  // 1..7 (the file's `class`)
  uint8_t owner = 0;   // owner's player number
  // Kept as a raw byte so that the 1 of a built starbase saves unchanged; it also holds phasers at
  // offset 91.
  Reserved<1> reserved90{};  // offset 90: written as 1 when a starbase is built, not used
  int32_t phasers = 0;
  int32_t shields = 0;
  Reserved<2> reserved99{};  // offset 99: not used
  // Unsigned, so prices up to 65535 fit; read as signed, 40000 would become -25536.
  uint16_t transportPrice = 0;
  int16_t cloaks = 0;
  int16_t stuns = 0;
  int16_t pulsars = 0;
  int16_t kryptons = 0;
  int16_t plasma = 0;
  // This and the next four are flags of one byte each, at 113 to 117. Test them against zero,
  // since a file may hold a true value other than 1.
  uint8_t selfDestruct = 0;
  uint8_t planetaryProtection = 0;
  uint8_t cloakActive = 0;
  uint8_t kryptonsAfterMines = 0;
  uint8_t stunsAfterMines = 0;
  Reserved<3> reserved118{};  // offset 118: not used
  friend bool operator==(const StarbaseRecord&, const StarbaseRecord&) = default;
};

// Only the three reserved ranges have no use in the game, yet they must stay listed: decoding and
// encoding visit nothing but this list, so a dropped range would be written as 0 and the loaded
// bytes lost.
template <>
struct RecordLayout<StarbaseRecord> {
  using R = StarbaseRecord;
  static constexpr std::array fields{
      field<&R::active>(0, "active"),
      field<&R::name>(1, "name"),
      field<&R::ore>(32, "ore"),
      field<&R::org>(36, "org"),
      field<&R::eqp>(40, "eqp"),
      field<&R::credits>(44, "credits"),
      field<&R::orePrice>(48, "orePrice"),
      field<&R::orgPrice>(50, "orgPrice"),
      field<&R::eqpPrice>(52, "eqpPrice"),
      field<&R::oreProduction>(54, "oreProduction"),
      field<&R::orgProduction>(58, "orgProduction"),
      field<&R::eqpProduction>(62, "eqpProduction"),
      field<&R::oreInc>(66, "oreInc"),
      field<&R::orgInc>(70, "orgInc"),
      field<&R::eqpInc>(74, "eqpInc"),
      field<&R::fightersMadeToday>(78, "fightersMadeToday"),
      field<&R::minesMadeToday>(80, "minesMadeToday"),
      field<&R::fighters>(82, "fighters"),
      field<&R::mines>(86, "mines"),
      field<&R::class_>(88, "class"),
      field<&R::owner>(89, "owner"),
      reserved<&R::reserved90>(90, "reserved90"),
      field<&R::phasers>(91, "phasers"),
      field<&R::shields>(95, "shields"),
      reserved<&R::reserved99>(99, "reserved99"),
      field<&R::transportPrice>(101, "transportPrice"),
      field<&R::cloaks>(103, "cloaks"),
      field<&R::stuns>(105, "stuns"),
      field<&R::pulsars>(107, "pulsars"),
      field<&R::kryptons>(109, "kryptons"),
      field<&R::plasma>(111, "plasma"),
      field<&R::selfDestruct>(113, "selfDestruct"),
      field<&R::planetaryProtection>(114, "planetaryProtection"),
      field<&R::cloakActive>(115, "cloakActive"),
      field<&R::kryptonsAfterMines>(116, "kryptonsAfterMines"),
      field<&R::stunsAfterMines>(117, "stunsAfterMines"),
      reserved<&R::reserved118>(118, "reserved118"),
  };
};

// ---- TEAMS.VX ---------------------------------------------------------------------------

struct TeamRecord {  // 49 bytes; team t = record t - 1 (no header record)
  // With no header record, team t starts at (t - 1) x 49: team 1 at byte 0 and team 30 at 1421.
  // Using t itself, as the other numbered records do, would read the next team.
  static constexpr size_t kSize = 49;
  CountedString<30> name;  // empty = free slot
  OneBased<int16_t, 4> members;
  // A raw byte that a damaged file can set above 4, where members[5] would throw. listsMember
  // therefore takes its limit from validMemberCount and not from this member.
  uint8_t memberCount = 0;  // members 1..memberCount are valid (0..4)
  CountedString<8> password;
  friend bool operator==(const TeamRecord&, const TeamRecord&) = default;
};

// The name takes 31 bytes, the four members 8, the count 1 and the password 9 with its length
// byte, together 49.
template <>
struct RecordLayout<TeamRecord> {
  using R = TeamRecord;
  static constexpr std::array fields{
      field<&R::name>(0, "name"),
      field<&R::members>(31, "members"),
      field<&R::memberCount>(39, "memberCount"),
      field<&R::password>(40, "password"),
  };
};

// ---- MESSAGES.VX ------------------------------------------------------------------------

struct MessageRecord {  // 336 bytes; no header; in order of writing
  static constexpr size_t kSize = 336;
  OneBased<CountedString<80>, 4> lines;  // an empty line ends the message
  int16_t toPlayer = 0;                  // 0 = everybody
  int16_t fromPlayer = 0;
  // Two bytes, unlike the one-byte flags of the other records, so it needs the 16-bit codec; a
  // single byte would leave a gap at 329.
  int16_t readFlag = 0;  // 0 = not yet read by its addressee
  int16_t year = 0;
  int16_t month = 0;
  int16_t day = 0;
  friend bool operator==(const MessageRecord&, const MessageRecord&) = default;
};

// The date is stored year, month, day, and no time of day goes with it. The last number starts at
// 334 and ends the record at 336.
template <>
struct RecordLayout<MessageRecord> {
  using R = MessageRecord;
  static constexpr std::array fields{
      field<&R::lines>(0, "lines"),
      field<&R::toPlayer>(324, "toPlayer"),
      field<&R::fromPlayer>(326, "fromPlayer"),
      field<&R::readFlag>(328, "readFlag"),
      field<&R::year>(330, "year"),
      field<&R::month>(332, "month"),
      field<&R::day>(334, "day"),
  };
};

// ---- USERNEWS.VX ------------------------------------------------------------------------

struct UserNewsRecord {  // 83 bytes; record 0 is a header
  // The header takes one full record, so the first news item starts at byte 83.
  static constexpr size_t kSize = 83;
  int16_t player = 0;
  // set() cuts longer text to 80 characters, so a long item has to be split into several records
  // before it is stored.
  CountedString<80> text;
  friend bool operator==(const UserNewsRecord&, const UserNewsRecord&) = default;
};

template <>
struct RecordLayout<UserNewsRecord> {
  using R = UserNewsRecord;
  static constexpr std::array fields{
      field<&R::player>(0, "player"),
      field<&R::text>(2, "text"),
  };
};

// ---- SPY.VX -----------------------------------------------------------------------------

struct SpyRecord {  // 80 bytes; records 0 and 1 are empty headers
  // Two header records come first, so the first report is record 2, at byte 160.
  static constexpr size_t kSize = 80;
  int16_t subject = 0;  // owner code the report is about
  // Holds 75 characters, five fewer than a news or message line; text made to fit those would lose
  // its end here.
  CountedString<75> report;
  int16_t spySector = 0;
  friend bool operator==(const SpyRecord&, const SpyRecord&) = default;
};

template <>
struct RecordLayout<SpyRecord> {
  using R = SpyRecord;
  static constexpr std::array fields{
      field<&R::subject>(0, "subject"),
      field<&R::report>(2, "report"),
      field<&R::spySector>(78, "spySector"),
  };
};

// ---- VAULT.VX ---------------------------------------------------------------------------

struct VaultRecord {  // 454 bytes; records 0..255, record n = vault n
  // Record 0 is a real vault here, unlike in the user, planet and starbase files, so a pass over
  // the vaults starts at 0. The 256 records take 116224 bytes.
  static constexpr size_t kSize = 454;
  // The index is the device number itself and the value is how many are stored, unlike the 15
  // slots of a player, which hold a device number each.
  OneBased<int32_t, 100> storedDevices;  // count of each device number 1..100
  int32_t credits = 0;
  int32_t fighters = 0;
  int32_t mines = 0;
  int32_t plasmaDevices = 0;
  int32_t turns = 0;
  int32_t genesisDevices = 0;
  int32_t holds = 0;
  int32_t eqp = 0;
  int32_t ore = 0;
  int32_t org = 0;
  // The one real number of this record. Its six bytes put the two counts after it at 446 and 450,
  // which are not multiples of 4.
  Real48Field rentDue;
  int32_t transportPasses = 0;
  int32_t pulsarBombs = 0;
  friend bool operator==(const VaultRecord&, const VaultRecord&) = default;
};

// The device counts fill 0 to 399 and ten 32-bit numbers follow up to 439. pulsarBombs then ends
// the record at 450 + 4 = 454.
template <>
struct RecordLayout<VaultRecord> {
  using R = VaultRecord;
  static constexpr std::array fields{
      field<&R::storedDevices>(0, "storedDevices"),
      field<&R::credits>(400, "credits"),
      field<&R::fighters>(404, "fighters"),
      field<&R::mines>(408, "mines"),
      field<&R::plasmaDevices>(412, "plasmaDevices"),
      field<&R::turns>(416, "turns"),
      field<&R::genesisDevices>(420, "genesisDevices"),
      field<&R::holds>(424, "holds"),
      field<&R::eqp>(428, "eqp"),
      field<&R::ore>(432, "ore"),
      field<&R::org>(436, "org"),
      field<&R::rentDue>(440, "rentDue"),
      field<&R::transportPasses>(446, "transportPasses"),
      field<&R::pulsarBombs>(450, "pulsarBombs"),
  };
};

// ---- creation values --------------------------------------------------------------------

// Default price of device d (1..100); 0 outside that range.
int32_t defaultDevicePrice(int device);

// A new GENERAL.VX record: every documented default, 27000 in the reserved number at
// offset 16, today's date in lastRunDate, 0 elsewhere. editorPassword comes from the
// setting that holds the internal editor's initial password.
GeneralRecord defaultGeneralRecord(std::string_view editorPassword, const DateTime& today);
// The values loadGeneral presets before reading a file that may be shorter than a
// record (an older release's): the bracketed defaults, "0000" as dataVersion, 0 elsewhere.
GeneralRecord presetGeneralRecord();
// A free planet slot: inactive, named "<None>", all numbers 0.
PlanetRecord freePlanetRecord();

}  // namespace vx
