// The error manager: internal errors and warnings of the Base library.
//
// Reports go to the output of a category and then ask the user, in a modal
// box, whether to debug, go on or end the process. Reporting sites that format
// their text take the manager's lock around FormatMessage and the report,
// because the message buffer is shared:
//
//   ErrorManager* em = ErrorManager::GetInstance();
//   EnterCriticalSection(em->GetLock());
//   const char* text = em->FormatMessage("... 0x%08X", value);
//   if (em->Fatal(category, text, __FILE__, __LINE__) == nok::Answer_Yes) { break into debugger }
//   ErrorManager::Exit();
#pragma once

#include <cstdarg>
#include <cstdint>

#include "RefCounted.h"
#include "Win32.h"

// Where a category's texts go.
class ErrorOutput : public FlaggedRefCounted
{
public:
    explicit ErrorOutput(bool deleteWhenUnreferenced) : FlaggedRefCounted(deleteWhenUnreferenced) {}
    virtual void Output(const char* text) = 0;
};

// The default output: the debugger output, then a 1 ms pause.
class DebuggerErrorOutput : public ErrorOutput
{
public:
    DebuggerErrorOutput() : ErrorOutput(false) {}
    void Output(const char* text) override;
};

class ErrorManager
{
public:
    enum : uint32_t
    {
        MaxCategories = 64,
        MaxOptions = 32,
        NameSize = 64,
        MessageSize = 2048,
    };

    // Categories made by the construction.
    enum : int32_t
    {
        Category_Root = 0,
        Category_Default = 1,
        Category_Base = 2,
    };

    static ErrorManager* GetInstance();
    static ErrorManager* ms_pInstance;

    // Returns the new category's index (its output is the default output),
    // or -1 when all 64 are taken.
    int32_t AddCategory(int32_t parent, const char* name);
    // Adds an option name to a category (names only; nothing depends on them).
    void AddOption(int32_t category, const char* name);
    // Releases the old output of the category and retains the new one.
    void SetOutput(int32_t category, ErrorOutput* output);

    // Formats into the shared message buffer (at most 2047 characters, always
    // terminated; a null format gives an empty text) and returns it.
    const char* FormatMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* FormatMessageV(const char* format, va_list args);

    // Writes the report to the category's output and asks whether to debug:
    // Yes returns 32; No ends the process with exit code -1.
    uint32_t Fatal(int32_t category, const char* message, const char* file, uint32_t line);
    // Writes the report and, unless *stopFlag is set (then 4), asks: Abort ends
    // the process, Retry returns 8, Ignore asks whether to see the warning
    // again (No sets *stopFlag) and returns that answer (32 or 64).
    uint32_t Warning(int32_t category, bool* stopFlag, const char* message, const char* file, uint32_t line);
    // Ends the process with exit code -1.
    [[noreturn]] static void Exit();

    CRITICAL_SECTION* GetLock() { return &m_st_Lock; }

    // Index of the first category of that name, -1 when none.
    int32_t FindCategory(const char* name) const;

    // Inspection.
    uint32_t GetCategoryCount() const { return m_ul_CategoryCount; }
    const char* GetCategoryName(int32_t category) const;
    int32_t GetCategoryParent(int32_t category) const;
    uint32_t GetOptionCount(int32_t category) const;
    const char* GetOptionName(int32_t category, uint32_t option) const;
    ErrorOutput* GetOutput(int32_t category) const;
    bool IsDialogOpen() const { return m_b_DialogOpen != 0; }

    ErrorManager();
    ~ErrorManager();
    ErrorManager(const ErrorManager&) = delete;
    ErrorManager& operator=(const ErrorManager&) = delete;

private:
    struct Category
    {
        int32_t i32_Parent;
        ErrorOutput* pst_Output;
        uint32_t ul_OptionCount;
        char sz_Name[NameSize];
        char asz_Options[MaxOptions][NameSize];
    };

    int32_t ValidCategory(int32_t category) const;

    char m_sz_Message[MessageSize];
    Category m_ast_Categories[MaxCategories];
    uint32_t m_ul_CategoryCount;
    CRITICAL_SECTION m_st_Lock;
    uint8_t m_b_DialogOpen;
    DebuggerErrorOutput m_st_DefaultOutput;
};
