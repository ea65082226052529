// Message texts that both crossover frames raise word for word: the paired
// and differential-evolution frame (weave*) and the pairing frame of the
// real-valued and permutation crossovers (blend*).
#pragma once

namespace vemdar::crossover::msg {

inline constexpr const char* kXOVR = "XOVR must be in [0,1]. (交叉概率XOVR必须在[0, 1]之间。)";
inline constexpr const char* kRecOpt = "RecOpt must be in [0,1]. (重组概率RecOpt必须在[0, 1]之间。)";
inline constexpr const char* kHalfN = "Half_N error. (传入参数Half_N有误，详见API文档。)";

}  // namespace vemdar::crossover::msg
