/*
 * Values the players once, sorts them best first, and prints each table with every figure also
 * expressed as a percentage. rankPlayers drives the work: it passes the same values and the same
 * RankingsOutput on to rankTeams, so both tables rest on one valuation and end up in one text.
 * RankingsOutput gathers its lines in memory while they are shown, and the file is written when
 * rankPlayers calls close after the team table. A table line must therefore go through
 * rankingLine, while colours go straight to the door and stay out of the file.
 */
#include "comms/Rankings.h"

#include <string>
#include <string_view>
#include <vector>

#include "data/AuxFiles.h"
#include "data/Files.h"
#include "data/RecordHelpers.h"
#include "door/TextUtil.h"
#include "game/CombatCommon.h"
#include "game/Values.h"

namespace vx {
namespace {

constexpr int kHeadingColour = 11;
constexpr int kTitleColour = 13;
constexpr int kHeaderColour = 2;
constexpr int kFiguresColour = 15;
// The two-column team number, two spaces, the 30-column name and two more spaces, as ruled in the
// header lines. The figures that follow take 11, 10 and 12 columns, so a row ends at column 47, 57
// or 69 under its heading.
constexpr size_t kNameColumns = 36;
constexpr size_t kLongestRankingsName = 200;
constexpr int kReferenceLimit = 95;  // the reference player is the best numbered 95 or less

// The game's own files, which a rankings file must never replace.
constexpr std::string_view kOwnFiles[] = {
    "GENERAL.VX", "USERS7.VX",   "SECTORS.VX",   "PLANETS6.VX",  "TEAMS.VX",   "PORTS.VX",     "STARBA7.VX",
    "VAULT.VX",   "USERNEWS.VX", "SPY.VX",       "LOG.VX",       "MESSAGES.VX", "OUTPOSTS.VX", "TRIVIA.VX",
    "VEXION.CTL", "VEXION.LCK",  "VEXION.ERR",   "SAVE.VXJ",     "LOG.BAK",    "USERNEWS.BAK", "MESSAGES.BAK",
    "PORTNAME.TXT", "DEVDESC.TXT", "WARLORDS.TXT", "MAINT.TXT", "VEXTRION.HLP", "VEXTRION.DEF", "VEXTRION.ONL",
    "VXINSTR",    "VXINSTR.ANS", "VXINSTR.ASC",
};

std::string padLeft(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string padRight(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

struct Ranked {
  int number = 0;  // player or team
  Real value;
};

// Best first: each round takes the first entry whose value is strictly greater than
// every earlier one, starting from 0, so equal values keep table order; values of 0 or
// less are never taken.
std::vector<Ranked> sortedByValue(const std::vector<Ranked>& table) {
  // A working copy, so that entries can be struck out while their indexes still match the table.
  // Values 5, 9, 9 give the second entry, then the third, then the first.
  std::vector<Real> left;
  for (const Ranked& r : table) left.push_back(r.value);
  std::vector<Ranked> sorted;
  for (;;) {
    int best = -1;
    Real bestValue(0);
    for (size_t i = 0; i < left.size(); ++i) {
      if (left[i] > bestValue) {
        best = static_cast<int>(i);
        bestValue = left[i];
      }
    }
    if (best < 0) return sorted;
    sorted.push_back(table[static_cast<size_t>(best)]);
    // Strikes the entry out: 0 is never greater than the starting 0, so it cannot be taken twice
    // and the outer loop comes to an end.
    left[static_cast<size_t>(best)] = Real(0);
  }
}

std::string rounded(const Real& r) { return decimalText(r.round()); }

}  // namespace

bool rankingsFileNameAllowed(std::string_view name) {
  if (name.empty() || name.size() > kLongestRankingsName) return false;
  // Two dots are refused anywhere in the name, so "a..b" fails as well.
  if (name == "." || name.find("..") != std::string_view::npos) return false;
  // The cast matters where char is signed: without it bytes of 128 and up would be negative and
  // count as control characters.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  // The list is in upper case, so "users7.vx" is refused like "USERS7.VX".
  const std::string upper = upperText(name);
  if (upper.ends_with(".NEW")) return false;  // the saves' temporary files
  for (std::string_view own : kOwnFiles)
    if (upper == own) return false;
  return true;
}

// With an empty or refused name open_ stays false: the rankings still reach the caller, but
// nothing is collected and close does nothing. Only the refused name is reported, on the local
// console.
RankingsOutput::RankingsOutput(GameContext& ctx) : ctx_(ctx), name_(ctx.universe.general.rankingsFile.str()) {
  if (name_.empty()) return;
  if (!rankingsFileNameAllowed(name_)) {
    ctx_.door.localWriteLine("Rankings file name \"" + name_ + "\" refused: not a plain file name; no file written.");
    return;
  }
  open_ = true;
}

void RankingsOutput::rankingLine(std::string_view text) {
  ctx_.door.doorWriteLine(text);
  if (open_) {
    text_.append(text);
    text_ += "\r\n";
  }
}

void RankingsOutput::close() {
  if (!open_) return;
  // Cleared before the write, so a second close writes nothing and later lines go to the caller
  // alone. The destructor does not write, so text that is never closed is lost.
  open_ = false;
  writeTextFile(ctx_.files.fs(), ctx_.files.fault(), name_, text_);
}

void rankPlayers(GameContext& ctx, BoardSet set) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  const bool full = set == BoardSet::Full;
  d.doorSetColor(kHeadingColour);
  d.doorWriteLine("<Rank Players>");
  normalColour(d);

  RankingsOutput out(ctx);
  out.rankingLine("");
  if (full) d.link().sendMessage(1, "Standby, VX is calculating player rankings.");

  const std::array<Real, 101> values = allPlayerValues(u, ctx.files);
  std::vector<Ranked> table;
  Real tournamentTotal(0);
  for (int p = 1; p <= kMaxPlayers; ++p) {
    const Real& v = values[static_cast<size_t>(p)];
    if (v.isZero()) continue;
    table.push_back({p, v});
    // Only callers share the tournament value. If none of them has any value the total stays 0,
    // but then no row divides by it.
    if (p <= kMaxCallers) tournamentTotal += v;
  }
  const std::vector<Ranked> sorted = sortedByValue(table);
  Real reference(0);
  // The fallback when every ranked player is numbered above the limit: the lowest value on the
  // list. The loop below replaces it with the best player within the limit. If player 98 has 500
  // and player 12 has 400, the reference is 400, so they show 125 and 100 percent. With an empty
  // list it stays 0 and there are no rows to divide.
  if (!sorted.empty()) reference = sorted.back().value;
  for (const Ranked& r : sorted) {
    if (r.number <= kReferenceLimit) {
      reference = r.value;
      break;
    }
  }

  const int tournament = u.general.tournamentValue;
  if (full) d.link().beginScreen(kPlayerRankingsScreen);
  d.doorSetColor(kTitleColour);
  out.rankingLine("Player rankings:");
  out.rankingLine("");
  d.doorSetColor(kHeaderColour);
  if (tournament != 0) {
    out.rankingLine("TM  Name                            Value        Rank (%)  Tournament");
    out.rankingLine("==  ==============================  ===========  ========  ==========");
  } else {
    out.rankingLine("TM  Name                            Value        Rank (%)");
    out.rankingLine("==  ==============================  ===========  ========");
  }
  d.doorSetColor(kFiguresColour);
  if (full) d.link().endScreen();

  for (const Ranked& r : sorted) {
    const int team = teamOf(u, r.number);
    // A player without a team gets four spaces, so that the names line up.
    std::string line = team != 0 ? padLeft(decimalText(team), 2) + "  " : std::string(4, ' ');
    line = padRight(line + ownerName(u, r.number), kNameColumns);
    line += padLeft(d.realText(r.value.toDouble()), 11);
    line += padLeft(rounded(r.value / reference * Real(100)), 10);
    if (tournament != 0) {
      // The caller's part of the tournament value: 300 out of a total of 1200, with a tournament
      // value of 60, shows 15. Others get dashes because their value is not in the total.
      line += padLeft(r.number <= kMaxCallers ? rounded(r.value / tournamentTotal * Real(tournament)) : "---", 12);
    }
    out.rankingLine(line);
  }
  normalColour(d);
  out.rankingLine("");
  rankTeams(ctx, set, out, values);
  out.close();
}

void rankTeams(GameContext& ctx, BoardSet set, RankingsOutput& out, const std::array<Real, 101>& values) {
  DoorConsole& d = ctx.door;
  const Universe& u = ctx.universe;
  const bool full = set == BoardSet::Full;
  if (full) d.link().sendMessage(2, "Standby, VX is calculating team rankings.");

  // The team value: the sum of the values of the callers on the team.
  std::array<Real, kMaxTeams + 1> teamValues{};
  for (int p = 1; p <= kMaxCallers; ++p) {
    const int t = teamOf(u, p);
    if (t != 0) teamValues[static_cast<size_t>(t)] += values[static_cast<size_t>(p)];
  }
  std::vector<Ranked> table;
  // The sums above cover every team, so the array needs kMaxTeams + 1 places, but teams beyond
  // kRankedTeams stop here and get no row.
  for (int t = 1; t <= kRankedTeams; ++t)
    if (!teamValues[static_cast<size_t>(t)].isZero()) table.push_back({t, teamValues[static_cast<size_t>(t)]});
  const std::vector<Ranked> sorted = sortedByValue(table);

  d.doorSetColor(kTitleColour);
  if (full) d.link().beginScreen(kTeamRankingsScreen);
  out.rankingLine("Team rankings:");
  out.rankingLine("");
  d.doorSetColor(kHeaderColour);
  out.rankingLine("##  Name                            Value        Rank (%)");
  out.rankingLine("==  ==============================  ===========  ========");
  d.doorSetColor(kFiguresColour);
  if (full) d.link().endScreen();

  for (const Ranked& r : sorted) {
    std::string line = padLeft(decimalText(r.number), 2) + "  " + u.teams[r.number].name.str();
    line = padRight(line, kNameColumns);
    line += padLeft(d.realText(r.value.toDouble()), 11);
    // Teams are measured against the best team, so the first row shows 100. sortedByValue takes
    // only values above 0, so the divisor is never 0.
    line += padLeft(rounded(r.value / sorted.front().value * Real(100)), 10);
    out.rankingLine(line);
  }
  normalColour(d);
  out.rankingLine("");
}

}  // namespace vx
