// Small puzzle models: objects mounted on bones, the dissolve effect, the
// scale pulse's keys, start and animation, the hero burst's stop, the timed
// self-removal's first states and the switch-state queries.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AItime.h"
#include "LevelEffects.h"
#include "LevelKeys.h"
#include "OBJBoundingvolume.h"
#include "ObjectVars.h"
#include "PuzzleKeys.h"
#include "PuzzlePrivate.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "SmallPuzzleModels.h"

#include <cmath>

namespace
{
// Variable buffer of the instance now running, which holds the state these routines keep from one
// call to the next. It can be null, so each routine that uses it tests for that and then ends
// without doing its work.
char* Vars()
{
    return SCR_pc_Vars(AI_gpst_CurrentInstance);
}

constexpr int32_t GeneratorShown = 64;
constexpr int32_t DissolveMessageType = 8, DissolveMessageId = 100;

// The scale pulse's keys: five scale keys, three level keys.
constexpr MATH_tdst_Vector ScaleKeys[5] = {
    {0.336f, 0.336f, 0.336f}, {2.11f, 2.11f, 3.0f}, {3.5f, 3.5f, 5.0f}, {4.43f, 4.43f, 2.5f}, {5.0f, 5.0f, 0.1f}};
constexpr float ScaleTimes[5] = {0.0f, 0.1f, 0.4f, 0.65f, 0.9f};
// The repeated 255 holds the level until 0.73; only the segment from 0.73 to 1.0 brings it down to
// 0.
constexpr int32_t LevelKeys[3] = {255, 255, 0};
constexpr float LevelTimes[3] = {0.0f, 0.73f, 1.0f};

// One frame of a keyed blend: the segment moves on by one at most when the
// clock has passed its next key; false once past the last key.
bool Segment(int32_t& segment, float elapsed, const float* times, int32_t count, float* u)
{
    // The index lives in a script variable, so a value outside 0 to count - 2 goes back to 0
    // before segment + 1 is used to read the tables.
    if (segment < 0 || segment > count - 2)
        segment = 0;
    // The last segment has no successor: with five keys the index stops at 3.
    if (segment + 1 < count - 1 && elapsed > times[segment + 1])
        segment++;
    // On false *u stays unwritten, so the caller must not blend with it. A clock exactly on the
    // last key still counts as inside the track.
    if (elapsed > times[count - 1])
        return false;
    // With the scale times, a clock of 0.25 lies in segment 1 and gives (0.25 - 0.1) / (0.4 - 0.1)
    // = 0.5. Two equal times give 1 instead of a division by zero.
    const float t0 = times[segment], t1 = times[segment + 1];
    *u = t1 > t0 ? (elapsed - t0) / (t1 - t0) : 1.0f;
    return true;
}
} // namespace

int32_t BoneMount_Mount()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < 2; i++)
    {
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(LP_O(v, SCR_Var(BoneMountObjects_Vars, "mo_Mounted"), i));
        const int32_t id = LP_I(v, SCR_Var(BoneMountObjects_Vars, "mi_Bone"), i);
        // A slot needs both an object and a non-zero bone id. A slot that lacks either, or whose
        // bone is not found, is skipped without affecting the other one.
        OBJ_tdst_GameObject* bone = o && id ? AI_ACTGetBone(self, id) : nullptr;
        if (!bone)
            continue;
        // The father is set first, so that the local matrix below is given with the bone already
        // as parent: no offset, and the slot's own three vectors as axes.
        AI_OBJSetFather(o, bone);
        const MATH_tdst_Vector origin = {0.0f, 0.0f, 0.0f};
        AI_OBJSetLocalMatrix(o, &origin, &LP_V(v, SCR_Var(BoneMountObjects_Vars, "mv_Axis"), i),
                             &LP_V(v, SCR_Var(BoneMountObjects_Vars, "mv_Sight"), i),
                             &LP_V(v, SCR_Var(BoneMountObjects_Vars, "mv_Up"), i));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t Dissolve_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* o = AI_ACTGetBone(self, LP_I(v, SCR_Var(Dissolve_Vars, "mi_DissolveBone")));
    // Stored even when null: Dissolve_Messages reads it back and triggers nothing without an
    // object.
    LP_O(v, SCR_Var(Dissolve_Vars, "mo_Dissolving")) = o;
    if (!o)
        EmptyRoutine("DissolveEffect : no object on the dissolving bone");
    else
    {
        struct Value
        {
            int32_t Parameter;
            float Value;
        };
        // Each pair carries its own parameter number, since the list is not in numerical order.
        // Parameter 9 is drawn between 0 and 2 on each call, so two objects can dissolve
        // differently.
        const Value values[] = {{0, 0.5f}, {1, 10.0f}, {7, 1.8f}, {8, 2.7f}, {9, AI_MATHRandomFloat(0.0f, 2.0f)},
                                {6, 3.0f}, {5, 7.0f},  {10, 0.3f}, {11, 2.5f}, {3, 7.7f}, {4, 1.0f}, {2, 1.5f}};
        for (const Value& p : values)
            AI_MDFTextureDissolveSetValue(o, 0, p.Parameter, p.Value);
        AI_MDFTextureDissolveSetFlag(o, 0, 0, 1);
        AI_GROEnableMaterialLayer(o, 0, 0, 1);
        AI_GROCloneMaterial(o);
    }
    for (uint32_t k = 0; k < 3; k++)
    {
        // An id of 0 marks an unused slot, and a bone without identity flag 0x2000 is left as it
        // is.
        const int32_t id = LP_I(v, SCR_Var(Dissolve_Vars, "mi_Bones"), k);
        OBJ_tdst_GameObject* bone = id ? AI_ACTGetBone(self, id) : nullptr;
        if (bone && AI_OBJTestIdentityFlags(bone, 0x2000))
            AI_MDFEnableByType(bone, 23, -1, 1);
    }
    // Dissolve_Messages is installed only for an object with identity flag 0x8000.
    if (AI_OBJTestIdentityFlags(self, 0x8000))
        AI_AITrackSet(0, AI_pst_FunctionOfKey(Level_C_Key_Dissolve_Messages));
    AI_OBJSetExtFlagsA(self, 0x4000, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t Dissolve_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // Each pass takes one message off the queue, so the loop ends with it empty. Messages of
        // another type or id are discarded, not kept for a later frame.
        const AI_tdst_Message m = *AI_MSGPop(self);
        OBJ_tdst_GameObject* o = AI_ActorCodeToObject(LP_O(v, SCR_Var(Dissolve_Vars, "mo_Dissolving")));
        if (m.i_Type == DissolveMessageType && m.i_Id == DissolveMessageId && o)
            AI_MDFTextureDissolveTrigger(o, 0, 1);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t HeroBurst_Stop()
{
    char* v = Vars();
    // The buffer test sits in the loop condition, so a null buffer means no pass at all; empty
    // generator slots are skipped one by one.
    for (uint32_t i = 0; v && i < 4; i++)
        if (OBJ_tdst_GameObject* g = AI_ActorCodeToObject(LP_O(v, HeroBurst_Vars[0], i)))
            AI_OBJGeneratorSetFlags(g, 0, GeneratorShown);
    return AI_C_Code_CompiledEnd;
}

// Copies the constant tables into the instance's variables, because ScaleBurst_Animate reads its
// keys from there. It has to run before the animation: with every time at 0, both tracks would end
// as soon as the clock left 0.
int32_t ScaleBurst_Keys()
{
    char* v = Vars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    for (uint32_t i = 0; i < 5; i++)
    {
        LP_V(v, SCR_Var(ScaleBurst_Vars, "mv_ScaleKeys"), i) = ScaleKeys[i];
        LP_F(v, SCR_Var(ScaleBurst_Vars, "mf_ScaleTimes"), i) = ScaleTimes[i];
    }
    for (uint32_t i = 0; i < 3; i++)
    {
        LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_LevelKeys"), i) = LevelKeys[i];
        LP_F(v, SCR_Var(ScaleBurst_Vars, "mf_LevelTimes"), i) = LevelTimes[i];
    }
    return AI_C_Code_CompiledEnd;
}

int32_t ScaleBurst_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars();
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    MATH_tdst_Vector at;
    AI_OBJGetPos(self, &at);
    OBJ_tdst_GameObject* animated = nullptr;
    // When the source is not found the part stays null. That null is stored below, and the
    // animation still runs its clock to the end without it.
    if (OBJ_tdst_GameObject* source = SCR_pst_ObjectOfKey(0x2e004efc))
        animated = AI_OBJCreateCopy(source, &at, self);
    if (animated)
    {
        AI_OBJMoveToDefaultWorld(animated);
        // Cloned before the first layer change, so that this change and those of
        // ScaleBurst_Animate come after the copy has its cloned material.
        AI_GROCloneMaterial(animated);
        AI_GROSetLayerMode(animated, 0, 0, 0);
    }
    LP_O(v, SCR_Var(ScaleBurst_Vars, "mo_PartB")) = animated;
    OBJ_tdst_GameObject* still = nullptr;
    if (OBJ_tdst_GameObject* source = SCR_pst_ObjectOfKey(0x2e004efd))
        still = AI_OBJCreateCopy(source, &at, self);
    if (still)
        AI_OBJMoveToDefaultWorld(still);
    LP_O(v, SCR_Var(ScaleBurst_Vars, "mo_PartA")) = still;
    LP_F(v, SCR_Var(ScaleBurst_Vars, "mf_Elapsed")) = 0.0f;
    // The track changes last, once both parts are stored and the clock is back at 0, as
    // ScaleBurst_Animate relies on them.
    AI_AITrackCurChange(AI_pst_FunctionOfKey(Level_C_Key_ScaleBurst_Animate));
    return AI_C_Code_CompiledEnd;
}

int32_t ScaleBurst_Animate()
{
    char* v = Vars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // These are references into the variable buffer, so the clock and the done flags carry over to
    // the next frame.
    float& elapsed = LP_F(v, SCR_Var(ScaleBurst_Vars, "mf_Elapsed"));
    elapsed += AI_TIMEGetObjectFrameTime();
    OBJ_tdst_GameObject* copy = AI_ActorCodeToObject(LP_O(v, SCR_Var(ScaleBurst_Vars, "mo_PartB")));
    int32_t& scaleDone = LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_ScaleDone"));
    int32_t& levelDone = LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_LevelDone"));
    float u = 0.0f;
    if (!scaleDone)
    {
        int32_t& seg = LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_ScaleSegment"));
        const float* times = SCR_pVar<float>(v, SCR_Var(ScaleBurst_Vars, "mf_ScaleTimes"));
        // Called even without a copy, so that the track still reaches its end and sets its done
        // flag. At 0.25 the blend is halfway between keys 1 and 2, a scale of about (2.805, 2.805,
        // 4.0).
        if (Segment(seg, elapsed, times, 5, &u))
        {
            MATH_tdst_Vector scale;
            AI_MATHVecLerp(&LP_V(v, SCR_Var(ScaleBurst_Vars, "mv_ScaleKeys"), static_cast<uint32_t>(seg)),
                           &LP_V(v, SCR_Var(ScaleBurst_Vars, "mv_ScaleKeys"), static_cast<uint32_t>(seg + 1)), u,
                           &scale);
            if (copy)
                OBJ_SetScale(copy, &scale);
        }
        else
            scaleDone = 1;
    }
    // This track outlasts the scale: from 0.9 to 1.0 the copy keeps its last scale while the level
    // goes on falling.
    if (!levelDone)
    {
        int32_t& seg = LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_LevelSegment"));
        const float* times = SCR_pVar<float>(v, SCR_Var(ScaleBurst_Vars, "mf_LevelTimes"));
        if (Segment(seg, elapsed, times, 3, &u))
        {
            // At 0.8, u is 0.07 / 0.27, about 0.26, and the level rounds to 189.
            const float a = static_cast<float>(LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_LevelKeys"), seg));
            const float b = static_cast<float>(LP_I(v, SCR_Var(ScaleBurst_Vars, "mi_LevelKeys"), seg + 1));
            if (copy)
                AI_GROSetLayerMode(copy, 0, 0, static_cast<int32_t>(std::lround(AI_MATHLerp(a, b, u))));
        }
        else
            levelDone = 1;
    }
    if (scaleDone && levelDone)
    {
        if (copy)
        {
            // The last blended level can be above 0, since nothing is blended on the frame that
            // passes the final key. The level is therefore set to 0 here before the layer is
            // switched off.
            AI_GROSetLayerMode(copy, 0, 0, 0);
            AI_GROEnableMaterialLayer(copy, 0, 0, 0);
        }
        LP_F(v, SCR_Var(ScaleBurst_Vars, "mf_StartTime")) = AI_TIMEGetTime();
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Level_C_Key_ScaleBurstEffect_Expire));
    }
    return AI_C_Code_CompiledEnd;
}

int32_t TimedRemoval_State1()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self)
        return AI_C_Code_CompiledEnd;
    // Only an object with identity flag 0x20000 goes on to the second state; the others are made
    // inactive and hidden at once.
    if (AI_OBJTestIdentityFlags(self, 0x20000))
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Level_C_Key_TimedRemoval_State2));
    else
    {
        AI_OBJSetInactive(self, 1);
        AI_OBJSetHidden(self, 1);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t TimedRemoval_State2()
{
    char* v = Vars();
    if (!v)
        return AI_C_Code_CompiledEnd;
    // Picked by position in the table, not by name, so reordering FadingDebris_Vars would change
    // which variable this is.
    float& growth = LP_F(v, FadingDebris_Vars[1]);
    // Grows by 4 a second: from 0 it passes 1 after just over a quarter of a second, whatever the
    // frame rate.
    growth += AI_TIMEGetObjectFrameTime() * 4.0f;
    if (growth > 1.0f)
        AI_AITrackCurChange(AI_pst_FunctionOfKey(Level_C_Key_FadingDebris_Fade));
    return AI_C_Code_CompiledEnd;
}

namespace
{
// Reads an int at a raw byte offset through a descriptor built on the spot. An object whose
// variable cannot be reached reads as 0, so the queries below report a clear bit.
int32_t Word(OBJ_tdst_GameObject* object, uint32_t offset)
{
    const int32_t* w = GameFlow_pObjectVar<int32_t>(object, SCR_tdst_Var{"mi_Word", offset, SCR_C_Int});
    return w ? *w : 0;
}

// The object's word 16 or 24 masked with the bit (0 when it cannot be read).
void fn_bGetEventBit16(OBJ_tdst_GameObject* object, int32_t* out, int32_t bit)
{
    *out = Word(object, 16) & (1 << bit);
}
void fn_bGetEventBit24(OBJ_tdst_GameObject* object, int32_t* out, int32_t bit)
{
    *out = Word(object, 24) & (1 << bit);
}
} // namespace

void fn_bGetSwitchFlag21(OBJ_tdst_GameObject* object, int32_t* out)
{
    *out = (static_cast<uint32_t>(Word(object, 48)) & 0x200000u) ? 1 : 0;
}

void fn_bGetSwitchEventBit2(OBJ_tdst_GameObject* object, int32_t* out)
{
    // The result is 4 or 0, so callers must test for non-zero and not compare with 1.
    fn_bGetEventBit16(object, out, 2);
}

void fn_bGetSwitchEventBit1(OBJ_tdst_GameObject* object, int32_t* out)
{
    // The masked value is 2 or 0 and is reduced to 1 or 0 on the next line.
    fn_bGetEventBit24(object, out, 1);
    *out = *out ? 1 : 0;
}
