/*
 * Keeps a table of named report categories, each with a parent, options and a reference-counted
 * output, and reports fatal errors and warnings through them. Fatal and Warning build their text
 * in a local buffer, pass it to the category's output and then ask the user in a message box. The
 * lock is held for the whole report, so another thread's report waits until the box is answered,
 * while the reporting thread can enter again from the box's message loop.
 */
#include "ErrorManager.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "InstanceManager.h"
#include "MessageBox.h"

namespace
{
SingletonSlot<ErrorManager> g_st_Slot;
SingletonStorage<ErrorManager> g_st_Storage;

void ExitErrorManager()
{
    Singleton_Release(g_st_Slot,
                      [](ErrorManager* em)
                      {
                          ErrorManager::ms_pInstance = nullptr;
                          em->~ErrorManager();
                      });
}

void CopyName(char* destination, const char* source)
{
    // Names are cut to NameSize - 1 characters, and a null name becomes an empty one.
    std::snprintf(destination, ErrorManager::NameSize, "%s", source ? source : "");
}

// Appends a piece while the whole text stays within 2047 characters.
void Append(char* text, const char* piece)
{
    // The text must already be terminated. Once it is full, only the byte for the 0 is left and
    // further pieces add nothing.
    const size_t used = std::strlen(text);
    std::snprintf(text + used, ErrorManager::MessageSize - used, "%s", piece ? piece : "");
}
} // namespace

ErrorManager* ErrorManager::ms_pInstance = nullptr;

void DebuggerErrorOutput::Output(const char* text)
{
    OutputDebugStringA(text);
    Sleep(1);
}

ErrorManager* ErrorManager::GetInstance()
{
    // Published under the creation lock; readers take the pointer without it.
    return Singleton_Acquire(
        g_st_Slot, "ErrorManager", [] { return ms_pInstance = g_st_Storage.Construct(); }, ExitErrorManager);
}

ErrorManager::ErrorManager() : m_ul_CategoryCount(0), m_b_DialogOpen(0)
{
    m_sz_Message[0] = 0;
    std::memset(m_ast_Categories, 0, sizeof(m_ast_Categories));
    // Must come before the first AddCategory, which enters the lock.
    InitializeCriticalSection(&m_st_Lock);
    // The order of these calls fixes the indexes: Root gets 0, Default 1 and Base 2.
    AddCategory(-1, "Root");
    AddCategory(Category_Root, "Default");
    AddCategory(Category_Root, "Base");
}

ErrorManager::~ErrorManager()
{
    // Gives back the one reference each category holds, whether on the default output or on one
    // set later.
    for (uint32_t i = 0; i < m_ul_CategoryCount; ++i)
    {
        ErrorOutput* output = m_ast_Categories[i].pst_Output;
        m_ast_Categories[i].pst_Output = nullptr;
        if (output)
            output->Release();
    }
    DeleteCriticalSection(&m_st_Lock);
}

int32_t ErrorManager::AddCategory(int32_t parent, const char* name)
{
    EnterCriticalSection(&m_st_Lock);
    // Stays -1 when the table is full, and the caller gets that as the result.
    int32_t index = -1;
    if (m_ul_CategoryCount < MaxCategories)
    {
        index = static_cast<int32_t>(m_ul_CategoryCount++);
        Category& category = m_ast_Categories[index];
        category.i32_Parent = parent;
        category.pst_Output = &m_st_DefaultOutput;
        m_st_DefaultOutput.AddRef();
        category.ul_OptionCount = 0;
        CopyName(category.sz_Name, name);
    }
    LeaveCriticalSection(&m_st_Lock);
    return index;
}

void ErrorManager::AddOption(int32_t category, const char* name)
{
    EnterCriticalSection(&m_st_Lock);
    // An unknown category or a full option list makes the call do nothing, without telling the
    // caller.
    if (category >= 0 && static_cast<uint32_t>(category) < m_ul_CategoryCount)
    {
        Category& c = m_ast_Categories[category];
        if (c.ul_OptionCount < MaxOptions)
            CopyName(c.asz_Options[c.ul_OptionCount++], name);
    }
    LeaveCriticalSection(&m_st_Lock);
}

void ErrorManager::SetOutput(int32_t category, ErrorOutput* output)
{
    EnterCriticalSection(&m_st_Lock);
    if (category >= 0 && static_cast<uint32_t>(category) < m_ul_CategoryCount)
    {
        // The new output is referenced before the old one is released, so setting the same output
        // again cannot drop its last reference in between. A null output leaves the category with
        // only the message box.
        Category& c = m_ast_Categories[category];
        if (output)
            output->AddRef();
        ErrorOutput* old = c.pst_Output;
        c.pst_Output = output;
        if (old)
            old->Release();
    }
    LeaveCriticalSection(&m_st_Lock);
}

const char* ErrorManager::FormatMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* text = FormatMessageV(format, args);
    va_end(args);
    return text;
}

const char* ErrorManager::FormatMessageV(const char* format, va_list args)
{
    // The result points into the shared buffer and lasts until the next formatted message. A null
    // format gives an empty text.
    m_sz_Message[0] = 0;
    if (format)
        std::vsnprintf(m_sz_Message, sizeof(m_sz_Message), format, args);
    m_sz_Message[MessageSize - 1] = 0;
    return m_sz_Message;
}

int32_t ErrorManager::ValidCategory(int32_t category) const
{
    // Out of range (negative too) reports in "Default".
    if (category < 0 || static_cast<uint32_t>(category) >= m_ul_CategoryCount)
        return Category_Default;
    return category;
}

uint32_t ErrorManager::Fatal(int32_t category, const char* message, const char* file, uint32_t line)
{
    EnterCriticalSection(&m_st_Lock);
    // A report made from inside another's box (a window message during the
    // modal loop) must not mark the outer box closed when it ends.
    const uint8_t wasOpen = m_b_DialogOpen;
    m_b_DialogOpen = 1;
    category = ValidCategory(category);

    // The message may be the shared buffer itself: build the report apart.
    char text[MessageSize];
    std::snprintf(text, sizeof(text),
                  "\nFatal Error\n\nMessage: %s\n\nFilename: %s\nLineNo: %" PRIu32 "\n\nDo you want to debug ?\n",
                  message ? message : "None", file ? file : "", line);
    if (ErrorOutput* output = m_ast_Categories[category].pst_Output)
        output->Output(text);

    const uint32_t answer = nok::MessageBox(0x20000860, "Error", text);
    // Any answer but Yes ends the process, so a call that returns at all returns Answer_Yes.
    if (answer != nok::Answer_Yes)
        Exit();
    m_b_DialogOpen = wasOpen;
    LeaveCriticalSection(&m_st_Lock);
    return answer;
}

uint32_t ErrorManager::Warning(int32_t category, bool* stopFlag, const char* message, const char* file, uint32_t line)
{
    EnterCriticalSection(&m_st_Lock);
    // A nested report saves 1 and puts 1 back; the outermost one saved 0 and so clears the flag.
    const uint8_t wasOpen = m_b_DialogOpen;
    m_b_DialogOpen = 1;
    category = ValidCategory(category);

    char text[MessageSize];
    char number[16];
    text[0] = 0;
    std::snprintf(number, sizeof(number), "%" PRIu32, line);
    Append(text, message);
    Append(text, "\n\nFilename: ");
    Append(text, file);
    Append(text, "\nLineNo: ");
    Append(text, number);
    Append(text, "\n\nPress 'Retry' to debug\n");
    if (ErrorOutput* output = m_ast_Categories[category].pst_Output)
        output->Output(text);

    uint32_t answer = nok::Answer_Ignore;
    // A raised stop flag skips only the boxes: the text has already gone to the output, and the
    // caller gets Answer_Ignore.
    if (!(stopFlag && *stopFlag))
    {
        answer = nok::MessageBox(0x4000010D, "Warning", text);
        if (answer == nok::Answer_Abort)
            Exit();
        if (answer == nok::Answer_Ignore)
        {
            // The second answer replaces Ignore as the return value. A No raises the caller's
            // flag, which silences the boxes for later warnings that pass the same flag.
            answer =
                nok::MessageBox(0x10000060, "Warning", "Do you want to see again any new occurence of this warning ?");
            if (answer == nok::Answer_No && stopFlag)
                *stopFlag = true;
        }
    }
    m_b_DialogOpen = wasOpen;
    LeaveCriticalSection(&m_st_Lock);
    return answer;
}

void ErrorManager::Exit()
{
    // Straight out: exit routines would tear down singletons under the
    // reporting thread's feet while other threads still run.
    std::fflush(nullptr);
    // _Exit need not flush the C streams, which is why fflush comes first.
    std::_Exit(-1);
}

int32_t ErrorManager::FindCategory(const char* name) const
{
    // A null name ends the loop at once and gives -1. Among duplicate names, which AddCategory
    // accepts, the lowest index wins.
    for (uint32_t i = 0; name && i < m_ul_CategoryCount; ++i)
        if (std::strcmp(m_ast_Categories[i].sz_Name, name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

const char* ErrorManager::GetCategoryName(int32_t category) const
{
    return category >= 0 && static_cast<uint32_t>(category) < m_ul_CategoryCount ? m_ast_Categories[category].sz_Name
                                                                                 : nullptr;
}

int32_t ErrorManager::GetCategoryParent(int32_t category) const
{
    // Root has -1 as its parent too, so this result alone does not tell it from an index out of
    // range.
    return category >= 0 && static_cast<uint32_t>(category) < m_ul_CategoryCount ? m_ast_Categories[category].i32_Parent
                                                                                 : -1;
}

uint32_t ErrorManager::GetOptionCount(int32_t category) const
{
    return category >= 0 && static_cast<uint32_t>(category) < m_ul_CategoryCount
               ? m_ast_Categories[category].ul_OptionCount
               : 0;
}

const char* ErrorManager::GetOptionName(int32_t category, uint32_t option) const
{
    // An invalid category counts 0 options, so this one test covers both indexes.
    if (option >= GetOptionCount(category))
        return nullptr;
    return m_ast_Categories[category].asz_Options[option];
}

ErrorOutput* ErrorManager::GetOutput(int32_t category) const
{
    // No reference is added for the caller, and a later SetOutput releases the one the category
    // holds.
    return category >= 0 && static_cast<uint32_t>(category) < m_ul_CategoryCount ? m_ast_Categories[category].pst_Output
                                                                                 : nullptr;
}
