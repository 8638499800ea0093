#pragma once
// The device's C library pseudo-random generator: values from 0 to
// kDeviceRandMax (0x7FFF), the same sequence for the same seed, seed 1 until
// deviceSrand is called. One generator per process.

namespace plat {

inline constexpr int kDeviceRandMax = 0x7FFF;

int deviceRand();
void deviceSrand(unsigned seed);

}  // namespace plat
