// The sword fight's shared steps: the blow's hurt fields, the reaction
// tables, the objects it asks and the small vector steps.
#include "AIcompiled.h"
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_math.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vecops.h"
#include "AIobject.h"
#include "AItime.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "GameFlowManagers.h"
#include "HeroCombat.h"
#include "HeroMessages.h"
#include "HeroProcs.h"
#include "PulseRequests.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns the state of a blow or a reaction into action numbers and packed words, and wraps the
// engine and manager calls the fight needs. The choosing functions are pure: angle, distance and
// flags go in, an action comes out, and HeroCombat_Play starts it. Objects are reached through one
// shared cache that follows the world-load counter, so a pointer from an earlier world is not
// handed out again. The wrappers around managers do nothing or give a neutral answer when the
// manager or actor is missing. Angles are in radians, with the front ending at 45 degrees and the
// back starting at 135.
constexpr float QuarterTurn = 0.785398f;
constexpr float ThreeEighths = 2.356194f;
constexpr int32_t SoundGroupEffects = 2;
constexpr MATH_tdst_Vector Up = {0, 0, 1};

// One resolved key. The stamp holds the world-load counter at the time of the lookup, and the
// object may be null, which is remembered just like a hit.
struct CachedObject
{
    uint32_t key;
    uint32_t stamp;
    OBJ_tdst_GameObject* object;
};
// Slots fill from the front and are refreshed in place, so a key keeps its slot for good and
// g_ObjectCount does not shrink.
CachedObject g_Objects[16] = {};
uint32_t g_ObjectCount = 0;

// Hurt actions by attack kind 3-5.
constexpr int32_t HeavyHurts[3] = {417, 418, 419};
} // namespace

// Packs the fields that the HeroCombat_i_ helpers in the header unpack. Slot 0 with item flags
// 0x43 and weapon index 2 has kind 3 and direction 2, giving 0x14 | 0x300 | 0x2000 | 0x100000 =
// 0x102314.
int32_t HeroCombat_i_BlowId(int32_t slot, int32_t itemFlags, int32_t weaponIndex, int32_t powerUnits)
{
    // Charging needs the power item and at least two units; with one unit the blow keeps the plain
    // kind 0x14 and block type 0.
    const bool charged = slot == 1 && powerUnits > 1;
    int32_t id = charged ? 0x16 : 0x14;
    id |= (itemFlags & 7) << 8;
    id |= ((itemFlags >> 5) & 7) << 12;
    int32_t block = 0;
    if (slot == 0 && weaponIndex > 1)
        block = 1;
    else if (charged)
        block = 2;
    return id | block << 20;
}

// Slot 0, action 524 and weapon index 3 give 2 + 16 * 3 = 50. A slot above 2 is clamped and counts
// as the kick.
int32_t HeroCombat_i_BlowParam(int32_t slot, int32_t action, int32_t weaponIndex)
{
    const int32_t base = action == 523 ? 1 : action == 524 ? 2 : 0;
    static constexpr int32_t Levels[3] = {0, 4, 5};
    const int32_t level = slot == 0 ? weaponIndex : Levels[std::clamp(slot, 0, 2)];
    return base + 16 * level;
}

bool HeroCombat_b_FrozenBonusAction(int32_t action)
{
    return action == 500 || action == 502 || action == 503 || action == 506;
}

// Attack kinds 3 to 5 override the angle. Otherwise a frontal hit is split by direction, reusing
// the side actions 411 and 413, while hits from the sides and the back ignore the direction.
int32_t HeroCombat_i_HurtAction(float angle, int32_t attackKind, int32_t direction)
{
    if (attackKind >= 3 && attackKind <= 5)
        return HeavyHurts[attackKind - 3];
    // The comparison is strict, so exactly 45 degrees already counts as a side, and exactly 135
    // degrees counts as the back.
    if (std::fabs(angle) < QuarterTurn)
        return direction == 1 ? 413 : direction == 2 ? 411 : 409;
    if (angle >= QuarterTurn && angle < ThreeEighths)
        return 411;
    if (angle <= -QuarterTurn && angle > -ThreeEighths)
        return 413;
    return 415;
}

// The direction matters in front alone, where -1 tells the caller that no block action fits. From
// the sides and the back there is an action for whatever direction is passed.
int32_t HeroCombat_i_BlockAction(float angle, int32_t direction)
{
    if (std::fabs(angle) < QuarterTurn)
    {
        static constexpr int32_t Front[6] = {448, 447, 446, 445, 445, 445};
        return direction >= 1 && direction <= 6 ? Front[direction - 1] : -1;
    }
    if (std::fabs(angle) >= ThreeEighths)
        return 449;
    return angle > 0.0f ? 447 : 448;
}

// Damage 12.5 gives 7.5 / 15 = 0.5; 5 or less gives 0, and 20 or more gives 1.
float HeroCombat_f_LandingFraction(float damage)
{
    return (std::clamp(damage, 5.0f, 20.0f) - 5.0f) / 15.0f;
}

int32_t HeroCombat_i_Sector(float angle)
{
    if (std::fabs(angle) < QuarterTurn)
        return HeroCombat_C_Front;
    if (angle >= QuarterTurn && angle < ThreeEighths)
        return HeroCombat_C_Left;
    if (angle <= -QuarterTurn && angle > -ThreeEighths)
        return HeroCombat_C_Right;
    return HeroCombat_C_Back;
}

namespace
{
// One row of the attack table: the actions of front, left, right and back.
using Row = int32_t[4];

// Sector numbers put right before left, the rows left before right, so a sector must not index a
// row directly. Right (1) in {536, 534, 535, 536} reads index 2 and gives 535. The sector must lie
// in 0 to 3, as nothing checks it here.
int32_t Column(const Row& row, int32_t sector)
{
    // The table lists front, left, right, back.
    static constexpr int32_t Order[4] = {0, 2, 1, 3};
    return row[Order[sector]];
}

// The restart bit travels inside the action number, so the result has to be masked before it is
// compared with a plain action.
HeroCombat_tdst_AttackChoice Forced(int32_t action)
{
    return {action | Hero_C_ForcedRestart, -2};
}
} // namespace

// The context picks the family of rows, the enemy's state and distance the row, and the sector the
// column. An unknown context returns the default choice, action -1 with transition -2, which the
// caller must treat as no attack.
HeroCombat_tdst_AttackChoice HeroCombat_st_ChooseAttack(int32_t context, int32_t sector, const HeroCombat_tdst_Enemy& e)
{
    const float d = e.f_Distance;
    switch (context)
    {
    // The tests run by priority: flag 256 wins over a stun, and a stun over flag 1. With none of
    // them, an enemy on the left at distance 3.0 falls in the middle row and gives 537 with the
    // restart bit. The flag 256 row goes out without that bit.
    case 1:
    {
        static constexpr Row Heavy = {565, 567, 568, 566};
        static constexpr Row StunNear = {557, 559, 560, 558}, StunFar = {561, 563, 564, 562};
        static constexpr Row DownNear = {546, 544, 545, 546}, DownFar = {547, 549, 550, 548};
        static constexpr Row Near = {536, 534, 535, 536}, Middle = {597, 537, 538, 539}, Far = {540, 542, 543, 541};
        if (e.i_StateFlags & 256)
            return {Column(Heavy, sector), -2};
        if (e.b_Stunned)
            return Forced(Column(d < 2.5f ? StunNear : StunFar, sector));
        if (e.i_StateFlags & 1)
            return Forced(Column(d < 3.0f ? DownNear : DownFar, sector));
        return Forced(Column(d < 2.5f ? Near : d < 4.5f ? Middle : Far, sector));
    }
    // Frozen enemies have three distance bands, split at 2.0 and 4.0; the others have two, split
    // at 3.0.
    case 3:
    {
        static constexpr Row FrozenNear = {605, 608, 609, 607}, FrozenMiddle = {610, 613, 614, 612},
                             FrozenFar = {615, 617, 618, 616};
        static constexpr Row Near = {569, 571, 572, 570}, Far = {573, 575, 576, 574};
        if (e.b_Frozen)
            return Forced(Column(d < 2.0f ? FrozenNear : d < 4.0f ? FrozenMiddle : FrozenFar, sector));
        return Forced(Column(d < 3.0f ? Near : Far, sector));
    }
    case 5:
    {
        static constexpr Row Actions = {551, 553, 554, 552};
        return Forced(Column(Actions, sector));
    }
    case 6:
    {
        if (e.b_Frozen)
        {
            // The last entry fills the back column but is not read, because the back sector takes
            // action 434 without a transition. The other sectors share action 435 and differ in
            // the transition that leads into it.
            static constexpr Row Transitions = {431, 432, 433, -2};
            return sector == HeroCombat_C_Back ? HeroCombat_tdst_AttackChoice{434, -2}
                                               : HeroCombat_tdst_AttackChoice{435, Column(Transitions, sector)};
        }
        return Forced(sector == HeroCombat_C_Back ? 556 : 555);
    }
    default:
        return {};
    }
}

// Looks the key up once per world load. A null result is cached too, so an object that appears
// later in the same world is not found through a slot filled before it.
OBJ_tdst_GameObject* HeroCombat_pst_Object(uint32_t key)
{
    for (uint32_t i = 0; i < g_ObjectCount; i++)
        if (g_Objects[i].key == key)
        {
            // A changed counter means the stored pointer belongs to an earlier load, so it is
            // replaced before it can be returned.
            if (g_Objects[i].stamp != AI_gul_WorldLoadCounter)
                g_Objects[i] = CachedObject{key, AI_gul_WorldLoadCounter, SCR_pst_ObjectOfKey(key)};
            return g_Objects[i].object;
        }
    OBJ_tdst_GameObject* object = SCR_pst_ObjectOfKey(key);
    // With 16 keys stored, further keys still resolve correctly but are looked up again on each
    // call.
    if (g_ObjectCount < std::size(g_Objects))
        g_Objects[g_ObjectCount++] = CachedObject{key, AI_gul_WorldLoadCounter, object};
    return object;
}

AI_tdst_Function* HeroCombat_pst_Routine(uint32_t key)
{
    return AI_pst_FunctionOfKey(key);
}

AI_tdst_Model* HeroCombat_pst_Model(uint32_t key)
{
    return SCR_pst_ModelOfKey(key);
}

OBJ_tdst_GameObject* HeroCombat_pst_Combat()
{
    return HeroCombat_pst_Object(Combat_C_ManagerKey);
}

bool HeroCombat_b_HasModel(OBJ_tdst_GameObject* object, uint32_t model)
{
    AI_tdst_Model* m = HeroCombat_pst_Model(model);
    return object && m && AI_AIHasModel(object, m);
}

void HeroCombat_Pulse(int32_t kind, float time, float a, float b)
{
    if (OBJ_tdst_GameObject* pulses = HeroCombat_pst_Object(HeroCombat_C_PulseObject))
        fn_AddVibrationRequest(pulses, kind, time, a, b);
}

void HeroCombat_Particles(int32_t type, int32_t material, const MATH_tdst_Vector& at, const MATH_tdst_Vector& direction)
{
    if (OBJ_tdst_GameObject* global = HeroCombat_pst_Object(GameFlow_C_GlobalKey))
        fn_GenerateEnvironmentParticles(global, type, material, &at, &direction);
}

void HeroCombat_Sound(OBJ_tdst_GameObject* hero, uint32_t sound)
{
    AI_SNDPlay(hero, static_cast<SoundGroup>(SoundGroupEffects), static_cast<SoundEventEditorId>(sound));
}

void HeroCombat_WeaponsOff(OBJ_tdst_GameObject* hero)
{
    fn_SetWeaponActivation(hero, -1, 0);
    fn_SetWeaponTrailActivation(hero, -1, 0);
}

MATH_tdst_Vector HeroCombat_st_Pos(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector p = {0, 0, 0};
    if (object)
        AI_OBJGetPos(object, &p);
    return p;
}

MATH_tdst_Vector HeroCombat_st_Sight(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector s = {0, 1, 0};
    if (object)
        AI_OBJGetSight(object, &s);
    return s;
}

// The three getters preset a fallback for a null object: the origin, (0, 1, 0) for the sight and
// (0, 0, 1) here.
MATH_tdst_Vector HeroCombat_st_Up(OBJ_tdst_GameObject* object)
{
    MATH_tdst_Vector u = Up;
    if (object)
        AI_OBJGetUp(object, &u);
    return u;
}

MATH_tdst_Vector HeroCombat_st_FlatToward(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& point)
{
    const MATH_tdst_Vector d = Hero_st_Flat(AI_VecOps::Sub(point, HeroCombat_st_Pos(hero)));
    // The fallback keeps callers from working with a zero direction. It returns the sight as read,
    // without flattening it.
    return d.x == 0.0f && d.y == 0.0f ? HeroCombat_st_Sight(hero) : d;
}

float HeroCombat_f_Angle(const MATH_tdst_Vector& a, const MATH_tdst_Vector& b)
{
    return AI_MATHVecAngleSigned(&a, &b, &Up);
}

// Rotates counter-clockwise seen from above and keeps z: (1, 0, 0) turned by 1.570796 becomes
// about (0, 1, 0).
MATH_tdst_Vector HeroCombat_st_Turned(const MATH_tdst_Vector& v, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

void HeroCombat_Face(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& direction)
{
    const MATH_tdst_Vector flat = Hero_st_Flat(direction);
    // A straight vertical direction has no heading, so the hero keeps his present orientation
    // instead of getting a zero sight.
    if (flat.x != 0.0f || flat.y != 0.0f)
        AI_OBJSetUpAndSight(hero, &flat, &Up);
}

void HeroCombat_Play(OBJ_tdst_GameObject* hero, int32_t action, int32_t transition, int32_t flags, int32_t blend)
{
    // The -2 marker must be caught here, since the cast to 16 bits would turn it into transition
    // 65534. Flags and blend have no effect on this path.
    if (transition == -2)
        AI_ACTSetAction(hero, action);
    else
        AI_ACTSetActionEx(hero, action, static_cast<uint16_t>(transition), static_cast<uint8_t>(flags),
                          static_cast<uint8_t>(blend));
}

// A missing manager or actor reads as no flags set, the same as an actor in an ordinary state.
int32_t HeroCombat_i_StateFlags(OBJ_tdst_GameObject* actor)
{
    OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat();
    return combat && actor ? fn_iGetActorStateFlags(combat, actor) : 0;
}

bool HeroCombat_b_Accepts(OBJ_tdst_GameObject* hero, OBJ_tdst_GameObject* actor, int32_t interaction)
{
    OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat();
    return combat && actor && fn_bActorAcceptsInteraction(combat, hero, actor, interaction);
}

int32_t HeroCombat_i_HitCategory(OBJ_tdst_GameObject* actor)
{
    OBJ_tdst_GameObject* combat = HeroCombat_pst_Combat();
    return combat && actor ? fn_iGetActorHitCategory(combat, actor) : 0;
}

OBJ_tdst_GameObject* HeroCombat_pst_BestEnemy(OBJ_tdst_GameObject* hero, const MATH_tdst_Vector& direction,
                                              float halfAngle, float radius, int32_t context)
{
    OBJ_tdst_GameObject* actors = HeroCombat_pst_Object(HeroCombat_C_ActorManager);
    // Stays null when there is no manager to ask. The 1 in the call is the room for a single
    // result.
    OBJ_tdst_GameObject* best = nullptr;
    if (actors)
        fno_GetBestActorForMultiTarget(actors, &best, 1, hero, nullptr, &direction, halfAngle, radius, context);
    return best;
}

// The three pad queries read the pad index from the hero's variables without testing v, so the
// caller must hold a valid block.
bool HeroCombat_b_Pressed(OBJ_tdst_GameObject* hero, char* v, int32_t action)
{
    return fn_bIsActionJustPressed(hero, HERO_INT(v, "mi_PadIndex"), action) != 0;
}

bool HeroCombat_b_Held(OBJ_tdst_GameObject* hero, char* v, int32_t action)
{
    return fn_iIsActionHeld(hero, HERO_INT(v, "mi_PadIndex"), action) != 0;
}

bool HeroCombat_b_Within(OBJ_tdst_GameObject* hero, char* v, int32_t action, float f_Time)
{
    return fn_bWasActionPressedWithin(hero, HERO_INT(v, "mi_PadIndex"), action, f_Time) != 0;
}

float HeroCombat_f_Now()
{
    return AI_TIMEGetTime();
}

OBJ_tdst_GameObject* HeroCombat_pst_Target(char* v)
{
    return AI_ActorCodeToObject(HERO_OBJ(v, "mo_CombatTarget"));
}
