// Orders of the combat manager to its attackers: the navigation order an
// attacker hands to its own navigation, and clearing space around the point
// where a main actor is about to move.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "CombatPrivate.h"
#include "EnemyModels.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Byte offset of the mode within a node's variables, read by fn_iGetCameraMode.
constexpr uint32_t ModeOffset = 12;
constexpr int32_t AreaMode = 2;
constexpr float FarSearch = 999999.875f;
constexpr uint32_t MaxCollected = 10;
constexpr float QuarterTurn = 0.785398f;
constexpr float Diagonal = 0.707107f;
constexpr int32_t ClosedBit = 0x20;
constexpr int32_t NoWalkBits = 0x08 | 0x10;

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p{};
    AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MATH_tdst_Vector Add(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// The vector flattened (z 0) and scaled to the length; zero stays zero.
MATH_tdst_Vector FlatTo(MATH_tdst_Vector v, float length)
{
    v.z = 0.0f;
    const float n = std::sqrt(v.x * v.x + v.y * v.y);
    return n > 0.0f ? MATH_tdst_Vector{v.x * length / n, v.y * length / n, 0.0f} : MATH_tdst_Vector{};
}

// Squared distance, to be compared with a squared radius; it spares the root.
float Dist2(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    const MATH_tdst_Vector d = Sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

AI_tdst_Message Order(int32_t code)
{
    AI_tdst_Message m{};
    m.i_Type = Combat_C_OrderType;
    m.i_Id = code;
    m.f_ValueA = AI_TIMEGetTime();
    return m;
}

// The model is tested before the mode, because the fixed offset means something only in the
// variables of that model.
bool IsAreaNode(OBJ_tdst_GameObject* node)
{
    AI_tdst_Model* nodes = SCR_pst_ModelOfKey(Combat_C_NavNodeModel);
    return nodes && AI_AIHasModel(node, nodes) && fn_iGetCameraMode(node) == AreaMode;
}

// An area node gives a point within its area and stays the sender; another node gives the position
// of the next node, which becomes the sender. With no next node the result is a zeroed message.
AI_tdst_Message GoTo(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor, OBJ_tdst_GameObject* node)
{
    if (!node)
        EmptyRoutine("AI Error: Navigation Node is NULL. What is the root node?");
    const MATH_tdst_Vector at = Pos(actor);
    AI_tdst_Message m = Order(Combat_C_OrderGoTo);
    m.st_VectorB = {1.0f, 0.0f, 0.0f};
    if (node && IsAreaNode(node))
    {
        m.st_VectorA = fn_PickPointInNodeArea(node, &at);
        // The zero vector is the mark for no position. It is only reported, and the order is still
        // returned with it.
        if (m.st_VectorA.x == 0.0f && m.st_VectorA.y == 0.0f && m.st_VectorA.z == 0.0f)
            EmptyRoutine("AI Error: Cannot find a good Position in the radius for the actor %p",
                         static_cast<void*>(actor));
        m.pst_Sender = node;
        return m;
    }
    OBJ_tdst_GameObject* next = fn_FindNextNode(manager, actor, node, &at);
    if (!next)
    {
        EmptyRoutine("AI Error: Cannot find a good node to use %p", static_cast<void*>(actor));
        return {};
    }
    // Happens when fn_NextNetworkNode holds the actor at a stop link; the order then names the
    // node it started from.
    if (next == node)
        EmptyRoutine("AI Error: Cannot be the same object. we are already there. Looping...");
    m.st_VectorA = Pos(next);
    m.pst_Sender = next;
    return m;
}

// Applies the same cost bits as a grid walk, with the answer turned round, but does not ask
// whether the point is on the grid.
bool Blocked(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector& at)
{
    const int32_t cost = AI_GRIDGetCellCost(manager, &at);
    return (cost & ClosedBit) || (cost & NoWalkBits) == NoWalkBits;
}

MATH_tdst_Vector Snapped(OBJ_tdst_GameObject* manager, const MATH_tdst_Vector& at)
{
    // Starts as the point itself, so a snap that writes nothing leaves the point unchanged.
    MATH_tdst_Vector centre = at;
    AI_GRIDSnapToCellCenter(manager, &at, &centre);
    return centre;
}

// The free spot for a holder at V, making room at P for the main actor at
// M; with no grid the spot on the circle is taken as it is.
MATH_tdst_Vector SpotFor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* holder, const MATH_tdst_Vector& p,
                         const MATH_tdst_Vector& m, float radius, bool grid)
{
    const MATH_tdst_Vector v = Pos(holder);
    MATH_tdst_Vector e = Sub(p, m);
    e.z = 0.0f;
    // Adds the holder's own side of P to the main actor's way from M to P, then scales back to the
    // circle. With P (0, 0), M (-2, 0), V (0, 1) and radius 3, (0, 3) plus (2, 0) is (2, 3), which
    // becomes about (1.66, 2.50).
    const MATH_tdst_Vector f = FlatTo(Add(FlatTo(Sub(v, p), radius), e), radius);
    const MATH_tdst_Vector t = Add(p, f);
    if (!grid)
        return {t.x, t.y, p.z};
    const MATH_tdst_Vector r = Sub(t, v);
    MATH_tdst_Vector s{};
    AI_OBJGetSight(holder, &s);
    // The sign of c tells on which side of the holder's sight the way to T lies, and d tells
    // whether it leads forwards or back. Together they choose the axis of the sidestep.
    const float c = s.x * r.y - s.y * r.x;
    const float d = s.x * r.x + s.y * r.y + s.z * r.z;
    MATH_tdst_Vector local{};
    AI_MATHVecWorldToLocal(holder, &t, &local);
    MATH_tdst_Vector axis{};
    bool testT = true;
    if (c >= -QuarterTurn && c <= QuarterTurn && d > Diagonal)
        axis = local.x >= 0.0f ? MATH_tdst_Vector{1, 0, 0} : MATH_tdst_Vector{-1, 0, 0};
    else if (c >= QuarterTurn && d >= -Diagonal && d <= Diagonal)
        axis = local.y >= 0.0f ? MATH_tdst_Vector{1, 0, 0} : MATH_tdst_Vector{0, -1, 0};
    else if (c <= -QuarterTurn && d >= -Diagonal && d <= Diagonal)
        axis = local.x >= 0.0f ? MATH_tdst_Vector{-1, 0, 0} : MATH_tdst_Vector{0, -1, 0};
    else
    {
        // In this last case T itself is not tried and the holder is sent straight to a sidestep.
        testT = false;
        axis = local.x > 0.0f ? MATH_tdst_Vector{-1, 0, 0} : MATH_tdst_Vector{1, 0, 0};
    }
    MATH_tdst_Vector spot{};
    if (testT && !Blocked(manager, t))
        spot = Snapped(manager, t);
    else
    {
        // The axis is in the holder's own frame and has to be turned into world space before it is
        // added to T.
        MATH_tdst_Vector step{};
        AI_MATHVecLocalToWorld(holder, &axis, &step);
        MATH_tdst_Vector side = Add(t, step);
        if (Blocked(manager, side))
        {
            EmptyRoutine("AI Debug: No place Available to move the actor to");
            // The opposite side is taken without a test of its cell, so a spot is returned in
            // every case.
            side = Sub(t, step);
        }
        spot = Snapped(manager, side);
    }
    // Snapping may change the height; the spot is put back on the level of the point being
    // cleared.
    spot.z = p.z;
    return spot;
}
} // namespace

// Despite its name, IsAreaNode uses it to read the mode of a navigation node. The bytes are copied
// from a fixed offset, so the object must be of a model with that layout. Unreachable variables
// give 0.
int32_t fn_iGetCameraMode(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard g(object);
    int32_t mode = 0;
    if (g && g.Vars())
        std::memcpy(&mode, g.Vars() + ModeOffset, sizeof mode);
    return mode;
}

// Kind 1 searches mo_TargetList and kind 2 mo_AttackerList. The asking actor may be in the list
// itself and is passed over, as its distance of 0 would win every time.
OBJ_tdst_GameObject* fn_FindNearestCombatActor(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                               int32_t kind, float maxDistance)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(actor);
    if (!g || !self || (kind != 1 && kind != 2))
        return nullptr;
    const SCR_tdst_Var& list = kind == 1 ? CombatVar("mo_TargetList") : CombatVar("mo_AttackerList");
    OBJ_tdst_GameObject* best = nullptr;
    float bestDistance = FarSearch;
    for (uint32_t i = 0; i < list.ul_Elements; i++)
    {
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(Combat_Ref<Ptr32<OBJ_tdst_GameObject>>(g.Vars(), list, i));
        if (!Combat_b_Active(o) || o == self)
            continue;
        const float d = Combat_f_Distance(o, self);
        if (d < maxDistance && d < bestDistance)
        {
            best = o;
            bestDistance = d;
        }
    }
    return best;
}

// Turns an order code into a message but does not send it. An inactive actor, an unknown code or a
// failed search for a node gives a zeroed message, so the caller should look at i_Type before
// using it.
AI_tdst_Message fn_MakeNavigationOrder(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* actor,
                                       OBJ_tdst_GameObject* node, int32_t i_Kind, int32_t i_Order, float f_MaxDistance)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* self = AI_ActorCodeToObject(actor);
    if (!g || !Combat_b_Active(self))
        return {};
    switch (i_Order)
    {
    case Combat_C_OrderGoTo:
        return GoTo(manager, self, node);
    case Combat_C_Order2:
        return Order(Combat_C_Order2);
    case Combat_C_OrderAttack:
        // With nobody in range, or a kind other than 1 and 2, the attack becomes a move order to
        // the node.
        if (OBJ_tdst_GameObject* target = fn_FindNearestCombatActor(manager, self, i_Kind, f_MaxDistance))
            return fn_MakeOrderMessage(manager, target);
        return GoTo(manager, self, node);
    case Combat_C_Order7:
        return Order(Combat_C_Order7);
    default:
        EmptyRoutine("AI Error: Invalid Order");
        return {};
    }
}

AI_tdst_Message fn_MakeOrderMessage(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    AI_tdst_Message m = Order(Combat_C_OrderAttack);
    m.pst_Object = actor;
    return m;
}

// Both vectors are read without a test and must not be null.
void fn_SendMoveAwayOrder(OBJ_tdst_GameObject* attacker, const MATH_tdst_Vector* spot,
                          const MATH_tdst_Vector* direction)
{
    AI_tdst_Message m = SCR_st_Message(Combat_C_Msg_MoveAway);
    m.st_VectorA = *spot;
    m.st_VectorB = *direction;
    AI_MSGSend(attacker, &m);
}

// Works in three passes: collect the holders of this main actor's ring that stand too close, find
// a spot for each, then send the orders. An actor that is not a main actor has no ring, and
// nothing happens.
void fn_ClearSpaceAroundPoint(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* mainActor,
                              const MATH_tdst_Vector* v_Point, float radius, OBJ_tdst_GameObject* excluded)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* owner = AI_ActorCodeToObject(mainActor);
    if (!g || !owner || !v_Point)
        return;
    char* v = g.Vars();
    const bool grid = AI_GRIDGetGridCount(manager) > 0;
    const MATH_tdst_Vector m = Pos(owner);
    const int32_t index = Combat_i_MainActorIndex(v, owner);
    if (index < 0)
        return;
    OBJ_tdst_GameObject* skip = AI_ActorCodeToObject(CMB_OBJ(v, "mo_SkipActor"));
    OBJ_tdst_GameObject* left = AI_ActorCodeToObject(excluded);
    std::vector<OBJ_tdst_GameObject*> close;
    // Capped at the ring size, so that a higher counter cannot lead past this main actor's slots.
    const int32_t count = std::min(CMB_INT(v, "mi_NbAttackers", static_cast<uint32_t>(index)), Combat_C_SlotsPerRing);
    for (int32_t j = 0; j < count; j++)
    {
        OBJ_tdst_GameObject* h = AI_ActorCodeToObject(CMB_OBJ(v, "mo_Attacker", Combat_ul_Slot(j, index)));
        // Strictly inside the radius counts: with a radius of 3, a holder at 2.9 (8.41 against 9)
        // is moved and one at exactly 3 stays.
        if (!h || h == skip || h == left || !Combat_b_Active(h) || Dist2(Pos(h), *v_Point) >= radius * radius)
            continue;
        // From the eleventh holder on, each is reported and left where it is.
        if (close.size() >= MaxCollected)
        {
            EmptyRoutine("AI Error: Bust of the array of actor. Too many are bunch together");
            continue;
        }
        close.push_back(h);
    }
    std::vector<MATH_tdst_Vector> spots;
    // All spots are found before the first order goes out, so they rest on positions read before
    // any attacker was told to move. The two vectors share their index.
    for (OBJ_tdst_GameObject* h : close)
        spots.push_back(SpotFor(manager, h, *v_Point, m, radius, grid));
    for (size_t i = 0; i < close.size(); i++)
    {
        // Points from the new spot back to the cleared point, not along the way the attacker has
        // to go.
        const MATH_tdst_Vector away = Sub(*v_Point, spots[i]);
        MATH_tdst_Vector direction{};
        AI_MATHVecNormalize(&away, &direction);
        fn_SendMoveAwayOrder(close[i], &spots[i], &direction);
    }
}
