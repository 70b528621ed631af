// Keywords and operators, fields, and the compiled-out debugging built-ins.
//
// Integer arithmetic wraps; an integer division or remainder by zero gives 0;
// a field or an assignment on a value of another type than its own works on
// a scratch place. A script error never stops the game.
#include "AIcontext.h"
#include "AIdynfunc.h"
#include "AIinterpprivate.h"
#include "AIlinktable.h"
#include "AIobject.h"
#include "AIoperators.h"
#include "OBJstruct.h"
#include "PCApp.h"
#include "TABles.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <cstddef>
#include <cstring>

#define AIKEYWORDS_SOURCE "Libraries/AIinterp/Sources/AIkeywords.cpp"

namespace
{
using namespace AI_Operators;

// The object a value stands for: actor codes give the main actors; any other
// value must be an object of the current world, else it is none.
OBJ_tdst_GameObject* LiveObject(uint32_t v)
{
    if (v == Ptr32<OBJ_tdst_GameObject>::MainActor || v == Ptr32<OBJ_tdst_GameObject>::SecondActor)
        return AI_gapst_MainActors[v - 1];
    if (v == 0 || !WOR_gpst_CurrentWorld)
        return nullptr;
    if (TAB_PairTable_Find(&WOR_gpst_CurrentWorld->st_AllWorldObjects, v))
        return host::FromAddr32<OBJ_tdst_GameObject>(v);
    return nullptr;
}

// --- Keywords ---

AI_tdst_Node* Next(AI_tdst_Node* node)
{
    return node + 1;
}

AI_tdst_Node* Wait(AI_tdst_Node* node)
{
    if (AI_gp_CurrentTrackNode)
        *AI_gp_CurrentTrackNode = node + node->l_Param;
    return AI_CodeNode(AI_C_Code_Wait);
}

AI_tdst_Node* Qualifier(AI_tdst_Node* node)
{
    const uint32_t v = Word(AI_PopTypedRef());
    if (AI_gpst_UniverseInstance && v == host::Addr32(AI_gpst_UniverseInstance))
    {
        AI_gpst_TargetGameObject = nullptr;
        AI_gpst_TargetInstance = AI_gpst_UniverseInstance;
        return node + 1;
    }
    OBJ_tdst_GameObject* o = LiveObject(v);
    AI_gpst_TargetGameObject = o;
    AI_gpst_TargetInstance = (o && o->pst_Extended) ? o->pst_Extended->pst_Ai.Get() : nullptr;
    return node + 1;
}

AI_tdst_Node* TimerTest(AI_tdst_Node* node)
{
    int32_t r = 0;
    if (AI_tdst_Instance* in = AI_gpst_TargetInstance)
    {
        float& t = in->af_Wait[AI_gi_CurrentTrack % AI_C_NumTracks];
        t += AI_gf_FrameTime;
        if (t >= 0.0f)
            t = 0.0f;
        else
            r = 1;
    }
    AI_PushInt(r);
    AI_ResetTarget();
    return node + 1;
}

AI_tdst_Node* TimerStart(AI_tdst_Node* node)
{
    const float d = AI_PopFloat();
    if (AI_tdst_Instance* in = AI_gpst_TargetInstance)
        in->af_Wait[AI_gi_CurrentTrack % AI_C_NumTracks] = -d;
    AI_ResetTarget();
    return node + 1;
}

AI_tdst_Node* EndTrack(uint32_t code)
{
    if (AI_gp_CurrentTrackNode)
        *AI_gp_CurrentTrackNode = nullptr;
    return AI_CodeNode(code);
}

AI_tdst_Node* Return(AI_tdst_Node* node)
{
    if (AI_gi_FunctionStackLevel > 0)
    {
        while (node->c_Category != 20 && node->c_Category != AI_C_Category_End)
            node++;
        return node;
    }
    return EndTrack(AI_C_Code_Return);
}

AI_tdst_Node* Stop(AI_tdst_Node*)
{
    return EndTrack(AI_C_Code_Stop);
}

AI_tdst_Node* ReturnTrack(AI_tdst_Node*)
{
    if (AI_gi_FunctionStackLevel != 0)
        PCApp_Assert(1, AIKEYWORDS_SOURCE, __LINE__, "AI_gi_FunctionStackLevel == 0",
                     "The function [ReturnTrack] cannot be use inside a function", nullptr, 1);
    return EndTrack(AI_C_Code_ReturnTrack);
}

AI_tdst_Node* ToParam(AI_tdst_Node* node)
{
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    AI_PushParam(r.p_Value.Get(), r.w_Type);
    return node + 1;
}

AI_tdst_Node* FromParam(AI_tdst_Node* node)
{
    char buffer[AI_C_ParamBufferSize];
    const int32_t type = AI_PopParam(buffer);
    AI_PushValue(buffer, type);
    return node + 1;
}

AI_tdst_Node* CopyParam(AI_tdst_Node* node)
{
    const int32_t n = AI_PopInt();
    if (const AI_tdst_TypedRef* p = AI_pst_ParamAt(n))
        AI_PushValue(p->p_Value.Get(), p->w_Type);
    else
        AI_PushInt(0);
    return node + 1;
}

AI_tdst_Node* DropParams(AI_tdst_Node* node)
{
    char buffer[AI_C_ParamBufferSize];
    for (int32_t n = AI_PopInt(); n > 0 && AI_pst_ParamAt(0); n--)
        AI_PopParam(buffer);
    return node + 1;
}

template <int32_t step> AI_tdst_Node* Increment(AI_tdst_Node* node)
{
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    if (IsFloat(r))
        SetWord(r, FloatWord(AsFloat(r) + static_cast<float>(step)));
    else
        SetWord(r, static_cast<uint32_t>(IntOp(Add, AsInt(r), step)));
    return node + 1;
}

// A word pushed as a value of the given type: a wider type's other bytes
// are zero, never read from past the word.
void PushWordAs(uint32_t w, int16_t type)
{
    char value[64] = {};
    std::memcpy(value, &w, 4);
    AI_PushValue(value, type);
}

AI_tdst_Node* Not(AI_tdst_Node* node)
{
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    uint32_t w;
    if (IsFloat(r))
        w = FloatWord(AsFloat(r) == 0.0f ? 1.0f : 0.0f);
    else
        w = Word(r) == 0 ? 255u : 0u;
    PushWordAs(w, r.w_Type);
    return node + 1;
}

AI_tdst_Node* Negate(AI_tdst_Node* node)
{
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    const uint32_t w = IsFloat(r) ? FloatWord(-AsFloat(r)) : 0u - Word(r);
    PushWordAs(w, r.w_Type);
    return node + 1;
}

AI_tdst_Node* Complement(AI_tdst_Node* node)
{
    AI_PushInt(~AsInt(AI_PopTypedRef()));
    return node + 1;
}

AI_tdst_Node* SameObject(AI_tdst_Node* node)
{
    // Actor codes stand for the main actors; other values compare as they are.
    auto resolve = [](uint32_t v)
    {
        if (v == Ptr32<OBJ_tdst_GameObject>::MainActor || v == Ptr32<OBJ_tdst_GameObject>::SecondActor)
            return Ptr32<OBJ_tdst_GameObject>(AI_gapst_MainActors[v - 1]).Raw();
        return v;
    };
    const uint32_t b = resolve(Word(AI_PopTypedRef()));
    const uint32_t a = resolve(Word(AI_PopTypedRef()));
    AI_PushInt(a == b ? 1 : 0);
    return node + 1;
}

AI_tdst_Node* FalseJump(AI_tdst_Node* node)
{
    const int32_t zero = 0;
    AI_PushValue(&zero, AI_C_TypeIdx_Bool);
    return node + node->l_Param;
}

// Vectors: a place of another type reads and writes the scratch place.
MATH_tdst_Vector* Vec(const AI_tdst_TypedRef& r)
{
    if (r.w_Type == AI_C_TypeIdx_Vector)
        return reinterpret_cast<MATH_tdst_Vector*>(r.p_Value.Get());
    return reinterpret_cast<MATH_tdst_Vector*>(AI_pc_CheckedPlace(nullptr, 12, nullptr, 0));
}
void PushVec(MATH_tdst_Vector v)
{
    AI_PushValue(&v, AI_C_TypeIdx_Vector);
}
MATH_tdst_Vector Scale(const MATH_tdst_Vector& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}

AI_tdst_Node* VecAssign(AI_tdst_Node* node)
{
    const MATH_tdst_Vector v = *Vec(AI_PopTypedRef());
    *Vec(AI_PopTypedRef()) = v;
    return node + 1;
}

template <int sign> AI_tdst_Node* VecAddAssign(AI_tdst_Node* node)
{
    const MATH_tdst_Vector v = *Vec(AI_PopTypedRef());
    MATH_tdst_Vector* l = Vec(AI_PopTypedRef());
    *l = {l->x + sign * v.x, l->y + sign * v.y, l->z + sign * v.z};
    return node + 1;
}

template <bool divide> AI_tdst_Node* VecScaleAssign(AI_tdst_Node* node)
{
    const float s = AI_PopFloat();
    MATH_tdst_Vector* l = Vec(AI_PopTypedRef());
    *l = Scale(*l, divide ? 1.0f / s : s);
    return node + 1;
}

template <int sign> AI_tdst_Node* VecAdd(AI_tdst_Node* node)
{
    const MATH_tdst_Vector b = *Vec(AI_PopTypedRef());
    const MATH_tdst_Vector a = *Vec(AI_PopTypedRef());
    PushVec({a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z});
    return node + 1;
}

// A vector and a scalar in either order.
template <bool divide> AI_tdst_Node* VecScale(AI_tdst_Node* node)
{
    const AI_tdst_TypedRef b = AI_PopTypedRef();
    const AI_tdst_TypedRef a = AI_PopTypedRef();
    const bool vecLeft = a.w_Type == AI_C_TypeIdx_Vector;
    const MATH_tdst_Vector v = *Vec(vecLeft ? a : b);
    const float s = AsFloat(vecLeft ? b : a);
    PushVec(Scale(v, divide ? 1.0f / s : s));
    return node + 1;
}

AI_tdst_Node* VecNegate(AI_tdst_Node* node)
{
    PushVec(Scale(*Vec(AI_PopTypedRef()), -1.0f));
    return node + 1;
}

template <bool equal> AI_tdst_Node* VecCompare(AI_tdst_Node* node)
{
    const MATH_tdst_Vector b = *Vec(AI_PopTypedRef());
    const MATH_tdst_Vector a = *Vec(AI_PopTypedRef());
    const bool same = a.x == b.x && a.y == b.y && a.z == b.z;
    AI_PushInt(same == equal ? 1 : 0);
    return node + 1;
}

AI_tdst_Node* ScalarVec(AI_tdst_Node* node)
{
    const MATH_tdst_Vector v = *Vec(AI_PopTypedRef());
    PushVec(Scale(v, AI_PopFloat()));
    return node + 1;
}

// Whole-record assignments, only between places of the same width.
template <uint32_t size> AI_tdst_Node* BlockAssign(AI_tdst_Node* node)
{
    const AI_tdst_TypedRef right = AI_PopTypedRef();
    const AI_tdst_TypedRef left = AI_PopTypedRef();
    if (AI_ul_TypeSize(left.w_Type) >= size && AI_ul_TypeSize(right.w_Type) >= size)
        std::memmove(left.p_Value.Get(), right.p_Value.Get(), size);
    return node + 1;
}

AI_tdst_Node* TextAdd(AI_tdst_Node* node)
{
    const int32_t n = AI_PopInt();
    const AI_tdst_TypedRef r = AI_PopTypedRef();
    AI_tdst_TextRef t = {AI_C_TextNone, 0};
    if (r.w_Type == AI_C_TypeIdx_Text)
        std::memcpy(&t, r.p_Value.Get(), sizeof t);
    t.i_Index = IntOp(Add, t.i_Index, n);
    AI_PushValue(&t, AI_C_TypeIdx_Text);
    return node + 1;
}

AI_tdpfn_NodeHandler KeywordHandler(uint32_t id)
{
    switch (id)
    {
    case 2053:
        return Wait;
    case 2054:
        return Qualifier;
    case 2055:
        return TimerTest;
    case 2056:
        return TimerStart;
    case 2100:
        return Return;
    case 2102:
    case 2108:
        return ToParam;
    case 2103:
        return FromParam;
    case 2104:
        return CopyParam;
    case 2105:
        return DropParams;
    case 2106:
        return Stop;
    case 2107:
        return ReturnTrack;
    case 2200:
        return Assign;
    case 2201:
        return CompoundAssign<Add>;
    case 2202:
        return CompoundAssign<Sub>;
    case 2205:
        return CompoundAssign<Mul>;
    case 2206:
        return CompoundAssign<Div>;
    case 2219:
        return CompoundAssign<Or>;
    case 2220:
        return CompoundAssign<And>;
    case 2221:
        return CompoundAssign<Xor>;
    case 2227:
        return CompoundAssign<Shl>;
    case 2228:
        return CompoundAssign<Shr>;
    case 2203:
        return Increment<1>;
    case 2204:
        return Increment<-1>;
    case 2207:
        return Not;
    case 2208:
        return Negate;
    case 2209:
        return Comparison<Eq>;
    case 2214:
        return Comparison<Ne>;
    case 2210:
        return Comparison<Ge>;
    case 2211:
        return Comparison<Le>;
    case 2212:
        return Comparison<Gt>;
    case 2213:
        return Comparison<Lt>;
    case 2215:
        return Arithmetic<Sub>;
    case 2216:
        return Arithmetic<Add>;
    case 2217:
        return Arithmetic<Mul>;
    case 2218:
        return Arithmetic<Div>;
    case 2222:
        return Arithmetic<Or>;
    case 2223:
        return Arithmetic<And>;
    case 2224:
        return Arithmetic<Xor>;
    case 2225:
        return Arithmetic<Shl>;
    case 2226:
        return Arithmetic<Shr>;
    case 2229:
        return Complement;
    case 2230:
        return SameObject;
    case 2300:
        return Jump;
    case 2301:
        return JumpKeep<true>;
    case 2302:
        return JumpKeep<false>;
    case 2304:
        return JumpTake<true>;
    case 2305:
        return JumpTake<false>;
    case 2306:
        return FalseJump;
    case 2400:
        return VecAssign;
    case 2401:
        return VecAddAssign<1>;
    case 2402:
        return VecAddAssign<-1>;
    case 2403:
        return VecScaleAssign<false>;
    case 2404:
        return VecScaleAssign<true>;
    case 2405:
        return VecAdd<-1>;
    case 2406:
        return VecAdd<1>;
    case 2407:
        return VecScale<false>;
    case 2408:
        return VecScale<true>;
    case 2409:
        return VecNegate;
    case 2410:
        return VecCompare<true>;
    case 2411:
        return VecCompare<false>;
    case 2412:
        return ScalarVec;
    case 2500:
        return BlockAssign<52>;
    case 2550:
        return BlockAssign<8>;
    case 2551:
        return TextAdd;
    case 2600:
        return BlockAssign<4>;
    default:
        return Next;
    }
}

// --- Fields ---

struct FieldDesc
{
    uint32_t ul_Id;
    int16_t w_On;   // type position the field applies to
    int16_t w_Type; // type position of the result
    uint32_t ul_Offset;
};

constexpr int16_t ObjTy = AI_C_TypeIdx_Object;
constexpr int16_t MsgTy = AI_C_TypeIdx_Message;
constexpr int16_t VecTy = AI_C_TypeIdx_Vector;
constexpr int16_t F = AI_C_TypeIdx_Float, I = AI_C_TypeIdx_Int, Res = 9;

#define MSG(field) static_cast<uint32_t>(offsetof(AI_tdst_Message, field))
#define PRM(field) static_cast<uint32_t>(offsetof(OBJ_tdst_ParamRecord, field))
const FieldDesc s_ast_Fields[] = {
    {512, VecTy, F, 0},
    {513, VecTy, F, 4},
    {514, VecTy, F, 8},
    {515, MsgTy, ObjTy, MSG(pst_Sender)},
    {516, MsgTy, I, MSG(i_Type)},
    {517, MsgTy, VecTy, MSG(st_VectorA)},
    {518, MsgTy, VecTy, MSG(st_VectorB)},
    {519, MsgTy, F, MSG(f_ValueA)},
    {520, MsgTy, F, MSG(f_ValueB)},
    {521, MsgTy, ObjTy, MSG(pst_Object)},
    {522, MsgTy, I, MSG(i_Id)},
    {523, MsgTy, I, MSG(i_Param)},
    {550, ObjTy, I, PRM(ul_MaskA)},
    {551, ObjTy, I, PRM(aul_Words1)},
    {552, ObjTy, I, PRM(aul_Words1) + 4},
    {553, ObjTy, F, PRM(aul_Words1) + 8},
    {554, ObjTy, F, PRM(aul_Words1) + 12},
    {555, ObjTy, VecTy, PRM(ast_Vectors)},
    {556, ObjTy, VecTy, PRM(ast_Vectors) + 12},
    {557, ObjTy, ObjTy, PRM(apst_Objects)},
    {558, ObjTy, ObjTy, PRM(apst_Objects) + 4},
    {559, ObjTy, Res, PRM(apst_Objects) + 8},
    {560, ObjTy, Res, PRM(apst_Objects) + 12},
    {561, ObjTy, AI_C_TypeIdx_Text, PRM(aul_Words2)},
    {562, ObjTy, AI_C_TypeIdx_Text, PRM(aul_Words2) + 8},
    {563, ObjTy, I, PRM(ul_Last)},
    {564, ObjTy, I, PRM(ul_MaskB)},
};
#undef MSG
#undef PRM

const FieldDesc* s_apst_FieldByPos[AI_C_NumSections * 32];

bool InitHandlers()
{
    const AI_tdst_Link* k = AI_pst_LinkSection(AI_C_Section_Keywords);
    for (uint32_t i = 0; i < 128; i++)
        AI_gapfn_Keywords[i] = i < AI_ul_LinkSectionCount(AI_C_Section_Keywords) ? KeywordHandler(k[i].ul_Id) : Next;
    const AI_tdst_Link* f = AI_pst_LinkSection(AI_C_Section_Fields);
    for (uint32_t i = 0; i < AI_ul_LinkSectionCount(AI_C_Section_Fields); i++)
        for (const FieldDesc& d : s_ast_Fields)
            if (d.ul_Id == f[i].ul_Id)
                s_apst_FieldByPos[i] = &d;
    return true;
}
const bool s_b_Init = InitHandlers();
} // namespace

AI_tdpfn_NodeHandler AI_gapfn_Keywords[128];

AI_tdst_Node* AI_RunKeyword(AI_tdst_Node* node)
{
    (void)s_b_Init;
    return AI_gapfn_Keywords[static_cast<uint16_t>(node->w_Param) & 127](node);
}

AI_tdst_Node* AI_RunField(AI_tdst_Node* node)
{
    const uint32_t pos = static_cast<uint16_t>(node->w_Param);
    const FieldDesc* d =
        pos < sizeof s_apst_FieldByPos / sizeof s_apst_FieldByPos[0] ? s_apst_FieldByPos[pos] : nullptr;
    AI_tdst_TypedRef* top = AI_pst_TopTypedRef();
    if (!d || !top)
        return node + 1;
    const uint32_t size = AI_ul_TypeSize(d->w_Type);
    char* base = nullptr;
    uint32_t length = 0;
    if (d->w_On == ObjTy)
    {
        // The object's parameter record, when the value is a live object with one.
        OBJ_tdst_GameObject* o = LiveObject(Word(*top));
        if (o && (o->ul_IdentityFlags & OBJ_C_IdentityFlag_DesignStruct) && o->pst_Extended &&
            o->pst_Extended->pst_Design)
        {
            base = reinterpret_cast<char*>(o->pst_Extended->pst_Design.Get());
            length = sizeof(OBJ_tdst_ParamRecord);
        }
    }
    else if (top->w_Type == d->w_On)
    {
        base = top->p_Value.Get();
        length = AI_ul_TypeSize(d->w_On);
    }
    top->w_Type = d->w_Type;
    top->p_Value = AI_pc_CheckedPlace(base ? base + d->ul_Offset : nullptr, size, base, length);
    return node + 1;
}
