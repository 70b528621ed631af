// The breakable prop's model: its init, message handler, debris track,
// rewind sync, removal and save entry, and the break that the IO manager's
// segment test and the hero call through fn_BreakObject.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_col.h"
#include "AIfunctions_dyn.h"
#include "AIfunctions_grid.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "AItime.h"
#include "BreakableProp.h"
#include "IOManager.h"
#include "IOManagerPrivate.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "ObjectsProcs.h"
#include "OwnerKeyState.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <cstring>

namespace
{
constexpr int32_t ExtFlagMessages = 0x4000;
constexpr int32_t ExtFlagExpected = 0x1000;
constexpr int32_t DynFlagBroken = 0x40000;
constexpr int32_t BlockedCell = 32;
constexpr int32_t SoundGroupEffects = 2;
constexpr int32_t AllBits = -1;
// A squared distance, compared with the unrooted result of HeroSqrDistance.
constexpr float PulseRange2 = 9.0f;
constexpr float DebrisSeconds = 3.0f;
constexpr uint32_t HeroKey = 0xcc000431;

char* PropVars(OBJ_tdst_GameObject* prop)
{
    return IO_pc_ObjectVar(prop, 0, SCR_ul_VarsEnd(BreakableProp_Vars));
}
float& Float(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<float>(v, row);
}
int32_t& Int(char* v, const SCR_tdst_Var& row)
{
    return *SCR_pVar<int32_t>(v, row);
}

OBJ_tdst_GameObject* Manager()
{
    return SCR_pst_ObjectOfKey(IO_C_ManagerKey);
}

// The parameter B and break sound of each size class 0-7; 8-11 repeat 0-3.
struct SizeClass
{
    float f_ParamB;
    uint32_t ul_Sound;
};
constexpr SizeClass g_Classes[] = {
    {10.0f, IO_C_PropSoundSmall},  {50.0f, IO_C_PropSoundSmall}, {200.0f, IO_C_PropSoundSmall},
    {1000.0f, IO_C_PropSoundSmall}, {10.0f, IO_C_PropSoundLarge}, {50.0f, IO_C_PropSoundLarge},
    {200.0f, IO_C_PropSoundLarge},  {1000.0f, IO_C_PropSoundLarge},
};

// An unknown class is logged and gets the small sound, and its parameter B keeps the value it had;
// parameters A and C are set in either case.
void ApplySizeClass(char* v)
{
    const int32_t c = Int(v, PropVar("mi_SizeClass"));
    uint32_t sound = IO_C_PropSoundSmall;
    if (c >= 0 && c <= 11)
    {
        // Classes 8-11 wrap onto the first four rows: class 9 reads row 1, which gives 50 and the
        // small sound.
        const SizeClass& row = g_Classes[c < 8 ? c : c - 8];
        Float(v, PropVar("mf_ClassParamB")) = row.f_ParamB;
        sound = row.ul_Sound;
    }
    else
        EmptyRoutine("IO_BreakableProp : size class %d is not one of 0-11", c);
    std::memcpy(SCR_pVar<uint32_t>(v, PropVar("mk_BreakSound")), &sound, sizeof sound);
    Float(v, PropVar("mf_ClassParamA")) = 4.0f;
    Float(v, PropVar("mf_ClassParamC")) = 20.0f;
}

float HeroSqrDistance(OBJ_tdst_GameObject* prop)
{
    OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(HeroKey);
    // With no hero the result is exactly the limit, and the strict comparison in Break then gives
    // no pulse.
    if (!hero)
        return PulseRange2;
    MATH_tdst_Vector a, b;
    AI_OBJGetPos(hero, &a);
    AI_OBJGetPos(prop, &b);
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The break: collision off and cell freed, the pulse when asked and the
// hero is within 3 m, the dissolve, the sound and the debris track.
void Break(OBJ_tdst_GameObject* prop, char* v, bool pulse, float duration, float intensity)
{
    // Comes first because it stamps mf_BrokenTime, which makes Intact false and so keeps later
    // blows from breaking the prop again.
    fn_SetBroken(prop);
    fn_FreeGridCell(prop);
    if (pulse && HeroSqrDistance(prop) < PulseRange2)
        fn_AddVibrationRequest(SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey), 1, duration, intensity, intensity);
    AI_MDFTextureDissolveTrigger(prop, 0, 0);
    uint32_t sound;
    std::memcpy(&sound, SCR_pVar<uint32_t>(v, PropVar("mk_BreakSound")), sizeof sound);
    AI_SNDPlay(prop, SoundGroupEffects, sound);
    AI_AITrackSet(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_BreakableProp_Debris));
}

// Only whether the prop is broken is saved, not when.
void PropWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = Float(v, PropVar("mf_BrokenTime")) != 0.0f ? 1 : 0;
}

// A prop saved as broken is hidden at once, with no dissolve, sound or debris track. Its broken
// time becomes the time of the load.
bool PropApply(OBJ_tdst_GameObject* prop, char*, const IO_tdst_OwnerWords& words)
{
    if (words.i_Integer != 0)
    {
        fn_SetBroken(prop);
        AI_OBJSetHidden(prop, 1);
    }
    return true;
}

constexpr IO_tdst_OwnerModel PropModel = {PropVar("mk_owner").ul_Offset, nullptr, PropWords, PropApply};

// A broken time of 0 is the one mark of an intact prop; breaking, saving, syncing and removal all
// rely on it.
bool Intact(char* v)
{
    return Float(v, PropVar("mf_BrokenTime")) == 0.0f;
}

// The broken flag runs opposite to the collision bits: it is cleared when the prop turns solid and
// set when it does not. The broken time and the manager's list are not touched.
void SetSolid(OBJ_tdst_GameObject* prop, bool solid)
{
    AI_DYNChangeFlags(prop, solid ? 0 : DynFlagBroken, solid ? DynFlagBroken : 0);
    AI_COLActivateZones(prop, solid ? AllBits : 0, solid ? 0 : AllBits);
    AI_COLChangeActiveCobs(prop, solid ? AllBits : 0, solid ? 0 : AllBits);
}
} // namespace

// Takes the prop off the manager's list, stamps the time and switches collision off. It does not
// hide the prop or free its grid cell; callers do that when they need it.
void fn_SetBroken(OBJ_tdst_GameObject* prop)
{
    SCR_tdst_ProcGuard guard(prop);
    char* v = PropVars(guard.pst_Object);
    if (!v)
        return;
    fn_UnregisterObject(Manager(), IO_C_KindBreakable, guard.pst_Object);
    AI_DYNChangeFlags(guard.pst_Object, DynFlagBroken, 0);
    Float(v, PropVar("mf_BrokenTime")) = AI_TIMEGetTime();
    AI_COLActivateZones(guard.pst_Object, 0, AllBits);
    AI_COLChangeActiveCobs(guard.pst_Object, 0, AllBits);
}

void fn_bIsBroken(OBJ_tdst_GameObject* prop, int32_t* out)
{
    SCR_tdst_ProcGuard guard(prop);
    char* v = PropVars(guard.pst_Object);
    *out = v && !Intact(v) ? 1 : 0;
}

// mi_CellBlocked records that this prop has marked its cell, so a second call does nothing.
// Without a grid the mark stays 0.
void fn_BlockGridCell(OBJ_tdst_GameObject* prop)
{
    SCR_tdst_ProcGuard guard(prop);
    char* v = PropVars(guard.pst_Object);
    if (!v || Int(v, PropVar("mi_CellBlocked")) != 0 || AI_GRIDGetGridCount(guard.pst_Object) <= 0)
        return;
    MATH_tdst_Vector p;
    AI_OBJGetPos(guard.pst_Object, &p);
    AI_GRIDSetCellValue(guard.pst_Object, &p, BlockedCell);
    Int(v, PropVar("mi_CellBlocked")) = 1;
}

void fn_FreeGridCell(OBJ_tdst_GameObject* prop)
{
    SCR_tdst_ProcGuard guard(prop);
    char* v = PropVars(guard.pst_Object);
    if (!v || Int(v, PropVar("mi_CellBlocked")) == 0 || AI_GRIDGetGridCount(guard.pst_Object) <= 0)
        return;
    MATH_tdst_Vector p;
    AI_OBJGetPos(guard.pst_Object, &p);
    // The cell is blocked at this point, so overwriting is allowed for this one write and turned
    // off again straight after. The cell is found from the present position, so the prop must
    // still stand in the cell it blocked.
    AI_GRIDSetOverwriteBlocked(1);
    AI_GRIDSetCellValue(guard.pst_Object, &p, 0);
    AI_GRIDSetOverwriteBlocked(0);
    Int(v, PropVar("mi_CellBlocked")) = 0;
}

// The break for outside callers. It does nothing to a prop that is already broken, and asks for a
// slightly shorter and weaker pulse than a blow received by message.
void fn_BreakObject(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = PropVars(guard.pst_Object);
    int32_t broken = 0;
    fn_bIsObjectBroken(guard.pst_Object, &broken);
    if (!v || broken)
        return;
    AI_OBJSetExtFlagsA(guard.pst_Object, 0, ExtFlagMessages);
    Break(guard.pst_Object, v, true, 0.125f, 140.0f);
}

int32_t IO_BreakableProp_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PropVars(self);
    if (!v)
        return AI_C_Code_CompiledEnd;
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    ApplySizeClass(v);
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    AI_OBJSetTypeBits(self, 3, 0);
    AI_COLChangeZoneFlags(self, 64, 0);
    if (IO_i_OwnerKey(self, PropModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("IO_BreakableProp : %s", IO_sz_OwnerKeyNotSet);
    if (!AI_OBJTestExtFlagsA(self, ExtFlagExpected))
        EmptyRoutine("IO_BreakableProp : the extended flag 0x1000 is not set");
    // The load must precede the Intact test: a prop restored as broken must neither block its cell
    // nor join the manager's list.
    fn_LoadOwnerState(self, PropModel);
    if (Intact(v))
    {
        MATH_tdst_Vector p;
        AI_OBJGetPos(self, &p);
        if (AI_GRIDGetGridCount(self) > 0 && AI_GRIDIsOnGrid(self, &p))
            fn_BlockGridCell(self);
        fn_RegisterObject(Manager(), IO_C_KindBreakable, self);
    }
    // Broken props get the handler as well, so they still answer save messages.
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_BreakableProp_Messages));
    return AI_C_Code_CompiledEnd;
}

int32_t IO_BreakableProp_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PropVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // A blow counts only when the low four bits of the id are 4 and the next four are 1, so an
        // id ending in 0x14 passes. Type 110 breaks the prop whatever its id, but without a pulse.
        const bool blow = m.i_Type == 1 && AI_ARRGetBits(m.i_Id, 0, 4) == 4 && AI_ARRGetBits(m.i_Id, 4, 4) == 1;
        if ((blow || m.i_Type == 110) && Intact(v))
            Break(self, v, blow, 0.15f, 150.0f);
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveOwnerState(self, PropModel);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_BreakableProp_Debris()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PropVars(self);
    // The track keeps returning here until three seconds after the break, which leaves the
    // dissolve time to show before the prop is hidden.
    if (!self || !v || !AI_TIMEIsElapsed(Float(v, PropVar("mf_BrokenTime")), DebrisSeconds))
        return AI_C_Code_CompiledEnd;
    // This stamps the broken time anew, but the track is stopped below, so the wait does not begin
    // again.
    fn_SetBroken(self);
    AI_OBJSetHidden(self, 1);
    fn_FreeGridCell(self);
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}

// Compares the broken time with the cell mark. A break leaves the prop broken with its cell free,
// so an intact prop with a free cell or a broken one with a blocked cell means that one value
// changed without the other, and the prop is brought into line with its broken time.
int32_t IO_BreakableProp_Sync()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PropVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    const bool blocked = Int(v, PropVar("mi_CellBlocked")) != 0;
    if (Intact(v) && !blocked)
    {
        SetSolid(self, true);
        AI_OBJSetHidden(self, 0);
        AI_OBJSetVisualFlags(self, 8, 0);
        fn_BlockGridCell(self);
        fn_RegisterObject(Manager(), IO_C_KindBreakable, self);
    }
    else if (!Intact(v) && blocked)
    {
        SetSolid(self, false);
        AI_OBJSetHidden(self, 1);
        AI_OBJSetVisualFlags(self, 0, 8);
        fn_FreeGridCell(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_BreakableProp_Remove()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = PropVars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    fn_SaveOwnerState(self, PropModel);
    // A broken prop has already left the manager's list, so only an intact one has this to undo.
    if (Intact(v))
    {
        const char* present = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), IO_C_ManagerPresentOffset, 4);
        // Stays 0 when the game state object cannot supply the word, and the manager is then not
        // called.
        int32_t on = 0;
        if (present)
            std::memcpy(&on, present, sizeof on);
        if (on)
            fn_UnregisterObject(Manager(), IO_C_KindBreakable, self);
        fn_FreeGridCell(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_BreakableProp_Save()
{
    fn_SaveOwnerState(AI_gpst_CurrentGameObject, PropModel);
    return AI_C_Code_CompiledEnd;
}
