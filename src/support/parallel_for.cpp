#include "support/parallel_for.hpp"

#include <exception>
#include <mutex>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace spme {

bool parallel_loops_available() {
#ifdef _OPENMP
  return true;
#else
  return false;
#endif
}

int default_thread_count() {
#ifdef _OPENMP
  return omp_get_max_threads();
#else
  return 1;
#endif
}

int loop_thread_number() {
#ifdef _OPENMP
  return omp_get_thread_num();
#else
  return 0;
#endif
}

void parallel_for(int count, int threads, const std::function<void(int)>& body, int chunk) {
  if (threads <= 1 || count <= 1 || !parallel_loops_available()) {
    for (int k = 0; k < count; ++k) body(k);
    return;
  }
  // An exception may not leave an OpenMP region: the first is kept and
  // thrown again after the loop.
  std::exception_ptr failure;
  std::mutex failure_mutex;
  const auto guarded = [&](int k) {
    try {
      body(k);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, chunk) num_threads(threads)
  for (int k = 0; k < count; ++k) guarded(k);
#else
  (void)chunk;
  for (int k = 0; k < count; ++k) guarded(k);
#endif
  if (failure) std::rethrow_exception(failure);
}

void one_at_a_time(const std::function<void()>& body) {
#ifdef _OPENMP
#pragma omp critical(spme_one_at_a_time)
#endif
  body();
}

}  // namespace spme
