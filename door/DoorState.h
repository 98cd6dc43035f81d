// What the door knows about the caller, the line and the local console. One instance
// lives for the whole run; the start-up fills it, the console and the game read it.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/Clock.h"

namespace vx {

enum class BbsType { None, CommandLine, PcBoard14, PcBoard12, Wwiv, DorInfo, Phoenix, Wildcat, Door32, DoorSys };

// How the caller's line was handed over.
enum class LineKind {
  ComPort,  // COMn: a device ("COMDEVICE n path", default /dev/ttyS(n-1)) or standard I/O
  Stdio,    // standard input and output ("STDIO", "COMDEVICE n STDIO", "COM0:STDIO")
  Serial,   // an open serial handle given by the board (DOOR32.SYS comm type 1)
  Socket,   // an open socket given by the board (DOOR32.SYS comm type 2, "COM0:SOCKETn")
};

struct DoorState {
  // --- start-up ---
  std::string userFirstName, userLastName;       // at most 30 each
  std::string sysopFirstName = "ORRIN", sysopLastName = "TALBY";
  std::string bbsName = "The Copper Kettle bbs";  // at most 70
  BbsType bbsType = BbsType::None;
  int comPort = 1;            // 1..4; 0 = no port
  int32_t baudRate = 0;       // bits per second; 0 = local (kept wide: 115200 fits)
  bool localMode = false;
  int16_t graphicsMode = 1;   // 1 plain, 2 plain, 3 ANSI
  bool ansiEnabled = false;
  int16_t accessLevel = 0;
  int16_t minutesAllowed = 0;
  int16_t timeCredit = 0;
  int32_t nodeNumber = 0;     // never 0 after start-up (kept wide)
  DateTime startTime;
  std::string statusTitle = "Hatchworks";  // at most 60
  bool useFossil = true;
  uint16_t maxMinutes = 999;
  bool statusLineOn = true;
  bool quietLocal = false;
  bool localColour = true;
  bool filterAllowed = false;
  bool colourIsOne = false;
  bool tallScreen = false;
  std::array<uint8_t, 16> foreRemap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::array<uint8_t, 8> backRemap{0, 1, 2, 3, 4, 5, 6, 7};
  uint8_t defaultFore = 7, defaultBack = 0;
  uint8_t statusFore = 0, statusBack = 7;
  int screenLines = 25;
  int savedVideoMode = 3;

  // --- the caller's line (Linux hand-over) ---
  std::array<std::string, 5> comDevice;  // [n]: "COMDEVICE n path" as written; empty = default
  bool stdioKey = false;                 // the control file's STDIO key
  LineKind lineKind = LineKind::ComPort;
  int lineHandle = -1;                   // handle given by DOOR32.SYS or DOOR.SYS
  bool telnet = false;                   // telnet framing on the socket

  // --- console ---
  uint8_t currentFore = 7, currentBack = 0;
  uint8_t fieldFore = 0, fieldBack = 7;
  uint8_t highlightFore = 15;
  bool pagerOn = true;
  int pagerLines = 1;
  uint8_t pushedKey = 0;
  std::string macroText;
  std::string macroPlayback;
  std::string typeAhead;
  bool typeAheadAllowed = true;
  bool hexMode = false;
  bool localAnsi = false;
  bool filterOn = false, filterShown = false;
  bool statusRedraw = true;
  bool timeCheckOn = true;
  int16_t timeThreshold = 1;
  bool keyFromCaller = false;
};

}  // namespace vx
