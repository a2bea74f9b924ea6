#pragma once

#include <array>

namespace spme {

// ln(k!) for k = 0 .. 499, each entry the running double sum
// ln 2 + ln 3 + ... + ln k. Built once, shared read-only.
inline constexpr int log_factorial_count = 500;
const std::array<double, log_factorial_count>& log_factorials();

// Builds the table afresh: 498 logarithms.
std::array<double, log_factorial_count> build_log_factorials();

}  // namespace spme
