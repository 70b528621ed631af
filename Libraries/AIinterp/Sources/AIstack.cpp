// The interpreter's stacks and context. Nothing checks capacities in the
// running scripts, so the stacks do: a push past the last slot lands in a
// spare slot and is lost, a pop of an empty stack gives zero.
#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIinterpprivate.h"
#include "AIlinktable.h"
#include "AIobject.h"

#include <cstring>

namespace
{
alignas(16) char s_ac_Params[AI_C_ParamStackSize + 64];
AI_tdst_TypedRef s_ast_ParamTypes[AI_C_ParamStackSize / 4];
uint32_t s_ul_ParamDepth = 0;
uint32_t s_ul_ParamOffset = 0;

alignas(16) char s_ac_Locals[AI_C_LocalStackSize];
alignas(16) char s_ac_Scratch[64];
alignas(16) char s_ac_Zero[AI_C_ValueSlotSize];

// The type sizes never change: the type section is constant. The pushes
// store slot addresses unchecked: the whole stack is checked here, once.
bool PrepareValueStack()
{
    for (int32_t t = 0; t < AI_C_TypeIdx_Count; t++)
        AI_gst_ValueStack.aul_TypeSizes[t] = AI_ul_TypeSize(t);
    (void)host::Addr32(AI_gst_ValueStack.ac_Values + sizeof AI_gst_ValueStack.ac_Values);
    return true;
}
} // namespace

AI_tdst_ValueStack AI_gst_ValueStack;
static const bool s_b_ValueStackReady = PrepareValueStack();

Ptr32<AI_tdst_Node>* AI_gp_CurrentTrackNode = nullptr;
int32_t AI_gi_CurrentTrack = 0;
float AI_gf_FrameTime = 0.0f;

char* AI_pc_LocalStack()
{
    return s_ac_Locals;
}

char* AI_pc_ScratchPlace()
{
    std::memset(s_ac_Scratch, 0, sizeof s_ac_Scratch);
    return s_ac_Scratch;
}

void AI_CopyObjectValue(char* dst, const char* src)
{
    // Actor codes 1 and 2 copy as the main actors they stand for.
    uint32_t v;
    std::memcpy(&v, src, 4);
    if (v == Ptr32<OBJ_tdst_GameObject>::MainActor || v == Ptr32<OBJ_tdst_GameObject>::SecondActor)
        v = Ptr32<OBJ_tdst_GameObject>(AI_gapst_MainActors[v - 1]).Raw();
    std::memcpy(dst, &v, 4);
}

void AI_CopyValue(char* dst, const char* src, int32_t type)
{
    if (type == AI_C_TypeIdx_Object)
    {
        AI_CopyObjectValue(dst, src);
        return;
    }
    // Type 132 is 4 bytes wide: its copy never writes past them.
    const uint32_t size = AI_ul_ValueSize(type);
    if (size == 4)
    {
        // A value may be pushed from the slot it lands in.
        uint32_t w;
        std::memcpy(&w, src, 4);
        std::memcpy(dst, &w, 4);
    }
    else if (size == 12)
    {
        // Vectors: a fixed-size copy, no call.
        char w[12];
        std::memcpy(w, src, 12);
        std::memcpy(dst, w, 12);
    }
    else
        std::memmove(dst, src, size);
}

void AI_ResetContext()
{
    (void)s_b_ValueStackReady;
    AI_gst_ValueStack.ul_Depth = AI_gst_ValueStack.ul_Bias = 0;
    s_ul_ParamDepth = s_ul_ParamOffset = 0;
    AI_gul_SizeLocalStack = 0;
    AI_gul_LocalHighWater = 0;
    AI_gpst_CurrentFunction = nullptr;
    AI_gp_CurrentTrackNode = nullptr;
    AI_gpst_CurrentInstance = AI_gpst_TargetInstance = nullptr;
    AI_gpst_CurrentGameObject = AI_gpst_TargetGameObject = nullptr;
    AI_gi_CurrentTrack = 0;
    AI_gi_FunctionStackLevel = 0;
}

void AI_SetValueStackOffset(uint32_t offset)
{
    AI_tdst_ValueStack& stack = AI_gst_ValueStack;
    if (offset >= AI_C_NumValueSlots * AI_C_ValueSlotSize)
        offset = 0;
    stack.ul_Depth = offset / AI_C_ValueSlotSize;
    stack.ul_Bias = offset % AI_C_ValueSlotSize;
}

void AI_ClearParamStack()
{
    s_ul_ParamDepth = s_ul_ParamOffset = 0;
}

AI_tdst_TypedRef* AI_pst_TopTypedRef()
{
    AI_tdst_ValueStack& stack = AI_gst_ValueStack;
    return stack.ul_Depth ? &stack.ast_Types[stack.ul_Depth - 1] : nullptr;
}

AI_tdst_TypedRef AI_PopEmpty()
{
    std::memset(s_ac_Zero, 0, sizeof s_ac_Zero);
    return {AI_C_TypeIdx_Int, s_ac_Zero};
}

const char* AI_PopString()
{
    return AI_StringOf(AI_PopTypedRef());
}

const char* AI_StringOf(AI_tdst_TypedRef r)
{
    if (r.w_Type == AI_C_TypeIdx_String)
    {
        uint32_t p;
        std::memcpy(&p, r.p_Value.Get(), 4);
        return host::FromAddr32<const char>(p);
    }
    AI_tdst_TextRef ref;
    std::memcpy(&ref, r.p_Value.Get(), sizeof ref);
    return AI_GetTextRefString(&ref);
}

namespace
{
// The table of the reference when its index is one of its entries.
const AI_tdst_TextTable* TextTableOf(const AI_tdst_TextRef* ref)
{
    if (ref->ul_Key == AI_C_TextNone)
        return nullptr;
    const AI_tdst_TextTable* t = AI_pst_FindTextTable(ref->ul_Key);
    if (!t || !t->pc_Text || ref->i_Index < 0 || static_cast<uint32_t>(ref->i_Index) >= t->ul_Count)
        return nullptr;
    // An offset from the file past the text block names no text.
    if (t->pul_Offsets[ref->i_Index] >= t->ul_TextLength)
        return nullptr;
    return t;
}
} // namespace

const char* AI_GetTextRefString(const AI_tdst_TextRef* ref)
{
    if (ref->ul_Key == AI_C_TextNone)
        return "";
    const AI_tdst_TextTable* t = TextTableOf(ref);
    return t ? t->pc_Text + t->pul_Offsets[ref->i_Index] : nullptr;
}

int32_t AI_GetTextRefRemaining(const AI_tdst_TextRef* ref)
{
    const AI_tdst_TextTable* t = TextTableOf(ref);
    return t ? static_cast<int32_t>(t->ul_Count - static_cast<uint32_t>(ref->i_Index)) : 0;
}

void AI_MakeTextRef(uint32_t key, int32_t index, AI_tdst_TextRef* out)
{
    if (key != AI_C_TextNone && AI_pst_FindTextTable(key))
        *out = {key, index};
    else
        *out = {AI_C_TextNone, 0};
}

void AI_PushParam(const void* value, int32_t type)
{
    if (type < 0 || type >= AI_C_TypeIdx_Count)
        type = AI_C_TypeIdx_Int;
    const uint32_t size = AI_ul_ValueSize(type);
    // A parameter that would not fit is lost.
    if (s_ul_ParamOffset + size > AI_C_ParamStackSize)
        return;
    char* p = s_ac_Params + s_ul_ParamOffset;
    AI_CopyValue(p, static_cast<const char*>(value), type);
    s_ast_ParamTypes[s_ul_ParamDepth++] = {static_cast<int16_t>(type), p};
    s_ul_ParamOffset += size;
}

int32_t AI_PopParam(void* out)
{
    std::memset(out, 0, AI_C_ParamBufferSize);
    if (!s_ul_ParamDepth)
        return AI_C_TypeIdx_Int;
    const AI_tdst_TypedRef r = s_ast_ParamTypes[--s_ul_ParamDepth];
    const uint32_t size = AI_ul_ValueSize(r.w_Type);
    // A message does not fit the buffer: its first 12 bytes do.
    std::memcpy(out, r.p_Value.Get(), size < AI_C_ParamBufferSize ? size : AI_C_ParamBufferSize);
    s_ul_ParamOffset -= size;
    return r.w_Type;
}

// The parameter n below the top; null when there is none.
const AI_tdst_TypedRef* AI_pst_ParamAt(int32_t n)
{
    if (n < 0 || static_cast<uint32_t>(n) >= s_ul_ParamDepth)
        return nullptr;
    return &s_ast_ParamTypes[s_ul_ParamDepth - 1 - n];
}
