/*
 * Drives a target without libFuzzer: first the empty input, then each seed untouched, then
 * generated inputs. About three in four of those are mutated seeds, the rest random bytes. The
 * generator starts from a fixed value, so the inputs come in the same order on each run, and the
 * time limit only decides how far the run gets.
 */
#include <chrono>
#include <random>

#include "tests/fuzz/FuzzTarget.h"

namespace vx::fuzz {

namespace {

// A seed with a few bytes changed, inserted, removed or cut off.
std::string mutate(const std::string& seed, std::mt19937& rng) {
  std::string s = seed;
  const int edits = 1 + static_cast<int>(rng() % 8);
  for (int e = 0; e < edits; ++e) {
    // May equal the size, which lets an insertion append; the overwrite and the erase skip that
    // position.
    const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 5) {
      case 0:
        if (at < s.size()) s[at] = static_cast<char>(rng());
        break;
      case 1:
        s.insert(at, 1, static_cast<char>(rng()));
        break;
      case 2:
        if (at < s.size()) s.erase(at, 1 + rng() % 4);
        break;
      case 3:
        s.resize(at);
        break;
      default: {
        static const char kSpecial[] = {'\r', '\n', ' ', ';', '0', '9', '\x1b', '[', 'm', '\x0e', '\0', '\xff', '-', '.'};
        s.insert(at, 1, kSpecial[rng() % sizeof kSpecial]);
        break;
      }
    }
  }
  return s;
}

std::string randomBytes(std::mt19937& rng) {
  std::string s(rng() % 600, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

}  // namespace

void runCorpus(Target target, const std::vector<std::string>& seeds, int inputs, int budgetMs) {
  auto run = [&](const std::string& s) { target(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
  run(std::string());
  for (const std::string& seed : seeds) run(seed);
  std::mt19937 rng(20261222u);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  for (int i = 0; i < inputs; ++i) {
    // The clock is read once per 64 inputs, so slow inputs can overrun the budget.
    if ((i & 63) == 0 && std::chrono::steady_clock::now() > deadline) break;
    if (!seeds.empty() && rng() % 4 != 0)
      run(mutate(seeds[rng() % seeds.size()], rng));
    else
      run(randomBytes(rng));
  }
}

}  // namespace vx::fuzz
