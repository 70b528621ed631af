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
