// An in-memory FileLocator: files by name, found case-insensitively, appends logged.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/FileLocator.h"

namespace vx::test {

// The map is public so tests can fill and inspect it directly. find() ignores case but readAll()
// does not, so read with the name that find() returned.
class FakeFiles : public FileLocator {
 public:
  std::map<std::string, std::string> files;  // exact name -> content
  bool failAppends = false;

  std::optional<std::string> find(const std::string& name) override {
    // The exact name goes first, so "A.DAT" and "a.dat" can both exist and each finds itself;
    // otherwise the first match in map order wins.
    if (files.count(name)) return name;
    for (const auto& [path, content] : files)
      if (sameIgnoringCase(path, name)) return path;
    return std::nullopt;
  }
  std::optional<std::string> readAll(const std::string& path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  bool append(const std::string& path, const std::string& text) override {
    if (failAppends) return false;
    // Indexing creates a missing file as empty, so an append needs no earlier entry.
    files[path] += text;
    return true;
  }

 private:
  static bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
      if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
  }
};

}  // namespace vx::test
