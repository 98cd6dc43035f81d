/*
 * Builds, shows and logs the report for a run-time error code, and ties these steps to program
 * exit. The installed handler takes the code from the ExitStack, writes the explanation to the
 * local screen, then appends one line to the log. Nothing is stored here between calls; the
 * screen, clock, files and caller's name are passed in.
 */
#include "door/ErrorReport.h"

#include "door/TextUtil.h"

namespace vx {

std::vector<std::string> errorReportLines(int code) {
  const std::string bang(77, '!');
  std::vector<std::string> lines = {
      bang,
      "                            A RUNTIME ERROR HAS OCCURRED",
      bang,
      "",
      "     The program has terminated abnormally due to a run time error. The",
      "reported error code is '" + std::to_string(code) + "'. This program will attempt to",
      "analyze the error and determine it's cause.",
      "",
  };
  // Three codes have an explanation of their own. Any other is reported as undetermined, but its
  // number still appears in the lines above.
  switch (code) {
    case 203:
      lines.push_back("    The error that has occurred is a <Out of Memory> error. Vextrion");
      lines.push_back("requires between 340-400k of ram depending on the configuration. If this");
      lines.push_back("is being run SHELLED from a bbs, then it is probably necessary to run it");
      lines.push_back("EXTERNALLY from the bbs program.");
      break;
    case 5:
      lines.push_back("    The error that has occurred is a <file access denied> error. This program");
      lines.push_back("may only run in a single-node configuration.");
      break;
    case 4:
      lines.push_back("    The error that occurred is a <too many open files> error. It is caused");
      lines.push_back("by the FILES= statement in your config.sys being to small. Please increase");
      lines.push_back("the number of files in your config.sys and try again.");
      break;
    default:
      lines.push_back("    The error that has occurred can not be determined.");
      break;
  }
  lines.push_back("");
  return lines;
}

std::string errorLogLine(const DateTime& when, const std::string& firstName, const std::string& lastName,
                         int code) {
  // Two blanks separate the fields: code 5 for ANN LEE ends in "User=ANN LEE  Error=5".
  return errorTimeStamp(when) + "  User=" + firstName + " " + lastName + "  Error=" + std::to_string(code);
}

void showErrorReport(TextScreen& screen, int code) {
  for (const std::string& line : errorReportLines(code)) screen.writeLine(line);
}

bool appendErrorLog(FileLocator& files, const std::string& line) {
  const std::string path = files.find(kErrorLogName).value_or(kErrorLogName);
  return files.append(path, line + "\r\n");
}

ExitStack::Token installErrorReport(ExitStack& exits, TextScreen& screen, Clock& clock, FileLocator& files,
                                    const DoorState& state) {
  // Everything is captured by reference, so all five objects must still exist when the exit
  // handlers run.
  return exits.push([&exits, &screen, &clock, &files, &state] {
    const int code = exits.runtimeError();
    // A normal exit has code 0 and leaves both screen and log untouched.
    if (code == 0) return;
    showErrorReport(screen, code);
    // The name is read at exit, so it is the one start-up filled in after this handler was
    // installed. A failed write is ignored, as the report is already on the screen.
    appendErrorLog(files, errorLogLine(clock.now(), state.userFirstName, state.userLastName, code));
  });
}

}  // namespace vx
