// The doubles of the fight's neighbours: the combat manager answers for
// the stub enemies, the Actor_Manager gives the best enemy the test names,
// the pad holds the presses the test makes, the blade meets the objects
// the test puts under it.
#include "CombatBench.h"

#include "AIfunctions_act.h"
#include "AIfunctions_obj.h"
#include "AIhook.h"
#include "ANIstruct.h"
#include "OBJgameobject.h"
#include "ActorManager.h"
#include "CombatManager.h"
#include "HeroMessages.h"
#include "GameFlowKeys.h"
#include "GameFlowManagers.h"
#include "HeroVars.h"
#include "INOjoy.h"
#include "AItime.h"
#include "SCRguard.h"
#include "HeroProcs.h"
#include "PulseRequests.h"

namespace combat
{
// Holds the answers a test prepares and the calls the fight makes, so that combat code can run
// without its real neighbours. The functions at the end carry the names and signatures of the
// game's own, outside the namespace, so calls from the fight link to them; they read their answers
// from this one object or write their arguments into it. CombatTest prepares the scene: SetUp
// creates the objects, Stand readies the hero, AddEnemy registers opponents, and Press, Hold,
// Release and NextFrame play the pad. Since g is shared by the whole program, it is reset before
// and after each test.
Doubles g;

// Counts how often one actor was asked about one interaction, so a test can show that a question
// was put, or never put. Unknown actors count too, since questions are recorded before the actor
// is looked up.
int32_t Doubles::AskedCount(OBJ_tdst_GameObject* actor, int32_t interaction) const
{
    int32_t n = 0;
    for (const auto& [a, i] : Asked)
        n += a == actor && i == interaction ? 1 : 0;
    return n;
}

// The base class goes first because it provides m_Bench, which the objects below are made from.
void CombatTest::SetUp()
{
    HeroProcTest::SetUp();
    g.Reset();
    m_Combat = m_Bench->Plain(Combat_C_ManagerKey);
    m_Actors = m_Bench->Plain(0x080003b6);
    // Neither this object nor the ray-test object is kept in a member; they only have to exist
    // under their keys.
    m_Bench->Plain(LEV_C_PulseObjectKey);
    m_Sword = m_Bench->Plain(0x0e011001);
    m_Bench->Plain(Hero_C_RayTestObject);
    m_Global = m_Bench->Object(GameFlow_C_GlobalKey, Global_Vars);
    // The pad masks are globals and would carry a press over from an earlier test. With all enable
    // bits set, no button is blocked.
    JoyActionMask = JoyLastActionMask = 0;
    JoyEnableMask = ~0u;
    AI_gul_WorldLoadCounter++;
}

// Runs in the reverse order of SetUp: the doubles hold pointers to bench objects, so they are
// cleared before the base class takes its part down.
void CombatTest::TearDown()
{
    g.Reset();
    JoyActionMask = JoyLastActionMask = 0;
    HeroProcTest::TearDown();
}

OBJ_tdst_GameObject* CombatTest::AddEnemy(uint32_t key, const MATH_tdst_Vector& at, Enemy answers)
{
    OBJ_tdst_GameObject* o = m_Bench->Plain(key);
    MATH_tdst_Vector p = at;
    AI_OBJSetPos(o, &p);
    // The object's address is the key under which the doubles find these answers. An actor not
    // added here is unknown to them and mostly gets 0.
    g.Enemies[o] = answers;
    return o;
}

// Puts the hero into a known fighting state with the given life. It can be called again within a
// test to restore that state; only the actions are not given a second time.
void CombatTest::Stand(int32_t life)
{
    // The flag belongs to the fixture object, and the framework makes a new one for each test, so
    // each test gets its actions once.
    if (!m_Animated)
    {
        // Every action the fight's routines start.
        Animate({0,   346, 396, 399, 437, 458, 509, 409, 410, 411, 412, 413, 414, 415, 416, 417, 418, 419, 423,
                 425, 426, 427, 434, 435, 444, 445, 446, 447, 448, 449, 450, 451, 452, 453, 460, 466, 469, 472,
                 474, 477, 479, 512, 513, 514, 515, 516, 517, 518, 519, 520, 521, 522, 523, 524, 526, 527, 528,
                 531, 532, 534, 535, 536, 537, 538, 539, 540, 541, 542, 543, 544, 545, 546, 547, 548, 549, 550,
                 551, 552, 553, 554, 555, 556, 557, 558, 559, 560, 561, 562, 563, 564, 565, 566, 567, 568, 569,
                 570, 571, 572, 573, 574, 575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 585, 586, 587, 588,
                 589, 590, 591, 592, 593, 594, 595, 596, 597, 598, 599, 600, 601, 602, 603, 604, 605, 606, 607,
                 608, 609, 610, 611, 612, 613, 614, 615, 616, 617, 618, 619, 620},
                60, 60.0f);
        m_Animated = true;
    }
    Int("mi_PlayerControl") = 1;
    Int("mi_LifePoints") = life;
    Int("mi_BehaviourClass") = 10;
    Int("mi_State") = 1106;
    MATH_tdst_Vector origin = {0, 0, 0};
    // At the origin and facing +Y, so an enemy at {0, 2, 0} is straight ahead at distance 2.
    AI_OBJSetPos(m_Hero, &origin);
    Face(m_Hero, {0, 1, 0});
    HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_LastWeapon") = m_Sword;
    HERO_OBJ(fix::ScriptBench::Vars(m_Hero), "mo_Weapon") = m_Sword;
    // Actions named in these tables, like the wall attacks 512 to 519 below, also occur in the
    // list given to Animate. A number changed here has to be added there.
    static constexpr int32_t Combo[6] = {598, 599, 600, 601, 602, 603};
    static constexpr int32_t Damage[16] = {20, 25, 25, 30, 30, 38, 38, 45, 40, 50, 50, 60, 1000, 1000, 1000, 1000};
    static constexpr int32_t Recoils[3] = {593, 594, 595};
    static constexpr float Blade[6] = {0, 0.8f, 0, 0.5f, 0, 0.3f};
    // One loop serves both tables because each has six elements. The index is flat, even though
    // the layout test gives the blade table two dimensions.
    for (uint32_t i = 0; i < 6; i++)
    {
        Int("mi_ComboActions", i) = Combo[i];
        Float("mf_BladeSegmentEnds", i) = Blade[i];
    }
    for (uint32_t i = 0; i < 16; i++)
        Int("mi_SwordDamage", i) = Damage[i];
    for (uint32_t i = 0; i < 3; i++)
        Int("mi_RecoilActions", i) = Recoils[i];
    for (uint32_t i = 0; i < 8; i++)
        Int("mi_WallAttackActions", i) = 512 + static_cast<int32_t>(i);
}

// Only builds the message; the test has to deliver it. Kind 5, direction 3 and block 1 give
// 0x103514. The values are not masked, so a kind of 16 or more would spill into the direction
// bits.
AI_tdst_Message CombatTest::Blow(OBJ_tdst_GameObject* attacker, int32_t kind, int32_t direction, int32_t block,
                                 float damage)
{
    AI_tdst_Message m{};
    m.i_Type = Hero_C_HurtType;
    m.i_Id = 0x14 | kind << 8 | direction << 12 | block << 20;
    m.pst_Sender = attacker;
    m.f_ValueA = damage;
    return m;
}

// Reads the action queued behind the running one, which is how a test sees where a transition
// leads.
int32_t CombatTest::AfterTransition() const
{
    return OBJ_pst_GetAnim(m_Hero)->uw_NextAction;
}

// Set now but clear in the last frame is what makes a new press and not a held button. The action
// is a bit number and must lie between 0 and 31. Without the stamp, the global object's press time
// stays old, so code that goes by time does not see a fresh press.
void CombatTest::Press(int32_t action, bool stamped)
{
    JoyActionMask |= 1u << action;
    JoyLastActionMask &= ~(1u << action);
    if (stamped)
        *SCR_pVar<float>(fix::ScriptBench::Vars(m_Global), SCR_Var(Global_Vars, "mf_PressTimes"),
                         static_cast<uint32_t>(action)) = AI_TIMEGetTime();
}

// Set in both frames: the button is down, but there is no new press.
void CombatTest::Hold(int32_t action)
{
    JoyActionMask |= 1u << action;
    JoyLastActionMask |= 1u << action;
}

// Clears both frames, so the button reads as long since up and not as let go in this frame.
void CombatTest::Release(int32_t action)
{
    JoyActionMask &= ~(1u << action);
    JoyLastActionMask &= ~(1u << action);
}

// Copying the pad state turns a press into a hold: after Press(3) the masks are 8 and 0, after
// NextFrame 8 and 8. A test that wants a fresh press must therefore call Press after this, not
// before.
void CombatTest::NextFrame(float seconds)
{
    SetClock(AI_TIMEGetTime() + seconds, seconds);
    JoyLastActionMask = JoyActionMask;
}

void CombatTest::RunGlobal()
{
    // The guard lives until the function returns, so Global_Main runs wholly inside it.
    SCR_tdst_ProcGuard guard(m_Global);
    Global_Main();
}
} // namespace combat

using combat::g;

int32_t fn_iGetActorStateFlags(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    // Uses find and not the index operator, which would add an entry for an actor merely asked
    // about.
    auto it = g.Enemies.find(actor);
    return it == g.Enemies.end() ? 0 : it->second.StateFlags;
}

int32_t fn_bActorAcceptsInteraction(OBJ_tdst_GameObject*, OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor,
                                    int32_t interaction)
{
    g.Asked.emplace_back(actor, interaction);
    auto it = g.Enemies.find(actor);
    return it != g.Enemies.end() && it->second.Accepts.count(interaction) ? 1 : 0;
}

int32_t fn_iGetActorHitCategory(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor)
{
    auto it = g.Enemies.find(actor);
    return it == g.Enemies.end() ? 0 : it->second.HitCategory;
}

// Stores a copy of the message, so the caller may reuse its own. The hit is recorded even for an
// unknown actor, which then answers 0.
int32_t fn_bDeliverHit(OBJ_tdst_GameObject*, OBJ_tdst_GameObject* actor, AI_tdst_Message* message)
{
    g.Hits.emplace_back(actor, *message);
    auto it = g.Enemies.find(actor);
    if (it == g.Enemies.end())
        return 0;
    // Lets an enemy answer differently once it has been struck. An empty set means no change, so
    // it cannot express an enemy that accepts nothing after the hit.
    if (!it->second.AcceptsAfterHit.empty())
        it->second.Accepts = it->second.AcceptsAfterHit;
    return it->second.HitResult;
}

// The search arguments are ignored and the test's choice is returned; only the context is kept, to
// show which one the fight asked for.
void fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject*, OBJ_tdst_GameObject** out, int32_t, OBJ_tdst_GameObject*,
                                    OBJ_tdst_GameObject*, const MATH_tdst_Vector*, float, float, int32_t context)
{
    g.Contexts.push_back(context);
    *out = g.Best;
}

OBJ_tdst_GameObject* fno_GetNearestActor(OBJ_tdst_GameObject*, int32_t, OBJ_tdst_GameObject*, float)
{
    return g.Nearest;
}

int32_t fn_bIsHeroSectorEnteredWithin(OBJ_tdst_GameObject*, float, int32_t)
{
    return g.Flicked ? 1 : 0;
}

// Double taps do not occur on this bench, whatever the test sets.
int32_t fn_bIsHeroSectorDoubleTap(OBJ_tdst_GameObject*, float, float, int32_t)
{
    return 0;
}

// Returns the objects the test put under this blade, in their order and at most count of them:
// three objects with room for two give the first two and return 2. Addresses are handed over as
// 32-bit numbers, so the objects must lie in the range those can hold.
int32_t AI_COLCollectZonesOnSegment(OBJ_tdst_GameObject* object, uint32_t* objects, int32_t count, MATH_tdst_Vector*,
                                    MATH_tdst_Vector*, int32_t, int32_t, int32_t, int32_t)
{
    int32_t n = 0;
    for (OBJ_tdst_GameObject* o : g.Blade[object])
        if (n < count)
            objects[n++] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(o));
    return n;
}

int32_t AI_COLGetZoneValue(OBJ_tdst_GameObject*, int32_t)
{
    return 1;
}

// Finds no wall but counts the attempts, so a test can tell whether the fight looked for one.
OBJ_tdst_GameObject* AI_COLRayCastVectorEx(OBJ_tdst_GameObject*, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t, int32_t,
                                           int32_t, int32_t, int32_t, OBJ_tdst_GameObject*)
{
    g.WallCasts++;
    return nullptr;
}

// Callers see any non-null object as a hit, so the caster itself will do. The point and normal for
// the hit come from the next two functions.
OBJ_tdst_GameObject* AI_COLRayCastVector(OBJ_tdst_GameObject* caster, MATH_tdst_Vector*, MATH_tdst_Vector*, int32_t,
                                         int32_t, int32_t, int32_t)
{
    return g.RayHits ? caster : nullptr;
}

MATH_tdst_Vector* AI_COLGetRayHitPoint(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g.RayPoint;
    return out;
}

MATH_tdst_Vector* AI_COLGetRayHitNormal(OBJ_tdst_GameObject*, MATH_tdst_Vector* out)
{
    *out = g.RayNormal;
    return out;
}

// Returns the common bits and not 0 or 1, so the result should be tested for non-zero only.
int32_t AI_ACTTestCurrentItemFlags(OBJ_tdst_GameObject*, int32_t mask)
{
    return g.CurrentFlags & mask;
}

int32_t AI_ACTGetNextItemFlags(OBJ_tdst_GameObject*)
{
    return g.NextFlags;
}

int32_t AI_ACTTestNextItemFlags(OBJ_tdst_GameObject*, int32_t mask)
{
    return g.NextFlags & mask;
}

int32_t AI_ANIIsMainPlayerDone(OBJ_tdst_GameObject*)
{
    return g.Done ? 1 : 0;
}

// Keeps the type and duration; the two remaining values are dropped, so a test cannot check them.
void fn_AddVibrationRequest(OBJ_tdst_GameObject*, int32_t type, float duration, float, float)
{
    g.Pulses.push_back({type, duration});
}

void fn_SendCompanionMessage(OBJ_tdst_GameObject*, int32_t id, OBJ_tdst_GameObject*)
{
    g.Companion.push_back(id);
}

// One common bit with the selector is enough for a yes.
int32_t AI_COLHasReport(OBJ_tdst_GameObject*, int32_t selector)
{
    return g.Reports & selector ? 1 : 0;
}

int32_t AI_ACTGetCurrentItem(OBJ_tdst_GameObject*)
{
    return g.Item;
}

// The same frame is given for each player index, as is the frame count below, so a test controls
// the progress of an action through g.Frame and g.FrameCount without running an animation.
float AI_ACTGetPlayerFrame(OBJ_tdst_GameObject*, int32_t)
{
    return g.Frame;
}

int32_t AI_ACTGetPlayerFrameCount(OBJ_tdst_GameObject*, int32_t)
{
    return g.FrameCount;
}
