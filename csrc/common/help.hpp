// Help texts: every operator's __doc__ is built by `help::text` from string
// pieces (the module's own literals and its family's shared paragraphs),
// closed by the one core version line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vemdar::help {

// The last line of every operator's help text.
inline constexpr std::string_view kCoreVersion = "Core version: 2.7";

// The usual Parallel paragraph of the families whose argument names take an
// eight-character column (field, decode, selection).
inline constexpr const char* kParallelArg =
    "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n";

// The pieces joined as they stand, then a blank line and kCoreVersion.
// Each piece carries its own line breaks; the last ends with a newline.
inline std::string text(std::initializer_list<std::string_view> pieces) {
    std::string s;
    for (std::string_view p : pieces) s += p;
    s += '\n';
    s += kCoreVersion;
    return s;
}

}  // namespace vemdar::help
