// Standard normal numbers by the Box-Muller method, produced in pairs; used
// by the Gaussian mutation and the normal-distribution crossover.
#pragma once

#include <cmath>

#include "common/crand.hpp"

namespace vemdar::gauss {

// The pair in progress: U and V are its two unit draws; phase 1 means its
// second (cosine) number has not been returned yet.  A caller starts from
// the default state.
struct State {
    int phase = 0;
    double U = 0.0;
    double V = 0.0;
};

// One standard normal number: phase 0 takes two unit draws (U, then V) and
// returns the sine number, phase 1 returns the cosine number of the same
// pair without drawing.  The angle factor is 6.28318531, not 2*pi to full
// precision.  A U draw of exactly 0 is taken as 2^-31, the smallest
// positive unit, so the number stays finite.
inline double gaussrand(crand::Stream& draws, State& g) {
    double x;
    if (g.phase == 0) {
        g.U = draws.unit();
        g.V = draws.unit();
        if (g.U == 0.0) g.U = crand::kUnit;
        x = std::sqrt(std::log(g.U) * (-2.0)) * std::sin(g.V * 6.28318531);
    } else {
        x = std::sqrt(std::log(g.U) * (-2.0)) * std::cos(g.V * 6.28318531);
    }
    g.phase = 1 - g.phase;
    return x;
}

}  // namespace vemdar::gauss
