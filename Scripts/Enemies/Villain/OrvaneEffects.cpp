// The villain's one-shot visual effects: each has an enable flag and a step
// in his variables; a trigger sets the flag and restarts the step, and the
// effects state advances every enabled effect by one step each frame.
#include "AIcompiled.h"
#include "AIinterp.h"
#include "AIcontext.h"
#include "AIfunctions_act.h"
#include "AIfunctions_gro.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "EnemyModels.h"
#include "VillainPrivate.h"

#include <algorithm>

namespace
{
// Lies above the step range of each effect, so it cannot be mistaken for a working step.
constexpr int32_t Finished = 100;
constexpr int32_t FloatFlag = 0x40000;
// Parameter numbers in the order the value arrays use. Callers that pass three values leave out
// number 4, and the flash's rise sets number 0 alone.
constexpr int32_t Params[] = {0, 3, 10, 4};

// Holds names of variables, not values, so one constant serves whichever villain's variables are
// in use.
struct Effect
{
    const char* sz_Enable;
    const char* sz_Step;
};
// The step code tells effects apart by the address of these constants, so a copied Effect would
// match none of them.
constexpr Effect Surge{"mb_FxSurge", "mi_FxSurgeStep"}, Link{"mb_FxLink", "mi_FxLinkStep"},
    Palms{"mb_FxPalms", "mi_FxPalmsStep"}, Spark{"mb_FxSpark", "mi_FxSparkStep"},
    Bursts{"mb_FxBursts", "mi_FxBurstsStep"}, Dissolve{"mb_FxDissolve", "mi_FxDissolveStep"},
    Flash{"mb_FxFlash", "mi_FxFlashStep"}, Taunt{"mb_FxTaunt", "mi_FxTauntStep"},
    Block{"mb_FxBlock", "mi_FxBlockStep"}, Rise{"mb_FxRise", "mi_FxRiseStep"},
    Shimmer{"mb_FxShimmer", "mi_FxShimmerStep"}, Gift{"mb_FxGift", "mi_FxGiftStep"};

// The objects the set-up stores, by variable.
struct FxObject
{
    const char* sz_Var;
    uint32_t ul_Key;
};
constexpr FxObject FxObjects[] = {
    {"mo_FxTaunt", 0x2e005831},  {"mo_FxBurstA", 0x87004e39}, {"mo_FxSurge1", 0x8700510d},
    {"mo_FxSurge2", 0x87005115}, {"mo_FxSurge3", 0x87005119}, {"mo_FxPalm1", 0x87004e61},
    {"mo_FxPalm2", 0x87004e64},  {"mo_FxSpare", 0x87004e67},  {"mo_FxBlock1", 0x87004e1d},
    {"mo_FxBlock2", 0x87004e13}, {"mo_FxBurstB", 0x87004e36}, {"mo_FxBurstC", 0x87004e69},
    {"mo_FloatFx1", 0x87007e1c}, {"mo_FloatFx2", 0x87007e1e}, {"mo_FxGift1", 0x87004e52},
    {"mo_FxGift2", 0x87004e43},
};

// Triggering an effect that is still running starts it again from step 0. Nothing is drawn here;
// the next run of st_Orvane_Effects does the first step.
void Start(OBJ_tdst_GameObject* orvane, const Effect& e)
{
    VL_ENTER(orvane, o, );
    OV_INT(e.sz_Enable) = 1;
    OV_INT(e.sz_Step) = 0;
}

// Parameters 0, 3, 10 (and 4) of both particle generators of the object.
void SetParams(OBJ_tdst_GameObject* object, const float* values, int32_t count)
{
    if (!object)
        return;
    for (int32_t id = 0; id < 2; id++)
        for (int32_t i = 0; i < count; i++)
            AI_MDFParticleGeneratorSetParam(object, id, Params[i], values[i]);
}

// Adds one element at a world position, without axes or a bone to follow.
void Burst(OBJ_tdst_GameObject* generator, MATH_tdst_Vector at)
{
    if (!generator)
        return;
    MATH_tdst_Vector zero{};
    AI_OBJGeneratorAddElement(generator, &at, &zero, &zero, &zero, nullptr);
}

void Modifiers(OBJ_tdst_GameObject* object, int32_t index, int32_t on)
{
    if (object)
        AI_MDFEnableByType(object, 23, index, on);
}

void Layer(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, float value)
{
    // Clamped before the conversion, since ramps can run past either end; the fraction is cut off,
    // so 177.5 becomes 177.
    if (object)
        AI_GROSetLayerValue(object, material, layer, static_cast<int32_t>(std::clamp(value, 0.0f, 255.0f)));
}

void Sound(OBJ_tdst_GameObject* self, int32_t event)
{
    // An event of 0 means that no sound is set.
    if (event)
        AI_SNDPlay(self, SOUND_C_GroupEffects, static_cast<SoundEventEditorId>(event));
}

void FloatFlags(char* o, bool set)
{
    // The two masks swap places, so one call either sets or clears the same flag on both
    // generators.
    for (const char* name : {"mo_FloatFx1", "mo_FloatFx2"})
        if (OBJ_tdst_GameObject* fx = OV_OBJ(name))
            AI_OBJGeneratorSetFlags(fx, set ? FloatFlag : 0, set ? 0 : FloatFlag);
}

// The copy's three parts: its body bone (material 0), its weapon bone
// (material 1) and its prop's bone (material 0); layer l of each.
void CopyLayers(char* o, int32_t layer, float value)
{
    Layer(OV_OBJ("mo_LinkBody"), 0, layer, value);
    Layer(OV_OBJ("mo_LinkWeaponBone"), 1, layer, value);
    Layer(OV_OBJ("mo_LinkPropBone"), 0, layer, value);
}

// A point d metres from a toward b, raised by h.
MATH_tdst_Vector Between(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b, float d, float h)
{
    MATH_tdst_Vector p = VL_st_Add(a, VL_st_Rescaled(VL_st_Sub(b, a), d));
    p.z += h;
    return p;
}

// ---- the effects, one step each frame --------------------------------------

void StepSurge(char* o, int32_t& step)
{
    // Points at the first element of a script array, which the code then indexes like a plain
    // array; likewise the rates.
    float* p = &OV_FLOAT("mf_SurgeParams");
    float* rate = &OV_FLOAT("mf_SurgeRates"); // parameters 0, 3, 10, 4, then the reach
    float& reach = OV_FLOAT("mf_SurgeReach");
    const float span = OV_FLOAT("mf_FxSpan");
    OBJ_tdst_GameObject* body = OV_OBJ("mo_FxBody");
    const float ft = VL_f_FrameTime();
    // Advances the four parameters by their rates and sends them. It does not clamp, so step 2
    // writes the exact peak after the rise.
    auto ramp = [&] {
        for (int32_t i = 0; i < 4; i++)
            p[i] += ft * rate[i];
        SetParams(body, p, 4);
    };
    switch (step)
    {
    case 0:
    {
        const float start[] = {0.25f, 1.5f, 0.4f, 0.6f};
        std::copy(start, start + 4, p);
        SetParams(body, p, 4);
        Modifiers(body, 0, 0);
        Modifiers(body, 1, 0);
        // The rise takes 1.25 s and ends at the peak values of step 2: 0.25 + 4.75 = 5, 1.5 + 0.25
        // = 1.75, 0.4 - 0.25 = 0.15. The reach covers the span in the same time, and it is the
        // reach that ends the step.
        const float rates[] = {4.75f / 1.25f, 0.25f / 1.25f, -0.25f / 1.25f, 0.0f, (span - reach) / 1.25f};
        std::copy(rates, rates + 5, rate);
        step = 1;
        break;
    }
    case 1:
        reach += ft * rate[4];
        if (reach >= span)
        {
            reach = span;
            step = 2;
        }
        ramp();
        break;
    case 2:
    {
        const float peak[] = {5.0f, 1.75f, 0.15f, 0.6f};
        std::copy(peak, peak + 4, p);
        SetParams(body, p, 4);
        const MATH_tdst_Vector at = VL_st_Pos(body);
        for (const char* name : {"mo_FxSurge1", "mo_FxSurge2", "mo_FxSurge3"})
            Burst(OV_OBJ(name), at);
        // Start of the 0.4 s hold that step 3 waits out.
        OV_FLOAT("mf_SurgeMark") = VL_f_Now();
        step = 3;
        break;
    }
    case 3:
        if (VL_f_Now() - OV_FLOAT("mf_SurgeMark") >= 0.4f)
        {
            // The fall takes 0.9 s: 5 and 1.75 go to 0 while the third parameter climbs from 0.15
            // to 0.3. The reach returns to 0 and ends the step.
            const float rates[] = {-5.0f / 0.9f, -1.75f / 0.9f, 0.15f / 0.9f, 0.0f, -reach / 0.9f};
            std::copy(rates, rates + 5, rate);
            step = 4;
        }
        break;
    case 4:
        reach += ft * rate[4];
        if (reach <= 0.0f)
        {
            reach = 0.0f;
            step = 5;
        }
        ramp();
        break;
    case 5:
        Modifiers(body, -1, 1);
        step = Finished;
        break;
    default:
        break;
    }
}

// Builds up for 1.5 s, wakes the copy at the peak, then fades back for 1.5 s. The steps go 0, 1,
// 2, 4, 5; no step 3 exists.
void StepLink(OBJ_tdst_GameObject* self, char* o, int32_t& step)
{
    float* p = &OV_FLOAT("mf_LinkParams");
    float* rate = &OV_FLOAT("mf_LinkRates"); // parameters 0, 3, 10, then the layers
    float& onLayer = OV_FLOAT("mf_LinkLayer");
    float& offLayer = OV_FLOAT("mf_LinkOffLayer");
    OBJ_tdst_GameObject* body = OV_OBJ("mo_LinkBody");
    const float ft = VL_f_FrameTime();
    switch (step)
    {
    case 0:
    {
        const float start[] = {1.0f, 0.0f, 0.0f};
        std::copy(start, start + 3, p);
        SetParams(body, p, 3);
        Modifiers(body, 0, 0);
        Modifiers(body, 1, 0);
        onLayer = 255.0f;
        // In 1.5 s the parameters go from 1, 0, 0 to 2, 1.5, 0.25, and layer 1 of the copy's parts
        // drops from 255 to 100.
        const float rates[] = {1.0f / 1.5f, 1.5f / 1.5f, 0.25f / 1.5f, -155.0f / 1.5f};
        std::copy(rates, rates + 4, rate);
        step = 1;
        break;
    }
    case 1:
        for (int32_t i = 0; i < 3; i++)
            p[i] += ft * rate[i];
        onLayer += ft * rate[3];
        // The first parameter alone decides when the rise is over; the others are set exactly in
        // the next step.
        if (p[0] >= 2.0f)
        {
            p[0] = 2.0f;
            step = 2;
        }
        SetParams(body, p, 3);
        CopyLayers(o, 1, onLayer);
        break;
    case 2:
    {
        const float peak[] = {2.0f, 1.5f, 0.25f};
        std::copy(peak, peak + 3, p);
        SetParams(body, p, 3);
        // Layer 0 jumps to full here while layer 1 rests at 100; step 4 then crosses them, layer 0
        // down to 0 and layer 1 up to 255.
        CopyLayers(o, 0, 255.0f);
        CopyLayers(o, 1, 100.0f);
        onLayer = 100.0f;
        offLayer = 255.0f;
        // The fall back starts at once, and the copy wakes.
        const float rates[] = {-2.0f / 1.5f, -1.5f / 1.5f, -0.25f / 1.5f, 155.0f / 1.5f};
        std::copy(rates, rates + 4, rate);
        // Type 110 makes the copy's handler call fnv_Start_Fight, so the copy begins to fight
        // while the effect still fades.
        fn_SendMessage(self, OV_OBJ("mo_Copy"), 110, 0);
        step = 4;
        break;
    }
    case 4:
        // Here the values are clamped, so a long frame cannot push them below zero.
        for (int32_t i = 0; i < 3; i++)
            p[i] = std::max(p[i] + ft * rate[i], 0.0f);
        onLayer = std::min(onLayer + ft * rate[3], 255.0f);
        offLayer = std::max(offLayer - ft * 255.0f / 1.5f, 0.0f);
        if (p[0] <= 0.0f)
            step = 5;
        SetParams(body, p, 3);
        CopyLayers(o, 1, onLayer);
        CopyLayers(o, 0, offLayer);
        break;
    case 5:
        Modifiers(body, -1, 1);
        // Leaves the copy in its normal look: layer 0 gone, layer 1 full.
        CopyLayers(o, 0, 0.0f);
        CopyLayers(o, 1, 255.0f);
        step = Finished;
        break;
    default:
        break;
    }
}

// A short pulse: 0.2 s up, 0.1 s held, 0.1 s down. Just the first parameter rises step by step;
// the other two appear at the peak and fall in proportion.
void StepFlash(char* o, int32_t& step)
{
    OBJ_tdst_GameObject* body = OV_OBJ("mo_LinkBody");
    float& p0 = OV_FLOAT("mf_FlashParam");
    const float ft = VL_f_FrameTime();
    switch (step)
    {
    case 0:
        Modifiers(body, -1, 0);
        p0 = 0.0f;
        SetParams(body, &p0, 1);
        step = 1;
        break;
    case 1:
        p0 = std::min(p0 + ft * 1.0f / 0.2f, 1.0f);
        SetParams(body, &p0, 1);
        if (p0 >= 1.0f)
        {
            const float peak[] = {1.0f, 0.5f, 0.2f};
            SetParams(body, peak, 3);
            CopyLayers(o, 1, 100.0f);
            OV_FLOAT("mf_FlashMark") = VL_f_Now();
            step = 2;
        }
        break;
    case 2:
        if (VL_f_Now() - OV_FLOAT("mf_FlashMark") >= 0.1f)
            step = 3;
        break;
    case 3:
    {
        p0 = std::max(p0 - ft * 1.0f / 0.1f, 0.0f);
        const float back[] = {p0, 0.5f * p0, 0.2f * p0};
        SetParams(body, back, 3);
        // Ties the layer to the falling parameter: 1 gives 100, 0.5 gives 177.5, 0 gives 255, so
        // it continues from the 100 set at the peak.
        CopyLayers(o, 1, 255.0f - 155.0f * p0);
        if (p0 <= 0.0f)
        {
            CopyLayers(o, 1, 255.0f);
            Modifiers(body, -1, 1);
            step = Finished;
        }
        break;
    }
    default:
        break;
    }
}

// Raises layer 0 of the copy's parts from 0 to 255 in one second. The first advance happens in the
// same frame as the start, and step 1 lasts for the whole fade.
void StepDissolve(char* o, int32_t& step)
{
    float& value = OV_FLOAT("mf_DissolveLayer");
    if (step == 0)
    {
        value = 0.0f;
        step = 1;
    }
    value = std::min(value + VL_f_FrameTime() * 255.0f, 255.0f);
    CopyLayers(o, 0, value);
    if (value < 255.0f)
        return;
    if (OBJ_tdst_GameObject* copy = OV_OBJ("mo_Copy"))
        AI_OBJSetHidden(copy, 1);
    // Once hidden, the copy is forgotten, so later effects such as the taunt no longer aim at it.
    OV_OBJ("mo_Copy") = nullptr;
    step = Finished;
}

// Apart from the palms, these effects do all their work in step 0 and are finished in the same
// frame. A branch added for a new effect must come before the shared last line, which ends it.
void StepOneShot(OBJ_tdst_GameObject* self, char* o, const Effect& e, int32_t& step)
{
    const bool first = step == 0;
    if (&e == &Palms)
    {
        // The palms wait one frame: the first run moves to step 1, the second adds the elements,
        // the third finishes. Unlike Burst, the call passes a bone together with a zero offset and
        // unit axes.
        if (step == 1)
        {
            OBJ_tdst_GameObject* bone = AI_ACTGetBone(self, 70);
            MATH_tdst_Vector zero{}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
            for (const char* name : {"mo_FxPalm1", "mo_FxPalm2"})
                if (OBJ_tdst_GameObject* g = OV_OBJ(name))
                    AI_OBJGeneratorAddElement(g, &zero, &x, &y, &z, bone);
        }
        step = step < 2 ? step + 1 : Finished;
        return;
    }
    if (!first)
    {
        step = Finished;
        return;
    }
    if (&e == &Spark)
        Burst(OV_OBJ("mo_FxBurstC"), VL_st_Pos(AI_ACTGetBone(self, 60)));
    else if (&e == &Bursts)
    {
        const MATH_tdst_Vector at = VL_st_Pos(AI_ACTGetBone(self, 60));
        Burst(OV_OBJ("mo_FxBurstA"), at);
        Burst(OV_OBJ("mo_FxBurstB"), at);
    }
    else if (&e == &Taunt)
    {
        Sound(self, OV_INT("mk_TauntSound"));
        const MATH_tdst_Vector hero = VL_st_Pos(OV_OBJ("mo_Hero"));
        OBJ_tdst_GameObject* copy = OV_OBJ("mo_Copy");
        // The burst sits 0.4 m from the hero toward the copy, 1.2 m up; without a copy both ends
        // are the hero's position.
        Burst(OV_OBJ("mo_FxTaunt"), Between(hero, copy ? VL_st_Pos(copy) : hero, 0.4f, 1.2f));
    }
    else if (&e == &Block)
    {
        // 0.7 m in front of the villain, on the side of the hero.
        const MATH_tdst_Vector at = Between(VL_st_Pos(self), VL_st_Pos(OV_OBJ("mo_Hero")), 0.7f, 1.2f);
        Burst(OV_OBJ("mo_FxBlock1"), at);
        Burst(OV_OBJ("mo_FxBlock2"), at);
    }
    else if (&e == &Rise)
    {
        Sound(self, OV_INT("mk_RiseSound"));
        // Rise clears the flag on the two float generators; the shimmer sets it again, as the
        // set-up does.
        FloatFlags(o, false);
    }
    else if (&e == &Shimmer)
    {
        Sound(self, OV_INT("mk_ShimmerSound"));
        FloatFlags(o, true);
    }
    else if (&e == &Gift)
    {
        const MATH_tdst_Vector at = VL_st_Pos(OV_OBJ("mo_GiftTarget"));
        Burst(OV_OBJ("mo_FxGift1"), at);
        Burst(OV_OBJ("mo_FxGift2"), at);
    }
    step = Finished;
}
} // namespace

// Runs every enabled effect one step, in the fixed order of the list. An effect that reached
// Finished is switched off on the following run, when its step is looked at again.
int32_t st_Orvane_Effects()
{
    VL_tdst_State s;
    if (!s)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* self = s.self;
    char* o = s.vars;
    // Link and Flash touch the same parts of the copy: the later one wins.
    for (const Effect* e : {&Surge, &Link, &Palms, &Bursts, &Spark, &Dissolve, &Taunt, &Gift, &Rise, &Shimmer,
                            &Block, &Flash})
    {
        if (!OV_INT(e->sz_Enable))
            continue;
        int32_t& step = OV_INT(e->sz_Step);
        // Upper limits of the steps: 3 for the palms, 6 for surge and link, 4 for the flash, 2 for
        // the rest. A step beyond them switches the effect off instead of leaving it enabled for
        // good, so a new step needs its limit raised here.
        const bool known = e == &Palms ? step < 3 : (e == &Surge || e == &Link) ? step < 6 : e == &Flash ? step < 4
                                                                                                         : step < 2;
        if (step == Finished || !known)
        {
            OV_INT(e->sz_Enable) = 0;
            continue;
        }
        if (e == &Surge)
            StepSurge(o, step);
        else if (e == &Link)
            StepLink(self, o, step);
        else if (e == &Flash)
            StepFlash(o, step);
        else if (e == &Dissolve)
            StepDissolve(o, step);
        else
            StepOneShot(self, o, *e, step);
    }
    return AI_C_Code_CompiledEnd;
}

// Must run before the effects are triggered: it fills the generator slots and body bone they use.
// Triggers do not look these up again.
void fnv_Setup_Effects(OBJ_tdst_GameObject* orvane)
{
    VL_ENTER(orvane, o, );
    OBJ_tdst_GameObject* body = AI_ACTGetBone(self, 3);
    OBJ_tdst_GameObject* boneA = AI_ACTGetBone(self, 40);
    OBJ_tdst_GameObject* boneB = AI_ACTGetBone(self, 50);
    OV_OBJ("mo_FxBody") = body;
    OV_OBJ("mo_FxBoneA") = boneA;
    OV_OBJ("mo_FxBoneB") = boneB;
    Modifiers(body, -1, 1);
    for (const FxObject& f : FxObjects)
        OV_OBJ(f.sz_Var) = VL_pst_Key(f.ul_Key);
    // Has to follow the loop above, which fills the two variables it reads.
    FloatFlags(o, true);
    OV_VEC("mv_FxBoneAPos") = VL_st_Pos(boneA);
    OV_VEC("mv_FxBoneBPos") = VL_st_Pos(boneB);
    // The distance between bones 40 and 50 at set-up time; the surge uses it as the full length of
    // its reach and does not measure again.
    OV_FLOAT("mf_FxSpan") = VL_f_Length(VL_st_Sub(OV_VEC("mv_FxBoneAPos"), OV_VEC("mv_FxBoneBPos")));
}

void fnv_Start_Effect_Surge(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Surge);
    VL_ENTER(orvane, o, );
    // Step 0 of the surge takes its rate from span minus reach, so a reach left from an
    // interrupted run would make the new rise slower.
    OV_FLOAT("mf_SurgeReach") = 0.0f;
}

// Points the link, flash and dissolve effects at one copy. Parts that are missing become null, and
// Layer and SetParams skip those. The prop comes from the copy, so the copy's set-up must have run
// for the prop's bone to be found.
void VL_AimCopyEffects(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* copy)
{
    VL_ENTER(orvane, o, );
    OV_OBJ("mo_Copy") = copy;
    OBJ_tdst_GameObject* copyObject = AI_ActorCodeToObject(copy);
    OBJ_tdst_GameObject* prop = nullptr;
    fno_Get_Prop(copy, &prop);
    OV_OBJ("mo_LinkBody") = copyObject ? AI_ACTGetBone(copyObject, 3) : nullptr;
    OV_OBJ("mo_LinkWeaponBone") = copyObject ? AI_ACTGetBone(copyObject, 10) : nullptr;
    OV_OBJ("mo_LinkPropBone") = prop ? AI_ACTGetBone(prop, 30) : nullptr;
    // The copies share their template's materials: each fades on its own.
    for (const char* name : {"mo_LinkBody", "mo_LinkWeaponBone", "mo_LinkPropBone"})
        if (OBJ_tdst_GameObject* part = OV_OBJ(name))
            AI_GROCloneMaterial(part);
}

// mo_Copy must be set before this call. Both layers of the three parts go to full at once, the
// copy is moved to the summon point if there is one, and the puppet is told to watch it.
void fnv_Start_Effect_Link(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Link);
    VL_ENTER(orvane, o, );
    OBJ_tdst_GameObject* copy = OV_OBJ("mo_Copy");
    VL_AimCopyEffects(self, copy);
    OBJ_tdst_GameObject* copyObject = AI_ActorCodeToObject(copy);
    Layer(OV_OBJ("mo_LinkBody"), 0, 0, 255.0f);
    Layer(OV_OBJ("mo_LinkBody"), 0, 1, 255.0f);
    Layer(OV_OBJ("mo_LinkPropBone"), 0, 0, 255.0f);
    Layer(OV_OBJ("mo_LinkPropBone"), 0, 1, 255.0f);
    Layer(OV_OBJ("mo_LinkWeaponBone"), 1, 0, 255.0f);
    Layer(OV_OBJ("mo_LinkWeaponBone"), 1, 1, 255.0f);
    if (copyObject)
    {
        if (OBJ_tdst_GameObject* spot = OV_OBJ("mo_SummonPoint"))
        {
            const MATH_tdst_Vector at = VL_st_Pos(spot);
            AI_OBJSetPos(copyObject, &at);
        }
    }
    if (OBJ_tdst_GameObject* puppet = OV_OBJ("mo_Puppet"))
        fn_SetWatchedObject(puppet, copy);
}

void fnv_Start_Effect_Palms(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Palms);
}

void fnv_Start_Effect_Spark(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Spark);
}

void fnv_Start_Effect_Bursts(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Bursts);
}

void fnv_Start_Effect_Dissolve(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Dissolve);
    VL_ENTER(orvane, o, );
    // Hides layer 0 at once, before the first step of the fade. The parts are those that
    // VL_AimCopyEffects stored last.
    CopyLayers(o, 0, 0.0f);
}

void fnv_Start_Effect_Flash(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Flash);
}

void fnv_Start_Effect_Taunt(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Taunt);
}

void fnv_Start_Effect_Block(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Block);
}

void fnv_Start_Effect_Rise(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Rise);
}

void fnv_Start_Effect_Shimmer(OBJ_tdst_GameObject* orvane)
{
    Start(orvane, Shimmer);
}

// The target is kept in a variable because the bursts are added later, by the effects state, at
// the object's position at that time.
void fnv_Start_Effect_Gift(OBJ_tdst_GameObject* orvane, OBJ_tdst_GameObject* object)
{
    Start(orvane, Gift);
    VL_ENTER(orvane, o, );
    OV_OBJ("mo_GiftTarget") = object;
}
