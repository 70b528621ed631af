// Doubles of the PC layer's fatal-error handler and of the dynamic loader's
// time slice: the first throws what it was given, the second records its calls
// (the loader's wait for a load in progress does nothing: there is no loader).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct FatalError
{
    int32_t kind;
    std::string source;
    int32_t line;
    std::string expression;
    std::string message;
    bool hasDetail;
    std::string detail;
    int32_t showBox;
};

// Calls of cLoader::CheckTimeSlice: label and step.
extern std::vector<std::pair<std::string, uint32_t>> g_TimeSlices;
