// One fuzz target, two ways to run it. Built with VX_LIBFUZZER (clang, VX_FUZZ=ON) the
// target becomes a libFuzzer entry point; otherwise it is a GoogleTest that feeds it its
// seed corpus, mutations of the seeds and pseudo-random bytes, for about two seconds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::fuzz {

using Target = void (*)(const uint8_t* data, size_t size);

// Runs target over every seed, then over mutated seeds and random inputs until either
// inputs have been tried or about budgetMs milliseconds have passed.
void runCorpus(Target target, const std::vector<std::string>& seeds, int inputs = 4000, int budgetMs = 2000);

}  // namespace vx::fuzz

#ifdef VX_LIBFUZZER
#define VX_FUZZ_TARGET(target, seeds)                                              \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {       \
    target(data, size);                                                           \
    return 0;                                                                     \
  }
#define VX_FUZZ_TEST(target, seeds)
#define VX_FUZZ_CHECK(condition) \
  do {                           \
    if (!(condition)) __builtin_trap(); \
  } while (0)
#else
#include <gtest/gtest.h>
#define VX_FUZZ_TARGET(target, seeds) \
  TEST(Fuzz, target) { ::vx::fuzz::runCorpus(target, seeds()); }
#define VX_FUZZ_TEST(target, seeds) VX_FUZZ_TARGET(target, seeds)
#define VX_FUZZ_CHECK(condition) \
  do {                           \
    if (!(condition)) ADD_FAILURE() << "fuzz check failed: " #condition; \
  } while (0)
#endif
