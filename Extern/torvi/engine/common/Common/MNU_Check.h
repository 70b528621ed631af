// Contract checks of the menu library: a failed check names the expression,
// the source file and the line, and stops the program. They guard
// programming errors only; data read from files is checked by the readers.
#pragma once

[[noreturn]] void MNU_ContractFailed(const char* szExpression, const char* szFile, int iLine);

#define MNU_ASSERT(expr)                                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(expr))                                                                                                   \
            MNU_ContractFailed(#expr, __FILE__, __LINE__);                                                             \
    } while (0)

// Errors in menu data that the library survives: one line each, written to
// the error output unless the engine installs a sink of its own (its log).
using MNU_ErrorSink = void (*)(const char* szLine);
void MNU_SetErrorSink(MNU_ErrorSink pSink);
void MNU_ReportError(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
