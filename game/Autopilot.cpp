/*
 * Turns a sector number into a course made of ordinary commands. The command reads a destination,
 * checks it, has findRoute work out the path, shows it with its cost in turns, and on a Y stores
 * the text built by autopilotCourse in the door's typeAhead. The ship itself is not moved here,
 * and an early return leaves no new course behind. Refusing the destination or declining the
 * course also drops the stacked input.
 */
#include "game/Autopilot.h"

#include "combat/Devices.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/MainLoop.h"

namespace vx {
namespace {

constexpr uint8_t kAutopilotMenu = 11;
constexpr int kHeadingColour = 11;
constexpr int kTextColour = 2;
constexpr int kAnswerColour = 15;
constexpr int kRefusalColour = 12;
constexpr int kComputingColour = 9;
constexpr int kRouteColour = 11;
constexpr int kScoutColour = 10;
constexpr int kPromptColour = 14;

std::string num(int64_t v) { return decimalText(v); }

void normalColour(GameContext& ctx) { ctx.door.doorSetColor(ctx.door.state().defaultFore); }

// Restores the normal colour on every way out of a command.
class NormalColourAtEnd {
 public:
  explicit NormalColourAtEnd(GameContext& ctx) : ctx_(ctx) {}
  ~NormalColourAtEnd() { normalColour(ctx_); }
  NormalColourAtEnd(const NormalColourAtEnd&) = delete;
  NormalColourAtEnd& operator=(const NormalColourAtEnd&) = delete;

 private:
  GameContext& ctx_;
};

void writeLine(DoorConsole& d, bool numbered, int line, std::string_view text) {
  if (numbered) d.doorWriteLineNumbered(line, text);
  else d.doorWriteLine(text);
}

}  // namespace

bool acceptDestination(GameContext& ctx, uint16_t target, bool numbered) {
  DoorConsole& d = ctx.door;
  if (target == 0 || target > ctx.universe.numSectors) {
    discardStackedInput(d);
    d.doorSetColor(kRefusalColour);
    writeLine(d, numbered, 27, "Invalid sector number!");
    return false;
  }
  if (target == ctx.session.currentSector) {
    discardStackedInput(d);
    d.doorSetColor(kRefusalColour);
    writeLine(d, numbered, 28, "You are in that sector!");
    return false;
  }
  return true;
}

std::string autopilotCourse(const UserRecord& p, const Route& route) {
  std::string course;
  const int teleporterSlot = workingSlot(p, kStarbaseTeleporter);
  // Entry 0 is the starting sector, so the course begins at entry 1. The route 5, 12,
  // kRouteBaseEntry + 3 gives "M;12;R;3".
  for (size_t k = 1; k < route.size(); ++k) {
    const uint16_t e = route[k];
    if (e < kRouteBaseEntry) {
      course += "M;" + num(e) + ";";
    } else if (k == 1 && teleporterSlot != 0) {
      // Only the first hop can use the ship's own teleporter. With it in slot 2, a first hop to
      // kRouteBaseEntry + 3 gives "B;2;3;Q;"; a later transporter hop takes the R form.
      course += "B;" + num(teleporterSlot) + ";" + num(e - kRouteBaseEntry) + ";Q;";
    } else {
      course += "R;" + num(e - kRouteBaseEntry) + ";";
    }
  }
  // Each piece ends in a semicolon, and the last one is dropped here. A route of one entry leaves
  // the string empty, where pop_back would be undefined.
  if (!course.empty()) course.pop_back();
  return course;
}

void autopilotCommand(GameContext& ctx) {
  DoorConsole& d = ctx.door;
  MenuScope menu(d, kAutopilotMenu);
  // Declared after menu, so it is destroyed first: the colour is restored before the menu scope
  // ends, on the early returns too.
  NormalColourAtEnd colourAtEnd(ctx);
  d.doorSetColor(kHeadingColour);
  d.doorWriteLineNumbered(25, "<Autopilot>");
  d.doorSetColor(kTextColour);
  d.doorWriteLine();
  d.doorWriteNumbered(26, "What sector do you wish to go to ? ");
  d.doorSetColor(kAnswerColour);
  const uint16_t target = readSaturatedWord(d);
  normalColour(ctx);
  if (!acceptDestination(ctx, target, true)) return;

  const int from = ctx.session.currentSector;
  d.doorWriteLine();
  d.doorSetColor(kComputingColour);
  d.doorWriteLineNumbered(29, "Computing shortest path.");
  d.doorWriteLine();
  const RouteResult r = findRoute(ctx, from, target);
  if (!r.found()) return;

  d.doorSetColor(kTextColour);
  d.doorWriteLineNumbered(221, "The shortest path from sector " + num(from) + " to sector " + num(target) + " is:");
  d.doorSetColor(kRouteColour);
  d.doorWriteLine(routeText(r.route));
  d.doorWriteLine();
  // The route includes the starting sector, so three entries are two hops.
  const int hops = static_cast<int>(r.route.size()) - 1;

  UserRecord& p = ctx.player();
  d.doorSetColor(kScoutColour);
  if (hasWorkingDevice(p, kScoutAutopilot)) {
    if (r.safe) {
      d.doorWriteLineNumbered(30, "Scout-Ahead confirms safe passage.");
    } else {
      d.doorSetColor(kRefusalColour);
      d.doorWriteLineNumbered(31, "Scout-Ahead detects hostile forces in route!");
    }
  }
  d.doorWriteLine("Course will take " + num(hops) + " turns. You have " + num(p.turnsLeft) + " turns left.");
  if (p.turnsLeft < hops) {
    d.doorSetColor(kRefusalColour);
    d.doorWriteLineNumbered(222, "Not enough turns left!");
    return;
  }
  d.doorSetColor(kPromptColour);
  d.doorWriteNumbered(32, "Enter course into autopilot (Y/N) ? ");
  d.doorSetColor(kAnswerColour);
  const std::string reply = upperText(d.doorReadLine());
  normalColour(ctx);
  // Anything but a single Y in either case, an empty line included, declines.
  if (reply != "Y") {
    discardStackedInput(d);
    return;
  }
  d.state().typeAhead = autopilotCourse(p, r.route);
}

}  // namespace vx
