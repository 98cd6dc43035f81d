// The file layer on a POSIX directory.
#include "platform/posix/PosixFileSystem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

// Owns its descriptor and closes it on destruction. Reads and writes carry their own offset, so
// they neither use nor move the file position.
class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  // Returns the bytes read, or a negative errno. A count below the one asked for means end of
  // file: reading 8 bytes at offset 6 of a 10-byte file returns 4.
  int64_t readAt(uint64_t offset, uint8_t* data, size_t count) override {
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::pread(fd_, data + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return -errno;
      }
      if (n == 0) break;  // end of file
      done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
  }

  // Returns 0 only when everything was written, else a positive errno; earlier bytes may then
  // already be in the file.
  int writeAt(uint64_t offset, const uint8_t* data, size_t count) override {
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::pwrite(fd_, data + done, count - done, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // No progress is reported as a full disk; otherwise the loop would repeat forever.
      if (n == 0) return ENOSPC;
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  int64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return -errno;
    return static_cast<int64_t>(st.st_size);
  }

  int truncate(uint64_t size) override { return ::ftruncate(fd_, static_cast<off_t>(size)) == 0 ? 0 : errno; }

  int sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }

 private:
  int fd_;
};

// Holds the flock lock for as long as the object lives. The lock file itself stays on disk after
// release.
class PosixLock final : public FileLock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  ~PosixLock() override {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }

 private:
  int fd_;
};

}  // namespace

PosixFileSystem::PosixFileSystem(std::string directory) : directory_(directory.empty() ? "." : std::move(directory)) {}

// Absolute paths bypass the base directory, and with "." relative paths pass unchanged.
std::string PosixFileSystem::full(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  if (directory_ == ".") return path;
  return directory_ + "/" + path;
}

std::unique_ptr<File> PosixFileSystem::open(const std::string& path, OpenMode mode, int* error) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    // O_EXCL makes the existence check and the creation one atomic step: an existing name fails
    // with EEXIST.
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    case OpenMode::CreateOrTruncate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  int fd = ::open(full(path).c_str(), flags, 0666);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  if (error) *error = 0;
  return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::exists(const std::string& path) {
  struct stat st {};
  return ::stat(full(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
  return ::rename(full(from).c_str(), full(to).c_str()) == 0 ? 0 : errno;
}

int PosixFileSystem::remove(const std::string& path) { return ::unlink(full(path).c_str()) == 0 ? 0 : errno; }

// Flushes the directory's entries, so that created, renamed or removed names survive a crash;
// fsync on a file alone need not cover its name. Only the base directory is flushed, not its
// subdirectories.
int PosixFileSystem::syncDirectory() {
  int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot flush a directory; their entries are durable anyway.
  if (rc == EINVAL || rc == EROFS) rc = 0;
  return rc;
}

// Gives bare names in directory order, unsorted, with subdirectories and dot files included. A
// directory that cannot be opened yields an empty list.
std::vector<std::string> PosixFileSystem::list() {
  std::vector<std::string> names;
  DIR* dir = ::opendir(directory_.c_str());
  if (!dir) return names;
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

int PosixFileSystem::copyPermissions(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::stat(full(from).c_str(), &st) != 0) return errno;
  // The mask drops the file type bits: mode 0100644 is applied as 0644.
  return ::chmod(full(to).c_str(), st.st_mode & 07777) == 0 ? 0 : errno;
}

// Never waits for the holder. The file is created when missing, since flock needs an open
// descriptor to lock.
std::unique_ptr<FileLock> PosixFileSystem::tryLock(const std::string& path, int* error) {
  int fd = ::open(full(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (error) *error = errno;
    return nullptr;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close() may overwrite errno.
    int e = errno;
    ::close(fd);
    // Both spellings of "held elsewhere" become one value, so a caller can tell a busy lock from a
    // real failure.
    if (error) *error = (e == EWOULDBLOCK || e == EAGAIN) ? EWOULDBLOCK : e;
    return nullptr;
  }
  if (error) *error = 0;
  return std::make_unique<PosixLock>(fd);
}

}  // namespace vx
