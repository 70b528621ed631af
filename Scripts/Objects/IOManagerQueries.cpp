// The IO manager's queries over other objects: breakables along a weapon's
// segment, switches among the linked objects, and the hero's grab line.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "IOManager.h"
#include "IOManagerPrivate.h"
#include "ObjectsPrivate.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cmath>
#include <cstring>

namespace
{
// Answers questions about other objects from the manager's tables and from the collision lines
// around an actor. Breakables and linked switches are found by walking the manager's arrays, and
// other objects' variables are read through IO_pc_ObjectVar, which checks the buffer size first.
// The grab search collects lines into one query slot of the actor, picks the best and leaves the
// grab point and direction in the manager's variables. The getters at the end read those variables
// back, so they mean something only after a search.
constexpr int32_t QuerySlot = 1;
constexpr int32_t MostLines = 10;
constexpr int32_t LineSegment = 1;
// Grabbed at a set distance from the line's first end, from any facing. The two flags below mean a
// grab at the middle, and they win when a line has both sorts.
constexpr int32_t LineAtOffset = 0x80;
constexpr int32_t LineMidA = 0x100;
constexpr int32_t LineMidB = 0x100000;

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Distance(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector d = Sub(a, b);
    return std::sqrt(Dot(d, d));
}
MATH_tdst_Vector Mid(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {0.5f * (a.x + b.x), 0.5f * (a.y + b.y), 0.5f * (a.z + b.z)};
}

// The six switch models the manager knows, in the order they are tried.
struct SwitchModel
{
    uint32_t ul_Model;
    void (*pfn_IsOn)(OBJ_tdst_GameObject*, int32_t*);
};
// An object is judged by the first entry whose model it has, so the order decides for an object
// with several of these models.
const SwitchModel g_Switches[] = {
    {0x640005ee, fn_bIsSwitchOnBit27}, {0x64000818, fn_bIsSwitchOnBit22},      {0x6400076d, fn_bIsSwitchOnBit21},
    {0x8a000006, fn_bIsSwitchOnBit2},  {0x640014da, fn_bIsSwitchOnBits12or13}, {0x8a000292, fn_bIsSwitchOnBit1},
};

struct Line
{
    MATH_tdst_Vector st_A, st_B, st_Direction;
    int32_t i_Flags;
    OBJ_tdst_GameObject* pst_Owner;
};

// Copies everything about line i out of the query slot, so that the chosen line can be kept while
// the loop reads the next ones. End 0 becomes st_A, the end that offsets are measured from.
Line ReadLine(OBJ_tdst_GameObject* actor, int32_t i)
{
    Line l{};
    AI_COLLineEvtGetEnd(actor, QuerySlot, i, 0, &l.st_A);
    AI_COLLineEvtGetEnd(actor, QuerySlot, i, 1, &l.st_B);
    AI_COLLineEvtGetDirection(actor, QuerySlot, i, &l.st_Direction);
    l.i_Flags = AI_COLLineEvtGetFlags(actor, QuerySlot, i);
    l.pst_Owner = AI_COLLineEvtGetObject(actor, QuerySlot, i);
    return l;
}

bool Grabbable(const Line& l, const MATH_tdst_Vector& sight)
{
    if (!(l.i_Flags & (LineAtOffset | LineMidA | LineMidB)))
        return false;
    // When the gate model cannot be resolved the owner is not asked, and the line is judged by its
    // flags and direction alone.
    AI_tdst_Model* gate = SCR_pst_ModelOfKey(IO_C_GrabGateModel);
    if (gate && l.pst_Owner && AI_AIHasModel(l.pst_Owner, gate))
    {
        // Starts at 0, so an owner that writes no answer refuses the grab.
        int32_t allowed = 0;
        fn_bIsGrabAllowed(l.pst_Owner, &allowed);
        if (allowed != 1)
            return false;
    }
    // A line grabbed anywhere must cross in front of the actor.
    const MATH_tdst_Vector back = {-l.st_Direction.x, -l.st_Direction.y, -l.st_Direction.z};
    // With unit vectors, 0.5 means that the actor looks within 60 degrees of straight against the
    // line's direction.
    return (l.i_Flags & LineAtOffset) || Dot(sight, back) > 0.5f;
}

void ClearGrab(char* v, OBJ_tdst_GameObject** out)
{
    // Wipes the result of an earlier search, so that the getters return zeros after a failed one
    // instead of an old grab.
    IO_Vec(v, IOVar("mv_GrabLineDirection")) = {0.0f, 0.0f, 0.0f};
    IO_Vec(v, IOVar("mv_GrabPoint")) = {0.0f, 0.0f, 0.0f};
    IO_Float(v, IOVar("mf_GrabLineLength")) = 0.0f;
    *out = nullptr;
}

// Bit b of the object's word at the offset (0 when it cannot be read).
int32_t Bit(OBJ_tdst_GameObject* object, uint32_t offset, uint32_t mask)
{
    int32_t word = 0;
    if (const char* p = IO_pc_ObjectVar(object, offset, 4))
        std::memcpy(&word, p, sizeof word);
    // The mask may hold several bits, and one of them is enough: 0x2000 under the mask 0x3000
    // gives 1.
    return (static_cast<uint32_t>(word) & mask) ? 1 : 0;
}
} // namespace

// Returns a pointer into the object's own variable buffer, good for the given number of bytes, or
// null when the object has no buffer or the range runs past its end. The sum is made in 64 bits
// because an offset such as 0xfffffffc plus 4 would wrap to 0 in 32 bits and pass the test.
char* IO_pc_ObjectVar(OBJ_tdst_GameObject* object, uint32_t offset, uint32_t bytes)
{
    AI_tdst_Instance* in = AI_ActorCodeToInstance(object);
    const AI_tdst_Vars* vars = in && in->pst_Model ? in->pst_Model->pst_Vars.Get() : nullptr;
    if (!vars || !in->pc_VarsBuffer || uint64_t(offset) + bytes > vars->ul_BufferSize)
        return nullptr;
    return in->pc_VarsBuffer.Get() + offset;
}

// This and the five readers below serve g_Switches. Each knows where its model keeps the state, so
// it must be called only on an object of that model; a word that cannot be read counts as off.
void fn_bIsSwitchOnBit27(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Bit(object, 36, 1u << 27);
}
void fn_bIsSwitchOnBit22(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Bit(object, 24, 1u << 22);
}
void fn_bIsSwitchOnBit21(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Bit(object, 48, 1u << 21);
}
void fn_bIsSwitchOnBit2(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Bit(object, 16, 1u << 2);
}
// On when either of the two bits is set.
void fn_bIsSwitchOnBits12or13(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Bit(object, 20, (1u << 12) | (1u << 13));
}
void fn_bIsSwitchOnBit1(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = Bit(object, 24, 1u << 1);
}

void fn_HitBreakablesOnSegment(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector* start, const MATH_tdst_Vector* end)
{
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    // A break may unregister the object: the count is read on every step.
    for (int32_t i = 0; i < IO_i_RegisteredCount(v); i++)
    {
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(IO_Obj(v, IOVar("mo_RegisteredObjects"), i).Get());
        if (!o || IO_Int(v, IOVar("mi_RegisteredKinds"), i) != IO_C_KindBreakable)
            continue;
        MATH_tdst_Vector p, c;
        AI_OBJGetPos(o, &p);
        // The distance is taken from the object's position to the nearest point of the segment, so
        // a segment that stops short of the object is measured from its end.
        AI_MATHClosestPointOnSegment(&p, start, end, &c);
        const float r = AI_COLGetBVRadius(o);
        const MATH_tdst_Vector d = Sub(c, p);
        // Compares squares, which widens the reach to about 1.095 times the bounding radius: a
        // radius of 2 gives 4.8, so a segment passing closer than about 2.19 breaks the object.
        if (1.2f * r * r > Dot(d, d))
            fn_BreakObject(o);
    }
}

void fn_bAnyLinkedSwitchOn(OBJ_tdst_GameObject* manager, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    for (int32_t i = 0; i < IO_C_LinkSlots; i++)
    {
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(IO_Obj(v, IOVar("mo_LinkedObjects"), i).Get());
        if (!o)
            continue;
        for (const SwitchModel& s : g_Switches)
        {
            // A model whose key does not resolve is passed over, as no match can be tested.
            AI_tdst_Model* model = SCR_pst_ModelOfKey(s.ul_Model);
            if (!model || !AI_AIHasModel(o, model))
                continue;
            int32_t on = 0;
            s.pfn_IsOn(o, &on);
            if (on)
            {
                *out = 1;
                return;
            }
            // The object's model is known and its switch is off, so the search goes on with the
            // next link slot.
            break;
        }
    }
}

// Searches in three steps: collect the lines in a box at the actor, choose the nearest grabbable
// one, then work out the grab point by the line's flags. The owner of the line goes to out, which
// stays null on failure. Once the manager's variables are reached, each failing path also goes
// through ClearGrab.
void fn_FindGrabLine(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out, OBJ_tdst_GameObject* actor,
                     float grabOffset)
{
    *out = nullptr;
    SCR_tdst_ProcGuard guard(manager);
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    if (!v)
        return;
    OBJ_tdst_GameObject* a = AI_ActorCodeToObject(actor);
    if (!a)
    {
        EmptyRoutine("AI Error: Invalid Actor");
        ClearGrab(v, out);
        return;
    }
    MATH_tdst_Vector P, S;
    AI_OBJGetPos(a, &P);
    AI_OBJGetSight(a, &S);
    MATH_tdst_Vector lo = {-0.3f, -1.0f, 0.8f}, hi = {0.3f, 0.0f, 1.2f};
    // Fills the query slot that the loop below reads, so it has to come first.
    if (AI_COLLineEvtFindInBox(a, QuerySlot, &lo, &hi) <= 0)
    {
        ClearGrab(v, out);
        return;
    }
    float best = 10000.0f;
    int32_t chosen = -1;
    Line m{};
    // Looks at ten lines at most, however many the query found.
    for (int32_t i = 0; i < MostLines && i < AI_COLLineEvtGetCount(a, QuerySlot); i++)
    {
        if (AI_COLLineEvtGetKind(a, QuerySlot, i) != LineSegment)
            continue;
        const Line l = ReadLine(a, i);
        if (!Grabbable(l, S))
            continue;
        MATH_tdst_Vector near;
        AI_MATHClosestPointOnSegment(&P, &l.st_A, &l.st_B, &near);
        const float A = Distance(P, near);
        // Lines whose distance differs from the best by 0.1 or more are settled by distance alone.
        // With a best of 0.50, a line at 0.45 is a near tie and goes on to the midpoint test,
        // while one at 0.35 wins outright.
        if (std::fabs(A - best) >= 0.1f)
        {
            if (A < best)
            {
                best = A;
                chosen = i;
                m = l;
            }
            continue;
        }
        // Two lines about as near: the nearer midpoint decides.
        const float mine = Distance(P, Mid(l.st_A, l.st_B));
        // After a win here, best holds the midpoint distance, and later lines are compared with
        // that. The test of chosen comes first because m holds no line until one has been chosen.
        if (chosen < 0 || mine < Distance(P, Mid(m.st_A, m.st_B)))
        {
            best = mine;
            chosen = i;
            m = l;
        }
    }
    if (chosen < 0)
    {
        ClearGrab(v, out);
        return;
    }
    const MATH_tdst_Vector D = m.st_Direction;
    if (m.i_Flags & (LineMidA | LineMidB))
    {
        const MATH_tdst_Vector mid = Mid(m.st_A, m.st_B);
        IO_Float(v, IOVar("mf_GrabLineLength")) = Distance(m.st_A, m.st_B);
        IO_Vec(v, IOVar("mv_GrabLineDirection")) = {-D.x, -D.y, -D.z};
        // The middle gives the place across the ground, but the height comes from the actor. A
        // middle of (4, 2, 3), an actor at height 1, D = (0, 1, 0) and an offset of 0.5 give (4,
        // 2.5, 1).
        IO_Vec(v, IOVar("mv_GrabPoint")) = {mid.x + grabOffset * D.x, mid.y + grabOffset * D.y, P.z + grabOffset * D.z};
        *out = m.pst_Owner;
        return;
    }
    // Grabbed at an offset from the first end.
    const float length = Distance(m.st_A, m.st_B);
    float h = 0.0f;
    fn_fGetGrabOffset(m.pst_Owner, &h);
    // A line of zero length has no direction; the zero vector avoids the division and leaves the
    // grab point at the first end.
    const MATH_tdst_Vector U = length > 0.0f
                                   ? MATH_tdst_Vector{(m.st_B.x - m.st_A.x) / length, (m.st_B.y - m.st_A.y) / length,
                                                      (m.st_B.z - m.st_A.z) / length}
                                   : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
    // With ends (0, 0, 1) and (4, 0, 1) and an offset of 1.2, the grab point is (1.2, 0, 1).
    const MATH_tdst_Vector grab = {m.st_A.x + h * U.x, m.st_A.y + h * U.y, m.st_A.z + h * U.z};
    const MATH_tdst_Vector V = {grab.x - P.x, grab.y - P.y, 0.0f};
    // An actor exactly above or below the grab point is on neither side of the line, so no
    // direction can be chosen and the grab is dropped.
    if (V.x == 0.0f && V.y == 0.0f)
    {
        ClearGrab(v, out);
        return;
    }
    IO_Vec(v, IOVar("mv_GrabPoint")) = grab;
    // Picks the sense of the direction that points back towards the actor. With D = (0, 1, 0) and
    // the grab point 2 ahead along y the product is 2, so (0, -1, 0) is stored.
    IO_Vec(v, IOVar("mv_GrabLineDirection")) = Dot(D, V) > 0.0f ? MATH_tdst_Vector{-D.x, -D.y, -D.z} : D;
    *out = m.pst_Owner;
}

// The owner's grab kind (its int at +104): kinds 0 to 2 are grabbed 1.2
// from the line's first end, any other 1.0.
void fn_fGetGrabOffset(OBJ_tdst_GameObject* object, float* out)
{
    // An owner whose kind cannot be read keeps -1, which is reported below as unknown and gets
    // 1.0.
    int32_t kind = -1;
    if (const char* p = IO_pc_ObjectVar(object, 104, 4))
        std::memcpy(&kind, p, sizeof kind);
    if (kind >= 0 && kind <= 2)
    {
        *out = 1.2f;
        return;
    }
    EmptyRoutine("IO : fn_fGetGrabOffset : unknown grab kind %d", kind);
    *out = 1.0f;
}

void fn_fGetGrabLineLength(OBJ_tdst_GameObject* manager, float* out)
{
    SCR_tdst_ProcGuard guard(manager);
    // Reads what is stored without a new search, and gives 0 when the manager's variables cannot
    // be reached.
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    *out = v ? IO_Float(v, IOVar("mf_GrabLineLength")) : 0.0f;
}

void fn_GetGrabPoint(OBJ_tdst_GameObject* manager, MATH_tdst_Vector* out)
{
    SCR_tdst_ProcGuard guard(manager);
    // Hands back a copy, so a later search does not change a point the caller already holds.
    char* v = IO_pc_ManagerVars(guard.pst_Instance);
    *out = v ? IO_Vec(v, IOVar("mv_GrabPoint")) : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}
