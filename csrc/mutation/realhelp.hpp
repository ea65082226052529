// Help texts of the real-integer mutation and repair operators: the
// argument descriptions and paragraphs that several of them share, and the
// assembly of a whole text around them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace vemdar::mutation::real::help {

// Paragraphs of the 描述 section.
extern const char* const kMutatesAsReal;  // every gene, mutated or not, is repaired
extern const char* const kRepair;      // the four repairs with examples on [0, 2], then rounding
extern const char* const kBoundsNote;  // the bounds are not checked; build FieldDR with rangesow

// Argument descriptions, each a block of lines ending with a newline.
extern const char* const kEncoding;
extern const char* const kOldChrom;
extern const char* const kFieldDR;
extern const char* const kPm;
extern const char* const kMiddle;  // the centre of the Gaussian and the uniform mutation
extern const char* const kFixType;
extern const char* const kParallel;  // per-row seeding

// The output of the operators that return a matrix.
extern const char* const kNewChrom;

// The pieces of `head` joined (the title, 描述 and 语法 sections), then
// 输入参数 with the argument blocks separated by blank lines, 输出参数 with
// `outputs`, the 参考文献 section when `reference` is not empty, and the
// core version line.
std::string text(std::initializer_list<std::string_view> head, std::initializer_list<const char*> inputs,
                 const char* outputs, const char* reference);

}  // namespace vemdar::mutation::real::help
