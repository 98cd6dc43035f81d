/*
 * Shows the game log page by page, with a pause after each full page. The log is read whole and
 * split into lines before the first one is printed, so entries added meanwhile do not appear. The
 * board set decides whether pages are also link screens and whether the reader can stop.
 */
#include "comms/Newspaper.h"

#include <string>

#include "data/AuxFiles.h"
#include "data/Files.h"
#include "game/CombatCommon.h"

namespace vx {
namespace {

constexpr int kHeadingColour = 11;
constexpr int kEventColour = 2;
constexpr int kTextColour = 15;
constexpr size_t kLogLineLength = 255;

// Lines such as "ADA logged on." stand out from the indented details under them.
int lineColour(const std::string& line) { return line.size() > 2 && line[1] != ' ' ? kEventColour : kTextColour; }

// Takes the prompt off the local screen's line again.
void erasePrompt(DoorConsole& d) {
  // Each step moves back, blanks the character and moves back again until column 1; the guard ends
  // the loop even if the column never gets there.
  for (int guard = 0; guard < 255 && outputColumn(d) > 1; ++guard) d.doorWrite("\b \b");
}

// The pause after a page; false when the reader stops.
bool pagePause(DoorConsole& d, BoardSet set) {
  d.doorSetColor(kHeadingColour);
  d.doorWrite(set == BoardSet::Full ? "[C]ontinue,[S]top ? " : "<More>");
  normalColour(d);
  const int key = d.doorGetKey();
  erasePrompt(d);
  // In the plain set S is a key like any other and the listing goes on.
  return !(set == BoardSet::Full && (key == 'S' || key == 's'));
}

}  // namespace

void showNewspaper(GameContext& ctx, BoardSet set) {
  DoorConsole& d = ctx.door;
  const bool full = set == BoardSet::Full;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Display Newspaper>");
  d.doorSetColor(kTextColour);
  d.doorWriteLine();

  const auto bytes = readWholeFile(ctx.files.fs(), ctx.files.fault(), kLogFile);
  // A log that cannot be read gives no lines, so only the heading appears.
  const std::vector<std::string> lines =
      bytes ? splitTextLines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))
            : std::vector<std::string>{};
  int screen = kNewspaperFirstScreen;
  if (full) d.link().beginScreen(screen);
  int onPage = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = lines[i].substr(0, kLogLineLength);
    d.doorSetColor(lineColour(line));
    d.doorWriteLine(line);
    if (++onPage < kNewspaperPageLines) continue;
    onPage = 0;
    if (full) d.link().endScreen();
    if (!pagePause(d, set)) break;
    // A new screen is begun only if lines remain: 30 lines fill screen 30 with 23 and screen 31
    // with 7, while 23 lines need no second screen.
    if (full && i + 1 < lines.size()) d.link().beginScreen(++screen);
  }
  normalColour(d);
  d.doorWriteLine();
  if (full) d.link().endScreen();
}

}  // namespace vx
