// What distinguishes the trap kinds: the weapons and effect objects built
// at set-up, the hooks each kind runs in the cycle, the strokes of the
// thrusting kinds, the BladeWall's side, and the particle bursts.
#include "AIfunctions_act.h"
#include "AIfunctions_col.h"
#include "AIfunctions_math.h"
#include "AIfunctions_mdf.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objcreate.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "AItime.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "TrapsPrivate.h"

#include <cmath>

namespace
{
constexpr int32_t SoundZoneModifier = 15;
// Stopping has a bit of its own: StopEffects sets this one and leaves GeneratorRunning as it is,
// while StartEffects has to set the one and clear the other in the same call.
constexpr int32_t GeneratorStopped = 0x40000;
constexpr int32_t GeneratorRunning = 0x40;
constexpr int32_t AllBits = -1;

// One weapon to attach at set-up: the index in mo_Weapons that will hold it, the channel handed to
// fn_AttachWeapon, and the key of the object to attach. A zero ul_Template marks an unused entry.
struct Weapon
{
    uint32_t ul_Slot;
    int32_t i_Channel;
    uint32_t ul_Template;
};

// One row for each kind as the level data names it. IO_TrapSetUp reads it once; the later hooks go
// by mi_TrapKind alone, so behaviour during the cycle is changed in their switches and not here.
struct KindSetUp
{
    int32_t i_Kind;
    int32_t i_HurtCode;
    int32_t i_ExtFlags; // flags the level data must have set
    bool b_ValueZone2;  // value byte 8 in zone 2 (zone 3 as marked)
    bool b_ValueZone3;
    // Such a kind rests with its collision objects off. Its activation switches them on and its
    // end hook switches them off again, so the three places must agree.
    bool b_SolidOff;
    Weapon ast_Weapons[2];
};

// The two BladeWall rows differ only in the weapon template. IO_TrapSetUp turns the second kind
// into the first once its weapons are attached, which is why no other function here has a case for
// IO_C_TrapBladeWallB.
constexpr KindSetUp g_SetUps[] = {
    {IO_C_TrapFloor, 2, 0x1400, true, true, false, {}},
    {IO_C_TrapZoneOnly, 2, 0x1000, false, true, false, {}},
    {IO_C_TrapTwoWeapons, 5, 0x5400, false, false, false, {{0, 10, 0x32001d1e}, {2, 20, 0x32001d17}}},
    {IO_C_TrapOneWeapon, 8, 0x5400, false, false, false, {{0, 10, 0x32001d29}, {}}},
    {IO_C_TrapStrokeEffects, 6, 0x1500, true, true, true, {}},
    {IO_C_TrapBladeWall, 4, 0x5400, false, false, false, {{0, 10, 0x32001d1b}, {2, 20, 0x32001d1b}}},
    {IO_C_TrapRam, 3, 0x5400, false, false, true, {{0, 10, 0x32001d26}, {}}},
    {IO_C_TrapStrokeEffect, 11, 0x5400, false, true, false, {}},
    {IO_C_TrapBladeWallB, 4, 0x5400, false, false, false, {{0, 10, 0x3200317e}, {2, 20, 0x3200317e}}},
};

struct Effect
{
    const char* sz_Var;
    uint32_t ul_Template;
    MATH_tdst_Vector st_X, st_Sight, st_Up;
};
constexpr Effect g_Effects5[] = {
    {"mo_Effect1", 0x87004b5d, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {"mo_Effect2", 0x87004b61, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {"mo_Effect3", 0x87004b68, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
};
constexpr Effect g_Effect9 = {"mo_Effect1", 0x87004b6b, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};

// Returns the variable itself and not its value, so that MakeEffect can store a new object through
// it. An index other than 0 or 1 lands on mo_Effect3, so callers must stay within EffectCount.
Ptr32<OBJ_tdst_GameObject>& EffectVar(char* v, int32_t i)
{
    switch (i)
    {
    case 0:
        return TRAP_OBJ(v, "mo_Effect1", 0);
    case 1:
        return TRAP_OBJ(v, "mo_Effect2", 0);
    default:
        return TRAP_OBJ(v, "mo_Effect3", 0);
    }
}

// The effect objects a kind keeps: three for kind 5, one for kind 9.
int32_t EffectCount(int32_t kind)
{
    // Zero also serves as the test for a kind without effects: the start, stop and update loops
    // then do nothing, and IO_TrapStopCleanup returns early. The counts must match the number of
    // MakeEffect calls in IO_TrapSetUp.
    return kind == IO_C_TrapStrokeEffects ? 3 : (kind == IO_C_TrapStrokeEffect ? 1 : 0);
}

void MakeEffect(OBJ_tdst_GameObject* trap, char* v, int32_t i, const Effect& e)
{
    // An effect that is already there is kept, so running the set-up again does not add a second
    // copy.
    Ptr32<OBJ_tdst_GameObject>& slot = EffectVar(v, i);
    if (slot.Get())
        return;
    MATH_tdst_Vector at;
    AI_OBJGetPos(trap, &at);
    OBJ_tdst_GameObject* source = SCR_pst_ObjectOfKey(e.ul_Template);
    OBJ_tdst_GameObject* copy = source ? AI_OBJCreateCopy(source, &at, trap) : nullptr;
    // A copy may be refused: the trap works on without the effect.
    if (!copy)
        return;
    AI_OBJGeneratorClone(copy);
    AI_OBJMoveToDefaultWorld(copy);
    // The father comes before the local matrix, because the zero origin and the three axes are
    // meant relative to the trap.
    AI_OBJSetFather(copy, trap);
    const MATH_tdst_Vector origin = {0.0f, 0.0f, 0.0f};
    AI_OBJSetLocalMatrix(copy, &origin, &e.st_X, &e.st_Sight, &e.st_Up);
    // The copy starts out stopped. IO_TrapReadyHook starts it later through StartEffects.
    AI_OBJGeneratorSetFlags(copy, GeneratorStopped, 0);
    slot = copy;
}

// Empty slots are skipped, since MakeEffect leaves a slot empty when its template is not found or
// the copy is refused.
void StartEffects(char* v, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (OBJ_tdst_GameObject* e = EffectVar(v, i).Get())
            AI_OBJGeneratorSetFlags(e, GeneratorRunning, GeneratorStopped);
}

void StopEffects(char* v, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        if (OBJ_tdst_GameObject* e = EffectVar(v, i).Get())
            AI_OBJGeneratorSetFlags(e, GeneratorStopped, 0);
}

void Activation(OBJ_tdst_GameObject* trap, char* v)
{
    // The position must return to zero before the target is set to the full length; the pair then
    // describes a stroke about to go out. Kinds that do not thrust get the same values, but
    // IO_b_TrapDone never steps them.
    TRAP_FLOAT(v, "mf_StrokeTarget") = TRAP_FLOAT(v, "mf_StrokePos") = 0.0f;
    TRAP_FLOAT(v, "mf_StrokeTarget") = TRAP_FLOAT(v, "mf_StrokeLength");
    // The start is taken afresh at each activation, so a trap that was moved in between strokes
    // from where it now stands. fn_UpdateStroke measures from this point and fn_ResetStroke goes
    // back to it.
    AI_OBJGetPos(trap, &TRAP_VEC(v, "mv_StartPos"));
    AI_OBJGetSight(trap, &TRAP_VEC(v, "mv_InitialSight"));
    TRAP_VEC(v, "mv_CurrentPos") = TRAP_VEC(v, "mv_StartPos");
}

// A particle set on the generator of the key; nothing without it.
void AddSet(uint32_t generator, MATH_tdst_Vector at, MATH_tdst_Vector x, MATH_tdst_Vector y, MATH_tdst_Vector z,
            OBJ_tdst_GameObject* link)
{
    if (OBJ_tdst_GameObject* g = SCR_pst_ObjectOfKey(generator))
        AI_OBJGeneratorAddElement(g, &at, &x, &y, &z, link);
}

// The burst appears at the trap's position but with fixed axes, so turning the trap does not turn
// the particles. Without a link object it is not tied to the trap afterwards.
void Burst(OBJ_tdst_GameObject* trap, uint32_t generator)
{
    MATH_tdst_Vector at;
    AI_OBJGetPos(trap, &at);
    AddSet(generator, at, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, nullptr);
}

// The z part of the cross product, which ignores height. Its sign tells on which side of direction
// a the direction b lies, seen in the XY plane: a = (0, -1) and b = (1, 0) give 0 * 0 - (-1) * 1 =
// 1.
float CrossZ(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return a.x * b.y - a.y * b.x;
}

// When both points coincide the zero vector is returned undivided, which avoids a division by
// zero. CrossZ then gives 0, which fn_iGetSideOfTrap counts as not positive.
MATH_tdst_Vector UnitFrom(const MATH_tdst_Vector& p, const MATH_tdst_Vector& from)
{
    MATH_tdst_Vector d = {p.x - from.x, p.y - from.y, p.z - from.z};
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (n > 0.0f)
        d = {d.x / n, d.y / n, d.z / n};
    return d;
}
} // namespace

// Both variables are written together, so after this call IO_TrapUpdateEffects sees no change to
// pass on. It reacts only when mi_SoundZonesOn has been altered by another route.
void IO_TrapSoundZones(OBJ_tdst_GameObject* trap, char* v, bool on)
{
    AI_MDFEnableByType(trap, SoundZoneModifier, -1, on ? 1 : 0);
    TRAP_INT(v, "mi_SoundZonesOn") = TRAP_INT(v, "mi_SoundZonesApplied") = on ? 1 : 0;
}

void IO_TrapSetUp(OBJ_tdst_GameObject* trap, char* v)
{
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    const KindSetUp* s = nullptr;
    for (const KindSetUp& row : g_SetUps)
        if (row.i_Kind == kind)
            s = &row;
    // An unknown kind is logged and left as it was: no hurt code, weapons or effects are set.
    if (!s)
    {
        EmptyRoutine("IO Traps: unknown trap kind %d", kind);
        return;
    }
    // Each required bit is tested by itself so that the log can name the one that is missing. For
    // 0x5400 these are 0x400, 0x1000 and 0x4000. A missing flag is only reported, and the set-up
    // goes on.
    for (int32_t bit = 1; bit <= 0x8000; bit <<= 1)
        if ((s->i_ExtFlags & bit) && !AI_OBJTestExtFlagsA(trap, bit))
            EmptyRoutine("IO Traps: the extended flag 0x%x of kind %d is not set", bit, kind);
    if (kind == IO_C_TrapStrokeEffects)
        IO_TrapSoundZones(trap, v, true);
    TRAP_INT(v, "mi_HurtCode") = s->i_HurtCode;
    if (s->b_ValueZone2)
        AI_COLSetZoneValue(trap, 2, 8);
    if (s->b_ValueZone3)
        AI_COLSetZoneValue(trap, 3, 8);
    if (s->b_SolidOff)
        AI_COLChangeActiveCobs(trap, 0, AllBits);
    // fn_ChooseBladeWallSide needs an activator to measure from, and a wall that starts active is
    // given the object of IO_C_TrapHeroKey. Both wall kinds are tested because the kind is only
    // rewritten at the end of this function.
    if ((kind == IO_C_TrapBladeWall || kind == IO_C_TrapBladeWallB) && TRAP_INT(v, "mi_StartActive"))
        TRAP_OBJ(v, "mo_Activator", 0) = SCR_pst_ObjectOfKey(IO_C_TrapHeroKey);
    for (const Weapon& w : s->ast_Weapons)
    {
        // A filled slot is left alone, so a repeated set-up does not attach the same weapon twice.
        if (!w.ul_Template || TRAP_OBJ(v, "mo_Weapons", w.ul_Slot).Get())
            continue;
        OBJ_tdst_GameObject* made = nullptr;
        fn_AttachWeapon(trap, &made, w.i_Channel, SCR_pst_ObjectOfKey(w.ul_Template));
        TRAP_OBJ(v, "mo_Weapons", w.ul_Slot) = made;
    }
    if (kind == IO_C_TrapStrokeEffects)
        for (int32_t i = 0; i < 3; i++)
            MakeEffect(trap, v, i, g_Effects5[i]);
    if (kind == IO_C_TrapStrokeEffect)
        MakeEffect(trap, v, 0, g_Effect9);
    // This must stay last: the row lookup and the activator test above still need the original
    // kind, while the hooks know only IO_C_TrapBladeWall.
    if (kind == IO_C_TrapBladeWallB)
        TRAP_INT(v, "mi_TrapKind") = IO_C_TrapBladeWall;
}

void IO_TrapStartHook(OBJ_tdst_GameObject* trap, char* v)
{
    switch (TRAP_INT(v, "mi_TrapKind"))
    {
    case IO_C_TrapFloor:
        fn_HurtZoneOn(trap);
        fn_EmitFloorTrapEffects(trap);
        break;
    case IO_C_TrapOneWeapon:
        fn_HurtZoneOn(trap);
        break;
    case IO_C_TrapRam:
        fn_EmitRamEffects(trap);
        break;
    default:
        break;
    }
}

// The wall picks its side here and again in fn_ActivateKind6, so the swing follows where the
// activator stands at each of these moments. For kinds without effects the other branch loops zero
// times.
void IO_TrapReadyHook(OBJ_tdst_GameObject* trap, char* v)
{
    const int32_t kind = TRAP_INT(v, "mi_TrapKind");
    if (kind == IO_C_TrapBladeWall)
        fn_ChooseBladeWallSide(trap);
    else
        StartEffects(v, EffectCount(kind));
}

// Each kind's activation, on the trap in its own context: the common part,
// then the kind's own, and (but for the floor trap) the hurt zone on.
#define TRAP_ACTIVATION(name, body)                                                                                    \
    void name(OBJ_tdst_GameObject* trap)                                                                               \
    {                                                                                                                  \
        SCR_tdst_ProcGuard guard(trap);                                                                                \
        char* v = IO_pc_TrapVars(guard.pst_Object);                                                                    \
        if (!v)                                                                                                        \
            return;                                                                                                    \
        OBJ_tdst_GameObject* self = guard.pst_Object;                                                                  \
        Activation(self, v);                                                                                           \
        body;                                                                                                          \
    }

// The body is a macro argument and may hold several statements, but a comma outside parentheses
// would split it into a further argument. Inside it, self and v are the guarded object and its
// variables, and v is known not to be null.
TRAP_ACTIVATION(fn_ActivateKind1, TRAP_FLOAT(v, "mf_TriggerTime") = AI_TIMEGetTime())
TRAP_ACTIVATION(fn_ActivateKind3, TRAP_INT(v, "mi_HurtParameter") = 1; fn_HurtZoneOn(self))
TRAP_ACTIVATION(fn_ActivateKind4, fn_HurtZoneOn(self))
TRAP_ACTIVATION(fn_ActivateKind5, IO_TrapSoundZones(self, v, false); AI_COLChangeActiveCobs(self, AllBits, 0);
                fn_HurtZoneOn(self))
TRAP_ACTIVATION(fn_ActivateKind6, fn_ChooseBladeWallSide(self); fn_HurtZoneOn(self))
TRAP_ACTIVATION(fn_ActivateKind8, AI_COLChangeActiveCobs(self, AllBits, 0); fn_HurtZoneOn(self))
TRAP_ACTIVATION(fn_ActivateKind9, IO_TrapSoundZones(self, v, false);
                if (OBJ_tdst_GameObject* e = TRAP_OBJ(v, "mo_Effect1", 0).Get())
                    AI_OBJGeneratorSetFlags(e, 0, GeneratorStopped);
                fn_HurtZoneOn(self))
#undef TRAP_ACTIVATION

void IO_TrapActivation(OBJ_tdst_GameObject* trap, char* v)
{
    // A table is enough because each activation has the same signature. Each one opens its own
    // guard and fetches the variables again, so v serves here only to read the kind.
    static constexpr struct
    {
        int32_t i_Kind;
        void (*pfn_Activate)(OBJ_tdst_GameObject*);
    } activations[] = {
        {IO_C_TrapFloor, fn_ActivateKind1},         {IO_C_TrapTwoWeapons, fn_ActivateKind3},
        {IO_C_TrapOneWeapon, fn_ActivateKind4},     {IO_C_TrapStrokeEffects, fn_ActivateKind5},
        {IO_C_TrapBladeWall, fn_ActivateKind6},     {IO_C_TrapRam, fn_ActivateKind8},
        {IO_C_TrapStrokeEffect, fn_ActivateKind9},
    };
    // Kind 2 has no activation.
    for (const auto& a : activations)
        if (a.i_Kind == TRAP_INT(v, "mi_TrapKind"))
            a.pfn_Activate(trap);
}

bool IO_b_TrapDone(OBJ_tdst_GameObject* trap, char* v)
{
    // Starting from 1 means that a kind without a case, such as IO_C_TrapZoneOnly, is done at the
    // first question.
    int32_t done = 1;
    switch (TRAP_INT(v, "mi_TrapKind"))
    {
    case IO_C_TrapFloor:
        fn_bIsFloorTrapDone(trap, &done);
        break;
    case IO_C_TrapTwoWeapons:
    case IO_C_TrapOneWeapon:
    case IO_C_TrapBladeWall:
        fn_bAlwaysFalse(trap, &done);
        break;
    // For the thrusting kinds the question also does the work: each call moves the trap one step.
    // Asking twice in a frame would therefore move it twice.
    case IO_C_TrapStrokeEffects:
    case IO_C_TrapRam:
    case IO_C_TrapStrokeEffect:
        fn_bStepStroke(trap, &done);
        break;
    default:
        break;
    }
    return done != 0;
}

void IO_TrapEndHook(OBJ_tdst_GameObject* trap, char* v)
{
    switch (TRAP_INT(v, "mi_TrapKind"))
    {
    case IO_C_TrapOneWeapon:
        fn_HurtZoneOn(trap);
        break;
    case IO_C_TrapStrokeEffects:
        fn_EnableSoundZonesSolidOff(trap);
        break;
    case IO_C_TrapRam:
        fn_CollisionOff(trap);
        break;
    case IO_C_TrapStrokeEffect:
        fn_EnableSoundZones(trap);
        break;
    default:
        break;
    }
}

// For kinds that keep effect objects, stopping also puts the trap straight back at its start,
// wherever the stroke had got to. Other kinds return before either step.
void IO_TrapStopCleanup(OBJ_tdst_GameObject* trap, char* v)
{
    const int32_t count = EffectCount(TRAP_INT(v, "mi_TrapKind"));
    if (count == 0)
        return;
    StopEffects(v, count);
    fn_ResetStroke(trap);
}

void IO_TrapUpdateEffects(OBJ_tdst_GameObject* trap, char* v)
{
    const int32_t count = EffectCount(TRAP_INT(v, "mi_TrapKind"));
    const int32_t on = TRAP_INT(v, "mi_SoundZonesOn");
    // The flags are touched only on a difference between the two variables; the position below is
    // copied at every call, so the effects keep up with the moving trap.
    const bool change = on != TRAP_INT(v, "mi_SoundZonesApplied");
    MATH_tdst_Vector at;
    AI_OBJGetPos(trap, &at);
    for (int32_t i = 0; i < count; i++)
    {
        OBJ_tdst_GameObject* e = EffectVar(v, i).Get();
        if (!e)
            continue;
        AI_OBJSetPos(e, &at);
        // The effect runs while the sound zones are off, and rests with them on.
        if (change)
            AI_OBJGeneratorSetFlags(e, on ? GeneratorStopped : 0, on ? 0 : GeneratorStopped);
    }
}

// Only the BladeWall reads the parameter, where 1 selects bone 10 and any other value bone 20.
// Kinds without a case ignore the message.
void IO_TrapEffectsMessage(OBJ_tdst_GameObject* trap, char* v, int32_t parameter)
{
    MATH_tdst_Vector at, sight;
    switch (TRAP_INT(v, "mi_TrapKind"))
    {
    case IO_C_TrapTwoWeapons:
        AI_OBJGetPos(trap, &at);
        AI_OBJGetSight(trap, &sight);
        // Two units ahead of the trap along its sight: from (5, 0, 0) with sight (0, -1, 0) the
        // sets appear at (5, -2, 0).
        at = {at.x + 2.0f * sight.x, at.y + 2.0f * sight.y, at.z + 2.0f * sight.z};
        AddSet(0x870050e2, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        AddSet(0x870050e4, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr);
        break;
    case IO_C_TrapBladeWall:
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(trap, parameter == 1 ? 10 : 20))
        {
            // Unlike the case above, no position is added: the sets are linked to the bone and
            // given offsets of 2 and 0.5 units against its sight.
            AI_OBJGetSight(bone, &sight);
            AddSet(0x870050eb, {-2.0f * sight.x, -2.0f * sight.y, -2.0f * sight.z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                   bone);
            AddSet(0x870050e8, {-0.5f * sight.x, -0.5f * sight.y, -0.5f * sight.z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                   bone);
        }
        break;
    case IO_C_TrapOneWeapon:
        if (OBJ_tdst_GameObject* bone = AI_ACTGetBone(trap, 20))
        {
            const MATH_tdst_Vector local = {0.0f, 2.5f, 6.0f};
            AI_MATHVecLocalToWorld(bone, &local, &at);
            AddSet(0x87004b73, at, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, bone);
        }
        break;
    default:
        break;
    }
}

// Advances mf_StrokePos and works out mv_CurrentPos from it, but does not move the object;
// fn_bStepStroke does that with the result. The position is worked out even when the stroke stands
// still.
void fn_UpdateStroke(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    float& pos = TRAP_FLOAT(v, "mf_StrokePos");
    const float target = TRAP_FLOAT(v, "mf_StrokeTarget");
    if (pos != target)
    {
        // The step depends on frame time, so speed is in units per unit of time. With speed 2,
        // frames of 0.5 and a target of 2.5, the position goes 0, 1, 2 and then 2.5, where the
        // clamp holds it.
        const float step = AI_TIMEGetObjectFrameTime() * TRAP_FLOAT(v, "mf_StrokeSpeed");
        if (target < pos)
        {
            pos -= step;
            if (pos < 0.0f)
                pos = 0.0f;
        }
        else
        {
            pos += step;
            if (pos > target)
                pos = target;
        }
    }
    // The trap moves along its sight, the local -Y.
    const MATH_tdst_Vector local = {0.0f, -pos, 0.0f};
    MATH_tdst_Vector world;
    AI_MATHVecLocalToWorld(guard.pst_Object, &local, &world);
    const MATH_tdst_Vector& start = TRAP_VEC(v, "mv_StartPos");
    TRAP_VEC(v, "mv_CurrentPos") = {start.x + world.x, start.y + world.y, start.z + world.z};
}

// One step of an endless out-and-back stroke. The stop request is looked at only when the trap is
// back at zero, so a stroke under way is always finished first and *out becomes 1 only at the
// start position.
void fn_bStepStroke(OBJ_tdst_GameObject* trap, int32_t* out)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    fn_UpdateStroke(guard.pst_Object);
    AI_OBJSetPos(guard.pst_Object, &TRAP_VEC(v, "mv_CurrentPos"));
    float& target = TRAP_FLOAT(v, "mf_StrokeTarget");
    // An exact comparison works because fn_UpdateStroke assigns the limit itself once a step
    // passes it, leaving no rounding remainder.
    if (TRAP_FLOAT(v, "mf_StrokePos") != target)
        return;
    // With a length of 3 the target goes 3, 0, 3, 0 and so on. Reaching 3 turns it back; reaching
    // 0 either ends the stroke or sends it out again.
    if (target > 0.0f)
        target = 0.0f;
    else if (TRAP_INT(v, "mi_StopRequested"))
        *out = 1;
    else
        target = TRAP_FLOAT(v, "mf_StrokeLength");
}

// Target and position are both cleared, so fn_bIsStrokeAtTarget answers 1 straight afterwards, and
// the object is moved at once without waiting for a step.
void fn_ResetStroke(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    TRAP_FLOAT(v, "mf_StrokeTarget") = TRAP_FLOAT(v, "mf_StrokePos") = 0.0f;
    TRAP_VEC(v, "mv_CurrentPos") = TRAP_VEC(v, "mv_StartPos");
    AI_OBJSetPos(guard.pst_Object, &TRAP_VEC(v, "mv_CurrentPos"));
}

void fn_bIsStrokeAtTarget(OBJ_tdst_GameObject* trap, int32_t* out)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    *out = v && TRAP_FLOAT(v, "mf_StrokePos") == TRAP_FLOAT(v, "mf_StrokeTarget") ? 1 : 0;
}

// Only the goal changes here; the trap travels there through later calls of fn_UpdateStroke.
void fn_SetStrokeTarget(OBJ_tdst_GameObject* trap, float distance)
{
    SCR_tdst_ProcGuard guard(trap);
    if (char* v = IO_pc_TrapVars(guard.pst_Object))
        TRAP_FLOAT(v, "mf_StrokeTarget") = distance;
}

void fn_ChooseBladeWallSide(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    char* v = IO_pc_TrapVars(guard.pst_Object);
    if (!v)
        return;
    OBJ_tdst_GameObject* activator = AI_ActorCodeToObject(TRAP_OBJ(v, "mo_Activator", 0).Get());
    if (!activator)
    {
        EmptyRoutine("The Trigger Actor is invalid");
        return;
    }
    MATH_tdst_Vector p;
    AI_OBJGetPos(activator, &p);
    int32_t side = 0;
    fn_iGetSideOfTrap(guard.pst_Object, &side, &p);
    // Side 0 means the activator is too near the middle to tell, and both swing variables keep
    // their earlier values.
    if (side == 0)
        return;
    int32_t& a = TRAP_INT(v, "mi_SwingA");
    int32_t& b = TRAP_INT(v, "mi_SwingB");
    if (!a && !b)
        EmptyRoutine("Bad configuration used for the BladeWall");
    // Exactly one of the two ends up set: side 2 gives A = 1 and B = 0, side 1 gives A = 0 and B =
    // 1. This also happens after the message above, which only logs.
    a = side == 2 ? 1 : 0;
    b = side == 2 ? 0 : 1;
}

// Answers 2 or 1 for the two sides of the line along the trap's sight, and 0 for a band next to
// it. The answer is also 0 when the guard yields no object.
void fn_iGetSideOfTrap(OBJ_tdst_GameObject* trap, int32_t* out, const MATH_tdst_Vector* point)
{
    *out = 0;
    SCR_tdst_ProcGuard guard(trap);
    if (!guard.pst_Object)
        return;
    MATH_tdst_Vector t, s, x;
    AI_OBJGetPos(guard.pst_Object, &t);
    AI_OBJGetSight(guard.pst_Object, &s);
    const MATH_tdst_Vector local = {4.0f, 0.0f, 0.0f};
    AI_MATHVecLocalToWorld(guard.pst_Object, &local, &x);
    // The first test picks the half, the second repeats it from a line shifted 4 units into that
    // half. For an unturned, unscaled trap at the origin with sight -Y, a point at x = 5 gives 2,
    // x = 3 or x = -3 gives 0, and x = -5 gives 1. At the edges, x = 4 still gives 0 but x = -4
    // already gives 1.
    if (CrossZ(s, UnitFrom(*point, t)) > 0.0f)
        *out = CrossZ(s, UnitFrom(*point, {t.x + x.x, t.y + x.y, t.z + x.z})) > 0.0f ? 2 : 0;
    else
        *out = CrossZ(s, UnitFrom(*point, {t.x - x.x, t.y - x.y, t.z - x.z})) <= 0.0f ? 1 : 0;
}

void fn_EnableSoundZones(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    if (char* v = IO_pc_TrapVars(guard.pst_Object))
        IO_TrapSoundZones(guard.pst_Object, v, true);
}

// No guard is needed here, since each of the two calls opens its own.
void fn_EnableSoundZonesSolidOff(OBJ_tdst_GameObject* trap)
{
    fn_EnableSoundZones(trap);
    fn_CollisionOff(trap);
}

void fn_CollisionOff(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    if (guard.pst_Object)
        AI_COLChangeActiveCobs(guard.pst_Object, 0, AllBits);
}

void fn_EmitFloorTrapEffects(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    if (!guard.pst_Object)
        return;
    Burst(guard.pst_Object, 0x87004b6d);
    Burst(guard.pst_Object, 0x87004b6f);
}

void fn_EmitRamEffects(OBJ_tdst_GameObject* trap)
{
    SCR_tdst_ProcGuard guard(trap);
    if (guard.pst_Object)
        Burst(guard.pst_Object, 0x87004b71);
}

// Overwrites the 1 that IO_b_TrapDone starts with, so the kinds that use it never report
// themselves done and have to be ended by other means.
void fn_bAlwaysFalse(OBJ_tdst_GameObject*, int32_t* out)
{
    *out = 0;
}
