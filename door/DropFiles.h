// Readers of the drop files a board writes for a call. Each takes the file's contents
// and fills the caller and line fields of DoorState; none touches a file itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "door/DoorState.h"

namespace vx {

struct DropFileResult {
  bool accepted = true;
  // When refused: why, naming the file and the line (one line for the local screen).
  std::string refusal;
  // Lines shown on the local screen while the file is read.
  std::vector<std::string> shown;
};

// True when a descriptor is open in this process (LineProvider::handleIsOpen).
using HandleCheck = std::function<bool(int)>;

// The value of a 4-byte single in Microsoft binary format: byte 3 is the exponent
// (0 = zero), bit 7 of byte 2 the sign, the rest the mantissa with its leading 1
// implied: (1.m) x 2^(e - 129).
double mbfToDouble(const uint8_t bytes[4]);

// The name of the DORINFO file for the first command-line argument, or empty when the
// argument could name a file outside the game directory ("/" or "..").
std::string dorInfoFileName(const std::string& firstArgument);

// DORINFOn.DEF (QUICK, RBBS). firstArgument gives the node number.
DropFileResult readDorInfo(std::string_view text, const std::string& firstArgument, DoorState& state);
// PCBoard.Sys of PCBoard 14: one 128-byte record. Refused when shorter.
DropFileResult readPcBoard14(std::string_view bytes, DoorState& state);
// PCBOARD.SYS of PCBoard 12: one 128-byte record. Refused when shorter.
DropFileResult readPcBoard12(std::string_view bytes, DoorState& state);
// chain.txt (WWIV).
DropFileResult readChainTxt(std::string_view text, DoorState& state);
// info.bbs (Phoenix).
DropFileResult readInfoBbs(std::string_view text, DoorState& state);
// callinfo.bbs (Wildcat).
DropFileResult readCallInfoBbs(std::string_view text, DoorState& state);
// BBSTYPE EDIT: port, speed and minutes from the command line.
void readCommandLine(const std::vector<std::string>& args, DoorState& state);
// DOOR32.SYS: 11 lines; comm type 0 local, 1 serial handle, 2 telnet socket.
DropFileResult readDoor32Sys(std::string_view text, DoorState& state, const HandleCheck& handleIsOpen);
// DOOR.SYS: the 52-line form; line 1 COMn:, COM0:, COM0:STDIO or COM0:SOCKETn.
DropFileResult readDoorSys(std::string_view text, DoorState& state, const HandleCheck& handleIsOpen);

// chain.txt's seconds left (a decimal number, perhaps with a fraction) as whole minutes,
// rounded, 0..32767.
int16_t minutesFromSeconds(std::string_view text);

}  // namespace vx
