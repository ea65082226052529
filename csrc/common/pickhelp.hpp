// Help texts of the selection operators: the argument descriptions that
// several of them share, and the assembly of a whole text around them.
#pragma once

#include <initializer_list>
#include <string>

namespace vemdar::pick::help {

// Argument descriptions, each a block of lines ending with a newline.
extern const char* const kFitnV_N;         // a column or a count, values read
extern const char* const kFitnV_NCount;    // a column or a count, only its size used
extern const char* const kNsel;            // a count of at least 1, may exceed the population
extern const char* const kParams2;         // spare third position
extern const char* const kParams3;         // spare fourth position
extern const char* const kTour;            // tournament size
extern const char* const kParallel;        // validated, changes nothing
extern const char* const kParallelPerPick; // per-pick seeding
extern const char* const kNSel;            // the dispatchers' share or count
extern const char* const kIndices;         // int32 result of Nsel indices

// `head` (the title, 描述 and 语法 sections), then 输入参数 with the
// argument blocks separated by blank lines, then 输出参数 with `outputs`,
// closed by the core version line.
std::string text(const char* head, std::initializer_list<const char*> inputs, const char* outputs);

}  // namespace vemdar::pick::help
