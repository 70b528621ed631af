// The small level effect models' routines.
#include "LevelEffects.h"

#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_prt.h"
#include "AIinterp.h"
#include "AItime.h"
#include "LevelKeys.h"
#include "ObjectVars.h"
#include "PulseRequestsPrivate.h"
#include "Ptr32.h"
#include "SCRguard.h"

#include <cstdint>
#include <cstring>

namespace
{
// Collision changes are gated on this identity flag. An object without it still gets its modifiers
// and visibility switched, but its cobs are left alone.
constexpr int32_t IdentityColMap = 0x2000;
constexpr int32_t AllCobs = 0xFF;
constexpr int32_t MsgBurstType = 2;
constexpr int32_t MsgBurstId = 248;
constexpr int32_t GeneratorOn = 64;
constexpr float EffectLife = 16.0f;

// The object's variables when its buffer holds the whole table (the buffer
// comes from level data); null otherwise.
template <uint32_t N> char* VarsOf(OBJ_tdst_GameObject* object, const SCR_tdst_Var (&table)[N])
{
    // Asks for the range from offset 0 to the table's end in one go, so this single null check
    // covers every row the caller reads later.
    return GameFlow_pc_ObjectVar(object, 0, SCR_ul_VarsEnd(table));
}

// Gives a reference into the object's own buffer, so assigning through it changes the stored
// variable. It adds no null check: v has to come from VarsOf with the same table. The index i
// picks an element of an array row.
template <class T> T& Ref(char* v, const SCR_tdst_Var& row, uint32_t i = 0)
{
    return *SCR_pVar<T>(v, row, i);
}

// One configuration: modifiers of the type on or off; shown and solid, or hidden.
void ApplyToggle(OBJ_tdst_GameObject* object, const char* modifiers, const char* shown)
{
    // From here on the guard's object is used in place of the parameter, for the variables and for
    // each call below.
    SCR_tdst_ProcGuard guard(object);
    char* v = VarsOf(guard.pst_Object, ShowHideToggle_Vars);
    if (!v)
        return;
    OBJ_tdst_GameObject* o = guard.pst_Object;
    const bool enable = Ref<int32_t>(v, SCR_Var(ShowHideToggle_Vars, modifiers)) != 0;
    const bool visible = Ref<int32_t>(v, SCR_Var(ShowHideToggle_Vars, shown)) != 0;
    LEV_SetModifiersOfType(o, Ref<int32_t>(v, SCR_Var(ShowHideToggle_Vars, "mi_ModifierType")), enable);
    AI_OBJSetHidden(o, visible ? 0 : 1);
    // The two masks trade places: a shown object passes 0xFF and 0, a hidden one 0 and 0xFF.
    if (AI_OBJTestIdentityFlags(o, IdentityColMap))
        AI_COLChangeActiveCobs(o, visible ? AllCobs : 0, visible ? 0 : AllCobs);
}

// A null object counts as already gone and gives the normal end code, so a caller can go on to its
// next part.
int32_t Destroy(OBJ_tdst_GameObject* o)
{
    return o ? AI_OBJDestroy(o) : int32_t{AI_C_Code_CompiledEnd};
}
} // namespace

bool LEV_b_PatternMatches(int32_t pattern, int32_t type, int32_t id)
{
    // The shift is done unsigned and the cast then restores the sign. Pattern 0x00F80002 takes
    // type 2 with id 248; 0xFFFF0002 takes type 2 with id -1, not 65535.
    const int32_t want = static_cast<int16_t>(static_cast<uint32_t>(pattern) >> 16);
    return type == (pattern & 0xFFFF) && (want == 0 || want == id);
}

void fn_ApplyToggleStateA(OBJ_tdst_GameObject* object)
{
    ApplyToggle(object, "mi_ModifiersA", "mi_ShownA");
}

void fn_ApplyToggleStateB(OBJ_tdst_GameObject* object)
{
    ApplyToggle(object, "mi_ModifiersB", "mi_ShownB");
}

// Empties the queue in one run. Each matching message applies a full configuration at once, so
// with several matches the last one decides the final look.
int32_t ShowHideToggle_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = VarsOf(self, ShowHideToggle_Vars);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        const int32_t a = Ref<int32_t>(v, SCR_Var(ShowHideToggle_Vars, "mi_PatternA"));
        // A message of look A's type answers to look A alone.
        if (m.i_Type == (a & 0xFFFF))
        {
            // With pattern A 0x00050002 and pattern B 0x00000002, a message of type 2 and id 7
            // changes nothing: its type belongs to A, A wants id 5, and B is not asked.
            if (LEV_b_PatternMatches(a, m.i_Type, m.i_Id))
                fn_ApplyToggleStateA(self);
        }
        else if (LEV_b_PatternMatches(Ref<int32_t>(v, SCR_Var(ShowHideToggle_Vars, "mi_PatternB")), m.i_Type, m.i_Id))
            fn_ApplyToggleStateB(self);
    }
    return AI_C_Code_CompiledEnd;
}

int32_t ShowHideToggle_Initial()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = VarsOf(self, ShowHideToggle_Vars);
    // Any nonzero value starts in B. Without variables neither look is applied.
    if (v && Ref<int32_t>(v, SCR_Var(ShowHideToggle_Vars, "mi_StartInB")))
        fn_ApplyToggleStateB(self);
    else if (v)
        fn_ApplyToggleStateA(self);
    return AI_C_Code_CompiledEnd;
}

int32_t HeroBurst_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = VarsOf(self, HeroBurst_Vars);
    if (!v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        // The message is taken off before it is tested, so the continue below cannot loop on it
        // forever. A burst request that arrives while there is no hero is used up, not kept for
        // later.
        const AI_tdst_Message m = *AI_MSGPop(self);
        OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
        if (m.i_Type != MsgBurstType || m.i_Id != MsgBurstId || !hero)
            continue;
        MATH_tdst_Vector at;
        AI_OBJGetPos(hero, &at);
        // Empty slots are skipped; the others all burst.
        for (uint32_t i = 0; i < 4; i++)
            if (OBJ_tdst_GameObject* g =
                    AI_ActorCodeToObject(Ref<Ptr32<OBJ_tdst_GameObject>>(v, HeroBurst_Vars[0], i).Get()))
            {
                // The generator is moved before it is switched on, so that the burst starts at the
                // hero and not at its previous place.
                AI_OBJSetPos(g, &at);
                AI_OBJGeneratorSetFlags(g, GeneratorOn, 0);
            }
    }
    return AI_C_Code_CompiledEnd;
}

void fn_ScaleBurstKeys(OBJ_tdst_GameObject* effect, float factor)
{
    SCR_tdst_ProcGuard guard(effect);
    char* v = VarsOf(guard.pst_Object, ScaleBurst_Vars);
    if (!v)
        return;
    // The keys are scaled in place, so calls add up: a key of (1, 2, 3) scaled twice by 2 ends as
    // (4, 8, 12), and a factor of 0 cannot be undone by a later call.
    for (uint32_t i = 0; i < 5; i++)
    {
        MATH_tdst_Vector& k = Ref<MATH_tdst_Vector>(v, SCR_Var(ScaleBurst_Vars, "mv_ScaleKeys"), i);
        k = {k.x * factor, k.y * factor, k.z * factor};
    }
}

int32_t ScaleBurstEffect_Expire()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = VarsOf(self, ScaleBurst_Vars);
    if (!v || !AI_TIMEIsElapsed(Ref<float>(v, SCR_Var(ScaleBurst_Vars, "mf_StartTime")), EffectLife))
        return AI_C_Code_CompiledEnd;
    // The parts go before the effect itself because their references live in its variables. If
    // destroying one returns another code than the normal end, that code is passed on at once and
    // the rest stays; the start time is untouched, so a later call can take up the work again.
    for (const char* part : {"mo_PartB", "mo_PartA"})
    {
        const int32_t code =
            Destroy(AI_ActorCodeToObject(Ref<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(ScaleBurst_Vars, part)).Get()));
        if (code != AI_C_Code_CompiledEnd)
            return code;
    }
    return AI_OBJDestroy(self);
}

int32_t FadingDebris_Fade()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = VarsOf(self, FadingDebris_Vars);
    if (!v)
        return AI_C_Code_CompiledEnd;
    const float dt = AI_TIMEGetObjectFrameTime();
    // Growth rises by 3 while strength falls by 5 per unit of frame time. A strength of 10 lasts 2
    // units, in which growth gains 6. The step that brings strength to zero or below also destroys
    // the object.
    Ref<float>(v, FadingDebris_Vars[1]) += 3.0f * dt;
    float& strength = Ref<float>(v, FadingDebris_Vars[0]);
    strength -= 5.0f * dt;
    return strength <= 0.0f ? AI_OBJDestroy(self) : int32_t{AI_C_Code_CompiledEnd};
}
