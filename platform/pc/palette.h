// The PC's sixteen text colours: the VGA palette's exact values, and the
// ANSI colour number that stands for each. PC colour numbers have blue in
// bit 0 and red in bit 2; ANSI's have them the other way round.
#pragma once

#include <cstdint>

namespace crv {

struct Rgb {
  uint8_t r, g, b;
};

inline constexpr Rgb kVgaPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// PC colour <-> ANSI colour (0-15 both ways: the swap is its own inverse).
constexpr int pcToAnsi(int c) {
  return (c & 10) | ((c & 1) << 2) | ((c & 4) >> 2);
}

}  // namespace crv
