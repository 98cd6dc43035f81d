// The file layer on a POSIX directory: pread/pwrite on descriptors opened close-on-exec,
// fsync for files and for the directory, rename(2), and flock(2) for the lock.
#pragma once
#include <string>

#include "platform/FileSystem.h"

namespace vx {

class PosixFileSystem final : public FileSystem {
 public:
  // directory: the game directory; relative paths given to the calls are taken from it.
  explicit PosixFileSystem(std::string directory = ".");

  std::unique_ptr<File> open(const std::string& path, OpenMode mode, int* error) override;
  bool exists(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int syncDirectory() override;
  std::vector<std::string> list() override;
  int copyPermissions(const std::string& from, const std::string& to) override;
  std::unique_ptr<FileLock> tryLock(const std::string& path, int* error) override;

  const std::string& directory() const { return directory_; }

 private:
  std::string full(const std::string& path) const;
  std::string directory_;
};

}  // namespace vx
