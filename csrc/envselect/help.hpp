// Help paragraphs of the two environmental selections.  Argument names are
// padded to ten characters; every piece ends with a newline.
#pragma once

namespace vemdar::envsel::help {

// The last line of the maxormins paragraph.
inline constexpr const char* kMaxorminsInt32 =
    "                        其元素先被转换为int32(小数部分向零截断)。缺省或为None时全为最小化。\n";

inline constexpr const char* kParallel =
    "    Parallel  : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n";

// The first output.
inline constexpr const char* kChooseFlag = R"(    chooseFlag : array - 一维bool类型Numpy ndarray，元素个数等于ObjV的行数，
                         被选中的个体对应的元素为True。
)";

}  // namespace vemdar::envsel::help
