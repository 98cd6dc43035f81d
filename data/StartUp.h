// The start-up of every run of the game (a session or the maintenance run): refuses
// data of older releases that has not been converted, reads the game keys of the
// control file, opens every data file and creates each one that is missing (a missing
// sector or planet file makes a new universe), brings an older GENERAL.VX up to the
// current data version, and writes what it created or upgraded back as one atomic set.
// All its output goes to the local screen.
#pragma once
#include <string>
#include <vector>

#include "data/Files.h"
#include "data/StartUpControl.h"
#include "data/StartUpScreen.h"
#include "data/Tables.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Random.h"

namespace vx {

inline constexpr const char* kControlFile = "VEXION.CTL";
inline constexpr const char* kPortNameFile = "PORTNAME.TXT";
inline constexpr const char* kGameVersion = "7.6";
// The setting that becomes editorPassword of a newly created GENERAL.VX.
inline constexpr const char* kDefaultEditorPassword = "QUILLMARE";

struct StartUpContext {
  FileSystem& fs;
  DataFiles& files;  // over the same file system; the open record files stay in it
  Universe& universe;
  Random& random;
  Clock& clock;
  StartUpScreen& screen;
  std::string editorPassword = kDefaultEditorPassword;

  // Filled by the start-up.
  GameKeys keys;              // the control file's game keys
  bool createdUniverse = false;
  bool dataChanged = false;   // something was created or upgraded (and has been saved)
};

// Runs the whole start-up. True when every file is open and the tables are loaded;
// false after a refusal has been shown (unconverted files, a missing or bad control
// file, missing or too few port names): the program then ends with exit code 0.
// Data-file I/O failures raise DataError.
bool startUp(StartUpContext& ctx);

// The game keys from VEXION.CTL (found whatever its case). On a missing file or a value
// out of range shows the refusal, waits 2 seconds and returns false. existingSectors is
// the size of the universe already on disk (0: none).
bool readControlFile(StartUpContext& ctx, int existingSectors);

// One progress line: a bullet (character 254 between blanks) in bright white, the text
// in green, a line end.
void statusLine(StartUpScreen& screen, std::string_view text);

// The conversion checks: the refusal message for the first old-release file set found,
// or "" when the data is current. names: the game directory's entries.
std::string conversionRefusal(const std::vector<std::string>& names);

}  // namespace vx
