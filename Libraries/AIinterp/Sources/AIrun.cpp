// The run loop and the node categories.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIinterpprivate.h"
#include "AIlinktable.h"
#include "AIoperators.h"
#include "Events/EVEtracks.h"
#include "PCApp.h"

#include <cstring>

#define AIRUN_SOURCE "Libraries/AIinterp/Sources/AIrun.cpp"

namespace
{
// Category positions with a meaning to the loop.
constexpr uint8_t DefStart = 19;
constexpr uint8_t DefEnd = 20;

char* const s_pc_Locals = AI_pc_LocalStack();

// Bool, int and float (positions 0-2, checked when the program starts) are
// four bytes with no copy rule: most constants and locals are one of them.
[[gnu::always_inline]] inline bool IsWordType(int16_t type)
{
    return static_cast<uint16_t>(type) <= AI_C_TypeIdx_Float;
}

// The rarer kinds out of line, so that the loops around the word kinds keep
// their values in the few registers that need no saving.
[[gnu::noinline]] AI_tdst_Node* WideConstant(AI_tdst_Node* node)
{
    AI_PushValue(&node->l_Param, AI_w_NodeType(node));
    return node + 1;
}

[[gnu::always_inline]] inline AI_tdst_Node* Constant(AI_tdst_Node* node)
{
    if (!IsWordType(node->w_Param))
        return WideConstant(node);
    uint32_t w;
    std::memcpy(&w, &node->l_Param, 4);
    AI_PushWord(w, node->w_Param);
    return node + 1;
}

// A local of the node's type at frame + value, kept inside the local stack.
[[gnu::always_inline]] inline char* LocalPlace(const AI_tdst_Node* node, uint32_t size)
{
    const int64_t offset = int64_t(AI_gul_SizeLocalStack) + node->l_Param;
    if (AI_gi_FunctionStackLevel > 0 && node->l_Param >= 0)
    {
        const uint32_t top = static_cast<uint32_t>(node->l_Param) + size;
        if (top > AI_gul_LocalHighWater)
            AI_gul_LocalHighWater = top;
    }
    if (offset < 0 || offset > AI_C_LocalStackSize)
        return AI_pc_CheckedPlace(nullptr, size, nullptr, 0);
    return AI_pc_CheckedPlace(s_pc_Locals + offset, size, s_pc_Locals, AI_C_LocalStackSize);
}

// The element of the array at base for the indices on the stack (top i,
// then j, then k); kept inside [start, start + length).
char* Element(int16_t type, char* base, int32_t dims, const char* start, uint32_t length)
{
    int32_t idx[3] = {0, 0, 0};
    for (int32_t d = 0; d < dims; d++)
        idx[d] = AI_PopInt();
    const uint32_t size = AI_ul_ValueSize(type);
    // The array's header words must lie inside the buffer before they are read.
    if (AI_pc_CheckedPlace(base, 4u * static_cast<uint32_t>(dims), start, length) != base)
        return AI_pc_CheckedPlace(nullptr, size, nullptr, 0);
    char* p = dims == 1   ? AI_GetArrayElement1(type, base, idx[0])
              : dims == 2 ? AI_GetArrayElement2(type, base, idx[0], idx[1])
                          : AI_GetArrayElement3(type, base, idx[0], idx[1], idx[2]);
    return AI_pc_CheckedPlace(p, size, start, length);
}

[[gnu::always_inline]] inline AI_tdst_Node* PushRef(AI_tdst_Node* node, char* place)
{
    AI_PushTypedRef({AI_w_NodeType(node), place});
    return node + 1;
}

[[gnu::noinline]] AI_tdst_Node* OtherLocal(AI_tdst_Node* node)
{
    return PushRef(node, LocalPlace(node, AI_ul_ValueSize(AI_w_NodeType(node))));
}

// Word and vector locals inside the stack take the short way.
[[gnu::always_inline]] inline AI_tdst_Node* Local(AI_tdst_Node* node)
{
    const int16_t type = node->w_Param;
    const int32_t param = node->l_Param;
    const int64_t offset = int64_t(AI_gul_SizeLocalStack) + param;
    const uint32_t size = IsWordType(type) ? 4 : (type == AI_C_TypeIdx_Vector ? 12 : 0);
    if (!size || offset < 0 || offset > int64_t(AI_C_LocalStackSize) - size)
        return OtherLocal(node);
    if (AI_gi_FunctionStackLevel > 0 && param >= 0 && static_cast<uint32_t>(param) + size > AI_gul_LocalHighWater)
        AI_gul_LocalHighWater = static_cast<uint32_t>(param) + size;
    if (size == 4)
        AI_PushWordRef(type, s_pc_Locals + offset);
    else
        AI_PushTypedRef({AI_C_TypeIdx_Vector, s_pc_Locals + offset});
    return node + 1;
}

template <int32_t dims> AI_tdst_Node* LocalArray(AI_tdst_Node* node)
{
    const int64_t offset = int64_t(AI_gul_SizeLocalStack) + node->l_Param;
    char* base = (offset >= 0 && offset < AI_C_LocalStackSize) ? AI_pc_LocalStack() + offset : nullptr;
    return PushRef(node, Element(AI_w_NodeType(node), base, dims, AI_pc_LocalStack(), AI_C_LocalStackSize));
}

// The target instance's variables buffer and its length.
char* VarsBuffer(uint32_t* length)
{
    AI_tdst_Instance* in = AI_gpst_TargetInstance;
    *length = 0;
    if (!in || !in->pc_VarsBuffer || !in->pst_Model || !in->pst_Model->pst_Vars)
        return nullptr;
    *length = in->pst_Model->pst_Vars->ul_BufferSize;
    return in->pc_VarsBuffer;
}

template <int32_t dims> AI_tdst_Node* InstanceVar(AI_tdst_Node* node)
{
    uint32_t length;
    char* buffer = VarsBuffer(&length);
    char* p = buffer ? reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(buffer) + node->l_Param) : nullptr;
    const int16_t type = AI_w_NodeType(node);
    char* place =
        dims ? Element(type, p, dims, buffer, length) : AI_pc_CheckedPlace(p, AI_ul_ValueSize(type), buffer, length);
    AI_ResetTarget();
    return PushRef(node, place);
}

AI_tdst_Node* TextConstant(AI_tdst_Node* node)
{
    const AI_tdst_TextRef ref = {static_cast<uint32_t>(node->l_Param), node->w_Param};
    AI_PushValue(&ref, AI_C_TypeIdx_Text);
    return node + 1;
}

AI_tdst_Node* LocalList(AI_tdst_Node* node)
{
    const int32_t n = AI_PopInt();
    for (int32_t i = 0; i < n && AI_ul_ValueStackDepth(); i++)
    {
        const AI_tdst_TypedRef r = AI_PopTypedRef();
        AI_tdst_Node word = *node;
        word.l_Param += 4 * i;
        std::memcpy(LocalPlace(&word, 4), r.p_Value.Get(), 4);
    }
    return node + 1;
}

// The value word of the event track being played, as a value of the node's
// type; a type wider than the word, or no track, works on a scratch place.
AI_tdst_Node* EventValue(AI_tdst_Node* node)
{
    char* word = reinterpret_cast<char*>(EVE_pul_CurrentTrackValue());
    return PushRef(node, AI_pc_CheckedPlace(word, AI_ul_ValueSize(AI_w_NodeType(node)), word, 4));
}

AI_tdst_Node* NoOp(AI_tdst_Node* node)
{
    return node + 1;
}

[[noreturn]] AI_tdst_Node* NeverRun(AI_tdst_Node*)
{
    PCApp_Assert(1, AIRUN_SOURCE, __LINE__, "0", "DEBUG", "Not suppose to be called", 1);
}

// Categories whose subsystems come later, and bytes no category has, end
// the run as a return would.
AI_tdst_Node* EndRun(AI_tdst_Node*)
{
    return AI_CodeNode(AI_C_Code_Return);
}

// Keyword positions of the operators most lines run (checked against the
// link table when the program starts).
enum : uint16_t
{
    KwAssign = 21,
    KwAddAssign = 22,
    KwLess = 40,
    KwSub = 41,
    KwAdd = 42,
    KwMul = 43,
    KwXor = 47,
    KwJump = 52,
    KwJumpIfZero = 55,
};
constexpr struct
{
    uint16_t w_Pos;
    uint32_t ul_Id;
} s_ast_HotKeywords[] = {{KwAssign, 2200}, {KwAddAssign, 2201}, {KwLess, 2213}, {KwSub, 2215}, {KwAdd, 2216},
                         {KwMul, 2217},    {KwXor, 2224},       {KwJump, 2300}, {KwJumpIfZero, 2304}};

[[gnu::always_inline]] inline bool IsKeyword(const AI_tdst_Node* node, uint16_t pos)
{
    return node->c_Category == 1 && (static_cast<uint16_t>(node->w_Param) & 127) == pos;
}

// The position of the keyword that makes an event's target its owner.
int16_t s_w_Qualifier = -1;

// Handlers by category position (0-20).
AI_tdpfn_NodeHandler s_apfn_Categories[256];

// Built-in evaluators by position, read straight from the node loop: a
// position past the section goes on with the next node.
constexpr uint32_t MaxBuiltins = 2048;
AI_tdpfn_NodeHandler s_apfn_Builtins[MaxBuiltins];
uint32_t s_ul_NbBuiltins;

[[gnu::always_inline]] inline AI_tdst_Node* Builtin(AI_tdst_Node* node)
{
    const uint32_t pos = static_cast<uint16_t>(node->w_Param);
    return pos < s_ul_NbBuiltins ? s_apfn_Builtins[pos](node) : node + 1;
}

bool InitCategories()
{
    for (AI_tdpfn_NodeHandler& h : s_apfn_Categories)
        h = EndRun;
    const AI_tdpfn_NodeHandler table[21] = {
        Constant,      AI_RunKeyword,  Builtin,        AI_RunField,    Local,          LocalArray<1>, LocalArray<2>,
        LocalArray<3>, InstanceVar<0>, InstanceVar<1>, InstanceVar<2>, InstanceVar<3>, TextConstant,  LocalList,
        EventValue,    EndRun,         NeverRun,       NoOp,           NoOp,           NeverRun,      NeverRun,
    };
    for (int i = 0; i < 21; i++)
        s_apfn_Categories[i] = table[i];
    const AI_tdst_Link* builtins = AI_pst_LinkSection(AI_C_Section_Functions);
    s_ul_NbBuiltins = AI_ul_LinkSectionCount(AI_C_Section_Functions);
    if (s_ul_NbBuiltins > MaxBuiltins)
        PCApp_Assert(1, AIRUN_SOURCE, __LINE__, "0", "DEBUG", "Too many built-ins for the handler table", 1);
    const AI_tdst_Link* keywords = AI_pst_LinkSection(AI_C_Section_Keywords);
    for (int32_t t = 0; t <= AI_C_TypeIdx_Float; t++)
        if (AI_ul_TypeSize(t) != 4 || AI_ul_TypeSize(AI_C_TypeIdx_Vector) != 12)
            PCApp_Assert(1, AIRUN_SOURCE, __LINE__, "0", "DEBUG", "The word types changed size in the link table", 1);
    for (uint32_t i = 0; i < AI_ul_LinkSectionCount(AI_C_Section_Keywords); i++)
        if ((keywords[i].ul_Id & 0xFFFF) == 2054)
            s_w_Qualifier = static_cast<int16_t>(i);
    for (const auto& k : s_ast_HotKeywords)
        if (keywords[k.w_Pos].ul_Id != k.ul_Id)
            PCApp_Assert(1, AIRUN_SOURCE, __LINE__, "0", "DEBUG", "The inline operators moved in the link table", 1);
    for (uint32_t i = 0; i < s_ul_NbBuiltins; i++)
        s_apfn_Builtins[i] = reinterpret_cast<AI_tdpfn_NodeHandler>(builtins[i].p_Handler);
    return true;
}
const bool s_b_Init = InitCategories();

// One dispatch for the category and a keyword's operator; a constant, a local
// or an operator gives the next node, never a control code. A track's run
// (Track) keeps its node slot current and steps over cross-model bodies; a
// node list (an event's) runs without a slot.
template <bool Track> [[gnu::noinline]] AI_tdst_Node* RunLoop(AI_tdst_Node* node, Ptr32<AI_tdst_Node>* slot)
{
    using namespace AI_Operators;
    // One dispatch for the category and, for a keyword, the operator: a
    // keyword at position k is case 32 + k.
    constexpr uint32_t Kw = 32;
    for (;;)
    {
        if constexpr (Track)
            AI_gp_CurrentTrackNode = slot;
        const uint32_t category = static_cast<uint8_t>(node->c_Category);
        const uint32_t op = category == 1 ? Kw + (static_cast<uint16_t>(node->w_Param) & 127) : category;
        switch (op)
        {
        case 0:
            node = Constant(node);
            continue;
        case 4:
            node = Local(node);
            continue;
        case Kw + KwAssign:
            node = Assign(node);
            continue;
        case Kw + KwAddAssign:
            node = CompoundAssign<Add>(node);
            continue;
        case Kw + KwLess:
            // A loop's test: the comparison and the jump that takes its
            // result, without the result going through the stack.
            if (IsKeyword(node + 1, KwJumpIfZero))
            {
                node = PopCompare<Lt>() ? node + 2 : Jump(node + 1);
                break;
            }
            node = Comparison<Lt>(node);
            continue;
        case Kw + KwSub:
            node = Arithmetic<Sub>(node);
            continue;
        case Kw + KwAdd:
            node = Arithmetic<Add>(node);
            continue;
        case Kw + KwMul:
            node = Arithmetic<Mul>(node);
            continue;
        case Kw + KwXor:
            node = Arithmetic<Xor>(node);
            continue;
        case Kw + KwJump:
            node = Jump(node);
            break;
        case Kw + KwJumpIfZero:
            node = JumpTake<true>(node);
            break;
        case 2:
            node = Builtin(node);
            break;
        case AI_C_Category_End:
            return node;
        case DefStart:
            if constexpr (!Track)
            {
                node = s_apfn_Categories[category](node);
                break;
            }
            // A cross-model body belongs to its calls.
            while (node->c_Category != DefEnd && node->c_Category != AI_C_Category_End)
                node++;
            if (node->c_Category == AI_C_Category_End)
                return node;
            node++;
            continue;
        default:
            node = category == 1 ? AI_gapfn_Keywords[op - Kw](node) : s_apfn_Categories[category](node);
            break;
        }
        if (AI_b_IsCode(node))
            return node;
    }
}
} // namespace

uint32_t AI_RunFunction(AI_tdst_Function* function, Ptr32<AI_tdst_Node>* slot, uint32_t frameOffset,
                        uint32_t valueStackOffset)
{
    (void)s_b_Init;
    AI_gpst_CurrentFunction = function;
    AI_gp_CurrentTrackNode = slot;
    AI_ClearParamStack();
    AI_gul_LocalHighWater = 0;
    if (AI_tdpfni_Compiled routine = AI_pfni_RoutineToRun(function))
        return static_cast<uint32_t>(routine());
    AI_gul_SizeLocalStack = frameOffset;
    AI_SetValueStackOffset(valueStackOffset);
    // A slot left at -1 by a compiled routine that no longer runs starts the
    // function's nodes.
    AI_tdst_Node* node = slot->Raw() == AI_C_TrackCompiled ? function->pst_Nodes.Get() : slot->Get();
    if (node && !AI_b_IsCode(node))
        node = RunLoop<true>(node, slot);
    AI_SetValueStackOffset(valueStackOffset);
    AI_gul_SizeLocalStack -= frameOffset;
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node));
}

uint32_t AI_RunNodeList(AI_tdst_Node* node)
{
    (void)s_b_Init;
    // An event's list may begin with "0 qualifier": the target is the owner.
    if (node[0].c_Category == 0 && node[0].l_Param == 0 && node[1].c_Category == 1 &&
        node[1].w_Param == s_w_Qualifier)
        node += 2;
    // Most lists are a few arguments and a call: those nodes run here, without
    // the whole loop's set-up; the first other node runs the rest in the loop.
    for (;;)
    {
        const uint8_t category = static_cast<uint8_t>(node->c_Category);
        if (category == 0)
            node = Constant(node);
        else if (category == 4)
            node = Local(node);
        else if (category == 2)
        {
            node = Builtin(node);
            if (AI_b_IsCode(node))
                break;
        }
        else
        {
            if (category != AI_C_Category_End)
                node = RunLoop<false>(node, nullptr);
            break;
        }
    }
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(node));
}
