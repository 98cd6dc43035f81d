/*
 * Writes the fixed texts of the title, the menu prompt and the version page, and the activity
 * table, to the door console. No state is kept between calls except the console's colour: the
 * prompt ends in the colour for the reply, the other screens in the normal one. Totals in the
 * table are combined with today's counts only while it is printed.
 */
#include "game/TitleScreens.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace vx {

namespace {

constexpr std::array<std::string_view, 5> kLogoTop = {
    "                   /     /  ///////  /     /",
    "                   /     /  /         /   / ",
    "                    /   /   /////      / /  ",
    "                     / /    /         /   / ",
    "                      /     ///////  /     /",
};

constexpr std::array<std::string_view, 5> kLogoBottom = {
    "          ///////  //////   ///   /////   /     /",
    "             /     /     /   /   /     /  //    /",
    "             /     //////    /   /     /  / /   /",
    "             /     /   /     /   /     /  /  /  /",
    "             /     /    /   ///   /////   /    //",
};

// The version texts are kept with every character code raised by one, so they do not
// stand in the program as plain text; the screen lowers each code again as it writes.
template <size_t N>
struct Scrambled {
  // N counts the literal's closing zero, which is not copied, so bytes has no terminator and must
  // be read by its length. A "V" is held as "W".
  std::array<char, N - 1> bytes{};
  constexpr explicit Scrambled(const char (&text)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<char>(text[i] + 1);
  }
};

constexpr Scrambled kVersion1("Vextrion, a game of inter-Vextrion trading, version ");
constexpr Scrambled kVersion2("Rebuilt for Linux boards.");
constexpr Scrambled kVersion3("Written by the Vextrion developers.");
constexpr Scrambled kVersion4("Thanks to every sysop who keeps a board running.");

template <size_t N>
void writeScrambled(DoorConsole& door, const Scrambled<N>& text) {
  for (char c : text.bytes) {
    // The lowered character needs a variable of its own, because the view handed to the console
    // points at it during the call.
    const char plain = static_cast<char>(c - 1);
    door.doorWrite(std::string_view(&plain, 1));
  }
}

// Today's figure plus the running total, from the low 16 bits as the counters always gave it.
int32_t low16Sum(int32_t a, int32_t b) {
  // Adding as unsigned avoids signed overflow, and the cast to 16 signed bits makes large sums
  // wrap: 30000 + 5000 = 35000 comes out as -30536.
  return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(a) + static_cast<uint32_t>(b)) & 0xFFFFu));
}

std::string rightAligned(int32_t value, int width) {
  std::string text = std::to_string(value);
  // Longer text is returned whole: 42 at width 5 gains three blanks, while -30536 keeps its six
  // characters and pushes the column out by one.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

void showTitleScreen(DoorConsole& door) {
  // Only the sysop's screen is cleared; the caller's screen is left as the board left it.
  door.screen().clearWindow();
  door.doorSetColor(15);
  door.doorWriteLine();
  door.doorWriteLine();
  for (auto line : kLogoTop) door.doorWriteLine(line);
  door.doorWriteLine();
  for (auto line : kLogoBottom) door.doorWriteLine(line);
  door.doorWriteLine();
  door.doorSetColor(1);
  door.doorWriteLine("                             Version 7.6");
  door.doorSetColor(10);
  door.doorWriteLine();
  door.doorWriteLine("                  A Game of Inter-Vextrion Trading");
  door.doorSetColor(kNormalColour);
  door.doorWriteLine();
}

void showTitleMenuPrompt(DoorConsole& door) {
  door.doorSetColor(3);
  door.doorWrite("Vextrion: [");
  door.doorSetColor(15);
  door.doorWrite("P");
  door.doorSetColor(3);
  door.doorWrite("]lay Game, [");
  door.doorSetColor(15);
  door.doorWrite("R");
  door.doorSetColor(3);
  door.doorWrite("]ead Instructions, or [");
  door.doorSetColor(15);
  door.doorWrite("E");
  door.doorSetColor(3);
  door.doorWrite("]xit ? ");
  door.doorSetColor(15);
}

void showVersionScreen(DoorConsole& door) {
  door.doorSetColor(11);
  door.doorWriteLine("<Vextrion Version Information>");
  door.doorSetColor(2);
  door.doorWriteLine();
  // This text has no line end, so the number written next lands on the same line.
  writeScrambled(door, kVersion1);
  door.doorWriteLine("7.6");
  writeScrambled(door, kVersion2);
  door.doorWriteLine();
  door.doorWriteLine();
  writeScrambled(door, kVersion3);
  door.doorWriteLine();
  writeScrambled(door, kVersion4);
  door.doorWriteLine();
  door.doorWriteLine();
  door.doorSetColor(kNormalColour);
}

void showStatisticsBlock(DoorConsole& door, const ActivityStatistics& s) {
  door.doorWriteLine();
  door.doorSetColor(2);
  door.doorWriteLine("                        Today   Total");
  door.doorWriteLine("                        -----   -----");
  auto row = [&door](std::string_view label, const std::string& numbers) {
    door.doorSetColor(2);
    door.doorWrite(label);
    door.doorSetColor(14);
    door.doorWriteLine(numbers);
  };
  // The Total column is today's figure added to the stored total: 30 minutes today and 1200 stored
  // print as 30 and 1230.
  row("          Minutes used: ", rightAligned(s.minutesToday, 5) + "   " + rightAligned(low16Sum(s.minutesToday, s.minutesTotal), 5));
  row("    Times VX activated: ", rightAligned(s.timesToday, 5) + "   " + rightAligned(low16Sum(s.timesToday, s.timesTotal), 5));
  // There is no figure for today, so the label carries eight more blanks, five for the Today
  // column and three for the gap, to bring the number under Total. One is added to the stored
  // count: 0 stored prints 1.
  row("     Days VX activated:         ", rightAligned(low16Sum(s.daysActivated, 1), 5));
  door.doorWriteLine();
  door.doorSetColor(3);
  door.doorWriteLine();
  door.doorSetColor(kNormalColour);
}

}  // namespace vx
