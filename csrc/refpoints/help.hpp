// Help-text paragraphs that the reference-point generators share: both
// return the point matrix and its size.
#pragma once

namespace vemdar::refpoints::help {

inline constexpr const char* kPointSizes = R"(    Point : array - 点集矩阵，每一行对应一个点，每一列对应一个维度的坐标。

    Sizes : int   - 点集的大小，即Point的行数。
)";

}  // namespace vemdar::refpoints::help
