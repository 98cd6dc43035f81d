/*
 * Finds files by name under a base directory, reads them whole and appends text to them. find()
 * tries the exact spelling first and scans the directory for a case-insensitive match only when
 * that fails. The path it returns can go straight to readAll(), which, like append(), uses its
 * path as given without adding the base directory.
 */
#include "platform/posix/PosixFileLocator.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace vx {

namespace {

// Folds only A to Z, so bytes outside ASCII must match exactly and the locale plays no part.
bool sameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// Something that can be opened as a file (not a directory).
bool isFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir == ".") return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

PosixFileLocator::PosixFileLocator(std::string directory) : directory_(std::move(directory)) {}

std::optional<std::string> PosixFileLocator::find(const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string dir = directory_;
  std::string leaf = name;
  if (size_t slash = name.rfind('/'); slash != std::string::npos) {
    // With directory "data", the name "sub/FILE.TXT" gives dir "data/sub/" and leaf "FILE.TXT".
    // Only the leaf is matched ignoring case; the directory part must be spelled exactly.
    std::string head = name.substr(0, slash + 1);  // keeps "/" for the root
    dir = name[0] == '/' ? head : joinPath(directory_, head);
    leaf = name.substr(slash + 1);
    if (leaf.empty()) return std::nullopt;
  }
  const std::string exact = joinPath(dir, leaf);
  // An exact match wins even when other names differ from it only in case.
  if (isFile(exact)) return exact;

  std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(dir.empty() ? "." : dir.c_str()), closedir);
  if (!listing) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = readdir(listing.get())) {
    if (!sameIgnoringCase(leaf, entry->d_name)) continue;
    std::string candidate = joinPath(dir, entry->d_name);
    if (!isFile(candidate)) continue;
    if (found) return std::nullopt;  // two names differ only in case: neither is meant
    found = std::move(candidate);
  }
  return found;
}

std::optional<std::string> PosixFileLocator::readAll(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      close(fd);
      return std::nullopt;
    }
  }
  close(fd);
  return data;
}

// Creates the file if needed. On false, part of the text may already have been appended.
bool PosixFileLocator::append(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = text.data();
  size_t left = text.size();
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      ok = false;
      break;
    }
  }
  // close() can report a write error that was held back until now, so its result counts too.
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace vx
