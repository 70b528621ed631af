// The path rider (IO_PathRider): an object that follows the nodes of a
// network as a chain of quadratic curves, each through three nodes, facing
// its direction of travel, and tells two objects when the path ends. It
// keeps nothing across loads: after one it starts again at the first node.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "IOManager.h"
#include "IOModelsPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsProcs.h"
#include "SCRguard.h"
#include "ScriptedMoverVars.h"
#include "WORlists.h"

#include <cmath>
#include <string_view>

namespace
{
// Moves a rider along a network by advancing a curve parameter held in its script variables
// together with the three nodes and points of the current curve. IO_PathRider_Init marks the path
// as not started, and IO_PathRider_Start then puts IO_PathRider_Run on track 0 and registers the
// rider with the manager. Movement goes through fn_MoveAlongPath, which builds the first curve on
// demand, steps along it and fetches the next one. A curve is marked as finished by making
// mo_NodeStart equal to mo_NodeMid.
constexpr IO_tdst_Model<sizeof Rider_Vars / sizeof Rider_Vars[0]> Model{Rider_Vars};
constexpr int32_t MsgSave = 7, SaveId = 1, RemoveId = 5;
constexpr int32_t RiderKind = 14, FirstLink = 0;
// cos 30 degrees: a move further off the rider's axis does nothing.
constexpr float OnAxis = 0.866025f;

const SCR_tdst_Var& RV(std::string_view name)
{
    return SCR_Var(Rider_Vars, name);
}

int32_t& I(char* v, std::string_view name)
{
    return IO_I(v, RV(name));
}

MATH_tdst_Vector& Vec(char* v, std::string_view name)
{
    return IO_V(v, RV(name));
}

Ptr32<OBJ_tdst_GameObject>& Node(char* v, std::string_view name)
{
    return IO_O(v, RV(name));
}

// The variable holds a 32-bit address as an integer, which has to be turned into a host pointer
// before use; callers test the result for null.
WOR_tdst_Network* Network(char* v)
{
    return host::FromAddr32<WOR_tdst_Network>(static_cast<uint32_t>(I(v, "mo_Network")));
}

// A null node gives null, so the calls can be chained past the end of the network without a test
// in between.
OBJ_tdst_GameObject* Next(OBJ_tdst_GameObject* rider, char* v, OBJ_tdst_GameObject* node)
{
    return node ? AI_NETChooseNextNode(rider, Network(v), node, FirstLink, 0) : nullptr;
}

MATH_tdst_Vector Pos(OBJ_tdst_GameObject* o)
{
    MATH_tdst_Vector p = {0.0f, 0.0f, 0.0f};
    if (o)
        AI_OBJGetPos(o, &p);
    return p;
}

MATH_tdst_Vector Sub(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(const MATH_tdst_Vector& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// Sight along the direction, up z.
void Face(OBJ_tdst_GameObject* rider, const MATH_tdst_Vector& direction)
{
    // The direction must not be zero, since it is normalised here; fn_MoveAlongPath checks its
    // travel before calling.
    MATH_tdst_Vector sight;
    const MATH_tdst_Vector up = {0.0f, 0.0f, 1.0f};
    AI_MATHVecNormalize(&direction, &sight);
    AI_OBJSetUpAndSight(rider, &sight, &up);
}

// The first curve: the network's first node and the two after it. False
// when the network gives no first curve.
bool StartPath(OBJ_tdst_GameObject* rider, char* v)
{
    OBJ_tdst_GameObject* s = Network(v) ? AI_NETGetFirstNode(Network(v)) : nullptr;
    OBJ_tdst_GameObject* m = Next(rider, v, s);
    // Two nodes are enough for a path. mi_PathStart is cleared after this test, so a failed start
    // is tried again at the next move.
    if (!s || !m)
        return false;
    OBJ_tdst_GameObject* e = Next(rider, v, m);
    I(v, "mi_PathStart") = 0;
    Node(v, "mo_NodeStart") = s;
    Node(v, "mo_NodeMid") = m;
    Node(v, "mo_NodeEnd") = e;
    Vec(v, "mv_PointStart") = Pos(s);
    Vec(v, "mv_PointMid") = Pos(m);
    // With no third node the curve ends at its middle node, so the rider still reaches the last
    // one.
    Vec(v, "mv_PointEnd") = e ? Pos(e) : Pos(m);
    const MATH_tdst_Vector at = Pos(s);
    AI_OBJSetPos(rider, &at);
    Face(rider, Sub(Pos(m), Pos(s)));
    return true;
}

// The next curve once the last one is complete; false at the path's end.
bool NextCurve(OBJ_tdst_GameObject* rider, char* v)
{
    // Curves share their end node, so the path advances two nodes at a time. On a plain line A B C
    // D the curves are A-B-C and then C-D with D as both middle and end; mo_NodeEnd is then null
    // and the next call answers false.
    OBJ_tdst_GameObject* s = Node(v, "mo_NodeEnd").Get();
    OBJ_tdst_GameObject* m = Next(rider, v, s);
    Node(v, "mo_NodeStart") = s;
    Node(v, "mo_NodeMid") = m;
    if (!s || !m)
        return false;
    OBJ_tdst_GameObject* e = Next(rider, v, m);
    Node(v, "mo_NodeEnd") = e;
    // The new curve starts from the stored end point, not from the node's present position, so the
    // rider doesn't jump if that node has moved.
    Vec(v, "mv_PointStart") = Vec(v, "mv_PointEnd");
    Vec(v, "mv_PointMid") = Pos(m);
    Vec(v, "mv_PointEnd") = e ? Pos(e) : Vec(v, "mv_PointMid");
    return true;
}

// The answer is 0 on every path through here, so Start leaves mi_PathEnded at 0. The owner key
// just decides whether a trace is written.
void fn_LoadOwnerState(OBJ_tdst_GameObject* rider, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(rider);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (v && I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("IO_PathRider : %s", IO_sz_OwnerKeyNotSetTrapeze);
}

// Stores nothing: the save message leads to a trace at most.
void fn_SaveOwnerState(OBJ_tdst_GameObject* rider)
{
    SCR_tdst_ProcGuard guard(rider);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (v && I(v, "mk_owner") == IO_C_NoOwnerKey)
        EmptyRoutine("IO_PathRider : The Direction & Current Stack Size is NOT Saved");
}
} // namespace

void fn_StoreRiderBones(OBJ_tdst_GameObject* rider)
{
    SCR_tdst_ProcGuard guard(rider);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v)
        return;
    Node(v, "mo_Bone1") = AI_ACTGetBone(guard.pst_Object, 1);
    Node(v, "mo_Bone2") = AI_ACTGetBone(guard.pst_Object, 2);
}

// Sends the end to the two notify objects, skipping those that don't resolve. mi_EndAsSender is
// passed on unchanged to IO_SendEnd.
void fn_NotifyPathEnd(OBJ_tdst_GameObject* rider)
{
    SCR_tdst_ProcGuard guard(rider);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v)
        return;
    const bool asSender = I(v, "mi_EndAsSender") != 0;
    for (std::string_view name : {"mo_EndNotify1", "mo_EndNotify2"})
    {
        if (OBJ_tdst_GameObject* notify = AI_ActorCodeToObject(Node(v, name).Get()))
            IO_SendEnd(notify, guard.pst_Object, asSender);
    }
}

// Sets moved to 1 for a zero move or a step taken, and leaves it 0 when the move is refused or the
// path has ended. The zero move is tested before the ended flag, so it answers 1 even after the
// end.
void fn_MoveAlongPath(OBJ_tdst_GameObject* rider, int32_t* moved, const MATH_tdst_Vector* move)
{
    *moved = 0;
    SCR_tdst_ProcGuard guard(rider);
    char* v = guard ? Model.Vars(guard.pst_Object) : nullptr;
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    // Without a first curve there is nothing to ride yet.
    if (I(v, "mi_PathStart") && !StartPath(self, v))
        return;
    if (move->x == 0.0f && move->y == 0.0f && move->z == 0.0f)
    {
        *moved = 1;
        return;
    }
    if (I(v, "mi_PathEnded"))
        return;
    MATH_tdst_Vector direction, sight;
    AI_MATHVecNormalize(move, &direction);
    AI_OBJGetSight(self, &sight);
    // The dot product of two unit vectors is the cosine between them. Its absolute value is
    // tested, so moves both along and against the sight pass, while one at 45 degrees (0.707) is
    // refused.
    const float d = direction.x * sight.x + direction.y * sight.y + direction.z * sight.z;
    if (std::fabs(d) < OnAxis)
        return;
    // Equal nodes mean that the previous step finished its curve. The next curve is looked for
    // now, so the end is announced on the first accepted move after arrival, not on arrival.
    if (Node(v, "mo_NodeStart").Get() == Node(v, "mo_NodeMid").Get() && !NextCurve(self, v))
    {
        fn_NotifyPathEnd(self);
        // The flag keeps later moves from asking for another curve and notifying twice.
        I(v, "mi_PathEnded") = 1;
        AI_AITrackStop(2);
        AI_AITrackStop(0);
        return;
    }
    float& t = IO_F(v, RV("mf_CurveT"));
    // The step is measured against the straight chord, not the curve's length: a move of 0.1 on a
    // chord of 4 changes t by 0.025. A bent curve is therefore covered faster than the move's
    // length suggests. The sign of -d makes a move against the sight raise t and one along it
    // lower t.
    const float chord = Length(Sub(Vec(v, "mv_PointEnd"), Vec(v, "mv_PointStart")));
    // A curve whose ends meet is passed at once.
    t = chord > 0.0f ? t + Length(*move) / chord * AI_MATHSignF(-d) : 1.0f;
    // What overshoots the end is dropped, not carried into the next curve: 0.98 + 0.05 becomes 1.
    t = t > 1.0f ? 1.0f : t;
    MATH_tdst_Vector p;
    fn_GetBezierPoint(self, &p, t, &Vec(v, "mv_PointStart"), &Vec(v, "mv_PointMid"), &Vec(v, "mv_PointEnd"));
    // The old position has to be read before the new one is set, because the facing comes from the
    // difference between them.
    const MATH_tdst_Vector previous = Pos(self);
    AI_OBJSetPos(self, &p);
    const MATH_tdst_Vector travel = Sub(p, previous);
    if (travel.x != 0.0f || travel.y != 0.0f || travel.z != 0.0f)
        Face(self, travel);
    if (t >= 1.0f)
    {
        // Sets the finished mark that the next move tests, and t restarts at 0 for the curve to
        // come.
        Node(v, "mo_NodeStart") = Node(v, "mo_NodeMid").Get();
        t = 0.0f;
    }
    *moved = 1;
}

int32_t IO_PathRider_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    I(v, "mi_PathEnded") = 0;
    // The first curve isn't built here but at the first call of fn_MoveAlongPath that finds a
    // usable network.
    I(v, "mi_PathStart") = 1;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PathRider_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    int32_t ended = 0;
    fn_LoadOwnerState(self, &ended);
    I(v, "mi_PathEnded") = ended;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_PathRider_Run));
    // The lack of a network is just traced. The rider stays registered, and its moves do nothing
    // until StartPath succeeds.
    if (!Network(v))
        EmptyRoutine("IO_PathRider_Start : no network to follow");
    fn_StoreRiderBones(self);
    // Only a manager in the world can hold the rider; it leaves at removal.
    if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
        fn_RegisterObject(manager, RiderKind, self);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PathRider_Run()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Model.Vars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    if (I(v, "mi_SelfPropelled"))
    {
        // The move's length equals the frame time along the rider's own y axis, which is one unit
        // of length per unit of time.
        const MATH_tdst_Vector local = {0.0f, AI_TIMEGetObjectFrameTime(), 0.0f};
        MATH_tdst_Vector move;
        AI_MATHVecLocalToWorld(self, &local, &move);
        int32_t moved = 0;
        fn_MoveAlongPath(self, &moved, &move);
    }
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is copied, so the tests below don't depend on the box's storage.
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (m.i_Type == MsgSave && m.i_Id == SaveId)
            fn_SaveOwnerState(self);
        else if (m.i_Type == MsgSave && m.i_Id == RemoveId)
        {
            EmptyRoutine("IO_PathRider_Run : message 7 id 5");
            // The kind has to match the one given to fn_RegisterObject in Start.
            if (OBJ_tdst_GameObject* manager = IO_pst_PresentManager())
                fn_UnregisterObject(manager, RiderKind, self);
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_PathRider_Wheels()
{
    return AI_C_Code_CompiledEnd;
}
