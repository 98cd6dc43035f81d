// The run-time error report: shown on the local screen and logged to VEXION.ERR when
// the program dies of a run-time error (out of memory, access denied, too many open
// files, or anything else that escaped).
#pragma once
#include <string>
#include <vector>

#include "door/DoorState.h"
#include "platform/Clock.h"
#include "platform/ExitStack.h"
#include "platform/FileLocator.h"
#include "platform/TextScreen.h"

namespace vx {

// The error log's name in the game directory.
inline constexpr const char* kErrorLogName = "VEXION.ERR";

// The report's lines for an error code, without line ends.
std::vector<std::string> errorReportLines(int code);

// The log line for an error, without its line end:
// "<time stamp>  User=<first> <last>  Error=<code>".
std::string errorLogLine(const DateTime& when, const std::string& firstName, const std::string& lastName,
                         int code);

// Writes the report on the local screen, one line each.
void showErrorReport(TextScreen& screen, int code);

// Appends the log line (with CR LF) to VEXION.ERR, found whatever its case, created
// when absent, never truncated. False when it could not be written.
bool appendErrorLog(FileLocator& files, const std::string& line);

// Installs the exit handler that reports a run-time error: it acts only when
// exits.runtimeError() is non-zero when it runs, and then shows the report and logs it
// with the caller's name as it stands in state. Install it before the door start-up,
// so it runs after the door's own exit handler. Returns the handler's token.
ExitStack::Token installErrorReport(ExitStack& exits, TextScreen& screen, Clock& clock, FileLocator& files,
                                    const DoorState& state);

}  // namespace vx
