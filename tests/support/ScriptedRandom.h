// A random source that plays back a script of draws and checks each request against it.
// Every entry is {expectedN, value}: the next below(n) must ask for exactly expectedN and
// gets value. A different n, or a draw after the script has run out, fails the test.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <utility>

#include "platform/Random.h"

namespace vx::test {

class ScriptedRandom : public Random {
 public:
  struct Draw {
    int n;
    int value;
  };

  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<Draw> script) : script_(script) {}

  void add(int n, int value) { script_.push_back({n, value}); }
  void add(std::initializer_list<Draw> draws) {
    for (const auto& d : draws) script_.push_back(d);
  }

  // Like the real source, below(n) for n <= 0 gives 0 and draws nothing.
  int below(int n) override {
    if (n <= 0) return 0;
    ++drawn_;
    if (script_.empty()) {
      ADD_FAILURE() << "draw " << drawn_ << ": below(" << n << ") after the script ran out";
      return 0;
    }
    Draw d = script_.front();
    script_.pop_front();
    if (d.n != n) {
      ADD_FAILURE() << "draw " << drawn_ << ": below(" << n << ") where the script expects below(" << d.n << ")";
    }
    if (d.value < 0 || d.value >= n) {
      ADD_FAILURE() << "draw " << drawn_ << ": scripted value " << d.value << " outside 0.." << n - 1;
    }
    return d.value;
  }

  size_t remaining() const { return script_.size(); }
  int drawn() const { return drawn_; }

 private:
  std::deque<Draw> script_;
  int drawn_ = 0;
};

}  // namespace vx::test
