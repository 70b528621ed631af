// The network glider: a small flyer that cruises from node to node of a
// network, banks in its turns and flaps faster when it climbs.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_net.h"
#include "AIfunctions_obj.h"
#include "AItime.h"
#include "SornFlyerPrivate.h"

#include <algorithm>

namespace
{
// These accessors expect a local named v that holds the variable block. The extra comma appears
// when an index is passed.
#define GL_INT(name, ...) SM_Ref<int32_t>(v, Glider_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define GL_FLOAT(name, ...) SM_Ref<float>(v, Glider_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define GL_VEC(name, ...) SM_Ref<MATH_tdst_Vector>(v, Glider_Var(name) __VA_OPT__(, ) __VA_ARGS__)
#define GL_OBJ(name, ...) SM_Ref<Ptr32<OBJ_tdst_GameObject>>(v, Glider_Var(name) __VA_OPT__(, ) __VA_ARGS__)

// Just the top bit. It is written as unsigned and cast because the value does not fit a positive
// int32_t.
constexpr int32_t Started = static_cast<int32_t>(0x80000000u);

// The variable holds a 32-bit address as an integer, stored by fn_FlyerProcessOrder, so it is
// converted on each read.
WOR_tdst_Network* Network(char* v)
{
    return host::FromAddr32<WOR_tdst_Network>(static_cast<uint32_t>(GL_INT("mo_Network")));
}
} // namespace

// Starts no flight: that waits for order 550. The message box is added here because
// SornFlyer_Frame reads its orders from it.
int32_t SornFlyer_Start()
{
    FL_STATE();
    AI_OBJSetHidden(self, 0);
    AI_AISetExecOrder(self, 127);
    AI_MSGAddMessageBox(self);
    AI_DYNActivate(self);
    GL_INT("mi_FlyerFlags") |= Started;
    return AI_C_Code_CompiledEnd;
}

// Stores the position that SornFlyer_Fly and fn_FlyerSteer work from, then empties the message
// box. Messages of a type other than 2 are reported and dropped.
int32_t SornFlyer_Frame()
{
    FL_STATE();
    GL_VEC("mv_Pos") = SM_st_Pos(self);
    GL_VEC("mv_Sight") = SM_st_Sight(self);
    FL_StepTimeFactor(self, GL_FLOAT("mf_TimeFactor"), GL_INT("mi_FlyerFlags"), GL_FLOAT("mt_SlowStart"));
    while (AI_MSGGetCount(self) > 0)
    {
        // Copied by value, so the order does not depend on the popped entry staying in place.
        const AI_tdst_Message m = *AI_MSGPop(self);
        SM_Report("NetworkGlider : message", self);
        int32_t answer = 0;
        if (m.i_Type == 2)
            fn_FlyerProcessOrder(self, &answer, &m);
    }
    return AI_C_Code_CompiledEnd;
}

// Picks a new node within 5 units of the target, steers, banks by the turn just made and sets the
// animation. If no next node is found, the old node and target are kept.
int32_t SornFlyer_Fly()
{
    FL_STATE();
    if (SM_f_Length(SM_st_Sub(GL_VEC("mv_Pos"), GL_VEC("mv_Target"))) < 5.0f && Network(v))
        if (OBJ_tdst_GameObject* next = AI_NETChooseNextNode(self, Network(v), GL_OBJ("mo_Node"), 1, -1))
        {
            GL_OBJ("mo_Node") = next;
            MATH_tdst_Vector lo = {0, 0, 0}, hi = {0, 0, 0};
            AI_COLGetBVMin(next, &lo);
            AI_COLGetBVMax(next, &hi);
            GL_FLOAT("mf_NodeHeight") = AI_MATHRandomFloat(lo.z, hi.z);
            GL_VEC("mv_Target") = SM_st_Add(SM_st_Pos(next), {0, 0, GL_FLOAT("mf_NodeHeight")});
        }
    MATH_tdst_Vector& speed = GL_VEC("mv_Speed");
    // Gives a resting glider a direction, so that the steering and the turn angle have something
    // to work with in this same frame.
    if (SM_b_IsZero(speed))
        speed = {0, 0, 0.1f};
    GL_VEC("mv_PrevSpeed") = speed;
    MATH_tdst_Vector step = {0, 0, 0};
    const MATH_tdst_Vector target = GL_VEC("mv_Target");
    fn_FlyerSteer(self, &step, &target);
    speed = FL_st_ClampLength(SM_st_Add(speed, step), GL_FLOAT("mf_MinSpeed"), GL_FLOAT("mf_MaxSpeed"));
    AI_DYNSetSpeed(self, &speed);
    const MATH_tdst_Vector prev = GL_VEC("mv_PrevSpeed");
    float roll = 0.0f;
    if (!SM_b_IsZero(prev))
    {
        const MATH_tdst_Vector z = {0, 0, 1};
        // Ten times the turn angle of this frame, limited to 45 degrees either way. A turn of 0.02
        // radians gives a roll of 0.2; one of 0.1 would give 1.0 and is cut to 0.785.
        roll = std::clamp(10.0f * AI_MATHVecAngleSigned(&speed, &prev, &z), -0.785398f, 0.785398f);
    }
    // Eased toward the roll, so the glider leans in and out of a turn gradually.
    GL_FLOAT("mf_Bank") = FL_f_Lerp(GL_FLOAT("mf_Bank"), roll, SM_f_FrameTime() * 10.0f);
    MATH_tdst_Vector up = {0, 0, 1}, turned = up, axis = speed;
    AI_MATHVecRotateAxis(&up, &axis, GL_FLOAT("mf_Bank"), &turned);
    // Kept in a separate vector so that mv_Speed retains its length, which fn_FlyerAnimate needs
    // for the true vertical speed.
    const MATH_tdst_Vector sight = SM_st_Normalised(speed);
    if (!SM_b_IsZero(sight))
        AI_OBJSetSightAndUp(self, &sight, &turned);
    fn_FlyerAnimate(self);
    return AI_C_Code_CompiledEnd;
}

// Its orders: 550 shows it and starts the flight, 527 hides it and stops
// it; the answer is always 0.
void fn_FlyerProcessOrder(OBJ_tdst_GameObject* glider, int32_t* out, const AI_tdst_Message* m)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(glider);
    char* v = guard.Vars();
    if (!v || !m)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    if (m->i_Id == 550)
    {
        AI_OBJSetHidden(self, 0);
        // An order without an object leaves the network from an earlier order in use.
        if (OBJ_tdst_GameObject* spot = AI_ActorCodeToObject(m->pst_Object))
            GL_INT("mo_Network") = static_cast<int32_t>(host::Addr32(AI_NETGetObjectNetwork(spot)));
        // With no network the node becomes null and the old target stays, yet the flight routine
        // is still started.
        OBJ_tdst_GameObject* node = Network(v) ? AI_NETChooseNextNode(self, Network(v), nullptr, 1, -1) : nullptr;
        GL_OBJ("mo_Node") = node;
        if (node)
            GL_VEC("mv_Target") = SM_st_Pos(node);
        AI_ACTSetAction(self, 0);
        AI_AITrackSet(2, FL_Routine(Creature_C_Key_SornFlyer_Fly));
    }
    else if (m->i_Id == 527)
    {
        AI_OBJSetHidden(self, 1);
        AI_AITrackStop(2);
    }
}

void fn_FlyerSteer(OBJ_tdst_GameObject* glider, MATH_tdst_Vector* out, const MATH_tdst_Vector* target)
{
    *out = {0, 0, 0};
    SCR_tdst_ProcGuard guard(glider);
    char* v = guard.Vars();
    if (!v)
        return;
    // Measured from the position stored by SornFlyer_Frame, not read afresh from the object.
    MATH_tdst_Vector d = SM_st_Sub(*target, GL_VEC("mv_Pos"));
    const float l = SM_f_Length(d);
    // At 60 frames a second a target 2 units away gives a pull of 0.25, and one 0.1 away gives
    // 0.1.
    if (l > 0.25f)
        d = SM_st_Scale(d, 0.25f / l);
    *out = SM_st_Scale(d, SM_f_FrameTime() * 60.0f);
}

void fn_FlyerAnimate(OBJ_tdst_GameObject* glider)
{
    SCR_tdst_ProcGuard guard(glider);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* self = guard.pst_Object;
    const float vz = GL_VEC("mv_Speed").z;
    // Chosen as the main animation ends: a vertical speed of -4 gives action 2, -2 gives 1, and -1
    // or more gives 0.
    if (AI_ANIIsMainPlayerDone(self))
        AI_ACTSetAction(self, vz < -3.0f ? 2 : vz < -1.0f ? 1 : 0);
    if (AI_ACTGetCurrentAction(self) != 0)
        return;
    const float a = std::clamp(vz, -1.0f, 4.0f);
    float& rate = GL_FLOAT("mf_FlapRate");
    // The rate eases toward a value from 10 to 30: level flight aims at 14, a climb of 4 or more
    // at 30.
    rate = FL_f_Lerp(rate, 10.0f + 20.0f * (a + 1.0f) / 5.0f, SM_f_FrameTime() * 10.0f);
    AI_ACTSetPlayerFrequency(self, 0, rate);
}
