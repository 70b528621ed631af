/*
 * Registers cross-model functions from a text table, links script nodes to them and keeps the
 * frames of their calls. Parsing fills AI_gpast_DynAIFunctionTT, while nodes that define or call
 * such functions wait on two pending lists. AI_LinkDynAIFunctions must run after both are filled:
 * it hands definition nodes to their entries and writes table positions into call nodes.
 * AI_OpenDynAIFrame and AI_CloseDynAIFrame pair up around a call and share the frame offset, the
 * high-water mark and the level.
 */
#include "AIdynfunc.h"

#include "AIalloc.h"
#include "AIload.h"
#include "BIGio.h"
#include "BIGread.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "PCApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define AIDYNFUNC_SOURCE "Libraries/AIinterp/Sources/AIdynfunc.cpp"

AI_tdst_DynAIFunction* AI_gpast_DynAIFunctionTT[AI_C_MaxDynAIFunctions];
int32_t AI_i_DynAIFunctionTTLevel = 0;
AI_tdst_Node* AI_gpst_DynAINodeStack[2][AI_C_MaxDynAINodes];
int32_t AI_gi_DynAINodeLevel[2];
int32_t AI_gi_FunctionStackLevel = 0;
uint32_t AI_gul_SizeLocalStack = 0;
uint32_t AI_gul_LocalHighWater = 0;

namespace
{
constexpr const char* Corrupt = "The Translation table is corupt. Remove all engine AI reference from AI menu";

// The callee of call level n sits at index n - 1.
AI_tdst_DynAIFunction* s_apst_Levels[AI_C_MaxDynAIFunctions];

[[noreturn]] void Fatal(int32_t line, const char* expression, const char* message, const char* detail = nullptr)
{
    PCApp_Assert(1, AIDYNFUNC_SOURCE, line, expression, message, detail, 1);
}

// Lines of the text; each must end with a line feed.
struct Lines
{
    const char* p;
    const char* end;

    void SkipBlank()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            p++;
    }
    // The next line without its line feed; false when none ends.
    bool Next(std::string* line)
    {
        // The search stops at end, so the text needs no terminating null.
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (!lf)
            return false;
        // A carriage return stays in the line; the number parsing in Field stops at it.
        line->assign(p, lf);
        p = lf + 1;
        return true;
    }
};

// "NAME=<number>" in decimal or hex.
bool Field(const std::string& line, const char* name, int base, uint32_t* out)
{
    const size_t n = std::strlen(name);
    if (line.compare(0, n, name) != 0 || line.size() == n)
        return false;
    const char* start = line.c_str() + n;
    char* stop = nullptr;
    // Read in 64 bits and cut to 32, so FFFFFFFF in base 16 and -1 in base 10 both give
    // 0xFFFFFFFF. Text after the number is ignored.
    const long long v = std::strtoll(start, &stop, base);
    if (stop == start)
        return false;
    *out = static_cast<uint32_t>(v);
    return true;
}
} // namespace

const char* AI_ParseTranslationTable(const char* text, uint32_t length)
{
    Lines lines{text, text + length};
    std::string line;
    if (!lines.Next(&line))
        return Corrupt;
    int version = 0;
    // Text of another version registers nothing, yet is not reported as an error.
    if (std::sscanf(line.c_str(), "Version #%d", &version) != 1 || version != 1)
        return nullptr;
    // Blanks are skipped before the end test, so trailing empty lines do not count as a broken
    // record.
    for (lines.SkipBlank(); lines.p < lines.end; lines.SkipBlank())
    {
        uint32_t id, model, file, nb, ret;
        std::string skipped;
        // The line after the ID is read and dropped. The order is fixed: a record with two
        // parameters takes eight lines.
        if (!lines.Next(&line) || !Field(line, "ID=", 10, &id) || !lines.Next(&skipped))
            return Corrupt;
        if (!lines.Next(&line) || !Field(line, "MODEL=", 16, &model))
            return Corrupt;
        if (!lines.Next(&line) || !Field(line, "File=", 16, &file))
            return Corrupt;
        // The limit keeps the parameter loop below inside params.
        if (!lines.Next(&line) || !Field(line, "NBParam=", 10, &nb) || nb > AI_C_MaxDynAIParams)
            return Corrupt;
        if (!lines.Next(&line) || !Field(line, "ReturnType=", 10, &ret))
            return Corrupt;
        uint32_t params[AI_C_MaxDynAIParams] = {};
        for (uint32_t i = 0; i < nb; i++)
            if (!lines.Next(&line) || !Field(line, "ParamType=", 10, &params[i]))
                return Corrupt;

        // The table is touched only once the whole record has parsed. A known ID is overwritten in
        // place and keeps its index, so call nodes already linked to it stay right.
        AI_tdst_DynAIFunction* f = AI_FindDynAIFunction(id);
        if (!f)
        {
            if (AI_i_DynAIFunctionTTLevel >= AI_C_MaxDynAIFunctions)
                Fatal(__LINE__, "0",
                      "AI Engine Error: DynAIFunction:The maximum number of AI function is obtained. Please make "
                      "the buffer bigger");
            f = AI_New<AI_tdst_DynAIFunction>();
            f->ul_Index = static_cast<uint32_t>(AI_i_DynAIFunctionTTLevel);
            AI_gpast_DynAIFunctionTT[AI_i_DynAIFunctionTTLevel++] = f;
        }
        f->ul_ID = id;
        f->ul_Model = model;
        f->ul_File = file;
        f->ul_NbParams = nb;
        f->ul_ReturnType = ret;
        // The whole array is copied, so types past the parameter count are 0.
        std::memcpy(f->aul_ParamTypes, params, sizeof params);
    }
    return nullptr;
}

uint32_t AI_ul_CallbackLoadTranslationTable(uint32_t position)
{
    uint32_t length = 0;
    void* data = BIG_ReadFile(position, &length, true);
    if (BIG_IsStreaming())
    {
        // A stream holds the record count alone; nothing is registered.
        LOA_tdst_Cursor c = LOA_Cursor_Make(data, length);
        LOA_Cursor_Long(&c);
        return 0;
    }
    // A null read is passed with length 0, has no version line and so ends as a corrupt table.
    if (const char* error = AI_ParseTranslationTable(static_cast<const char*>(data), data ? length : 0))
    {
        char key[16];
        std::snprintf(key, sizeof key, "%08X", LOA_GetCurrentKey());
        Fatal(__LINE__, "!sz_Error", error, key);
    }
    return 0;
}

AI_tdst_DynAIFrame AI_OpenDynAIFrame(AI_tdst_DynAIFunction* callee)
{
    const AI_tdst_DynAIFrame caller{AI_gul_SizeLocalStack, AI_gul_LocalHighWater};
    // The first call starts at 7168. If that callee's high-water mark reaches 40, a call from it
    // starts at 7168 + 40 + 128 = 7336. The last base that passes the check below is 9823.
    const uint32_t base =
        AI_gi_FunctionStackLevel == 0 ? AI_C_DynAIFirstFrame : caller.ul_CallerBase + caller.ul_CallerHighWater + 128;
    if (AI_gi_FunctionStackLevel >= AI_C_MaxDynAIFunctions || base + 200 >= AI_C_LocalStackSize)
        Fatal(__LINE__, "(AI_gul_SizeLocalStack + 200) < 10024",
              "AI Engine Error: DynAIFunction:Local Dynamic stack is full");
    // The caller's two values are already in the returned frame; the callee counts its own locals
    // from 0.
    AI_gul_LocalHighWater = 0;
    AI_gul_SizeLocalStack = base;
    s_apst_Levels[AI_gi_FunctionStackLevel++] = callee;
    return caller;
}

// Frames must be closed in reverse order of opening, each with the value its own opening returned,
// or the caller resumes on another frame's offset.
void AI_CloseDynAIFrame(const AI_tdst_DynAIFrame& frame)
{
    if (AI_gi_FunctionStackLevel > 0)
        s_apst_Levels[--AI_gi_FunctionStackLevel] = nullptr;
    AI_gul_LocalHighWater = frame.ul_CallerHighWater;
    AI_gul_SizeLocalStack = frame.ul_CallerBase;
}

AI_tdst_DynAIFunction* AI_pst_DynAIFunctionAtLevel(int32_t level)
{
    return level >= 1 && level <= AI_gi_FunctionStackLevel ? s_apst_Levels[level - 1] : nullptr;
}

// The list must be 0 or 1, as it indexes the arrays directly.
void AI_PushDynAINode(int32_t list, AI_tdst_Node* node)
{
    if (AI_gi_DynAINodeLevel[list] >= AI_C_MaxDynAINodes)
        Fatal(__LINE__, "0", "Too Many functions called. See an engineer.");
    AI_gpst_DynAINodeStack[list][AI_gi_DynAINodeLevel[list]++] = node;
}

// A linear search; the parser keeps one entry per ID, so the first match is the only one.
AI_tdst_DynAIFunction* AI_FindDynAIFunction(uint32_t id)
{
    for (int32_t i = 0; i < AI_i_DynAIFunctionTTLevel; i++)
        if (AI_gpast_DynAIFunctionTT[i]->ul_ID == id)
            return AI_gpast_DynAIFunctionTT[i];
    return nullptr;
}

void AI_LinkDynAIFunctions()
{
    for (int32_t list = 0; list < 2; list++)
        for (int32_t n = 0; n < AI_gi_DynAINodeLevel[list]; n++)
        {
            AI_tdst_Node* node = AI_gpst_DynAINodeStack[list][n];
            if (!node)
                Fatal(__LINE__, "0", "CRASH Expected");
            uint32_t id = static_cast<uint32_t>(node->w_Param);
            // A parameter no greater than the table's count is taken as a position, a larger one
            // as an ID. With 10 entries, 3 means entry 3, 10 is fatal and 500 is looked up as an
            // ID.
            if (node->w_Param <= AI_i_DynAIFunctionTTLevel)
            {
                // A table position; the table holds positions 0 .. level - 1.
                if (node->w_Param < 0 || node->w_Param >= AI_i_DynAIFunctionTTLevel)
                    Fatal(__LINE__, "0", "Unknown function ID Ref");
                id = AI_gpast_DynAIFunctionTT[node->w_Param]->ul_ID;
            }
            AI_tdst_DynAIFunction* f = AI_FindDynAIFunction(id);
            // A node whose ID has no entry is left as it was.
            if (!f)
                continue;
            if (list == 0)
                f->pst_Definition = node;
            else
                node->w_Param = static_cast<int16_t>(f->ul_Index);
        }
    // Linked nodes must not stay pending, or the next link would follow pointers to nodes that may
    // be gone.
    AI_ResetDynAINodeStacks();
    std::memset(s_apst_Levels, 0, sizeof s_apst_Levels);
    AI_gi_FunctionStackLevel = 0;
}

// Definition pointers go with their entries; the pending node lists are left alone.
void AI_FreeDynAIFunctionTable()
{
    for (int32_t i = 0; i < AI_i_DynAIFunctionTTLevel; i++)
    {
        AI_Free(AI_gpast_DynAIFunctionTT[i]);
        AI_gpast_DynAIFunctionTT[i] = nullptr;
    }
    AI_i_DynAIFunctionTTLevel = 0;
    std::memset(s_apst_Levels, 0, sizeof s_apst_Levels);
    AI_gi_FunctionStackLevel = 0;
    AI_gul_LocalHighWater = 0;
}

void AI_ResetDynAINodeStacks()
{
    AI_gi_DynAINodeLevel[0] = AI_gi_DynAINodeLevel[1] = 0;
    std::memset(AI_gpst_DynAINodeStack, 0, sizeof AI_gpst_DynAINodeStack);
}
