// The data files on disk: names, the checked file handles, the record files kept open
// during a run (ports, starbases, vaults, news, spy reports) and the load and create
// operations of the in-memory tables.
//
// Every open, read, write and flush is checked. A failure raises DataError naming the
// file and the operation, after setting the run's data fault: from then on saveAll
// writes nothing, so a half-read universe never overwrites the files. Programs catch
// DataError at their top (it becomes the run-time error report with the DOS code).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/Records.h"
#include "data/Tables.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace vx {

// Exact names of the files the game creates.
inline constexpr const char* kGeneralFile = "GENERAL.VX";
inline constexpr const char* kUsersFile = "USERS7.VX";
inline constexpr const char* kSectorsFile = "SECTORS.VX";
inline constexpr const char* kPlanetsFile = "PLANETS6.VX";
inline constexpr const char* kTeamsFile = "TEAMS.VX";
inline constexpr const char* kPortsFile = "PORTS.VX";
inline constexpr const char* kStarbasesFile = "STARBA7.VX";
inline constexpr const char* kVaultFile = "VAULT.VX";
inline constexpr const char* kNewsFile = "USERNEWS.VX";
inline constexpr const char* kSpyFile = "SPY.VX";
inline constexpr const char* kLogFile = "LOG.VX";
inline constexpr const char* kMessagesFile = "MESSAGES.VX";

struct DataError {
  std::string file;
  std::string op;     // "open", "create", "read", "write", "flush", "rename", "remove", ...
  int error = 0;      // the system's error number; 0 = the file is too short
  // "Error reading USERS7.VX: No space left on device" and the like.
  std::string message() const;
  // The DOS run-time error code that reports it: 2 file not found, 3 path not found,
  // 4 too many open files, 5 access denied, 100 disk read error, 101 disk write error.
  int runtimeCode() const;
};

// Set by the first data-file failure of a run; saveAll writes nothing once it is set.
struct DataFault {
  bool raised = false;
  std::optional<DataError> first;
};

// Raises a DataError after recording it in fault.
[[noreturn]] void raiseDataError(DataFault& fault, std::string file, std::string op, int error);

// One open data file with checked operations.
class DataFile {
 public:
  DataFile(FileSystem& fs, DataFault& fault, std::string name) : fs_(fs), fault_(fault), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool isOpen() const { return file_ != nullptr; }
  // Opens the existing file (never creates it).
  void open(bool writable = true);
  // Creates the file; it must not exist (files are created only when absent).
  void create();
  void close() { file_.reset(); }
  int64_t size();
  // Reads exactly data.size() bytes at offset; a short read is an error.
  void readExact(uint64_t offset, std::span<uint8_t> data);
  // Reads up to data.size() bytes; returns how many (short only at the end of the file).
  size_t readSome(uint64_t offset, std::span<uint8_t> data);
  void write(uint64_t offset, std::span<const uint8_t> data);
  void sync();
  [[noreturn]] void fail(const char* op, int error) { raiseDataError(fault_, name_, op, error); }

 private:
  void requireOpen(const char* op);
  FileSystem& fs_;
  DataFault& fault_;
  std::string name_;
  std::unique_ptr<File> file_;
};

// A file of fixed-size records R, record n at byte n x R::kSize. Reads and writes move
// exactly one whole record.
template <LaidOutRecord R>
class RecordFile {
 public:
  RecordFile(FileSystem& fs, DataFault& fault, std::string name) : file_(fs, fault, std::move(name)) {}
  const std::string& name() const { return file_.name(); }
  bool isOpen() const { return file_.isOpen(); }
  void open() { file_.open(true); }
  // Creates the file (it must be absent) holding the given records, flushed to disk.
  void create(const std::vector<R>& records) {
    file_.create();
    std::vector<uint8_t> bytes(records.size() * R::kSize);
    for (size_t i = 0; i < records.size(); ++i) encodeRecord(records[i], std::span<uint8_t>(bytes).subspan(i * R::kSize, R::kSize));
    file_.write(0, bytes);
    file_.sync();
  }
  void close() { file_.close(); }
  // Whole records in the file.
  int count() { return static_cast<int>(file_.size() / static_cast<int64_t>(R::kSize)); }
  R read(int n) {
    if (n < 0) file_.fail("read", 0);
    uint8_t buf[R::kSize];
    file_.readExact(static_cast<uint64_t>(n) * R::kSize, buf);
    return decodeRecord<R>(std::span<const uint8_t>(buf, R::kSize));
  }
  // Writes record n (0..count(); count() appends).
  void write(int n, const R& r) {
    if (n < 0) file_.fail("write", 0);
    uint8_t buf[R::kSize];
    encodeRecord(r, std::span<uint8_t>(buf, R::kSize));
    file_.write(static_cast<uint64_t>(n) * R::kSize, std::span<const uint8_t>(buf, R::kSize));
  }
  int append(const R& r) {
    int n = count();
    write(n, r);
    return n;
  }
  void sync() { file_.sync(); }
  DataFile& raw() { return file_; }

 private:
  DataFile file_;
};

// The files that stay open during a run, and the run's data fault.
class DataFiles {
 public:
  explicit DataFiles(FileSystem& fs);
  FileSystem& fs() { return fs_; }
  DataFault& fault() { return fault_; }
  bool dataFault() const { return fault_.raised; }

  RecordFile<PortRecord> ports;
  RecordFile<StarbaseRecord> starbases;
  RecordFile<VaultRecord> vaults;
  RecordFile<UserNewsRecord> news;
  RecordFile<SpyRecord> spy;

  // Ports: N = records - 1. readPort/writePort accept 1..N (callers check with portOf).
  void openPorts();
  // Writes a new PORTS.VX from records 0..N (record 0 all zero) and keeps it open.
  void createPorts(const std::vector<PortRecord>& records);
  // Replaces PORTS.VX as a whole (the upgrade's rebuild): written to a temporary file,
  // flushed and renamed over the old one, then kept open.
  void replacePorts(const std::vector<PortRecord>& records);
  void closePorts() { ports.close(); }
  int portCount() { return ports.isOpen() ? ports.count() - 1 : 0; }
  PortRecord readPort(int n);
  void writePort(int n, const PortRecord& p);

  // Starbases 1..200 always exist: opening extends a short file with empty records.
  void createStarbases();
  void openStarbases();
  void closeStarbases() { starbases.close(); }
  StarbaseRecord readStarbase(int n);
  void writeStarbase(int n, const StarbaseRecord& s);

  // VAULT.VX: 256 records, vault n at record n.
  void createVaults();
  void openVaults();
  void closeVaults() { vaults.close(); }
  VaultRecord readVault(int n);
  void writeVault(int n, const VaultRecord& v);

  // USERNEWS.VX: opened when present, else created with its header (101,
  // "Player news file."). An existing file that cannot be opened is an error.
  void openNews();
  void closeNews() { news.close(); }
  // SPY.VX: opened when present, else created with its two empty header records.
  void openSpy();
  void closeSpy() { spy.close(); }

 private:
  FileSystem& fs_;
  DataFault fault_;
};

// ---- the in-memory tables -----------------------------------------------------------

// Reads a whole file; nothing when it does not exist (any other failure raises).
std::optional<std::vector<uint8_t>> readWholeFile(FileSystem& fs, DataFault& fault, const std::string& name);

// USERS7.VX: 101 empty records; the table gets the same.
void createUsers(DataFiles& files, Universe& u);
void loadUsers(DataFiles& files, Universe& u);
// GENERAL.VX: a new file with the defaults (editorPassword from its setting), held in
// memory too. The control file is read by the caller afterwards.
void createGeneral(DataFiles& files, Universe& u, std::string_view editorPassword, const DateTime& today);
// Presets the fields older files lack, reads GENERAL.VX over them (a shorter file is
// accepted; an empty one is refused by the start-up checks), then rolls the day over.
void loadGeneral(DataFiles& files, Universe& u, const DateTime& today);
// The day roll-over: on a new date, today becomes lastRunDate and today's statistics
// move into the totals.
void rollOverDay(GeneralRecord& g, const DateTime& today);
// SECTORS.VX: numSectors := records - 1; sectors 0..numSectors read.
void loadSectors(DataFiles& files, Universe& u);
// PLANETS6.VX: 501 free planets ("<None>"); the table gets the same.
void createPlanets(DataFiles& files, Universe& u);
void loadPlanets(DataFiles& files, Universe& u);
// TEAMS.VX: 31 free teams at creation; load reads the first 30 records.
void createTeams(DataFiles& files, Universe& u);
void loadTeams(DataFiles& files, Universe& u);

}  // namespace vx
