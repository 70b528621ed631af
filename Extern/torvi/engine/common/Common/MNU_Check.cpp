/*
 * Reports failures: a broken contract prints its place and aborts, while a data error is formatted
 * and goes to the installed sink or to stderr.
 */
#include "MNU_Check.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void MNU_ContractFailed(const char* szExpression, const char* szFile, int iLine)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", szExpression, szFile, iLine);
    std::fflush(stderr);
    std::abort();
}

namespace
{
MNU_ErrorSink g_pErrorSink = nullptr;
}

void MNU_SetErrorSink(MNU_ErrorSink pSink)
{
    g_pErrorSink = pSink;
}

void MNU_ReportError(const char* szFormat, ...)
{
    char szLine[1024];
    va_list args;
    va_start(args, szFormat);
    // Longer messages are cut to 1023 characters and still terminated.
    std::vsnprintf(szLine, sizeof szLine, szFormat, args);
    va_end(args);
    if (g_pErrorSink)
        g_pErrorSink(szLine);
    else
        std::fputs(szLine, stderr);
}
