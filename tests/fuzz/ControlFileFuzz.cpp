// The control-file parser over arbitrary text.
#include <string_view>

#include "door/ControlFile.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void controlFile(const uint8_t* data, size_t size) {
  vx::DoorState st;
  const vx::ControlFileResult r = vx::applyControlFile(std::string_view(reinterpret_cast<const char*>(data), size), st);
  // A rejected line can't be longer than the text it came from.
  VX_FUZZ_CHECK(r.ok || r.badLine.size() <= size);
  // The state checks don't depend on r.ok, so a parse that fails must leave these fields in range
  // too.
  VX_FUZZ_CHECK(st.comPort >= 0 && st.comPort <= 255);
  VX_FUZZ_CHECK(st.sysopFirstName.size() <= 30 && st.sysopLastName.size() <= 30 && st.bbsName.size() <= 70);
  // Foreground entries stay within 0 to 15 and background entries within 0 to 7.
  for (uint8_t c : st.foreRemap) VX_FUZZ_CHECK(c <= 15);
  for (uint8_t c : st.backRemap) VX_FUZZ_CHECK(c <= 7);
}

// The last seed gathers edge cases: a negative number, one too large for 64 bits, 70000, which
// exceeds 16 bits, and a closing 0x1A byte.
[[maybe_unused]] std::vector<std::string> controlFileSeeds() {
  return {
      "; comment\r\nQUIET\r\nFORCECOM 2\r\nCOLOR\r\nSYSOPFIRST Orrin\r\nSYSOPLAST Talby\r\nBBSNAME Copper Kettle\r\n"
      "BBSTYPE QUICK\r\nSTATUS ON\r\nMAXTIME 60\r\nINTERNAL\r\nSTARFORE 14\r\nSTATBACK 1\r\nFOREGROUND 7\r\n"
      "BACKGROUND 0\r\nFILTERALLOW\r\nCOLOR1\r\n43LINE\r\nREMAPFORE 3 11\r\nREMAPBACK 1 4\r\n",
      "COMDEVICE 1 /dev/ttyUSB0\nCOMDEVICE 2 STDIO\nSTDIO\nBBSTYPE DOOR32\n",
      "BBSTYPE nothing\n",
      "STATUS maybe\n",
      " ;x\nREMAPFORE -1 99999999999999999999\nMAXTIME 70000\n\x1a",
  };
}

}  // namespace

VX_FUZZ_TARGET(controlFile, controlFileSeeds)
