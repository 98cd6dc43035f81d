// vxdef: makes the terminal's line table from the lines the game recorded.
//
//   vxdef                        Vextrion.ONL -> Vextrion.DEF in the game directory
//   vxdef RECORDS.ONL TABLE.DEF  any names
//
// The game records its numbered lines after the main-loop word "ZELINKRECORD"; the
// table made from them is offered to every terminal that switches the link on, which
// then shows those lines from its copy instead of receiving their text.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/posix/PosixFileLocator.h"
#include "terminal/LineTable.h"

namespace {

int usage() {
  std::fprintf(stderr, "Usage: vxdef [records.ONL table.DEF]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string from, to;
  if (argc == 1) {
    vx::PosixFileLocator files(".");
    const auto found = files.find("Vextrion.ONL");
    if (!found) {
      std::fprintf(stderr, "vxdef: Vextrion.ONL not found in this directory\n");
      return 1;
    }
    from = *found;
    to = "Vextrion.DEF";
  } else if (argc == 3) {
    from = argv[1];
    to = argv[2];
  } else {
    return usage();
  }

  std::ifstream in(from, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vxdef: cannot read %s\n", from.c_str());
    return 1;
  }
  const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const auto table = vx::lineTableFromRecords(records, "Vextrion line table", error);
  if (!table) {
    std::fprintf(stderr, "vxdef: %s: %s\n", from.c_str(), error.c_str());
    return 1;
  }

  // Written beside the old table and renamed over it, so a failure leaves the old one.
  const std::string temporary = to + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(table->data(), static_cast<std::streamsize>(table->size()));
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(temporary, ec);
      std::fprintf(stderr, "vxdef: cannot write %s\n", to.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, to, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    std::fprintf(stderr, "vxdef: cannot write %s\n", to.c_str());
    return 1;
  }
  std::printf("%s written from %s\n", to.c_str(), from.c_str());
  return 0;
}
