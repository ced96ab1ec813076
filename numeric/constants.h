// The circle constants of the transforms, each written once with its bit
// pattern. The digits give the double nearest to the true value; the assert
// checks that the compiler read them as intended.
#pragma once

#include <bit>
#include <cstdint>

constexpr double kPi = 3.14159265358979323846;     // 400921FB54442D18  pi
constexpr double kTwoPi = 6.28318530717958647692;  // 401921FB54442D18  2 pi
static_assert(std::bit_cast<uint64_t>(kPi) == 0x400921FB54442D18u);
static_assert(std::bit_cast<uint64_t>(kTwoPi) == 0x401921FB54442D18u);
