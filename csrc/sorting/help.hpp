// Help texts of the sorting family: the three sorts share one layout, which
// `sortHelp` fills with a sort's own name, method and reference.
#pragma once

#include <string>

namespace vemdar::sorting::help {

struct SortText {
    const char* name;         // "treelayer"
    const char* title;        // the Chinese title after "function - "
    const char* method;       // the method's paragraph of 描述
    const char* criLevel;     // how the level limit ends the sort
    const char* reference;    // the 参考文献 entry
};

// The whole help text of a sort, closed by the core version line.
std::string sortHelp(const SortText& t);

}  // namespace vemdar::sorting::help
