// Shared pieces of the end-to-end tests: a game directory seeded from the shipped
// defaults, a control file, drop files, and the real vexion on a pseudo-terminal.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/support/Pty.h"

namespace vx::test {

// The shipped control file with a few keys replaced or added: each entry is a whole
// line ("BBSTYPE QUICK"); a line with the same key is taken out of the shipped file.
std::string controlFile(const std::vector<std::string>& keys);

// A DORINFO1.DEF drop file for a caller on COM1 at 9600 with the given name,
// graphics value (0 plain, 1 plain, 2 ANSI) and minutes left.
std::string dorInfo(const std::string& first, const std::string& last, int graphics, int minutes);

// The game run as a board starts it: in dir, with the given arguments.
std::unique_ptr<PtyProcess> startVexion(const TempDir& dir, const std::vector<std::string>& args,
                                        std::vector<std::string> env = {});

}  // namespace vx::test
