// The lottery's pool and drawing, and the relinking of sectors no route reaches, with
// every random draw scripted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/AuxFiles.h"
#include "maintenance/Lottery.h"
#include "maintenance/Maintenance.h"
#include "tests/support/GameFixture.h"

namespace vx::test {
namespace {

// Drives the lottery and the sector relinker against an in-memory game and checks what they leave
// in vaults, news, log, report and warp slots. A test queues its random draws first, calls the
// code once, then requires the queue to be empty, so draws must be queued in the order the code
// makes them. The lottery's pool is filled before the tickets are drawn; the relinker makes its
// 500 skip draws before it draws link targets. The report is opened for writing on construction,
// and reading its text closes it.
class DrawTest : public GameTest {
 protected:
  DrawTest() { report.rewrite(); }

  std::string reportText() {
    // The report is closed before its file is read, so call this after the last write.
    report.close();
    return fs.text(kMaintReportFile);
  }
  std::vector<std::pair<int, std::string>> news() {
    std::vector<std::pair<int, std::string>> out;
    // Record 0 is the header, so the news itself starts at 1.
    for (int n = 1; n < files.news.count(); ++n) {
      UserNewsRecord r = files.news.read(n);
      out.emplace_back(r.player, r.text.str());
    }
    return out;
  }
  std::vector<std::string> logLines() { return splitTextLines(fs.text(kLogFile)); }
  std::vector<uint16_t> warps(int s) {
    std::vector<uint16_t> out;
    // Slots are numbered from 1 to 8; a 0 in the result is an empty slot.
    for (int k = 1; k <= 8; ++k) out.push_back(universe.sectors[static_cast<size_t>(s)].warps[k]);
    return out;
  }
  void setWarps(int s, std::vector<uint16_t> to) {
    SectorRecord& r = universe.sectors[static_cast<size_t>(s)];
    // Clearing first empties the slots past the new list. Give at most eight sectors. The change
    // is one way: the link back has to be set on the other sector.
    r.warps = {};
    for (size_t k = 0; k < to.size(); ++k) r.warps[static_cast<long>(k) + 1] = to[k];
  }

  GameContext context = ctx();
  MaintenanceReport report{fs, files.fault()};
};

using News = std::vector<std::pair<int, std::string>>;

// ---- the lottery ------------------------------------------------------------------

TEST(LotteryPrizes, ThePoolHoldsEachPrizeAsOftenAsItsOddsAllow) {
  // Entry i - 1 belongs to prize i. The cells add up to 272; prize 14 gets none, so no ticket can
  // draw it from this pool.
  const int cells[] = {108, 54, 34, 27, 16, 10, 6, 5, 4, 3, 2, 2, 1, 0};
  int total = 0;
  for (int i = 1; i <= kLotteryPrizes; ++i) {
    EXPECT_EQ(cells[i - 1], lotteryPrizeCells(i)) << "prize " << i;
    total += cells[i - 1];
  }
  ScriptedRandom random;
  // A draw of k fills cell k + 1, so the distinct draws 0 to 271 lay the prizes out in order
  // without a redraw.
  for (int k = 0; k < total; ++k) random.add(6499, k);
  const LotteryPool pool = fillLotteryPool(random);
  EXPECT_EQ(0, pool[0]);
  EXPECT_EQ(1, pool[1]);
  EXPECT_EQ(1, pool[108]);
  // Prize 1 ends at cell 108 and prize 2 begins here; cell 272 is the single cell of prize 13.
  EXPECT_EQ(2, pool[109]);
  EXPECT_EQ(13, pool[272]);
  EXPECT_EQ(0, pool[273]);
}

// Prize after prize in cells 1, 2, 3, ...: prize 1 in 1..108, prize 3 in 163..196,
// prize 8 in 256..260. The first draw for prize 2 hits a taken cell and is drawn again.
void scriptPool(ScriptedRandom& random) {
  for (int cell = 1; cell <= 272; ++cell) {
    if (cell == 109) random.add(6499, 40);
    random.add(6499, cell - 1);
  }
}

TEST_F(DrawTest, TicketsWinPrizesIntoThePersonalVault) {
  GeneralRecord& g = universe.general;
  g.fighterCost = 100;
  g.devicePrices[15] = 30000;
  addPlayer(1, "ANN", "ALPHA").lotteryTickets = 3;
  addPlayer(2, "BOB", "BRAVO").lotteryTickets = 2;
  addPlayer(3, "CY", "CHARLIE").lotteryTickets = 1;
  // Dead players take no part: the five tickets are neither drawn nor used up.
  addPlayer(4, "DI", "DELTA", kDeadSector).lotteryTickets = 5;
  addPlayer(5, "ED", "ECHO").lotteryTickets = 0;
  universe.users[6].lotteryTickets = 3;  // a free slot
  // Fighters already stored show that winnings are added: 7 + 2 x 25 = 57.
  VaultRecord held;
  held.fighters = 7;
  files.writeVault(1, held);
  scriptPool(random);
  random.add({{6499, 0}, {6499, 49}, {6499, 299}});  // Alpha: cells 1, 50 (25 fighters twice), 300 (nothing)
  random.add({{6499, 255}, {6499, 162}});           // Bravo: cells 256 (<removed>), 163 (an Interstel Link)
  random.add(6499, 257);                             // Charlie: cell 258 (<removed>)

  runLottery(context, report);

  EXPECT_EQ(0u, random.remaining());
  EXPECT_EQ(57, files.readVault(1).fighters);
  EXPECT_EQ(1, files.readVault(2).storedDevices[15]);
  // Prize 8 leaves the vault as it was, and Charlie therefore gets no news of winnings being sent
  // there.
  EXPECT_EQ(VaultRecord{}, files.readVault(3));
  // Tickets are used up whether they win or not.
  for (int n : {1, 2, 3}) EXPECT_EQ(0, universe.users[n].lotteryTickets) << n;
  EXPECT_EQ(5, universe.users[4].lotteryTickets);
  EXPECT_EQ(3, universe.users[6].lotteryTickets);
  // Wins are listed by prize number, not in drawing order: Bravo drew prize 8 before prize 3.
  // Equal prizes share one line with a count. The total is 2 x 25 x 100 + 30000 = 35000, with
  // prize 8 worth 0.
  EXPECT_EQ((std::vector<std::string>{"Lottery drawings in progress", "    Alpha won 25 fighters! (2 winnings)",
                                      "    Bravo won an Interstel Link!", "    Bravo won <removed>!",
                                      "    Charlie won <removed>!",
                                      "    Total lottery prize value for today: 35000 credits."}),
            logLines());
  EXPECT_EQ((News{{1, "You won 25 fighters! (2 winnings)"},
                  {1, "Your winnings have been sent directly to your personal vault."},
                  {2, "You won an Interstel Link!"},
                  {2, "You won <removed>!"},
                  {2, "Your winnings have been sent directly to your personal vault."},
                  {3, "You won <removed>!"}}),
            news());
  EXPECT_EQ(
      "Lottery:\r\n"
      "Name                       Qt  Desc\r\n"
      "-------------------------  --  -----------------------------------------\r\n"
      "Alpha                       2  25 fighters\r\n"
      "Bravo                       1  an Interstel Link\r\n"
      "Bravo                       1  <removed>\r\n"
      "Charlie                     1  <removed>\r\n",
      reportText());
}

TEST(LotteryPrizes, EachPrizeGoesIntoItsVaultField) {
  GeneralRecord g;
  g.fighterCost = 98;
  g.cargoHoldCost = 500;
  g.genesisCost = 10000;
  g.sectorMineCost = 15000;
  g.plasmaDeviceCost = 56000;
  for (int d : {2, 10, 14, 15}) g.devicePrices[d] = 1000 * d;
  VaultRecord v;
  // Prize 14 is handled here too, although the pool holds no cell for it.
  for (int i = 1; i <= kLotteryPrizes; ++i) addLotteryPrize(v, i);
  EXPECT_EQ(25 + 250 + 1000, v.fighters);
  EXPECT_EQ(10 + 75 + 250, v.holds);
  EXPECT_EQ(1, v.genesisDevices);
  EXPECT_EQ(1, v.mines);
  EXPECT_EQ(1, v.plasmaDevices);
  for (int d : {2, 10, 14, 15}) EXPECT_EQ(1, v.storedDevices[d]) << d;
  // A value is the count times the unit price: prize 1 is 25 x 98 = 2450, prize 7 is 75 x 500 =
  // 37500. A device is worth its price entry.
  const int64_t values[] = {2450, 5000, 15000, 10000, 15000, 24500, 37500, 0, 56000, 2000, 98000, 10000, 125000, 14000};
  for (int i = 1; i <= kLotteryPrizes; ++i) EXPECT_EQ(values[i - 1], lotteryPrizeValue(i, g)) << "prize " << i;
}

// ---- relinking --------------------------------------------------------------------

// The 500 sectors skipped this run: all draws give sector 1, except those listed.
void scriptSkipped(ScriptedRandom& random, std::vector<int> sectors = {}) {
  for (int k = 0; k < 500; ++k) {
    // The listed sectors take the first draws, and repeats are allowed. Hops are counted from
    // sector 1, so skipping it hides no unreached sector.
    const int s = static_cast<size_t>(k) < sectors.size() ? sectors[static_cast<size_t>(k)] : 1;
    random.add(GameFixture::kSectors - 1, s - 1);
  }
}

TEST_F(DrawTest, ASectorNoRouteReachesIsLinkedToARandomSector) {
  // Sector 10 is cut off; 9 and 11 join the two halves of the chain, so sector 20 is
  // 18 hops from sector 1.
  setWarps(9, {8, 11});
  setWarps(10, {});
  setWarps(11, {9, 12});
  scriptSkipped(random);
  random.add({{19, 9}, {19, 4}});  // sector 10 itself, drawn again; then sector 5

  relinkSectors(context);

  EXPECT_EQ(0u, random.remaining());
  // The link is made both ways, and each end uses its first free slot: slot 1 in sector 10, slot 3
  // in sector 5 behind 4 and 6.
  EXPECT_EQ((std::vector<uint16_t>{5, 0, 0, 0, 0, 0, 0, 0}), warps(10));
  EXPECT_EQ((std::vector<uint16_t>{4, 6, 10, 0, 0, 0, 0, 0}), warps(5));
  EXPECT_EQ((std::vector<std::string>{"Sector Re-builders at work.", "    Linked sector #10 to sector #5"}), logLines());
  const std::string out = raw();
  EXPECT_NE(std::string::npos, out.find(" \xFE Checking Warps (at #2)\r \xFE Checking Warps (at #3)\r")) << out;
  // Sector 20 is examined but not relinked: 18 hops still count as reached, 19 no longer do.
  EXPECT_NE(std::string::npos, out.find(" \xFE Checking Warps (at #20)\r"));
}

TEST_F(DrawTest, ASectorWithEightFullSlotsGivesUpItsSlotEightNeighbour) {
  // Sectors 19 and 20 form an island; 20's other warps lead away one way only.
  setWarps(18, {17});
  setWarps(19, {20});
  setWarps(20, {2, 3, 4, 5, 6, 7, 8, 19});
  // Sector 19 is unreached as well; without the skip it would need a link and a draw of its own.
  scriptSkipped(random, {19});  // sector 19 is skipped this time
  random.add(19, 2);             // sector 3

  relinkSectors(context);

  EXPECT_EQ(0u, random.remaining());
  // The 19 in slot 8 gives way to 3, and the other seven warps stay.
  EXPECT_EQ((std::vector<uint16_t>{2, 3, 4, 5, 6, 7, 8, 3}), warps(20));
  EXPECT_EQ((std::vector<uint16_t>{0, 0, 0, 0, 0, 0, 0, 0}), warps(19)) << "the way back from 19 is emptied";
  EXPECT_EQ((std::vector<uint16_t>{2, 4, 20, 0, 0, 0, 0, 0}), warps(3));
  EXPECT_EQ((std::vector<std::string>{"Sector Re-builders at work.", "    Linked sector #20 to sector #3"}), logLines());
}

TEST_F(DrawTest, AKeyOnTheLocalKeyboardStopsTheCheck) {
  // Sector 20 is 19 hops away in the plain chain: it would be relinked.
  scriptSkipped(random);
  keys.push("x");
  const auto before = universe.sectors;

  relinkSectors(context);

  // The 500 skip draws are made before the key takes effect, but even the log heading is not
  // written.
  EXPECT_EQ(0u, random.remaining());
  EXPECT_EQ(before, universe.sectors);
  EXPECT_EQ(std::string::npos, raw().find("Checking Warps"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(DrawTest, NoLinkIsMadeWhenNoOtherSectorHasAFreeSlot) {
  // Every sector is full of warps; sector 20 is reached by none of them.
  for (int s = 1; s <= GameFixture::kSectors; ++s) {
    std::vector<uint16_t> to;
    // Targets run from 1 to 19 and never give 20: sector 1 gets 2 to 9, sector 18 gets 19 and then
    // 1 to 7.
    for (int k = 0; k < 8; ++k) to.push_back(static_cast<uint16_t>((s + k) % 19 + 1));
    setWarps(s, to);
  }
  setWarps(20, {1, 2, 3, 4, 5, 6, 7, 8});
  scriptSkipped(random);

  relinkSectors(context);  // ends: the link is given up instead of drawing for ever

  // The lack of a free slot is found without drawing a target, so just the 500 skip draws are
  // used. The heading is logged all the same.
  EXPECT_EQ(0u, random.remaining());
  EXPECT_EQ((std::vector<std::string>{"Sector Re-builders at work."}), logLines());
}

}  // namespace
}  // namespace vx::test
