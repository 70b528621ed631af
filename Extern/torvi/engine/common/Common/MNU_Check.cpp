#include "MNU_Check.h"

#include <cstdio>
#include <cstdlib>

void MNU_ContractFailed(const char* szExpression, const char* szFile, int iLine)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", szExpression, szFile, iLine);
    std::fflush(stderr);
    std::abort();
}
