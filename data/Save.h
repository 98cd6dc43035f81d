// Writing whole tables so that a crash leaves every table old or every table new.
//
// A save builds the new image of each table file in memory, writes each to "NAME.new"
// and flushes it, then writes and flushes the commit marker SAVE.VXJ that lists them,
// renames each "NAME.new" over NAME, and removes the marker (flushing the directory
// between the steps). The start-up of the next run finishes the renames of a save whose
// marker is complete, and throws away the ".new" files of one whose marker is not.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "data/Files.h"
#include "data/Tables.h"
#include "platform/FileSystem.h"

namespace vx {

class DoorConsole;

inline constexpr const char* kSaveMarkerFile = "SAVE.VXJ";
inline constexpr const char* kNewSuffix = ".new";

struct TableImage {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Writes the images as one set (see above). Raises DataError on a failure; the old
// files then stand, or, once the marker is written, the next start-up completes the set.
void commitImages(FileSystem& fs, DataFault& fault, const std::vector<TableImage>& images);

// Writes one file whole through a temporary name, flushed and renamed into place (used
// to create files and to replace a file as a whole, like the trims).
void replaceFileWhole(FileSystem& fs, DataFault& fault, const std::string& name, const std::vector<uint8_t>& bytes,
                      const std::string& tempName = {});

enum class SaveRecovery { Nothing, Completed, Discarded };
// Run first at start-up, before anything reads or writes a data file.
SaveRecovery recoverInterruptedSave(FileSystem& fs, DataFault& fault);

// The tables a save writes.
enum TableBits : unsigned {
  kUsersTable = 1,
  kGeneralTable = 2,
  kSectorsTable = 4,
  kPlanetsTable = 8,
  kTeamsTable = 16,
  kAllTables = 31,
};

// The new image of each chosen table: the current file's bytes (so record 0 and any
// trailing bytes stay as they are) with the records the game writes replaced:
// users 1..100, the general record (a shorter file grows to 5152 bytes), sectors
// 1..numSectors (the file holds exactly numSectors + 1 records; record 0 is written from
// sectors[0] only when the file is new), planets 1..500, and exactly 30 teams.
std::vector<TableImage> buildTableImages(DataFiles& files, const Universe& u, unsigned tables);

// Builds and commits the chosen tables. Writes nothing once the run has a data fault.
void saveTables(DataFiles& files, const Universe& u, unsigned tables);

// The shutdown sequence: "Standby, Returning to bbs.." and a dot after each step
// (users, general, ports closed, sectors, planets, teams, starbases closed, vaults
// closed, news closed), the last dot ending the line. Does nothing but close the files
// when the run has a data fault; returns whether the tables were written.
bool saveAll(DoorConsole& console, DataFiles& files, const Universe& u);

}  // namespace vx
