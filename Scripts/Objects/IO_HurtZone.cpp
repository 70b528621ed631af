// The hurt zone's model: switched by its messages, it hits the actors
// inside its volume every period while on, and keeps its state under its
// owner key.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "ActorManager.h"
#include "HurtZone.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "OwnerKeyState.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Keeps a zone that is on or off in mi_HurtOn and runs its hit rounds on track 2 while it is on.
// Start restores the saved flag and installs the tracks, Messages changes the flag through Switch,
// which starts or stops Pulse, and Pulse asks the actor manager to hit whoever is inside.
// mf_LastHurt is the clock between rounds. fn_BuildHurtMessage fills a hurt message from the
// zone's variables.
#define HZ_INT(v, name) (*SCR_pVar<int32_t>(v, HurtZoneVar(name)))
#define HZ_FLOAT(v, name) (*SCR_pVar<float>(v, HurtZoneVar(name)))

namespace
{
constexpr int32_t ExtFlagData = 0x1000;
constexpr int32_t TouchReport = 64;
// Bit 4 of the saved word: ZoneWords writes 16 for on, and ZoneApply reads it back as (16 >> 4) &
// 1 = 1. The two must change together.
constexpr int32_t WordOn = 16;

char* Vars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(HurtZone_Vars));
}

// A packed message: the type in the low half, the id in the high half; a
// value below 0x10000 names no id and matches any.
bool Matches(int32_t packed, const AI_tdst_Message& m)
{
    if (m.i_Type != (packed & 0xFFFF))
        return false;
    // 0x00CE0002 asks for type 2 with id 206, while 0x6E asks for type 110 with whatever id. The
    // unsigned casts keep a high half of 0x8000 or more from being sign-extended.
    return static_cast<uint32_t>(packed) < 0x10000u || m.i_Id == static_cast<int32_t>(static_cast<uint32_t>(packed) >> 16);
}

void ZoneWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = HZ_INT(v, "mi_HurtOn") ? WordOn : 0;
}

bool ZoneApply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& words)
{
    // Writes the flag only; Start looks at it after the load and sets the Pulse track itself.
    HZ_INT(v, "mi_HurtOn") = (words.i_Integer >> 4) & 1;
    return true;
}

constexpr IO_tdst_OwnerModel ZoneModel = {HurtZoneVar("mk_owner").ul_Offset, nullptr, ZoneWords, ZoneApply};

void Switch(char* v, bool on)
{
    // A repeated message changes nothing, so it does not set the Pulse track anew. Switching
    // leaves mf_LastHurt alone: a zone turned off and on within its period still waits out the
    // rest.
    if ((HZ_INT(v, "mi_HurtOn") != 0) == on)
        return;
    HZ_INT(v, "mi_HurtOn") = on ? 1 : 0;
    if (on)
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_HurtZone_Pulse));
    else
        AI_AITrackStop(2);
}
} // namespace

void fn_BuildHurtMessage(OBJ_tdst_GameObject* zone, AI_tdst_Message* out, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard guard(zone);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    char* v = Vars(self);
    // Cleared before the test below, so a zone without variables hands back a cleared message and
    // not the caller's leftovers.
    AI_MSGClear(self, out);
    if (!v)
        return;
    out->i_Type = 1;
    out->pst_Sender = self;
    out->pst_Object = self;
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    out->st_VectorA = at;
    const int32_t hurtInt = HZ_INT(v, "mi_HurtInt");
    // The integer's bits are copied unchanged into a float field, not converted, so a reader has
    // to copy them back into an integer.
    std::memcpy(&out->f_ValueA, &hurtInt, sizeof hurtInt);
    const int32_t shape = HZ_INT(v, "mi_HurtShape");
    // The shape sits above the low four bits: shape 2 gives 2 * 16 + 1 = 33. The packed shape
    // replaces this id just below; the cell shape keeps it.
    out->i_Id = shape * 16 + 1;
    out->i_Param = HZ_INT(v, "mi_HurtParam");
    if (shape == IO_C_HurtShapePacked)
        out->i_Id = HZ_INT(v, "mi_HurtStrengthBits") * 256 + IO_C_HurtPackedBase;
    else if (shape == IO_C_HurtShapeCells && actor)
    {
        // Cells are one local unit wide. An actor at local (2.7, -0.4) in a grid of 4 by 3 falls
        // in cell (2, 0), whose centre is (2.5, 0.5), taken at the top of the bounding volume.
        // Actors beyond the edges are clamped to the nearest cell.
        MATH_tdst_Vector p, d, local, top;
        AI_OBJGetPos(actor, &p);
        d = {p.x - at.x, p.y - at.y, p.z - at.z};
        AI_MATHVecWorldToLocal(self, &d, &local);
        // Cell counts come from data: a grid of none keeps cell 0.
        const int32_t ix = std::clamp(static_cast<int32_t>(std::trunc(local.x)), 0,
                                      std::max(HZ_INT(v, "mi_CellsX") - 1, 0));
        const int32_t iy = std::clamp(static_cast<int32_t>(std::trunc(local.y)), 0,
                                      std::max(HZ_INT(v, "mi_CellsY") - 1, 0));
        MATH_tdst_Vector bvMax;
        AI_COLGetBVMax(self, &bvMax);
        const MATH_tdst_Vector cell = {static_cast<float>(ix) + 0.5f, static_cast<float>(iy) + 0.5f, bvMax.z};
        AI_MATHVecLocalToWorld(self, &cell, &top);
        // The conversions were given an offset, so the zone's position subtracted above is added
        // back here.
        out->st_VectorA = {top.x + at.x, top.y + at.y, top.z + at.z};
    }
}

int32_t IO_HurtZone_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !Vars(self))
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    if (IO_i_OwnerKey(self, ZoneModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("IO_HurtZone : %s", IO_sz_OwnerKeyNotSet);
    if (!AI_OBJTestExtFlagsA(self, ExtFlagData))
        EmptyRoutine("IO_HurtZone : the extended flag 0x1000 is not set");
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HurtZone_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    if (HZ_INT(v, "mi_HurtShape") == 0)
        HZ_INT(v, "mi_HurtShape") = IO_C_HurtShapeDefault;
    // Loaded before the flag is tested: the saved state may differ from the data, and a zone saved
    // as off must not start its rounds.
    fn_LoadOwnerState(self, ZoneModel);
    if (HZ_INT(v, "mi_HurtOn"))
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_HurtZone_Pulse));
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_HurtZone_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HurtZone_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // With custom messages the standard on and off messages are ignored. A message that matches
    // both custom fields switches on, because that field is tested first.
    const bool custom = HZ_INT(v, "mi_CustomMessages") != 0;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        if (custom)
        {
            // A custom switch ends the frame's run: later messages wait.
            if (Matches(HZ_INT(v, "mi_OnMessage"), m))
            {
                Switch(v, true);
                return AI_C_Code_CompiledEnd;
            }
            if (Matches(HZ_INT(v, "mi_OffMessage"), m))
            {
                Switch(v, false);
                return AI_C_Code_CompiledEnd;
            }
        }
        else if (m.i_Type == 110 || (m.i_Type == 2 && m.i_Id == 206))
            Switch(v, true);
        else if (m.i_Type == 111 || (m.i_Type == 2 && m.i_Id == 207))
            Switch(v, false);
        if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveOwnerState(self, ZoneModel);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HurtZone_Pulse()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    const bool touch = hero && AI_COLHasReport(hero, TouchReport);
    const float now = AI_TIMEGetTime();
    float& last = HZ_FLOAT(v, "mf_LastHurt");
    const float period = HZ_FLOAT(v, "mf_HurtPeriod");
    // A last hit in the future means the clock has gone back. With last 500, now 20 and a period
    // of 2 it becomes 18, so the zone need not wait for the time to reach 500 again.
    if (last > now)
        last = now - period;
    if (!AI_TIMEIsElapsed(last, period))
        return AI_C_Code_CompiledEnd;
    // While the hero has the touch report, shapes other than cells go on only when
    // AI_AIEvery5Frames allows it. mf_LastHurt is not changed, so the round is merely put off.
    if (HZ_INT(v, "mi_HurtShape") != IO_C_HurtShapeCells && touch && !AI_AIEvery5Frames(self))
        return AI_C_Code_CompiledEnd;
    int32_t hit = 0;
    fn_HitActorsInVolume(SCR_pst_ObjectOfKey(Actor_C_ManagerKey), &hit, self);
    // A round that finds nobody keeps the clock: the next actor in is hit at once.
    if (hit > 0)
        last = now;
    return AI_C_Code_CompiledEnd;
}

int32_t IO_HurtZone_SaveEntry()
{
    fn_SaveOwnerState(AI_gpst_CurrentGameObject, ZoneModel);
    return AI_C_Code_CompiledEnd;
}
