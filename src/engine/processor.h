// The processors that the engine's steps and the text encodings have a second build
// for: x86-64 with AVX2, BMI1, BMI2 and POPCNT. GCC and Clang build such code one
// function at a time, marked with SCRIBORA_AVX2_TARGET; the program asks the processor
// it runs on whether to take it.
#ifndef SCRIBORA_ENGINE_PROCESSOR_H_
#define SCRIBORA_ENGINE_PROCESSOR_H_

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define SCRIBORA_AVX2_BUILDS 1
#define SCRIBORA_AVX2_TARGET gnu::target("avx2,bmi,bmi2,popcnt")
#else
#define SCRIBORA_AVX2_BUILDS 0
#endif

namespace scribora {

// Whether this processor has AVX2, BMI1, BMI2 and POPCNT, for the builds marked with
// SCRIBORA_AVX2_TARGET.
inline bool avx2_runs_here() {
#if SCRIBORA_AVX2_BUILDS
  static const bool runs = [] {
    // Asked for in a static constructor, the features may not have been read yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }();
  return runs;
#else
  return false;
#endif
}

}  // namespace scribora

#endif  // SCRIBORA_ENGINE_PROCESSOR_H_
