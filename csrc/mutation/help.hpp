// Help paragraphs that both kinds of mutation operators share word for word:
// the real-integer operators (realhelp) and the rearranging, bit-flip and
// value-replacing ones (permhelp).
#pragma once

// The three encodings of the Encoding argument; each operator adds which it
// allows (a literal, so that an operator's paragraph can continue it).
#define VEMDAR_MUTATION_ENCODINGS                                         \
    "    Encoding : str   - 染色体编码方式，\n"                           \
    "                       'BG':二进制/格雷编码；\n"                     \
    "                       'RI':实整数编码，即实数和整数的混合编码；\n" \
    "                       'P':排列编码。\n"

namespace vemdar::mutation::refs {

// The reference of the uniform and the segment-moving mutation.
inline constexpr const char* kMichalewicz =
    R"(    [1] Michalewicz Z. Genetic Algorithms + Data Structures = Evolution Programs[M].
        3rd ed. Berlin: Springer, 1996.
)";

}  // namespace vemdar::mutation::refs
