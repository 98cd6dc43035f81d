// The run-time error report: its text, its log line and the exit handler.
#include <gtest/gtest.h>

#include "door/ErrorReport.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/Fakes.h"

namespace vx {
namespace {

using Lines = std::vector<std::string>;

Lines head(int code) {
  const std::string bang(77, '!');
  return {bang,
          "                            A RUNTIME ERROR HAS OCCURRED",
          bang,
          "",
          "     The program has terminated abnormally due to a run time error. The",
          "reported error code is '" + std::to_string(code) + "'. This program will attempt to",
          "analyze the error and determine it's cause.",
          ""};
}

// One more blank line follows the explanation and closes the report.
Lines report(int code, const Lines& explanation) {
  Lines all = head(code);
  all.insert(all.end(), explanation.begin(), explanation.end());
  all.push_back("");
  return all;
}

// Codes 203, 5 and 4 have explanations of their own; 216 shows the fallback, which still gets the
// full heading. The texts are compared exactly, spelling and indentation included.
TEST(ErrorReport, TextPerCode) {
  EXPECT_EQ(errorReportLines(203),
            report(203, {"    The error that has occurred is a <Out of Memory> error. Vextrion",
                         "requires between 340-400k of ram depending on the configuration. If this",
                         "is being run SHELLED from a bbs, then it is probably necessary to run it",
                         "EXTERNALLY from the bbs program."}));
  EXPECT_EQ(errorReportLines(5),
            report(5, {"    The error that has occurred is a <file access denied> error. This program",
                       "may only run in a single-node configuration."}));
  EXPECT_EQ(errorReportLines(4),
            report(4, {"    The error that occurred is a <too many open files> error. It is caused",
                       "by the FILES= statement in your config.sys being to small. Please increase",
                       "the number of files in your config.sys and try again."}));
  EXPECT_EQ(errorReportLines(216), report(216, {"    The error that has occurred can not be determined."}));
}

// The year is cut to two digits and the hours run to 24. The fourth member of the date isn't
// printed: it is 0 here and 6 in the fixture, with the same text.
TEST(ErrorReport, LogLine) {
  EXPECT_EQ(errorLogLine({1994, 3, 5, 0, 18, 2, 9, 0}, "JOHN", "SMITH", 203),
            "05 Mar 94  18:02:09  User=JOHN SMITH  Error=203");
}

// Installs the handler on an exit stack before each test, with a fake clock and fake files.
// Nothing is reported until exits.runAll(), so a test can still change the user's name or set the
// error code after the installation.
class ErrorHandler : public ::testing::Test {
 protected:
  ErrorHandler() {
    state.userFirstName = "JOHN";
    state.userLastName = "SMITH";
    clock.set({1994, 3, 5, 6, 18, 2, 9, 0});
    installErrorReport(exits, screen, clock, files, state);
  }
  test::FakeClock clock;
  test::FakeFiles files;
  ExitStack exits;
  TextScreen screen{25};
  DoorState state;
};

TEST_F(ErrorHandler, ActsOnlyOnARuntimeError) {
  exits.runAll();
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(screen.rowText(1), std::string(80, ' '));
}

TEST_F(ErrorHandler, ShowsTheReportAndAppendsToTheLog) {
  // This entry is found in spite of its lower-case name and is appended to; no second log is
  // started.
  files.files["vexion.err"] = "older line\r\n";
  state.userLastName = "DOE";  // the name as it stands when the handler runs
  exits.setRuntimeError(5);
  exits.runAll();
  EXPECT_EQ(files.files["vexion.err"], "older line\r\n05 Mar 94  18:02:09  User=JOHN DOE  Error=5\r\n");
  EXPECT_EQ(screen.rowText(1), std::string(77, '!') + "   ");
  EXPECT_EQ(screen.rowText(9).substr(0, 77),
            "    The error that has occurred is a <file access denied> error. This program");
}

TEST_F(ErrorHandler, CreatesTheLogWhenAbsent) {
  exits.setRuntimeError(203);
  exits.runAll();
  // The count is checked first, because operator[] would insert a missing entry.
  ASSERT_EQ(files.files.count("VEXION.ERR"), 1u);
  EXPECT_EQ(files.files["VEXION.ERR"], "05 Mar 94  18:02:09  User=JOHN SMITH  Error=203\r\n");
}

// Exit handlers run last in, first out, so one pushed after the installation runs first and sees
// no log yet.
TEST_F(ErrorHandler, RunsAfterHandlersInstalledLater) {
  std::vector<std::string> order;
  exits.push([&] { order.push_back(files.files.count("VEXION.ERR") ? "after" : "before"); });
  exits.setRuntimeError(4);
  exits.runAll();
  EXPECT_EQ(order, (std::vector<std::string>{"before"}));
  EXPECT_EQ(files.files.count("VEXION.ERR"), 1u);
}

}  // namespace
}  // namespace vx
