/*
 * Writes the maintenance report line by line at a tracked offset. One of rewrite() and
 * openForAppend() has to come first: line() drops its text while the file is closed, and both set
 * end_, where the next line goes. section() is built on line().
 */
#include "maintenance/MaintenanceReport.h"

#include <vector>

#include "data/Save.h"
#include "door/TextUtil.h"

namespace vx {

namespace maint {

std::string padRight(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

std::string padLeft(std::string_view text, size_t width) {
  if (text.size() >= width) return std::string(text);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string numberColumn(int64_t value, size_t width) { return padLeft(decimalText(value), width); }

}  // namespace maint

void MaintenanceReport::rewrite() {
  file_.close();
  replaceFileWhole(fs_, fault_, kMaintReportFile, {});
  file_.open(true);
  end_ = 0;
}

void MaintenanceReport::openForAppend() {
  file_.close();
  if (!fs_.exists(kMaintReportFile)) replaceFileWhole(fs_, fault_, kMaintReportFile, {});
  file_.open(true);
  // Writing starts after the existing bytes, so a section added to a report that has text begins
  // with a blank line.
  end_ = static_cast<uint64_t>(file_.size());
}

void MaintenanceReport::line(std::string_view text) {
  if (!file_.isOpen()) return;
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back('\r');
  bytes.push_back('\n');
  file_.write(end_, bytes);
  end_ += bytes.size();
}

void MaintenanceReport::section(std::string_view title, std::string_view heading, std::string_view underline) {
  if (end_ != 0) line();
  line(title);
  line(heading);
  line(underline);
}

}  // namespace vx
