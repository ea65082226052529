// Help texts of the real-integer mutation and repair operators: the
// argument descriptions and paragraphs that several of them share (a whole
// text is laid out by vemdar::help::sections).
#pragma once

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

}  // namespace vemdar::mutation::real::help
