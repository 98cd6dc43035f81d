/*
 * Keeps a directory as two maps from name to node: entries_ is what the program sees now, durable_
 * what the last syncDirectory recorded. Both maps and the open handles share the same nodes, so a
 * sync through a handle also reaches the durable side. Operations on handles and names go through
 * check before they touch any data, which is where injected stops and failures happen; exists,
 * list and the direct accessors bypass it. The two image methods then build separate file systems
 * from either map.
 */
#include "tests/support/MemFileSystem.h"

#include <algorithm>
#include <cerrno>

namespace vx::test {

namespace {

// An open handle. It holds the node itself, so it keeps working after the name is renamed or
// removed, while name_ stays the name used at open in the log and the fault hook. It refers to the
// file system by reference, which must therefore outlive it.
class MemFile final : public File {
 public:
  MemFile(MemFileSystem& fs, std::string name, std::shared_ptr<MemFileSystem::Node> node, bool writable)
      : fs_(fs), name_(std::move(name)), node_(std::move(node)), writable_(writable) {}

  // Returns the bytes copied, 0 at or past the end, or a negated error number. With 10 bytes of
  // data, asking for 8 at offset 6 gives 4.
  int64_t readAt(uint64_t offset, uint8_t* data, size_t count) override {
    if (int e = fs_.check(MemFileSystem::Op::Read, name_)) return -e;
    const auto& d = node_->data;
    if (offset >= d.size()) return 0;
    size_t n = std::min<size_t>(count, d.size() - offset);
    std::copy_n(d.begin() + static_cast<long>(offset), n, data);
    return static_cast<int64_t>(n);
  }
  int writeAt(uint64_t offset, const uint8_t* data, size_t count) override {
    // Refused before check, so a write through a read-only handle is neither counted nor logged.
    if (!writable_) return EBADF;
    if (int e = fs_.check(MemFileSystem::Op::Write, name_)) return e;
    fs_.log.push_back("write " + name_);
    auto& d = node_->data;
    // A write past the end fills the gap with zeros: 2 bytes at offset 5 of a 3-byte file make it
    // 7 long, with bytes 3 and 4 zero.
    if (d.size() < offset + count) d.resize(offset + count, 0);
    std::copy_n(data, count, d.begin() + static_cast<long>(offset));
    return 0;
  }
  int64_t size() override {
    if (int e = fs_.check(MemFileSystem::Op::Size, name_)) return -e;
    return static_cast<int64_t>(node_->data.size());
  }
  int truncate(uint64_t size) override {
    if (!writable_) return EBADF;
    if (int e = fs_.check(MemFileSystem::Op::Truncate, name_)) return e;
    fs_.log.push_back("truncate " + name_);
    node_->data.resize(size, 0);
    return 0;
  }
  int sync() override {
    if (int e = fs_.check(MemFileSystem::Op::Sync, name_)) return e;
    fs_.log.push_back("sync " + name_);
    // Only the contents become durable here; a new or renamed entry also needs syncDirectory to
    // survive powerLossImage.
    node_->synced = node_->data;
    return 0;
  }

 private:
  MemFileSystem& fs_;
  std::string name_;
  std::shared_ptr<MemFileSystem::Node> node_;
  bool writable_;
};

class MemLock final : public FileLock {
 public:
  // Shares ownership of the set of held names, so releasing the lock is valid even after the file
  // system is gone.
  MemLock(std::shared_ptr<std::set<std::string>> locks, std::string name) : locks_(std::move(locks)), name_(std::move(name)) {}
  ~MemLock() override { locks_->erase(name_); }

 private:
  std::shared_ptr<std::set<std::string>> locks_;
  std::string name_;
};

}  // namespace

bool MemFileSystem::changing(Op op) {
  switch (op) {
    case Op::Create:
    case Op::Write:
    case Op::Truncate:
    case Op::Sync:
    case Op::Rename:
    case Op::Remove:
    case Op::SyncDirectory:
      return true;
    default:
      return false;
  }
}

// The counter moves before anything else, and a stop wins over a failure, which wins over the
// hook. After stopBefore(3) two changing operations run and the third throws with nothing logged
// or altered; the count is then 3, so later operations pass the stop.
int MemFileSystem::check(Op op, const std::string& path) {
  if (changing(op)) {
    ++changes_;
    if (stopAt_ > 0 && changes_ == stopAt_) throw SimulatedCrash{};
    if (failAt_ > 0 && (changes_ == failAt_ || (failPersistent_ && changes_ > failAt_))) return failError_;
  }
  if (fault) return fault(op, path);
  return 0;
}

void MemFileSystem::stopBefore(int n) {
  // The counter is shared with failAt, so arming either one restarts the count for both.
  changes_ = 0;
  stopAt_ = n;
}

void MemFileSystem::failAt(int n, int error, bool persistent) {
  changes_ = 0;
  failAt_ = n;
  failError_ = error;
  failPersistent_ = persistent;
}

void MemFileSystem::put(const std::string& name, const std::vector<uint8_t>& bytes) {
  // A fresh node replaces any earlier one, so handles already open on this name keep the old
  // contents.
  auto node = std::make_shared<Node>();
  node->data = bytes;
  node->synced = bytes;
  entries_[name] = node;
  durable_[name] = node;
}

void MemFileSystem::putText(const std::string& name, const std::string& text) {
  put(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::optional<std::vector<uint8_t>> MemFileSystem::get(const std::string& name) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return std::nullopt;
  return it->second->data;
}

std::string MemFileSystem::text(const std::string& name) const {
  auto b = get(name);
  // A missing file and an empty one both give an empty string; get tells them apart.
  return b ? std::string(b->begin(), b->end()) : std::string();
}

std::map<std::string, std::vector<uint8_t>> MemFileSystem::snapshot() const {
  std::map<std::string, std::vector<uint8_t>> out;
  for (const auto& [name, node] : entries_) out[name] = node->data;
  return out;
}

MemFileSystem MemFileSystem::killImage() const {
  MemFileSystem image;
  // put copies the bytes into new nodes, so later writes here do not reach the image. The image
  // starts without locks, log, hook or armed faults.
  for (const auto& [name, node] : entries_) image.put(name, node->data);
  return image;
}

MemFileSystem MemFileSystem::powerLossImage() const {
  MemFileSystem image;
  // A file whose entry was flushed but whose data never was comes back present and empty.
  for (const auto& [name, node] : durable_) image.put(name, node->synced);
  return image;
}

std::unique_ptr<File> MemFileSystem::open(const std::string& path, OpenMode mode, int* error) {
  auto fail = [&](int e) -> std::unique_ptr<File> {
    if (error) *error = e;
    return nullptr;
  };
  auto it = entries_.find(path);
  bool present = it != entries_.end();
  std::shared_ptr<Node> node;
  switch (mode) {
    case OpenMode::ReadOnly:
    case OpenMode::ReadWrite:
      if (int e = check(Op::Open, path)) return fail(e);
      if (!present) return fail(ENOENT);
      node = it->second;
      break;
    case OpenMode::CreateNew:
      // Tested before check, so a refused CreateNew does not use up a step of the counter.
      if (present) return fail(EEXIST);
      [[fallthrough]];
    case OpenMode::CreateOrTruncate:
      if (int e = check(Op::Create, path)) return fail(e);
      log.push_back("create " + path);
      if (present) {
        node = it->second;
        // Only data is emptied. The synced bytes stay, so a power loss before the next sync brings
        // the old contents back.
        node->data.clear();
      } else {
        node = std::make_shared<Node>();
        entries_[path] = node;
      }
      break;
  }
  if (error) *error = 0;
  return std::make_unique<MemFile>(*this, path, node, mode != OpenMode::ReadOnly);
}

bool MemFileSystem::exists(const std::string& path) { return entries_.count(path) != 0; }

int MemFileSystem::rename(const std::string& from, const std::string& to) {
  if (int e = check(Op::Rename, from)) return e;
  auto it = entries_.find(from);
  if (it == entries_.end()) return ENOENT;
  log.push_back("rename " + from + " " + to);
  // The node must be held before the erase, which invalidates the iterator. An existing target is
  // replaced, and durable_ keeps the old names until syncDirectory.
  auto node = it->second;
  entries_.erase(it);
  entries_[to] = node;
  return 0;
}

int MemFileSystem::remove(const std::string& path) {
  if (int e = check(Op::Remove, path)) return e;
  if (entries_.erase(path) == 0) return ENOENT;
  log.push_back("remove " + path);
  return 0;
}

int MemFileSystem::syncDirectory() {
  if (int e = check(Op::SyncDirectory, "")) return e;
  log.push_back("syncdir");
  // Copies the names and node pointers, not the bytes, so a sync made after this still counts for
  // the durable entry.
  durable_ = entries_;
  return 0;
}

std::vector<std::string> MemFileSystem::list() {
  std::vector<std::string> names;
  for (const auto& [name, node] : entries_) names.push_back(name);
  return names;
}

std::unique_ptr<FileLock> MemFileSystem::tryLock(const std::string& path, int* error) {
  if (int e = check(Op::Lock, path)) {
    if (error) *error = e;
    return nullptr;
  }
  if (locks_->count(path)) {
    if (error) *error = EWOULDBLOCK;
    return nullptr;
  }
  // The lock file is created without a log line or a counted change, and it stays in the directory
  // when the lock is released.
  if (!entries_.count(path)) {
    auto node = std::make_shared<Node>();
    entries_[path] = node;
  }
  locks_->insert(path);
  if (error) *error = 0;
  return std::make_unique<MemLock>(locks_, path);
}

}  // namespace vx::test
