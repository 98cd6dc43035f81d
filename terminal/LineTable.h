// The line table the terminal shows numbered lines from (".DEF"), made from the record
// file the door writes while it records its numbered lines (".ONL").
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The ".DEF" text: a header line (the terminal skips it), then record k of the record
// file as line k, for k = 1 up to the last record that holds a text; lines end in CR LF.
// Record 0 has no place in the table (the terminal numbers its lines from 1). A line
// break inside a record becomes a blank, so the lines stay in step. Nothing, with a
// reason in error, when the file is not a whole number of 81-byte records.
std::optional<std::string> lineTableFromRecords(std::string_view records, const std::string& header,
                                                std::string& error);

}  // namespace vx
