// The universe report's rows with the creation defaults and other payoff settings.
#include <gtest/gtest.h>

#include "comms/UniverseReport.h"
#include "tests/comms/CommsTestSupport.h"

namespace vx::test {
namespace {

TEST_F(CommsTest, UniverseReportWithTheDefaults) {
  // A player placed in kDeadSector still counts as active but not as alive, which is why the
  // report expects 5 active players and 4 alive.
  addPlayer(1, "ADA REAL", "ADA");
  addPlayer(2, "BOB REAL", "BOB").sector = kDeadSector;
  addPlayer(100, "GHOST", "GHOST");  // record 100 is not counted
  enter(1);
  GameContext c = ctx();
  EXPECT_EQ(-1, run([&] { universeReport(c); }));
  EXPECT_EQ("<Universe Specifics>\n\n"
            "Number of sectors............ 20\n"
            "Number of ports.............. 12\n"
            "Payoff for destroying cabal.. 10 credits/ftr (diminishing by 1.00 %/500 ftrs)\n"
            "Payoff for destroying feds... 5 credits/ftr (diminishing by 1.00 %/500 ftrs)\n"
            "Number of active players..... 5\n"
            "Number of alive players...... 4\n"
            "Port SELL base prices........ EQP: 20  ORG: 10  ORE: 5\n"
            "Port BUY base prices......... EQP: 25  ORG: 14  ORE: 8\n"
            "Vextrion Version..... 7.6\n",
            text());
  // text() gives the plain rows, so colours and the CR LF line ends have to be checked on the raw
  // output: green label, bright white value.
  EXPECT_NE(std::string::npos, raw().find("\x1b[0;32mNumber of sectors............ \x1b[1;37m20\r\n"));
  // The escape sequence is exactly 7 bytes long, so this proves that the report ends by setting
  // the normal colour again and nothing follows it.
  EXPECT_EQ("\x1b[0;37m", raw().substr(raw().size() - 7));
}

TEST_F(CommsTest, KillPayoffRows) {
  struct Case {
    int32_t cost;
    double pct, multiplier;
    const char* text;
  } cases[] = {
      {98, 10, 99, "10 credits/ftr (diminishing by 1.00 %/500 ftrs)"},
      {98, 5, 99, "5 credits/ftr (diminishing by 1.00 %/500 ftrs)"},
      {1000, 2.5, 90.5, "25 credits/ftr (diminishing by 9.50 %/500 ftrs)"},
      {1000, 0, 100, "0 credits/ftr (diminishing by 0.00 %/500 ftrs)"},
      {100000, 100, 50, "100000 credits/ftr (diminishing by 50.00 %/500 ftrs)"},
      {10, 10, 150, "1 credits/ftr (diminishing by -50.00 %/500 ftrs)"},
  };
  // The payoff is pct percent of the fighter cost, rounded to a whole credit: 98 at 10 % is 9.8
  // and shows as 10, at 5 % it is 4.9 and shows as 5. The diminishing rate is 100 minus the
  // multiplier, so 90.5 gives 9.50 and 150 gives -50.00, a negative rate that is printed as it is.
  for (const Case& k : cases)
    EXPECT_EQ(k.text, killPayoffText(*door, k.cost, Real::fromDouble(k.pct), Real::fromDouble(k.multiplier)));
}

}  // namespace
}  // namespace vx::test
