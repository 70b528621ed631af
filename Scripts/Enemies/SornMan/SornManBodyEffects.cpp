// What happens to a SornMan shown on its own body: the six wound channels
// that light up on hits, the glow and trails of its weapons, the texture
// dissolve, the appearance smoke of a teleport, the ghost copy rising from
// the ground, the screen flash, the landing dust, the sway and the aura of
// the second stance. Most effects live on the pelvis bone.
#include "AIfunctions_col.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_act.h"
#include "AIfunctions_wor.h"
#include "AIfunctions_objhier.h"
#include "AIobject.h"
#include "EnemyModels.h"
#include "GameFlowManagers.h"
#include "ObjectVars.h"
#include "SCRbuiltins.h"
#include "SornManActs.h"
#include "SornManNeighbours.h"
#include "SornManPrivate.h"
#include "SornManVars.h"

#include <algorithm>
#include <cmath>

namespace
{
// Switch passes this as the type to AI_MDFEnableByType; the number of the single generator goes in
// the argument after it.
constexpr int32_t Generator = 23;
// The flag runs opposite to a boolean: 0 turns a generator on and 1 turns it off. Passing a truth
// value straight to Switch would reverse the effect.
constexpr int32_t On = 0;
constexpr int32_t Off = 1;
// A wound channel k uses generator k + 2 on the pelvis, so the six channels take generators 2 to
// 7.
constexpr uint32_t Channels = 6;
constexpr uint32_t WeaponChannels = 3;
constexpr float Rise = 0.3f;
constexpr float Decay = 0.75f;
constexpr float GlowFade = 0.2f;
// Generator 8 follows the wound channels' 2 to 7, and the stance aura uses 9 and 10. A new pelvis
// effect must stay clear of these numbers.
constexpr int32_t AppearGenerator = 8;
constexpr int32_t FlashEffect = 17;
constexpr float FlashIn = 0.1f;
constexpr float FlashOut = 0.05f;
// Also the idle mark of mf_FlashTime. It lies beyond FlashIn + FlashOut, 0.15 seconds, so a
// running flash does not reach it before it is cleared.
constexpr float FlashOver = 0.5f;
// Byte offset into the hero's variable buffer, read as a 32-bit pointer in fn_StartAbsorbedDeath.
// It must follow any change in the hero's layout.
constexpr uint32_t HeroDissolveSource = 3648;
constexpr char NoPelvis[] = "Graphic object (Pelvis) is invalid";

// Returns null when the bone is missing, so callers must cope with that. With report false the
// absence passes silently, for paths where the effect is optional.
OBJ_tdst_GameObject* Pelvis(OBJ_tdst_GameObject* self, char* v, bool report = true)
{
    OBJ_tdst_GameObject* p = SM_OBJ("mo_DissolveObject");
    if (!p && report)
        SM_Report(NoPelvis, self);
    return p;
}

// Takes a null object and does nothing, so the effect code can pass on a missing bone without
// testing it at each call.
void Param(OBJ_tdst_GameObject* o, int32_t g, int32_t n, float value)
{
    if (o)
        AI_MDFParticleGeneratorSetParam(o, g, n, value);
}

void Switch(OBJ_tdst_GameObject* o, int32_t g, int32_t flag)
{
    if (o)
        AI_MDFEnableByType(o, Generator, g, flag);
}

// Puts the marker on the line of sight from the pelvis, at 5 times mv_Sight: with a sight of (1,
// 0, 0) it stands 5 units along x. The pelvis must not be null here.
void PlaceMarker(char* v, OBJ_tdst_GameObject* pelvis)
{
    if (OBJ_tdst_GameObject* marker = SM_OBJ("mo_AppearMarker"))
    {
        const MATH_tdst_Vector at = SM_st_Add(SM_st_Pos(pelvis), SM_st_Scale(SM_VEC("mv_Sight"), 5.0f));
        AI_OBJSetPos(marker, &at);
    }
}

// Writes the three values of the band: 2 is the start, 3 the value worked out by the caller, 4 the
// width. Actors without the dissolve leave before the bone is checked, so a null bone is no error
// for them.
void Band(OBJ_tdst_GameObject* self, char* v, OBJ_tdst_GameObject* bone, float third)
{
    if (!SM_INT("mb_UsesDissolve"))
        return;
    if (!bone)
    {
        SM_Report("AI Error: Invalid Bone", self);
        return;
    }
    AI_MDFTextureDissolveSetValue(bone, 0, 2, SM_FLOAT("mf_DissolveStart"));
    AI_MDFTextureDissolveSetValue(bone, 0, 3, third);
    AI_MDFTextureDissolveSetValue(bone, 0, 4, SM_FLOAT("mf_DissolveWidth"));
}

// The common end of both dissolve deaths. It runs even when the dissolve itself was skipped, so
// the points reach zero in either case.
void DeathStart(OBJ_tdst_GameObject* self, char* v)
{
    fn_StopWeaponGlow(self);
    SM_INT("mi_LifePoints") = 0;
    SM_INT("mi_GuardPoints") = 0;
}

void SetFlash(int32_t parameter, float value)
{
    AI_GFXSetScreenEffect(nullptr, FlashEffect, 1, parameter, value);
}
} // namespace

// Arms one wound. fn_OpenWound does nothing until this has been called, and it disarms again, so
// one arming gives at most one reaction.
void fn_ArmBodyHit(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_WoundArmed") = 1;
}

// Opens at most one new channel and then relights all six. The kind picks the order of preference:
// kind 1 tries channel 4 first, so a second hit of kind 1 opens channel 0, a third channel 1. An
// unknown kind opens none but still lights the channels.
void fn_OpenWound(OBJ_tdst_GameObject* sornMan, int32_t kind)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_EffectChannels") != 1 || SM_INT("mb_WoundArmed") != 1)
        return;
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v);
    static constexpr int32_t Kind1[] = {4, 0, 1, 2, 3, -1};
    static constexpr int32_t Kind2[] = {5, 0, 1, 2, 3, -1};
    static constexpr int32_t Kind3[] = {0, 1, 4, 5, -1};
    static constexpr int32_t Kind6[] = {2, 3, 4, 5, -1};
    const int32_t* order = kind == 1 ? Kind1 : kind == 2 ? Kind2 : kind >= 3 && kind <= 5 ? Kind3 : kind == 6 ? Kind6
                                                                                                         : nullptr;
    for (; pelvis && order && *order >= 0; order++)
    {
        int32_t& word = SM_INT("mi_WoundChannels", static_cast<uint32_t>(*order));
        // Bit 0x10 marks a channel that is already open; the search moves on to the next in the
        // list. When the whole list is open, no new layer is enabled.
        if (word & 0x10)
            continue;
        AI_GROEnableMaterialLayer(pelvis, *order + 2, 0, 1);
        word |= 0x10;
        break;
    }
    for (uint32_t k = 0; k < Channels; k++)
    {
        int32_t& word = SM_INT("mi_WoundChannels", k);
        // Keeps bits 4 to 6 and sets the stage in the low bits to 1, so a channel still glowing
        // starts again: 0x13 becomes 0x11 and stays open.
        word = (word & 0x70) | 1;
    }
    SM_INT("mb_WoundArmed") = 0;
}

// Moves each lit channel through its stages: 1 start, 2 rise, 3 decay, 4 switch off, 5 finished.
// The stages are tested in sequence, not as alternatives, so a channel can pass from one to the
// next within a single call.
void SM_UpdateWoundChannels(OBJ_tdst_GameObject* self, char* v)
{
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v);
    if (!pelvis || !SM_INT("mb_EffectChannels"))
        return;
    const float now = SM_f_Now();
    for (uint32_t k = 0; k < Channels; k++)
    {
        int32_t& word = SM_INT("mi_WoundChannels", k);
        float& start = SM_FLOAT("mf_WoundTimes", k);
        int32_t s = word & 7;
        // Stage 0 was not lit and stage 5 is finished, so neither has work to do.
        if (s == 0 || s >= 5)
            continue;
        const int32_t g = static_cast<int32_t>(k) + 2;
        const bool open = word & 0x10;
        if (s == 1)
        {
            Switch(pelvis, g, On);
            // The time is stamped again at each change of stage, so the elapsed time below counts
            // from the start of the current stage.
            start = now;
            s = 2;
        }
        if (s == 2)
        {
            const float r = std::min((now - start) / Rise, 1.0f);
            // Parameter 10 rises twice as fast as parameter 0. After 0.15 seconds r is 0.5: an
            // open channel already has its full 0.6, while parameter 0 is at 1.25 of 2.5.
            const float vv = std::min(2.0f * r, 1.0f);
            Param(pelvis, g, 10, open ? 0.6f * vv : 0.3f * vv);
            Param(pelvis, g, 0, open ? 2.5f * r : 2.0f * r);
            // The exact comparison works because std::min returns 1.0f itself once the rise time
            // has passed.
            if (r == 1.0f)
            {
                start = now;
                s = 3;
            }
        }
        if (s == 3)
        {
            const float d = std::max(0.0f, Decay - (now - start) / Decay);
            Param(pelvis, g, 10, open ? 0.6f : 0.3f);
            Param(pelvis, g, 0, open ? 2.5f * d : 2.0f * d);
            if (d == 0.0f)
            {
                start = now;
                s = 4;
            }
        }
        if (s == 4)
        {
            Switch(pelvis, g, Off);
            Param(pelvis, g, 0, 0.0f);
            Param(pelvis, g, 10, 0.0f);
            s = 5;
        }
        // Puts the new stage back while keeping bits 4 to 6, so the open mark outlives the glow.
        word = (word & 0x70) | s;
    }
}

// Enters the actor's context and runs the step. SM_UpdateEffects calls the SM_ function directly,
// because it already holds self and v; the other fn_Update wrappers here work the same way.
void fn_UpdateWoundChannels(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateWoundChannels(self, v);
}

void fn_StopWoundChannels(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v);
    if (!SM_INT("mb_EffectChannels"))
        return;
    for (uint32_t k = 0; k < Channels; k++)
    {
        int32_t& word = SM_INT("mi_WoundChannels", k);
        // Compares the whole word, not just the stage. An open channel that has finished reads
        // 0x15, so it is still reset to a plain 5 and loses its open mark.
        if (word == 0 || word == 5)
            continue;
        word = 5;
        Param(pelvis, static_cast<int32_t>(k) + 2, 0, 0.0f);
        Param(pelvis, static_cast<int32_t>(k) + 2, 10, 0.0f);
    }
}

// Takes finished channels from stage 5 back to 0 and leaves running ones alone. The open mark
// stays: 0x15 becomes 0x10.
void fn_ResetFinishedChannels(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_EffectChannels"))
        return;
    for (uint32_t k = 0; k < Channels; k++)
    {
        int32_t& word = SM_INT("mi_WoundChannels", k);
        if ((word & 7) == 5)
            word &= ~7;
    }
}

// Mode 1 lights a weapon and mode 2 lets it fade. This call sets the trails and layer mode and
// stamps the time; SM_UpdateWeaponGlow then moves the layer value and finally takes mode 2 back to
// 0.
void fn_SetWeaponGlowMode(OBJ_tdst_GameObject* sornMan, int32_t channel, int32_t mode)
{
    SM_ENTER(sornMan, );
    if (SM_INT("mb_WeaponTrails") != 1 || SM_INT("mb_WeaponsOut") != 1 || channel < 0 ||
        channel >= static_cast<int32_t>(WeaponChannels))
        return;
    const uint32_t c = static_cast<uint32_t>(channel);
    OBJ_tdst_GameObject* w = SM_OBJ("mo_Weapons", c);
    int32_t& current = SM_INT("mi_WeaponGlowModes", c);
    if (mode == 1 && current != 1)
    {
        if (w)
        {
            AI_MDFEnableTrails(w, 0, 1);
            AI_GROSetLayerMode(w, 0, 0, 0);
        }
    }
    else if (mode == 2 && current != 2)
    {
        // Never lit: nothing to fade.
        if (current == 0)
        {
            // Returns without a new time stamp, so no fresh fade is started; the update brings the
            // mode back to 0 once the old stamp is over 0.2 seconds past.
            current = 2;
            return;
        }
        if (w)
            AI_GROSetLayerMode(w, 0, 0, 255);
    }
    // Reached also when the mode is unchanged, so asking for the same mode again restarts its 0.2
    // seconds.
    SM_FLOAT("mf_WeaponGlowTimes", c) = SM_f_Now();
    current = mode;
}

void SM_UpdateWeaponGlow([[maybe_unused]] OBJ_tdst_GameObject* self, char* v)
{
    // While mi_AttackGlow is set the layer values are left alone. The fade is measured on the
    // clock, so its time keeps running meanwhile.
    if (SM_INT("mb_WeaponTrails") != 1 || SM_INT("mi_AttackGlow") != 0)
        return;
    for (uint32_t c = 0; c < WeaponChannels; c++)
    {
        OBJ_tdst_GameObject* w = SM_OBJ("mo_Weapons", c);
        if (!w)
            continue;
        int32_t& mode = SM_INT("mi_WeaponGlowModes", c);
        const float t = SM_f_Now() - SM_FLOAT("mf_WeaponGlowTimes", c);
        if (t < GlowFade)
        {
            const float f = std::clamp(t / GlowFade, 0.0f, 1.0f);
            // Lighting moves the value from 128 down and fading moves it from 0 up. After 0.05
            // seconds they are at about 96 and 32.
            if (mode == 1)
                AI_GROSetLayerValue(w, 0, 0, static_cast<int32_t>(128.0f - 128.0f * f));
            else if (mode == 2)
                AI_GROSetLayerValue(w, 0, 0, static_cast<int32_t>(128.0f * f));
        }
        else if (mode == 2)
        {
            // The trails stay on through the fade and go off here, when it has run out.
            mode = 0;
            AI_MDFEnableTrails(w, 0, 0);
        }
    }
}

void fn_UpdateWeaponGlow(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateWeaponGlow(self, v);
}

void fn_StopWeaponGlow(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_WeaponTrails"))
        return;
    for (uint32_t c = 0; c < WeaponChannels; c++)
        if (OBJ_tdst_GameObject* w = SM_OBJ("mo_Weapons", c))
        {
            AI_GROSetLayerMode(w, 0, 0, 255);
            AI_MDFEnableTrails(w, 0, 0);
            // Comes after the direct calls because fn_SetWeaponGlowMode does nothing while the
            // weapons are not out; the layer mode and trails are reset in either case.
            fn_SetWeaponGlowMode(self, static_cast<int32_t>(c), 2);
        }
}

void fn_SetDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone, float t)
{
    SM_ENTER(sornMan, );
    Band(self, v, bone, t - (SM_FLOAT("mf_DissolveWidth") + SM_FLOAT("mf_DissolveStart")));
}

// Same shift as fn_SetDissolveBand but held at zero: start 0.2, width 0.1 and t 0.25 give 0, while
// t 1.0 gives about 0.7.
void fn_SetClampedDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone, float t)
{
    SM_ENTER(sornMan, );
    Band(self, v, bone, std::max(0.0f, t - (SM_FLOAT("mf_DissolveStart") + SM_FLOAT("mf_DissolveWidth"))));
}

// Sets the band to zero but keeps its width, so value 4 stays as the other band functions write
// it.
void fn_ClearDissolveBand(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* bone)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_UsesDissolve"))
        return;
    if (!bone)
    {
        SM_Report("AI Error: Invalid Bone", self);
        return;
    }
    AI_MDFTextureDissolveSetValue(bone, 0, 2, 0.0f);
    AI_MDFTextureDissolveSetValue(bone, 0, 3, 0.0f);
    AI_MDFTextureDissolveSetValue(bone, 0, 4, SM_FLOAT("mf_DissolveWidth"));
}

// The power's end reaches any actor that has a dissolve holder: only one
// carrying the whole SornMan record has the band and the time factors.
static bool SM_b_HasWholeRecord(OBJ_tdst_GameObject* sornMan)
{
    // Asks for the range from 0 to the end of the SornMan variables; null means the object's
    // buffer does not cover it.
    return GameFlow_pc_ObjectVar(sornMan, 0, SCR_ul_VarsEnd(SornMan_Vars)) != nullptr;
}

// The dissolve's band on the holder goes back to where it rests.
void fn_ResetDissolve(OBJ_tdst_GameObject* sornMan, OBJ_tdst_GameObject* holder)
{
    if (SM_b_HasWholeRecord(sornMan))
        fn_ClearDissolveBand(sornMan, holder);
}

// The dissolve slows the actor through its time factors: they are dropped
// and the actor glides back to full speed.
void fn_StopDissolveTransition(OBJ_tdst_GameObject* sornMan)
{
    if (SM_b_HasWholeRecord(sornMan))
        fn_ResetTimeFactors(sornMan);
}

// The dissolve needs a positive mf_TeleportDelay, the dissolve option and a pelvis. Without them
// the actor still gets the life and guard changes of DeathStart.
void fn_StartDissolveDeath(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v, false);
    if (SM_FLOAT("mf_TeleportDelay") > 0.0f && SM_INT("mb_UsesDissolve") && pelvis)
    {
        AI_MDFTextureDissolveSetFlag(pelvis, 0, 2, 1);
        AI_MDFTextureDissolveTrigger(pelvis, 0, 0);
    }
    DeathStart(self, v);
}

// Differs from fn_StartDissolveDeath in giving the dissolve a source object taken from the hero.
// Without hero variables the source is null, and that null is passed on.
void fn_StartAbsorbedDeath(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v, false);
    if (SM_FLOAT("mf_TeleportDelay") > 0.0f && SM_INT("mb_UsesDissolve") && pelvis)
    {
        AI_MDFTextureDissolveTrigger(pelvis, 0, 0);
        OBJ_tdst_GameObject* source = nullptr;
        if (char* hero = SM_pc_Vars(SM_pst_Ref(SM_C_RefHero)))
            source = reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(hero + HeroDissolveSource)->Get();
        AI_MDFTextureDissolveSetObject(pelvis, 0, 0, source);
    }
    DeathStart(self, v);
}

// Runs the appearance as numbered steps: 1 and 2 start it, 3 holds, 4 to 6 fade it out and 7 is at
// rest. Step 3 does not advance by itself; the fade begins when mi_AppearStep is set to 4 from
// outside this function.
void SM_UpdateAppearEffect(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mb_AppearEffect") != 1)
        return;
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v);
    if (!pelvis)
        return;
    int32_t& step = SM_INT("mi_AppearStep");
    float& since = SM_FLOAT("mf_AppearTime");
    const float now = SM_f_Now();
    const int32_t g = AppearGenerator;
    if (step == 1)
    {
        Switch(pelvis, g, On);
        since = now;
        Param(pelvis, g, 10, 0.0f);
        step = 2;
        PlaceMarker(v, pelvis);
    }
    if (step == 2)
    {
        Param(pelvis, g, 0, 5.0f);
        Param(pelvis, g, 10, 0.5f);
        const float ramp = SM_FLOAT("mf_AppearRampTime");
        // A ramp time of zero or less ends the step at once and keeps the division from running.
        // The ramp sets how long the step lasts, not the parameters, which take their full values
        // immediately.
        if (ramp <= 0.0f || (now - since) / ramp >= 1.0f)
        {
            since = now;
            step = 3;
        }
    }
    if (step == 3)
    {
        Param(pelvis, g, 10, 0.5f);
        Param(pelvis, g, 0, 5.0f);
        since = now;
        return;
    }
    if (step == 4)
    {
        since = now;
        step = 5;
        Switch(pelvis, g, On);
        PlaceMarker(v, pelvis);
        Param(pelvis, g, 10, 1.0f);
    }
    if (step == 5)
    {
        const float fade = SM_FLOAT("mf_AppearFadeTime");
        // Falls from 1 to 0 over mf_AppearFadeTime; a fade time of zero gives 0 straight away, so
        // steps 4 to 6 finish in one call.
        const float e = fade > 0.0f ? std::max(0.0f, 1.0f - (now - since) / fade) : 0.0f;
        Param(pelvis, g, 0, 5.0f * e);
        // Parameter 10 stays at 1.0 until the last fifth and then follows e without a jump: 5 *
        // 0.2 is 1.0, and e 0.1 gives 0.5.
        if (e < 0.2f)
            Param(pelvis, g, 10, 5.0f * e);
        if (e == 0.0f)
        {
            since = now;
            step = 6;
        }
    }
    if (step == 6)
    {
        Param(pelvis, g, 10, 0.0f);
        Switch(pelvis, g, Off);
        step = 7;
    }
}

void fn_UpdateAppearEffect(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateAppearEffect(self, v);
}

void fn_StopAppearEffect(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (OBJ_tdst_GameObject* pelvis = Pelvis(self, v, false))
    {
        Param(pelvis, AppearGenerator, 10, 0.0f);
        Switch(pelvis, AppearGenerator, Off);
    }
    // Step 7 matches no branch of the update, so the effect stays off until the step is set again.
    SM_INT("mi_AppearStep") = 7;
}

// Starts the ghost or restarts a running one, since the time is stamped anew. The copies are
// created on the first start and kept; later starts move them to the actor and show their bones
// again.
void fn_StartGhost(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_INT("mb_GhostActive") = 1;
    SM_FLOAT("mf_GhostTime") = SM_f_Now();
    MATH_tdst_Vector pos = SM_VEC("mv_Position");
    // Tests the stored copy as well as the template, so a second start does not create another
    // one. If the copy fails, mo_Ghost stays null and the next start tries again.
    if (SM_OBJ("mo_GhostTemplate") && !SM_OBJ("mo_Ghost"))
    {
        OBJ_tdst_GameObject* ghost = AI_OBJCreateCopy(SM_OBJ("mo_GhostTemplate"), &pos, SM_OBJ("mo_Self"));
        SM_OBJ("mo_Ghost") = ghost;
        if (ghost)
        {
            AI_OBJMoveToDefaultWorld(ghost);
            SM_OBJ("mo_GhostBone1") = AI_ACTGetBone(ghost, 1);
            SM_OBJ("mo_GhostBone2") = AI_ACTGetBone(ghost, 2);
            OBJ_tdst_GameObject* b3 = AI_ACTGetBone(ghost, 3);
            SM_OBJ("mo_GhostBone3") = b3;
            if (b3)
            {
                AI_OBJGeneratorClone(b3);
                AI_OBJGeneratorSetFlags(b3, 0x2000000, 1);
                AI_OBJGeneratorSetParam(b3, 32, 2.0f);
                AI_OBJGeneratorSetSource(b3, SM_OBJ("mo_BeamBone"));
                AI_OBJGeneratorSetParam(b3, 1, SM_FLOAT("mf_GhostParam1"));
                AI_OBJGeneratorSetParam(b3, 33, SM_FLOAT("mf_GhostParam33"));
                AI_OBJGeneratorSetParam(b3, 34, SM_FLOAT("mf_GhostParam34"));
            }
        }
    }
    if (OBJ_tdst_GameObject* ghost = SM_OBJ("mo_Ghost"))
    {
        AI_OBJSetPos(ghost, &pos);
        AI_COLSetZonePrevPosition(ghost, &pos);
        if (OBJ_tdst_GameObject* b1 = SM_OBJ("mo_GhostBone1"))
            AI_OBJSetHidden(b1, 0);
        if (OBJ_tdst_GameObject* b2 = SM_OBJ("mo_GhostBone2"))
            AI_OBJSetHidden(b2, 0);
        // Swaps the arguments that fn_EndGhost passes, to undo its 0x40000 on a copy that is being
        // used again.
        if (OBJ_tdst_GameObject* b3 = SM_OBJ("mo_GhostBone3"))
            AI_OBJGeneratorSetFlags(b3, 0, 0x40000);
    }
    // A new copy is created at the position already, so just an existing one has to be moved.
    // Message 110 below goes to either; fn_EndGhost sends 111 as its counterpart.
    if (SM_OBJ("mo_GhostTemplate2") && !SM_OBJ("mo_Ghost2"))
        SM_OBJ("mo_Ghost2") = AI_OBJCreateCopy(SM_OBJ("mo_GhostTemplate2"), &pos, SM_OBJ("mo_Self"));
    else if (OBJ_tdst_GameObject* g2 = SM_OBJ("mo_Ghost2"))
        AI_OBJSetPos(g2, &pos);
    if (OBJ_tdst_GameObject* g2 = SM_OBJ("mo_Ghost2"))
        AI_MSGSendTypeId(g2, 110, 0);
}

// Plays the ghost from the time since its start: a quarter second of build-up, the rise until 1
// second, the hold, then a fade from mf_GhostHold. It ends one second after the hold time.
void SM_UpdateGhost(OBJ_tdst_GameObject* self, char* v)
{
    if (SM_INT("mb_GhostActive") != 1 || !SM_OBJ("mo_GhostTemplate"))
        return;
    const float t = SM_f_Now() - SM_FLOAT("mf_GhostTime");
    const float hold = SM_FLOAT("mf_GhostHold");
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    if (OBJ_tdst_GameObject* b3 = SM_OBJ("mo_GhostBone3"))
        if (OBJ_tdst_GameObject* beam = SM_OBJ("mo_BeamBone"))
            AI_OBJSetMatrixFromObject(b3, beam);
    if (OBJ_tdst_GameObject* ghost = SM_OBJ("mo_Ghost"))
        AI_OBJSetPos(ghost, &pos);
    if (SM_INT("mb_Ghost2Follows"))
        if (OBJ_tdst_GameObject* g2 = SM_OBJ("mo_Ghost2"))
            AI_OBJSetPos(g2, &pos);
    OBJ_tdst_GameObject* b2 = SM_OBJ("mo_GhostBone2");
    float o = 0.0f;
    if (t < 0.25f)
    {
        const float x = 4.0f * t;
        Param(b2, 0, 10, 0.5f * x);
        Param(b2, 0, 0, 5.0f * x);
        Param(b2, 0, 1, 0.0f);
        Param(b2, 0, 3, 0.3f);
    }
    if (t >= 0.25f && t < 1.0f)
    {
        // Maps 0.25 to 1 second onto 0 to 1. At 0.625 seconds x is 0.5, so the first bone stands
        // half a unit below the actor's position.
        const float x = (t - 0.25f) / 0.75f;
        o = x;
        Param(b2, 0, 10, 0.5f);
        Param(b2, 0, 0, 5.0f - 2.0f * x);
        Param(b2, 0, 1, x);
    }
    if (t >= 1.0f && t < hold + 0.5f)
    {
        Param(b2, 0, 1, 1.0f);
        Param(b2, 0, 0, 2.0f);
        Param(b2, 0, 3, 0.3f);
        Param(b2, 0, 10, 0.5f);
        o = 1.0f;
    }
    // Overlaps the steady window above on purpose of order: these writes come later and win. Half
    // way through, at k 0.5, parameter 10 is 0.25 and parameter 3 is 0.15.
    if (t >= hold && t < hold + 0.5f)
    {
        const float k = (t - hold) / 0.5f;
        Param(b2, 0, 10, 0.5f - 0.5f * k);
        Param(b2, 0, 0, 2.0f - 3.0f * k);
        Param(b2, 0, 3, 0.3f - 0.3f * k);
    }
    if (OBJ_tdst_GameObject* b1 = SM_OBJ("mo_GhostBone1"))
    {
        // An o of 0 puts the bone one unit under the actor's position and an o of 1 level with it.
        const MATH_tdst_Vector at = SM_st_Add(pos, {0, 0, o - 1.0f});
        AI_OBJSetPos(b1, &at);
    }
    if (t >= hold + 1.0f)
    {
        fn_EndGhost(self);
        // Cleared here because fn_EndGhost leaves the flag alone; otherwise the end would run
        // again on the next update.
        SM_INT("mb_GhostActive") = 0;
    }
}

void fn_UpdateGhost(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateGhost(self, v);
}

// Zeroes and hides the parts but does not destroy the copies, so fn_StartGhost can show them
// again.
void fn_EndGhost(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    OBJ_tdst_GameObject* b2 = SM_OBJ("mo_GhostBone2");
    if (b2)
    {
        Param(b2, 0, 10, 0.0f);
        Param(b2, 0, 0, 0.0f);
        Param(b2, 0, 3, 0.0f);
    }
    if (OBJ_tdst_GameObject* g2 = SM_OBJ("mo_Ghost2"))
        AI_MSGSendTypeId(g2, 111, 0);
    if (OBJ_tdst_GameObject* b1 = SM_OBJ("mo_GhostBone1"))
        AI_OBJSetHidden(b1, 1);
    if (b2)
        AI_OBJSetHidden(b2, 1);
    if (OBJ_tdst_GameObject* b3 = SM_OBJ("mo_GhostBone3"))
        AI_OBJGeneratorSetFlags(b3, 0x40000, 0);
}

// Moves the start time back so that the elapsed time equals the hold: with a hold of 3 seconds and
// 1 elapsed, the ghost jumps to 3 and starts to fade. One already past its hold is left as it is.
void fn_ShortenGhost(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    const float hold = SM_FLOAT("mf_GhostHold");
    if (SM_INT("mb_GhostActive") && SM_f_Now() - SM_FLOAT("mf_GhostTime") < hold)
        SM_FLOAT("mf_GhostTime") = SM_f_Now() - hold;
}

void fn_StartTeleportFlash(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_ScreenFlash"))
        return;
    const MATH_tdst_Vector s = SM_VEC("mv_FlashScreenPos");
    const MATH_tdst_Vector p = {s.x - 0.5f, s.y - 0.5f, s.z};
    OBJ_tdst_GameObject* camera = SM_pst_Ref(SM_C_RefCameraManager);
    if (camera && AI_OBJGetDistanceInSightCone(camera, &p, 0.707107f, 2147483648.0f, 0) != 0.0f)
    {
        // Pairs of parameter number and value. The numbers are stored as floats and cast back,
        // which is exact for such small integers.
        const float values[][2] = {{0, 10.0f}, {1, 0}, {2, 0}, {3, p.x}, {4, p.y}, {5, 0}, {6, 0.3f}, {7, 1.0f},
                                   {9, 255.0f}};
        for (const auto& pv : values)
            SetFlash(static_cast<int32_t>(pv[0]), pv[1]);
        SM_FLOAT("mf_FlashTime") = 0.0f;
    }
    else
        SM_FLOAT("mf_FlashTime") = FlashOver;
}

// Drives parameter 5 from 0 to -0.5 in 0.1 seconds and back to 0 in the next 0.05. At 0.05 seconds
// it is -0.25, and at 0.125 it is about -0.25 again.
void SM_UpdateScreenFlash(OBJ_tdst_GameObject* self, char* v)
{
    if (!SM_INT("mb_ScreenFlash"))
        return;
    float& c = SM_FLOAT("mf_FlashTime");
    if (c >= FlashOver)
    {
        fn_ClearScreenFlash(self);
        return;
    }
    c += SM_f_FrameTime();
    if (c < FlashIn)
        SetFlash(5, (c / FlashIn) * -0.5f);
    else if (c < FlashIn + FlashOut)
        SetFlash(5, (1.0f - (c - FlashIn) / FlashOut) * -0.5f);
    else
        fn_ClearScreenFlash(self);
}

void fn_UpdateScreenFlash(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateScreenFlash(self, v);
}

void fn_ClearScreenFlash(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    AI_GFXSetScreenEffect(nullptr, FlashEffect, 0, 5, 0.0f);
    // Marks the flash as over, so the next update does not count on from an old time.
    SM_FLOAT("mf_FlashTime") = FlashOver;
}

// Needs a collision report of kind 64 with a known material; without one there is no dust. One
// burst comes at the actor's position, and faster landings add more around it.
void fn_SpawnLandingDust(OBJ_tdst_GameObject* sornMan, float speed, float radius)
{
    SM_ENTER(sornMan, );
    if (!AI_COLHasReport(self, 64))
        return;
    int32_t m = AI_COLGetReportMaterialByte(self, 64);
    // Falls back to the material of the object that was hit when the actor's own report has none.
    if (m == -1)
        if (OBJ_tdst_GameObject* other = AI_COLGetReportObject(self, 64))
            m = AI_COLGetReportMaterialByte(other, 64);
    if (m == -1)
        return;
    OBJ_tdst_GameObject* global = SM_pst_Ref(SM_C_RefGlobal);
    const MATH_tdst_Vector pos = SM_VEC("mv_Position");
    const MATH_tdst_Vector down = {0, 0, -1};
    fn_GenerateEnvironmentParticles(global, 0, m, &pos, &down);
    int32_t n = 0;
    float scale = 0.0f;
    // The fastest tier is tested first. A speed of 6 with radius 1 gives 4 extra bursts within 0.6
    // on x and y; below 2 the central burst stays alone.
    if (speed >= 8.0f)
        n = 6, scale = 0.8f;
    else if (speed >= 5.0f)
        n = 4, scale = 0.6f;
    else if (speed >= 2.0f)
        n = 2, scale = 0.4f;
    const float r = scale * radius;
    for (int32_t i = 0; i < n; i++)
    {
        const MATH_tdst_Vector at = {pos.x + AI_MATHRandomFloat(-r, r), pos.y + AI_MATHRandomFloat(-r, r), pos.z};
        fn_GenerateEnvironmentParticles(global, 0, m, &at, &down);
    }
}

// Swings the bone along its local x between -0.25 and 0.25, turning at either end. It runs while
// the second action set is in use on an actor that can switch stance.
void SM_UpdateBodySway(OBJ_tdst_GameObject* self, char* v)
{
    if (!SM_INT("mb_StanceSwitching") || !SM_INT("mb_AltActionSet"))
        return;
    OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, 64);
    if (!bone)
        return;
    float& speed = SM_FLOAT("mf_SwaySpeed");
    float& offset = SM_FLOAT("mf_SwayOffset");
    // The step is capped at 0.22, less than the limit of 0.25, so a step back towards the middle
    // cannot overshoot the far side from an offset within range.
    float c = std::clamp(speed * 1000.0f * SM_f_FrameTime(), -0.22f, 0.22f);
    // Shortens the last step to end on the limit: with offset 0.2 and a step of 0.22, the step
    // becomes 0.05. The turn below relies on the offset reaching that limit.
    if (std::fabs(c + offset) > 0.25f)
        c = std::copysign(1.0f, speed) * (0.25f - std::fabs(offset));
    offset = std::clamp(c + offset, -0.25f, 0.25f);
    const MATH_tdst_Vector move = {offset, 0, 0};
    AI_OBJMoveLocal(bone, &move);
    if (offset <= -0.25f || offset >= 0.25f)
        speed = -speed;
}

void fn_UpdateBodySway(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateBodySway(self, v);
}

// Follows the action set in use: generators 9 and 10 go on with the second set and off with the
// first. Call it after mb_AltActionSet has changed, since it reads the flag once.
void fn_ShowStanceAura(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_StanceSwitching"))
        return;
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v, false);
    const int32_t flag = SM_INT("mb_AltActionSet") ? On : Off;
    Switch(pelvis, 9, flag);
    Switch(pelvis, 10, flag);
}

// Turns both generators off whatever the action set, and leaves mb_AltActionSet as it is.
void fn_HideStanceAura(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    if (!SM_INT("mb_StanceSwitching"))
        return;
    OBJ_tdst_GameObject* pelvis = Pelvis(self, v, false);
    Switch(pelvis, 9, Off);
    Switch(pelvis, 10, Off);
}

// The combat update's per-frame step of the body effects, in their order.
void SM_UpdateEffects(OBJ_tdst_GameObject* self, char* v)
{
    SM_UpdateAppearEffect(self, v);
    SM_UpdateScreenFlash(self, v);
    SM_UpdateGhost(self, v);
    SM_UpdateSliceBeam(self, v);
    SM_UpdateWeaponGlow(self, v);
    SM_UpdateWoundChannels(self, v);
    SM_UpdateBodySway(self, v);
}

void fn_UpdateEffects(OBJ_tdst_GameObject* sornMan)
{
    SM_ENTER(sornMan, );
    SM_UpdateEffects(self, v);
}
