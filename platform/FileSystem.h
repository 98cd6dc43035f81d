// The file layer under the data files: open or create, read and write at an offset,
// size, flush to disk, rename, remove, directory flush and an exclusive lock. Paths are
// relative to the game directory (a name, or "dir/name"). Every call reports failure
// as an error number (the system's errno values; 0 = success) instead of throwing, so
// the data layer decides what a failure means. Tests replace it with an in-memory file
// system that can fail any chosen operation or stop between two of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// An open file. Not shared between threads; closed when destroyed.
class File {
 public:
  virtual ~File() = default;
  // Reads up to count bytes at offset. Returns the number read, fewer than count only
  // at the end of the file (0 at or past it), or a negative error number.
  virtual int64_t readAt(uint64_t offset, uint8_t* data, size_t count) = 0;
  // Writes all count bytes at offset, growing the file as needed. 0, or the error
  // (a write that cannot complete, as on a full disk, reports ENOSPC).
  virtual int writeAt(uint64_t offset, const uint8_t* data, size_t count) = 0;
  // The file's size in bytes, or a negative error number.
  virtual int64_t size() = 0;
  // Cuts or extends the file to size bytes. 0 or the error.
  virtual int truncate(uint64_t size) = 0;
  // Returns once the file's data has reached the disk. 0 or the error.
  virtual int sync() = 0;
};

enum class OpenMode {
  ReadOnly,          // an existing file, for reading
  ReadWrite,         // an existing file, for reading and writing; never created
  CreateNew,         // a new file, read-write; fails with EEXIST when the name exists
  CreateOrTruncate,  // read-write, created when absent, emptied when present
};

// Held while the object lives; released when it is destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens path; nullptr with *error set when it cannot be opened.
  virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode, int* error) = 0;
  // True when a file of that exact name exists.
  virtual bool exists(const std::string& path) = 0;
  // Renames from over to, replacing to atomically when it exists. 0 or the error.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Removes a file. 0 or the error (ENOENT when it does not exist).
  virtual int remove(const std::string& path) = 0;
  // Returns once the game directory's entries (creations, renames, removals) have
  // reached the disk. 0 or the error.
  virtual int syncDirectory() = 0;
  // The names of the files in the game directory, in no particular order.
  virtual std::vector<std::string> list() = 0;
  // Gives to the permission bits of from, where the system has them. Best effort:
  // 0, or the error.
  virtual int copyPermissions(const std::string& from, const std::string& to) = 0;
  // Takes an exclusive lock on path (created when absent) without waiting. nullptr with
  // *error = EWOULDBLOCK when another holder has it (another program, or another
  // tryLock in this one), or another error when the file cannot be opened.
  virtual std::unique_ptr<FileLock> tryLock(const std::string& path, int* error) = 0;
};

}  // namespace vx
