// Whole-table saves: every table old or every table new after a stop or a failure at
// any point of the save, on the in-memory file system (killed process and power loss)
// and on a real directory with a child process killed between two writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "data/Files.h"
#include "data/Save.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/Pty.h"

namespace vx {
namespace {

using test::Bytes;
using test::Fixture;
using test::MemFileSystem;

const DateTime kToday{2026, 12, 22, 2, 10, 30, 15, 0};
// These names are also the keys into the fixture's files and the map from newTables(); at() throws
// if one is absent there.
const char* const kTables[] = {"USERS7.VX", "GENERAL.VX", "SECTORS.VX", "PLANETS6.VX", "TEAMS.VX"};

void loadAll(DataFiles& files, Universe& u) {
  loadUsers(files, u);
  loadGeneral(files, u, kToday);
  loadSectors(files, u);
  loadPlanets(files, u);
  loadTeams(files, u);
}

// A change in every table.
void changeEverything(Universe& u) {
  // Each table needs at least one byte that differs from the fixture. A table that is the same
  // before and after the save counts as neither old nor new, and could not reveal a mix.
  u.users[1].credits = 424242;
  u.general.turnsPerDay = 111;
  u.sectors[5].fighters = 999;
  u.planets[2].active = 1;
  u.teams[3].name.set("NEWTEAM");
}

// The files the set of tables has after a complete save.
std::map<std::string, Bytes> newTables(const Fixture& fx) {
  // The expected bytes come from an uninterrupted run of saveTables itself, so the tests built on
  // them check that a save is all or nothing, not that each field is encoded correctly.
  MemFileSystem fs;
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadAll(files, u);
  changeEverything(u);
  saveTables(files, u, kAllTables);
  std::map<std::string, Bytes> out;
  for (const char* t : kTables) out[t] = *fs.get(t);
  return out;
}

// After recovery: no temporary file or marker, and the tables all old or all new.
void expectOldOrNew(FileSystem& fs, const std::function<std::optional<Bytes>(const std::string&)>& get,
                    const Fixture& fx, const std::map<std::string, Bytes>& fresh, const std::string& what) {
  DataFault fault;
  // Recovery has to run before anything is listed or loaded, because until then leftovers and
  // half-renamed sets are legitimate.
  recoverInterruptedSave(fs, fault);
  for (const auto& name : fs.list()) {
    EXPECT_EQ(std::string::npos, name.find(".new")) << what << ": " << name;
    EXPECT_NE("SAVE.VXJ", name) << what;
  }
  int olds = 0, news = 0;
  for (const char* t : kTables) {
    auto bytes = get(t);
    ASSERT_TRUE(bytes) << what << ": " << t << " missing";
    bool isOld = *bytes == fx.files.at(t);
    bool isNew = *bytes == fresh.at(t);
    EXPECT_TRUE(isOld || isNew) << what << ": " << t << " is neither old nor new";
    // Only tables that match exactly one version are counted. With two renamed and three not, olds
    // is 3 and news is 2, and the check below fails.
    olds += isOld && !isNew;
    news += isNew && !isOld;
  }
  EXPECT_TRUE(olds == 0 || news == 0) << what << ": a mix of " << olds << " old and " << news << " new tables";
  DataFiles files(fs);
  Universe u;
  EXPECT_NO_THROW(loadAll(files, u)) << what;
}

int changesOfOneSave(const Fixture& fx) {
  MemFileSystem fs;
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadAll(files, u);
  changeEverything(u);
  // The count restarts after loading and editing, so change 1 is the first one made by the save
  // and the result is the number of points at which a save can be stopped.
  fs.resetCount();
  saveTables(files, u, kAllTables);
  return fs.changes();
}

TEST(Save, AStopAtAnyPointLeavesEveryTableOldOrEveryTableNew) {
  Fixture fx = Fixture::standard();
  auto fresh = newTables(fx);
  int total = changesOfOneSave(fx);
  // Guards against an empty proof: if changes were no longer counted, the loop below would run few
  // times or not at all and still pass.
  ASSERT_GT(total, 20);
  for (int n = 1; n <= total; ++n) {
    MemFileSystem fs;
    fx.install(fs);
    DataFiles files(fs);
    Universe u;
    loadAll(files, u);
    changeEverything(u);
    // The stop is armed after the load and the edits, so that it falls inside saveTables.
    fs.stopBefore(n);
    EXPECT_THROW(saveTables(files, u, kAllTables), test::SimulatedCrash) << n;
    for (bool powerLoss : {false, true}) {
      // Both images come from the same stopped run. Recovery works on the image and leaves fs
      // alone, so the second pass starts from the same stop as the first.
      MemFileSystem image = powerLoss ? fs.powerLossImage() : fs.killImage();
      std::string what = (powerLoss ? "power loss before change " : "kill before change ") + std::to_string(n);
      expectOldOrNew(image, [&](const std::string& name) { return image.get(name); }, fx, fresh, what);
    }
  }
}

TEST(Save, AFailureAtAnyPointEndsTheSaveWithTheTablesOldOrNew) {
  Fixture fx = Fixture::standard();
  auto fresh = newTables(fx);
  int total = changesOfOneSave(fx);
  for (int n = 1; n <= total; ++n) {
    MemFileSystem fs;
    fx.install(fs);
    DataFiles files(fs);
    Universe u;
    loadAll(files, u);
    changeEverything(u);
    fs.failAt(n, ENOSPC, true);
    // An error from the file system surfaces as DataError and also sets the data fault, unlike the
    // simulated crash above, which passes straight through the save.
    EXPECT_THROW(saveTables(files, u, kAllTables), DataError) << n;
    EXPECT_TRUE(files.dataFault());
    // Recovery runs on this same file system, so the injected failure is switched off first;
    // otherwise it could hit the recovery too.
    fs.failAt(0, 0);
    expectOldOrNew(fs, [&](const std::string& name) { return fs.get(name); }, fx, fresh,
                   "failure at change " + std::to_string(n));
  }
}

TEST(Save, RecoveryCompletesACommittedSetAndDiscardsAnUnfinishedOne) {
  MemFileSystem fs;
  fs.putText("USERS7.VX", "old users");
  fs.putText("TEAMS.VX", "old teams");
  fs.putText("USERS7.VX.new", "new users");
  // The END line is what commits the set. TEAMS.VX is listed but has no .new file, which recovery
  // reads as a rename already done, so it finishes USERS7.VX alone.
  fs.putText("SAVE.VXJ", "VEXTRION SAVE\r\nTEAMS.VX\r\nUSERS7.VX\r\nEND\r\n");
  DataFault fault;
  EXPECT_EQ(SaveRecovery::Completed, recoverInterruptedSave(fs, fault));
  EXPECT_EQ("new users", fs.text("USERS7.VX"));
  EXPECT_EQ("old teams", fs.text("TEAMS.VX")) << "already renamed before the stop";
  EXPECT_FALSE(fs.exists("SAVE.VXJ"));

  fs.putText("TEAMS.VX.new", "half");
  fs.putText("SAVE.VXJ", "VEXTRION SAVE\r\nTEAMS.VX\r\n");  // cut short: never committed
  EXPECT_EQ(SaveRecovery::Discarded, recoverInterruptedSave(fs, fault));
  EXPECT_EQ("old teams", fs.text("TEAMS.VX"));
  EXPECT_FALSE(fs.exists("TEAMS.VX.new"));
  EXPECT_FALSE(fs.exists("SAVE.VXJ"));

  // A .new file with no marker at all belongs to a save that never reached its commit, so it is
  // discarded as well. The call after that finds nothing left to do.
  fs.putText("GENERAL.VX.new", "stale");
  EXPECT_EQ(SaveRecovery::Discarded, recoverInterruptedSave(fs, fault));
  EXPECT_FALSE(fs.exists("GENERAL.VX.new"));
  EXPECT_EQ(SaveRecovery::Nothing, recoverInterruptedSave(fs, fault));
}

TEST(Save, SaveAllWritesItsTextAndNineDotsAndClosesTheFiles) {
  MemFileSystem fs;
  Fixture fx = Fixture::standard();
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadAll(files, u);
  // These files are opened so that the isOpen() checks after the save have something to prove.
  files.openPorts();
  files.openStarbases();
  files.openVaults();
  files.openNews();
  changeEverything(u);
  test::LocalConsole local;
  EXPECT_TRUE(saveAll(*local.console, files, u));
  EXPECT_EQ("Standby, Returning to bbs...........\n", local.text());
  EXPECT_FALSE(files.ports.isOpen());
  EXPECT_FALSE(files.starbases.isOpen());
  EXPECT_FALSE(files.vaults.isOpen());
  EXPECT_FALSE(files.news.isOpen());
  auto fresh = newTables(fx);
  for (const char* t : kTables) EXPECT_EQ(fresh.at(t), *fs.get(t)) << t;
}

TEST(Save, SaveAllShowsItsTextInGreenAndRestoresTheNormalColour) {
  MemFileSystem fs;
  Fixture fx = Fixture::standard();
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadAll(files, u);
  files.openPorts();
  files.openStarbases();
  files.openVaults();
  files.openNews();
  test::LocalConsole local;
  local.state.ansiEnabled = true;
  local.state.defaultFore = 7;
  // The colour starts at 14, which is neither the green of the text nor the normal 7, so a colour
  // that saveAll failed to set would be noticed.
  local.console->doorSetColor(14);
  EXPECT_TRUE(saveAll(*local.console, files, u));
  const TextScreen::Snapshot shot = local.screen.snapshot();
  const std::string shown = "Standby, Returning to bbs...........";
  ASSERT_EQ(shown, local.screen.rowText(1).substr(0, shown.size()));
  // The low four bits of an attribute are the foreground colour, and 2 is green.
  for (size_t col = 0; col < shown.size(); ++col) EXPECT_EQ(2, shot.cells[col].attr & 0x0F) << col;
  EXPECT_EQ(7, local.screen.attr() & 0x0F);
}

TEST(Save, SaveAllWritesNothingAfterADataFault) {
  MemFileSystem fs;
  Fixture fx = Fixture::standard();
  fx.install(fs);
  DataFiles files(fs);
  Universe u;
  loadAll(files, u);
  files.openPorts();
  // The failed read marks files as faulty, and saveAll then returns false before it shows its text
  // or changes a file. The edits below would alter every table if it went ahead.
  EXPECT_THROW(files.readPort(999), DataError);
  changeEverything(u);
  test::LocalConsole local;
  auto before = fs.snapshot();
  EXPECT_FALSE(saveAll(*local.console, files, u));
  EXPECT_EQ(before, fs.snapshot());
  EXPECT_EQ("", local.text());
}

// Forwards to a real directory and kills its own process just before the n-th change.
class KillingFileSystem final : public FileSystem {
 public:
  // inner is kept by reference and must outlive this object; the test declares the real file
  // system first for that reason.
  KillingFileSystem(FileSystem& inner, int killBefore) : inner_(inner), killBefore_(killBefore) {}
  std::unique_ptr<File> open(const std::string& path, OpenMode mode, int* error) override {
    // Only the opening modes that can create or empty a file count as changes. tick() comes before
    // the forwarded call, so the n-th change itself never reaches the disk.
    if (mode == OpenMode::CreateNew || mode == OpenMode::CreateOrTruncate) tick();
    auto f = inner_.open(path, mode, error);
    if (!f) return nullptr;
    return std::make_unique<KillingFile>(*this, std::move(f));
  }
  bool exists(const std::string& p) override { return inner_.exists(p); }
  int rename(const std::string& a, const std::string& b) override {
    tick();
    return inner_.rename(a, b);
  }
  int remove(const std::string& p) override {
    tick();
    return inner_.remove(p);
  }
  int syncDirectory() override {
    tick();
    return inner_.syncDirectory();
  }
  std::vector<std::string> list() override { return inner_.list(); }
  int copyPermissions(const std::string& a, const std::string& b) override { return inner_.copyPermissions(a, b); }
  std::unique_ptr<FileLock> tryLock(const std::string& p, int* e) override { return inner_.tryLock(p, e); }
  void tick() {
    // SIGKILL cannot be caught, so no destructor or clean-up code gets a chance to tidy the
    // directory. The numbering must agree with the in-memory file system's, since the test takes
    // its total from there.
    if (++count_ == killBefore_) ::kill(::getpid(), SIGKILL);
  }

 private:
  class KillingFile final : public File {
   public:
    KillingFile(KillingFileSystem& fs, std::unique_ptr<File> f) : fs_(fs), f_(std::move(f)) {}
    int64_t readAt(uint64_t o, uint8_t* d, size_t n) override { return f_->readAt(o, d, n); }
    int writeAt(uint64_t o, const uint8_t* d, size_t n) override {
      fs_.tick();
      return f_->writeAt(o, d, n);
    }
    int64_t size() override { return f_->size(); }
    int truncate(uint64_t s) override {
      fs_.tick();
      return f_->truncate(s);
    }
    int sync() override {
      fs_.tick();
      return f_->sync();
    }

   private:
    KillingFileSystem& fs_;
    std::unique_ptr<File> f_;
  };
  FileSystem& inner_;
  int killBefore_;
  int count_ = 0;
};

TEST(Save, AProcessKilledBetweenTheWritesLeavesADirectoryTheNextStartOpens) {
  Fixture fx = Fixture::standard();
  auto fresh = newTables(fx);
  int total = changesOfOneSave(fx);
  // Only odd n are tried. When total is even, the last run is n = total + 1, where no kill happens
  // and the save completes.
  for (int n = 1; n <= total + 1; n += 2) {
    test::TempDir dir;
    for (const auto& [name, bytes] : fx.files) dir.write(name, std::string(bytes.begin(), bytes.end()));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child works on its own copy of the process and shares only the directory. After a full
    // save it leaves through _exit, so it neither continues this loop nor flushes output buffers
    // copied from the parent.
    if (child == 0) {
      PosixFileSystem real(dir.path());
      KillingFileSystem fs(real, n);
      DataFiles files(fs);
      Universe u;
      loadAll(files, u);
      changeEverything(u);
      saveTables(files, u, kAllTables);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die by a signal exactly when n lies within the save. A normal exit for a
    // smaller n would mean that the real save makes fewer changes than the in-memory one.
    EXPECT_EQ(n <= total, WIFSIGNALED(status)) << n;
    PosixFileSystem fs(dir.path());
    expectOldOrNew(
        fs,
        [&](const std::string& name) -> std::optional<Bytes> {
          // A missing file is passed on as nullopt, so that expectOldOrNew reports which table is
          // gone instead of comparing empty bytes.
          if (!dir.exists(name)) return std::nullopt;
          std::string s = dir.read(name);
          return Bytes(s.begin(), s.end());
        },
        fx, fresh, "killed before change " + std::to_string(n));
  }
}

}  // namespace
}  // namespace vx
