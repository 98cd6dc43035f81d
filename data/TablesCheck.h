// The checks of the data files at start-up. Structural faults (a size that is not a
// whole number of records, too few or too many records, an empty general file, a data
// version that is no number) end the program before anything is written. Numbers inside
// records that cannot be used as indexes only raise a warning on the local screen, so
// the editors can still open the data to repair it; every use of such a number is
// guarded by the accessors of Tables.h.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Files.h"
#include "data/Tables.h"
#include "platform/FileSystem.h"

namespace vx {

// One line per structural fault of the files present (absent files are not checked:
// the start-up creates them). Empty when all is well.
std::vector<std::string> checkFileStructure(FileSystem& fs);

// A data version as thousandths ("7.6" 7600, "7.36" 7360, "7.04" 7040, "0000" and ""
// 0); nothing when the text is not a number.
std::optional<int> parseDataVersion(std::string_view text);
// The refusal line for a general record whose dataVersion is no number, else nothing.
std::optional<std::string> checkDataVersion(const GeneralRecord& g);

// The out-of-range index numbers of the loaded tables and the starbase file, one line
// each, at most maxLines (then a line telling how many more there are).
std::vector<std::string> indexWarnings(const Universe& u, DataFiles& files, size_t maxLines = 20);

}  // namespace vx
