// Checked data files, the run's open record files, and the table loads and creations.
#include "data/Files.h"

#include <cerrno>
#include <cstring>

#include "data/Save.h"

namespace vx {

// ---- errors -------------------------------------------------------------------------------

std::string DataError::message() const {
  // With error 0 the text depends on op: "read record 0" contains "record" and means a number out
  // of range, while a plain "read" means bytes were missing.
  std::string reason = error != 0 ? std::strerror(error)
                       : op.find("record") != std::string::npos ? "no such record"
                                                                : "the file is too short";
  return "Data file error (" + op + ") on " + file + ": " + reason;
}

int DataError::runtimeCode() const {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    // Just the start of op is compared, so "read record 7" gives 100 like "read", while "write",
    // "flush", "size" and "create" give 101.
    default: return op.rfind("read", 0) == 0 || op == "open" ? 100 : 101;
  }
}

void raiseDataError(DataFault& fault, std::string file, std::string op, int error) {
  DataError e{std::move(file), std::move(op), error};
  fault.raised = true;
  // The earliest failure stays in fault.first, so a later error in the same run does not hide the
  // original cause.
  if (!fault.first) fault.first = e;
  throw e;
}

// ---- DataFile -----------------------------------------------------------------------------

void DataFile::open(bool writable) {
  int error = 0;
  file_ = fs_.open(name_, writable ? OpenMode::ReadWrite : OpenMode::ReadOnly, &error);
  if (!file_) fail("open", error);
}

void DataFile::create() {
  int error = 0;
  file_ = fs_.open(name_, OpenMode::CreateNew, &error);
  if (!file_) fail("create", error);
}

void DataFile::requireOpen(const char* op) {
  if (!file_) fail(op, EBADF);  // defensive: an operation on a file the start-up did not open
}

int64_t DataFile::size() {
  requireOpen("size");
  int64_t n = file_->size();
  // The file layer reports failure here as a negated error number; -n turns it back into the
  // number DataError holds.
  if (n < 0) fail("size", static_cast<int>(-n));
  return n;
}

void DataFile::readExact(uint64_t offset, std::span<uint8_t> data) {
  // Error 0 marks a short read, as system errors have already been raised inside readSome.
  if (readSome(offset, data) != data.size()) fail("read", 0);
}

size_t DataFile::readSome(uint64_t offset, std::span<uint8_t> data) {
  requireOpen("read");
  int64_t n = file_->readAt(offset, data.data(), data.size());
  if (n < 0) fail("read", static_cast<int>(-n));
  return static_cast<size_t>(n);
}

void DataFile::write(uint64_t offset, std::span<const uint8_t> data) {
  requireOpen("write");
  // writeAt returns the error number itself, not negated as readAt does, and 0 means success.
  if (int e = file_->writeAt(offset, data.data(), data.size())) fail("write", e);
}

void DataFile::sync() {
  requireOpen("flush");
  if (int e = file_->sync()) fail("flush", e);
}

// ---- DataFiles ----------------------------------------------------------------------------

namespace {

// Lays the records end to end, record i at byte i x R::kSize, which is the layout RecordFile later
// reads and writes in place.
template <LaidOutRecord R>
std::vector<uint8_t> encodeAll(const std::vector<R>& records) {
  std::vector<uint8_t> bytes(records.size() * R::kSize);
  for (size_t i = 0; i < records.size(); ++i)
    encodeRecord(records[i], std::span<uint8_t>(bytes).subspan(i * R::kSize, R::kSize));
  return bytes;
}

template <LaidOutRecord R>
void createWhole(DataFiles& files, RecordFile<R>& file, const std::vector<R>& records) {
  // The handle is closed first because it would otherwise stay attached to the file being
  // replaced; open then attaches to the new one. If the replacement raises, the record file stays
  // closed.
  file.close();
  replaceFileWhole(files.fs(), files.fault(), file.name(), encodeAll(records));
  file.open();
}

}  // namespace

namespace {
// The operation named in the error for a record number outside the file.
std::string recordOp(const char* op, int n) { return std::string(op) + " record " + std::to_string(n); }
}  // namespace

// The record files are initialised before fault_, following declaration order. That works because
// their constructors just bind a reference to it and open nothing.
DataFiles::DataFiles(FileSystem& fs)
    : ports(fs, fault_, kPortsFile),
      starbases(fs, fault_, kStarbasesFile),
      vaults(fs, fault_, kVaultFile),
      news(fs, fault_, kNewsFile),
      spy(fs, fault_, kSpyFile),
      fs_(fs) {}

void DataFiles::openPorts() { ports.open(); }

void DataFiles::createPorts(const std::vector<PortRecord>& records) {
  // createWhole would replace a file already there, so this test is what protects an existing port
  // table. replacePorts leaves it out on purpose of overwriting.
  if (fs_.exists(kPortsFile)) raiseDataError(fault_, kPortsFile, "create", EEXIST);
  createWhole(*this, ports, records);
}

void DataFiles::replacePorts(const std::vector<PortRecord>& records) { createWhole(*this, ports, records); }

PortRecord DataFiles::readPort(int n) {
  // Record 0 is refused. portCount() is 0 while the file is closed, so a closed file refuses each
  // number too. With 11 records N is 10, and 11 raises.
  if (n < 1 || n > portCount()) raiseDataError(fault_, kPortsFile, recordOp("read", n), 0);
  return ports.read(n);
}

void DataFiles::writePort(int n, const PortRecord& p) {
  // The upper bound matters for more than errors: a write at N + 1 would append a record and so
  // raise the port count.
  if (n < 1 || n > portCount()) raiseDataError(fault_, kPortsFile, recordOp("write", n), 0);
  ports.write(n, p);
}

void DataFiles::createStarbases() {
  // One record more than kMaxStarbases, because starbase n sits at record n and record 0 is
  // outside the range readStarbase accepts.
  createWhole(*this, starbases, std::vector<StarbaseRecord>(kMaxStarbases + 1));
}

void DataFiles::openStarbases() {
  // count() is taken afresh from the file size on each pass below. A file of 150 whole records
  // gains numbers 150 to 200, and a partial last record is overwritten by the first append.
  starbases.open();
  while (starbases.count() <= kMaxStarbases) starbases.append(StarbaseRecord{});
}

StarbaseRecord DataFiles::readStarbase(int n) {
  if (n < 1 || n > kMaxStarbases) raiseDataError(fault_, kStarbasesFile, recordOp("read", n), 0);
  return starbases.read(n);
}

void DataFiles::writeStarbase(int n, const StarbaseRecord& s) {
  if (n < 1 || n > kMaxStarbases) raiseDataError(fault_, kStarbasesFile, recordOp("write", n), 0);
  starbases.write(n, s);
}

void DataFiles::createVaults() { createWhole(*this, vaults, std::vector<VaultRecord>(256)); }

void DataFiles::openVaults() { vaults.open(); }

VaultRecord DataFiles::readVault(int n) {
  // Number 0 is accepted here, unlike for ports and starbases, since vault 0 is stored at record
  // 0.
  if (n < 0 || n > 255) raiseDataError(fault_, kVaultFile, recordOp("read", n), 0);
  return vaults.read(n);
}

void DataFiles::writeVault(int n, const VaultRecord& v) {
  if (n < 0 || n > 255) raiseDataError(fault_, kVaultFile, recordOp("write", n), 0);
  vaults.write(n, v);
}

void DataFiles::openNews() {
  if (fs_.exists(kNewsFile)) {
    news.open();
    return;
  }
  // The header takes record 0, so the first append to a new file lands at record 1.
  UserNewsRecord header;
  header.player = 101;
  header.text.set("Player news file.");
  createWhole(*this, news, std::vector<UserNewsRecord>{header});
}

void DataFiles::openSpy() {
  if (fs_.exists(kSpyFile)) {
    spy.open();
    return;
  }
  createWhole(*this, spy, std::vector<SpyRecord>(2));
}

// ---- the in-memory tables -------------------------------------------------------------------

std::optional<std::vector<uint8_t>> readWholeFile(FileSystem& fs, DataFault& fault, const std::string& name) {
  if (!fs.exists(name)) return std::nullopt;
  DataFile f(fs, fault, name);
  f.open(false);
  // The size is taken before the read, so a file that has shrunk in between raises a short read
  // instead of returning a partly filled buffer.
  std::vector<uint8_t> bytes(static_cast<size_t>(f.size()));
  f.readExact(0, bytes);
  return bytes;
}

namespace {

// Turns an absent file into an "open" error with ENOENT, for which runtimeCode gives 2. The
// optional is dereferenced after that, as raiseDataError does not return.
std::vector<uint8_t> requireWholeFile(DataFiles& files, const char* name) {
  auto bytes = readWholeFile(files.fs(), files.fault(), name);
  if (!bytes) raiseDataError(files.fault(), name, "open", ENOENT);
  return *bytes;
}

template <LaidOutRecord R>
R recordAt(DataFiles& files, const char* name, const std::vector<uint8_t>& bytes, size_t n) {
  // The end of record n must be checked before subspan, which has undefined behaviour past the
  // end. With 100-byte records, 250 bytes hold records 0 and 1; n = 2 needs 300 and raises.
  if ((n + 1) * R::kSize > bytes.size()) raiseDataError(files.fault(), name, "read", 0);
  return decodeRecord<R>(std::span<const uint8_t>(bytes).subspan(n * R::kSize, R::kSize));
}

}  // namespace

void createUsers(DataFiles& files, Universe& u) {
  replaceFileWhole(files.fs(), files.fault(), kUsersFile, std::vector<uint8_t>((kMaxPlayers + 1) * UserRecord::kSize, 0));
  // The table is cleared after the file is replaced, so if the replacement raises, the users in
  // memory are untouched.
  u.users.fill(UserRecord{});
}

void loadUsers(DataFiles& files, Universe& u) {
  auto bytes = requireWholeFile(files, kUsersFile);
  recordAt<UserRecord>(files, kUsersFile, bytes, 0);  // record 0: read and set aside
  u.users[0] = UserRecord{};
  // A file with too few records raises part way, with the earlier slots already filled. The fault
  // set by then keeps saveAll from writing that mixture.
  for (int n = 1; n <= kMaxPlayers; ++n) u.users[n] = recordAt<UserRecord>(files, kUsersFile, bytes, static_cast<size_t>(n));
}

void createGeneral(DataFiles& files, Universe& u, std::string_view editorPassword, const DateTime& today) {
  u.general = defaultGeneralRecord(editorPassword, today);
  replaceFileWhole(files.fs(), files.fault(), kGeneralFile, encodeRecord(u.general));
  // Holds the size of the file on disk, which after loadGeneral may differ from
  // GeneralRecord::kSize.
  u.generalFileSize = GeneralRecord::kSize;
}

void loadGeneral(DataFiles& files, Universe& u, const DateTime& today) {
  auto bytes = requireWholeFile(files, kGeneralFile);
  if (bytes.empty()) raiseDataError(files.fault(), kGeneralFile, "read", 0);
  // The bytes present replace the presets; a shorter (older) file leaves the rest.
  std::vector<uint8_t> image = encodeRecord(presetGeneralRecord());
  // The overlay works on encoded bytes, not on fields, and stops at the shorter length, so bytes
  // beyond the record's size are ignored.
  for (size_t i = 0; i < bytes.size() && i < image.size(); ++i) image[i] = bytes[i];
  u.general = decodeRecord<GeneralRecord>(image);
  u.generalFileSize = static_cast<int64_t>(bytes.size());
  // Must follow the decoding, since it compares and changes the date and counters just read. The
  // change is made in memory, not in the file.
  rollOverDay(u.general, today);
}

void rollOverDay(GeneralRecord& g, const DateTime& today) {
  // The test is for a different date, not a later one, so a clock set back also starts a new day.
  // However long the gap, daysActivated rises by one.
  if (g.lastRunDate[1] == today.year && g.lastRunDate[2] == today.month && g.lastRunDate[3] == today.day) return;
  g.lastRunDate[1] = static_cast<int16_t>(today.year);
  g.lastRunDate[2] = static_cast<int16_t>(today.month);
  g.lastRunDate[3] = static_cast<int16_t>(today.day);
  g.lastRunDate[4] = static_cast<int16_t>(today.dayOfWeek);
  // The sum is made in unsigned arithmetic so that an overflow wraps instead of being undefined:
  // 2147483647 + 1 becomes -2147483648. Today's count must be added before it is zeroed below.
  g.minutesTotal = static_cast<int32_t>(static_cast<uint32_t>(g.minutesTotal) + static_cast<uint32_t>(int32_t{g.minutesToday}));
  g.daysActivated = static_cast<int16_t>(g.daysActivated + 1);
  g.minutesToday = 0;
  g.timesTotal = static_cast<int32_t>(static_cast<uint32_t>(g.timesTotal) + static_cast<uint32_t>(int32_t{g.timesToday}));
  g.timesToday = 0;
}

void loadSectors(DataFiles& files, Universe& u) {
  auto bytes = requireWholeFile(files, kSectorsFile);
  // The division drops an incomplete last record. At least records 0 and 1 are needed, so that one
  // sector exists; 1001 records give numSectors 1000.
  size_t records = bytes.size() / SectorRecord::kSize;
  if (records < 2) raiseDataError(files.fault(), kSectorsFile, "read", 0);
  u.numSectors = static_cast<int>(records - 1);
  u.sectors.assign(records, SectorRecord{});
  for (size_t n = 0; n < records; ++n) u.sectors[n] = recordAt<SectorRecord>(files, kSectorsFile, bytes, n);
}

void createPlanets(DataFiles& files, Universe& u) {
  std::vector<PlanetRecord> records(kMaxPlanets + 1, freePlanetRecord());
  replaceFileWhole(files.fs(), files.fault(), kPlanetsFile, encodeAll(records));
  u.planets.fill(freePlanetRecord());
  // Slot 0 is blanked in memory, as loadPlanets does, although record 0 of the file holds a free
  // planet.
  u.planets[0] = PlanetRecord{};
}

void loadPlanets(DataFiles& files, Universe& u) {
  auto bytes = requireWholeFile(files, kPlanetsFile);
  u.planets[0] = PlanetRecord{};
  for (int n = 1; n <= kMaxPlanets; ++n) u.planets[n] = recordAt<PlanetRecord>(files, kPlanetsFile, bytes, static_cast<size_t>(n));
}

void createTeams(DataFiles& files, Universe& u) {
  replaceFileWhole(files.fs(), files.fault(), kTeamsFile, std::vector<uint8_t>((kMaxTeams + 1) * TeamRecord::kSize, 0));
  u.teams.fill(TeamRecord{});
}

void loadTeams(DataFiles& files, Universe& u) {
  auto bytes = requireWholeFile(files, kTeamsFile);
  // Teams are stored from record 0, unlike users and planets: team 1 comes from record 0 and team
  // 30 from record 29. Slot 0 of the table is left as it was.
  for (int t = 1; t <= kMaxTeams; ++t) u.teams[t] = recordAt<TeamRecord>(files, kTeamsFile, bytes, static_cast<size_t>(t - 1));
}

}  // namespace vx
