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
// eight-character column (field, decode, selection, mutation, refpoints).
// The macro is its literal, for a paragraph that continues it.
#define VEMDAR_HELP_PARALLEL_ARG "    Parallel : bool  - (可选参数)表示是否采用并行计算，缺省或为None时默认为False。\n"
inline constexpr const char* kParallelArg = VEMDAR_HELP_PARALLEL_ARG;

// The 语法 lines of an operator: one form with the required arguments, then
// one more for each optional argument, adding them in order.  Each line is
// "    <result> =<gap><name>(<arguments>)" and ends with a newline.
inline std::string callForms(std::string_view result, std::string_view name,
                             std::initializer_list<std::string_view> required,
                             std::initializer_list<std::string_view> optional, std::string_view gap = " ") {
    std::string head = "    ";
    head.append(result).append(" =").append(gap).append(name).append("(");
    std::string args;
    for (std::string_view a : required) args.append(args.empty() ? "" : ", ").append(a);
    std::string s = head + args + ")\n";
    for (std::string_view a : optional) {
        args.append(args.empty() ? "" : ", ").append(a);
        s += head + args + ")\n";
    }
    return s;
}

// The pieces joined as they stand, then a blank line and kCoreVersion.
// Each piece carries its own line breaks; the last ends with a newline.
inline std::string text(std::initializer_list<std::string_view> pieces) {
    std::string s;
    for (std::string_view p : pieces) s += p;
    s += '\n';
    s += kCoreVersion;
    return s;
}

// A help text in the usual sections: the pieces of `head` (the title line
// and the 描述 section), 语法 with `forms`, 输入参数 with the argument blocks
// of `inputs` separated by blank lines, 输出参数 with the blocks of
// `outputs` likewise, 参考文献 with the pieces of `references` when there
// are any, and the closing lines of `text`.
inline std::string sections(std::initializer_list<std::string_view> head, std::string_view forms,
                            std::initializer_list<std::string_view> inputs,
                            std::initializer_list<std::string_view> outputs,
                            std::initializer_list<std::string_view> references = {}) {
    auto blocks = [](std::string& s, std::initializer_list<std::string_view> list) {
        const char* sep = "";
        for (std::string_view b : list) {
            s.append(sep).append(b);
            sep = "\n";
        }
    };
    std::string s;
    for (std::string_view p : head) s += p;
    s.append("\n语法:\n").append(forms).append("\n输入参数:\n");
    blocks(s, inputs);
    s += "\n输出参数:\n";
    blocks(s, outputs);
    if (references.size() != 0) s += "\n参考文献:\n";
    for (std::string_view p : references) s += p;
    return text({s});
}

}  // namespace vemdar::help
