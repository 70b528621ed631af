/*
 * Turns a fatal error into an exception a test can catch, and time-slice checks into a list it can
 * compare.
 */
#include "TestDoubles.h"

#include "PCApp.h"
#include "cLoader.h"

std::vector<std::pair<std::string, uint32_t>> g_TimeSlices;

void PCApp_Assert(int32_t kind, const char* sourcePath, int32_t line, const char* expression, const char* message,
                  const char* detail, int32_t showBox)
{
    // A std::string can't be made from a null pointer, so null texts become empty; hasDetail still
    // tells a null detail from an empty one.
    throw FatalError{kind,
                     sourcePath ? sourcePath : "",
                     line,
                     expression ? expression : "",
                     message ? message : "",
                     detail != nullptr,
                     detail ? detail : "",
                     showBox};
}

void cLoader::CheckTimeSlice(const char* label, uint32_t step)
{
    g_TimeSlices.emplace_back(label, step);
}

void cLoader::FinishBeforeMain() {}
