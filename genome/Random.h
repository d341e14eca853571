#pragma once

#include "genome/DrawStream.h"

// Every random value of a run is one draw from the run's stream, which the run passes to
// whatever draws.

// One draw reduced with the remainder operator.
inline int Draw(DrawStream& draws, int modulus) { return draws.Next() % modulus; }

// The mutation chance rule: a test with rate R fires when the draw leaves remainder 1.
inline bool Chance(DrawStream& draws, int rate) { return draws.Next() % rate == 1; }
