// Splitting one large job into consecutive parts that run on threads of
// their own. Reading and printing a million numbers is worth a few threads;
// a small input stays on the calling thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace kelhost {

// How many parts to cut `units` of work into, each at least `min_units`:
// 1 for small work, at most the number of processors (and 8).
inline std::size_t parts_for(std::size_t units, std::size_t min_units) {
  const std::size_t cpus = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  return std::max<std::size_t>(1, std::min(cpus, units / std::max<std::size_t>(min_units, 1)));
}

// Runs job(part) for part = 0 ... parts - 1, each on a thread of its own when
// there are several, and returns when all are done. An exception that a part
// throws is thrown here, the first part's first.
template <typename Job>
void run_parts(std::size_t parts, const Job &job) {
  if (parts <= 1) {
    job(std::size_t{0});
    return;
  }
  std::vector<std::exception_ptr> failures(parts);
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  auto guarded = [&](std::size_t part) {
    try {
      job(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::size_t started = 1;
  for (; started < parts; ++started) {
    try {
      threads.emplace_back(guarded, started);
    } catch (const std::system_error &) {
      break;  // no more threads: the rest run here
    }
  }
  guarded(0);
  for (std::size_t part = started; part < parts; ++part) guarded(part);
  for (std::thread &t : threads) t.join();
  for (const std::exception_ptr &failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kelhost
