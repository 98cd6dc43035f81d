// A LineProvider that hands out FakeLines and logs what the start-up asked for.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Line.h"
#include "tests/support/Fakes.h"

namespace vx::test {

class FakeLineProvider : public LineProvider {
 public:
  // Each request is logged as "device PATH", "stdio", "serial H" or "socket H telnet|plain".
  std::vector<std::string> requests;
  std::set<int> openHandles;  // descriptors handleIsOpen() knows
  bool fail = false;          // every open fails
  FakeLine* last = nullptr;   // the line handed out last (owned by the caller)

  std::unique_ptr<Line> openDevice(const std::string& path) override { return give("device " + path); }
  std::unique_ptr<Line> openStdio() override { return give("stdio"); }
  std::unique_ptr<Line> adoptSerial(int handle) override { return give("serial " + std::to_string(handle)); }
  std::unique_ptr<Line> adoptSocket(int handle, bool telnet) override {
    return give("socket " + std::to_string(handle) + (telnet ? " telnet" : " plain"));
  }
  bool handleIsOpen(int handle) override { return openHandles.count(handle) > 0; }
  std::string error() const override { return fail ? "No such device" : ""; }

 private:
  std::unique_ptr<Line> give(std::string request) {
    requests.push_back(std::move(request));
    if (fail) return nullptr;
    auto line = std::make_unique<FakeLine>();
    last = line.get();
    return line;
  }
};

}  // namespace vx::test
