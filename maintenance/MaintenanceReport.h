// MAINT.TXT, the sysop's report of the last maintenance run: rewritten when a daily run
// starts, appended to by the computer-run forces that follow it. Lines end in CR LF.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Files.h"
#include "platform/FileSystem.h"

namespace vx {

inline constexpr const char* kMaintReportFile = "MAINT.TXT";
inline constexpr size_t kReportNameWidth = 25;

namespace maint {
// The text padded with blanks on the right to the width (a longer text stays whole).
std::string padRight(std::string_view text, size_t width);
// The text right-aligned in a field of the width (never cut).
std::string padLeft(std::string_view text, size_t width);
// A whole number right-aligned in a field of the width.
std::string numberColumn(int64_t value, size_t width);
}  // namespace maint

class MaintenanceReport {
 public:
  MaintenanceReport(FileSystem& fs, DataFault& fault) : file_(fs, fault, kMaintReportFile), fs_(fs), fault_(fault) {}

  // Starts a new, empty report (the daily run).
  void rewrite();
  // Opens the report to add to what is there, creating it when it is missing.
  void openForAppend();
  bool isOpen() const { return file_.isOpen(); }
  void close() { file_.close(); }

  // One line and its line end.
  void line(std::string_view text = {});
  // A section: its title, the column heading and the heading's underline, after a
  // blank line unless the report is still empty.
  void section(std::string_view title, std::string_view heading, std::string_view underline);

 private:
  DataFile file_;
  FileSystem& fs_;
  DataFault& fault_;
  uint64_t end_ = 0;
};

}  // namespace vx
