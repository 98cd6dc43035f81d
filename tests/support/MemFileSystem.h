// An in-memory FileSystem for data-layer tests, with fault injection: any operation can
// be made to fail with an error number, or the "program" can be stopped just before an
// operation (SimulatedCrash), after which the test looks at what a killed process or a
// power loss would have left behind.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace vx::test {

// Thrown by an injected stop; the test catches it where the program would have died.
struct SimulatedCrash {};

class MemFileSystem final : public FileSystem {
 public:
  enum class Op { Open, Create, Read, Write, Size, Truncate, Sync, Rename, Remove, SyncDirectory, Lock };

  // Called before every operation with its kind and path (for a rename, the source).
  // Return 0 to let it run, an error number to make it fail, or throw SimulatedCrash.
  std::function<int(Op, const std::string&)> fault;

  // Every operation that changes something, in order: "create X", "write X", "truncate X",
  // "sync X", "rename X Y", "remove X", "syncdir". Reads are not logged.
  std::vector<std::string> log;

  // Stops (SimulatedCrash) just before the n-th changing operation (1-based), counting
  // from now; 0 switches the stop off.
  void stopBefore(int n);
  // Makes the n-th changing operation from now fail with error (once, or from then on).
  void failAt(int n, int error, bool persistent = false);
  // Changing operations seen since the last stopBefore/failAt/resetCount.
  int changes() const { return changes_; }
  void resetCount() { changes_ = 0; }

  // Direct access for fixtures and checks.
  void put(const std::string& name, const std::vector<uint8_t>& bytes);
  void putText(const std::string& name, const std::string& text);
  std::optional<std::vector<uint8_t>> get(const std::string& name) const;
  std::string text(const std::string& name) const;
  std::map<std::string, std::vector<uint8_t>> snapshot() const;

  // What a killed process leaves: the directory as it is now.
  MemFileSystem killImage() const;
  // What a power loss leaves: the entries as of the last directory flush, each holding
  // only the data flushed with sync (put() counts as flushed).
  MemFileSystem powerLossImage() const;

  std::unique_ptr<File> open(const std::string& path, OpenMode mode, int* error) override;
  bool exists(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int syncDirectory() override;
  std::vector<std::string> list() override;
  int copyPermissions(const std::string&, const std::string&) override { return 0; }
  std::unique_ptr<FileLock> tryLock(const std::string& path, int* error) override;

  struct Node {
    std::vector<uint8_t> data;
    std::vector<uint8_t> synced;
  };
  // Runs the fault hook and the stop/fail counters; exposed for the file handles.
  int check(Op op, const std::string& path);

 private:
  static bool changing(Op op);
  std::map<std::string, std::shared_ptr<Node>> entries_;
  std::map<std::string, std::shared_ptr<Node>> durable_;
  std::shared_ptr<std::set<std::string>> locks_ = std::make_shared<std::set<std::string>>();
  int changes_ = 0;
  int stopAt_ = 0;
  int failAt_ = 0;
  int failError_ = 0;
  bool failPersistent_ = false;
};

}  // namespace vx::test
