#pragma once
// The figure a benchmark program prints when it has run: the median wall
// time of each named measurement, and the ratio of two of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vn::bench {

inline std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;  // seconds
  return samples;
}

// Times one run of f and keeps it under name; the seconds it took.
template <class F>
double Timed(const std::string& name, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  Samples()[name].push_back(s);
  return s;
}

// The same, and the iteration's time for a benchmark with UseManualTime.
template <class F>
double Timed(benchmark::State& state, const std::string& name, F&& f) {
  const double s = Timed(name, std::forward<F>(f));
  state.SetIterationTime(s);
  return s;
}

inline bool HasTime(const std::string& name) { return Samples().count(name) != 0; }

inline double MedianTime(const std::string& name) {
  std::vector<double> v = Samples().at(name);
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// "name: 12.3 ms, 97.5 things/s" with the rate of count things per run.
inline void PrintRate(const std::string& name, double count, const char* unit) {
  if (!HasTime(name)) return;
  const double s = MedianTime(name);
  std::printf("%s: %.2f ms, %.1f %s/s (median of %zu)\n", name.c_str(), s * 1e3, count / s, unit,
              Samples().at(name).size());
}

}  // namespace vn::bench
