// The questions the hint rules and zones ask about the hero, the combat and
// the game state, and the game-state bit word the level scripts share.
#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "AItime.h"
#include "CombatManager.h"
#include "HintPrivate.h"
#include "IOManager.h"

#include <cstring>
#include <initializer_list>

namespace
{
constexpr int32_t MarkedKind = 38;
constexpr int32_t MarkedFilters = 10; // height filter 2, in-front filter 8
constexpr uint32_t EnemyValue1320 = 1320;
constexpr uint32_t CombatCounter1800 = 1800;
constexpr uint32_t CombatCounter804 = 804;

int32_t HeroClass()
{
    return Hint_i_Hero(HintHero_C_Class);
}
int32_t HeroState()
{
    return Hint_i_Hero(HintHero_C_State);
}
int32_t HeroAction()
{
    OBJ_tdst_GameObject* hero = Hint_pst_Hero();
    // No hero gives -1, which none of the action tests below matches.
    return hero ? AI_ACTGetCurrentAction(hero) : -1;
}
bool StateIn(std::initializer_list<int32_t> states)
{
    const int32_t s = HeroState();
    for (const int32_t x : states)
        if (s == x)
            return true;
    return false;
}

// The body of a question asked on any object: the context switches to it
// for the call, the answer comes back through out.
template <class F> void Answer(OBJ_tdst_GameObject* object, int32_t* out, F&& f)
{
    // The guard keeps the context switched until this function returns, so f runs with object as
    // the current one. With a null out f is not called, so a question with side effects, such as
    // fn_iUpdateCombatState, then updates nothing.
    SCR_tdst_ProcGuard guard(object);
    if (out)
        *out = f();
}

int32_t* StateWord()
{
    return Hint_pi_State(StateVar("mi_GameStateBits"));
}
} // namespace

// Hints from Hint_C_Counted upwards have no slot in mi_HintShowCounts and give null, as negative
// ones do. The pointer leads into the shared state itself: fn_UpdateHintDisplay lowers the counter
// through it.
int32_t* Hint_pi_Counter(int32_t hint)
{
    if (hint < 0 || hint >= Hint_C_Counted)
        return nullptr;
    char* s = GF_pc_StateVars();
    return s ? &GF_Ref<int32_t>(s, StateVar("mi_HintShowCounts"), uint32_t(hint)) : nullptr;
}

int32_t* Hint_pi_State(const SCR_tdst_Var& v)
{
    char* s = GF_pc_StateVars();
    return s ? &GF_Ref<int32_t>(s, v) : nullptr;
}

int32_t Hint_i_State(const SCR_tdst_Var& v)
{
    const int32_t* p = Hint_pi_State(v);
    return p ? *p : 0;
}

// Asks for the block up to the end of the last variable in HintManager_Vars, so one null test
// covers the HM_ accesses that follow.
char* Hint_pc_ManagerVars()
{
    return GameFlow_pc_ObjectVar(Hint_pst_Manager(), 0, SCR_ul_VarsEnd(HintManager_Vars));
}

int32_t Hint_b_CanShow(int32_t hint)
{
    int32_t out = 0;
    fn_bCanShowHint(Hint_pst_Manager(), &out, hint);
    return out;
}

void Hint_Request(int32_t hint, const AI_tdst_TextRef& text)
{
    fn_RequestHint(Hint_pst_Manager(), hint, &text);
}

// Writes the request without asking fn_bCanShowHint, so it replaces even a hint of higher priority
// and ignores a used-up counter.
void Hint_Set(int32_t hint, const AI_tdst_TextRef& text)
{
    if (char* v = Hint_pc_ManagerVars())
    {
        HM_INT(v, "mi_Request") = hint;
        HM_TEXT(v, "mt_RequestText") = text;
    }
}

// The priority test is strict, so asking again for the hint already requested is refused and
// leaves its text as it was.
void Hint_SetIfAllowed(int32_t hint, const AI_tdst_TextRef& text)
{
    if (Hint_b_CanShow(hint))
        Hint_Set(hint, text);
}

int32_t Hint_i_Ask(void (*question)(OBJ_tdst_GameObject*, int32_t*))
{
    int32_t out = 0;
    question(Hint_pst_Manager(), &out);
    return out;
}

// Gives the masked word, not 0 or 1: bit 3 answers 8 when set.
int32_t Hint_i_Bit(int32_t bit)
{
    int32_t out = 0;
    fn_bGetGameStateBit(GF_pst_Object(GameFlow_C_GlobalKey), &out, bit);
    return out;
}

void Hint_SetBit(int32_t bit, int32_t flag)
{
    fn_SetGameStateBit(GF_pst_Object(GameFlow_C_GlobalKey), bit, flag);
}

void fn_bGetGameStateBit(OBJ_tdst_GameObject* object, int32_t* out, int32_t bit)
{
    Answer(object, out,
           [&]
           {
               const int32_t* word = StateWord();
               // The bit number is kept within 0 to 31, as a shift by 32 or more is undefined in
               // C++; bit 33 therefore means bit 1. Bit 31 comes back as a negative number, so
               // test the answer for non-zero and not for being above 0.
               const uint32_t mask = 1u << (uint32_t(bit) & 31u);
               return word ? static_cast<int32_t>(static_cast<uint32_t>(*word) & mask) : 0;
           });
}

void fn_SetGameStateBit(OBJ_tdst_GameObject* object, int32_t bit, int32_t flag)
{
    SCR_tdst_ProcGuard guard(object);
    int32_t* word = StateWord();
    if (!word)
        return;
    // Changes one bit and keeps the other 31 for the scripts that share the word: from 5, setting
    // bit 1 gives 7 and clearing bit 0 gives 4.
    const uint32_t mask = 1u << (uint32_t(bit) & 31u);
    const uint32_t w = static_cast<uint32_t>(*word);
    *word = static_cast<int32_t>(flag ? w | mask : w & ~mask);
}

void fn_bIsHeroClass4State1042(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 4 && HeroState() == 1042 ? 1 : 0; });
}

void fn_iGetHeroClass5State(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               if (HeroClass() != 5)
                   return 0;
               return HeroState() == 1052 ? 1 : HeroState() == 1056 ? 2 : 0;
           });
}

void fn_bIsHeroClass9State1091(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 9 && HeroState() == 1091 ? 1 : 0; });
}

void fn_bIsHeroClass9State1092(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 9 && HeroState() == 1092 ? 1 : 0; });
}

void fn_bIsHeroClass9State1093(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 9 && HeroState() == 1093 ? 1 : 0; });
}

void fn_bIsHeroClass16State1601To1603(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 16 && StateIn({1601, 1602, 1603}) ? 1 : 0; });
}

void fn_bIsHeroClass18State1803To1806(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 18 && StateIn({1803, 1804, 1805, 1806}) ? 1 : 0; });
}

void fn_bIsHeroClass25State2501(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 25 && HeroState() == 2501 ? 1 : 0; });
}

void fn_bIsHeroClass8(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroClass() == 8 ? 1 : 0; });
}

void fn_bIsHeroState1501(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroState() == 1501 ? 1 : 0; });
}

void fn_bIsHeroAction42(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroAction() == 42 ? 1 : 0; });
}

void fn_bIsHeroInAction382Or383(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return HeroAction() == 382 || HeroAction() == 383 ? 1 : 0; });
}

void fn_bIsHeroInMode(OBJ_tdst_GameObject* hero, int32_t* out, int32_t mode)
{
    SCR_tdst_ProcGuard guard(hero);
    if (!out)
        return;
    OBJ_tdst_GameObject* h = guard.pst_Object;
    // Mode 5 stands for whatever mode is on: with a current mode of 2, asking for 2 or 5 gives 1
    // and asking for 3 gives 0. A zero HintHero_C_Control gives 0 in each case.
    const int32_t current = GameFlow_i_ObjectVar(h, HintHero_C_Mode);
    *out = GameFlow_i_ObjectVar(h, HintHero_C_Control) != 0 && (current == mode || (mode == 5 && current != 0)) ? 1
                                                                                                                  : 0;
}

// The order of the tests decides: 0 for another class or state 1071, then 3 for mode 2 even while
// HintHero_C_Hanging is set, then 2 for hanging, and 1 for what is left.
void fn_iGetHeroClass7Mode(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               if (HeroClass() != 7 || HeroState() == 1071)
                   return 0;
               int32_t inMode = 0;
               fn_bIsHeroInMode(Hint_pst_Hero(), &inMode, 2);
               if (inMode)
                   return 3;
               return Hint_i_Hero(HintHero_C_Hanging) != 0 ? 2 : 1;
           });
}

void fn_bIsHeroLifeAtBound(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               // Gives 0 strictly between the bounds and 1 at or beyond them: with a second life
               // of 100, a life of 40 gives 0, while 0 and 100 both give 1.
               const int32_t life = Hint_i_Hero(HintHero_C_Life);
               return life > 0 && life < Hint_i_Hero(HintHero_C_SecondLife) ? 0 : 1;
           });
}

void fn_bAreHeroGaugesFull(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               // Counts two half steps to a tank: 3 tanks need 3 full ones and 6 half steps, so 5
               // half steps give 0. No tanks and nothing filled counts as full.
               const int32_t tanks = Hint_i_Hero(HintHero_C_Tanks);
               return Hint_i_Hero(HintHero_C_FullTanks) == tanks && Hint_i_Hero(HintHero_C_HalfSteps) == 2 * tanks
                          ? 1
                          : 0;
           });
}

void fn_iGetHeroHalfSteps(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return Hint_i_Hero(HintHero_C_HalfSteps); });
}

void fn_iGetHeroTankCount(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return Hint_i_Hero(HintHero_C_Tanks); });
}

void fn_iGetHeroFullTanks(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return Hint_i_Hero(HintHero_C_FullTanks); });
}

void fn_iGetHeroIndicatorSize(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return Hint_i_Hero(HintHero_C_Indicator); });
}

void fn_bCheckHeroSlowMotion(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return fn_bIsHeroSlowMotion(GF_pst_Object(Hint_C_CombatManagerKey)); });
}

void fn_bCheckHeroPowerActive(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out, [] { return fn_bIsHeroPowerActive(GF_pst_Object(Hint_C_CombatManagerKey)); });
}

// Not a pure read: with the flag clear it also takes mi_CombatMark from 1 back to 0.
// fn_iUpdateCombatState sets that mark, so the order in which the two are asked matters.
void fn_bCheckHeroVariable108(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               if (Hint_i_Hero(HintHero_C_Flag108) != 0)
                   return 1;
               char* v = Hint_pc_ManagerVars();
               if (v && HM_INT(v, "mi_CombatMark") == 1)
                   HM_INT(v, "mi_CombatMark") = 0;
               return 0;
           });
}

// Once mi_EngagedCache is filled it is the answer, so the edge counts below advance once a frame
// however many rules ask. HintManager_Main moves the cache to mi_EngagedPrevious and puts it back
// to -1 at the end of its run.
void fn_iUpdateCombatState(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               char* v = Hint_pc_ManagerVars();
               if (!v)
                   return 0;
               int32_t& cache = HM_INT(v, "mi_EngagedCache");
               if (cache != -1)
                   return cache;
               OBJ_tdst_GameObject* combat = GF_pst_Object(Hint_C_CombatManagerKey);
               int32_t inCombat = 0;
               fn_bIsMainActorInCombat(combat, &inCombat, AI_AIGetMainActor(0));
               // In combat with nobody engaged neither branch is taken: the cache stays -1, that
               // value is returned, and the next call tests again.
               if (!inCombat)
                   cache = 0;
               else if (fn_iGetEngagedCount(combat) != 0)
               {
                   cache = 1;
                   HM_INT(v, "mi_CombatMark") = 1;
               }
               if (cache == 1)
               {
                   // An engagement is new when the frame before did not end with 1. The cleared
                   // edges let a hit or state already present count at once. A frame in which
                   // nobody asked leaves -1 behind, so it restarts the counts too.
                   if (HM_INT(v, "mi_EngagedPrevious") != 1)
                   {
                       HM_INT(v, "mi_HitRises") = 0;
                       HM_INT(v, "mi_StateEntries") = 0;
                       HM_INT(v, "mi_HitEdge") = 0;
                       HM_INT(v, "mi_StateEdge") = 0;
                   }
                   const int32_t hit = Hint_i_Hero(HintHero_C_Hits) > 0 ? 1 : 0;
                   // Counts rises, not frames: hit values 0, 2, 2, 0, 1 over five engaged frames
                   // raise mi_HitRises twice. The edge is stored after the test, since storing it
                   // first would hide the rise.
                   if (hit && !HM_INT(v, "mi_HitEdge"))
                       HM_INT(v, "mi_HitRises")++;
                   HM_INT(v, "mi_HitEdge") = hit;
                   const int32_t state = HeroState() == 1120 || HeroState() == 1121 ? 1 : 0;
                   // Going straight from 1120 to 1121 keeps state at 1 and counts as a single
                   // entry.
                   if (state && !HM_INT(v, "mi_StateEdge"))
                       HM_INT(v, "mi_StateEntries")++;
                   HM_INT(v, "mi_StateEdge") = state;
               }
               return cache;
           });
}

void fn_bUpdateCombatHintGate(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               char* v = Hint_pc_ManagerVars();
               if (!v)
                   return 0;
               int32_t& gate = HM_INT(v, "mi_GateCache");
               // Worked out once and kept until HintManager_Main resets it to -1. When the combat
               // state is 0 the && skips fn_bCheckHeroVariable108, and with it that question's
               // clearing of mi_CombatMark.
               if (gate == -1)
                   gate = Hint_i_Ask(fn_iUpdateCombatState) != 0 && Hint_i_Ask(fn_bCheckHeroVariable108) == 1 ? 1 : 0;
               if (gate != 1)
                   HM_FLOAT(v, "mf_GateOpenedAt") = -1.0f;
               else if (HM_INT(v, "mi_GatePrevious") != 1)
               {
                   // The time is taken on the change to 1, judged against the frame before, so a
                   // gate that stays open keeps its first opening time.
                   HM_FLOAT(v, "mf_GateOpenedAt") = AI_TIMEGetTime();
                   HM_FLOAT(v, "mf_GateHold") = 5.0f;
               }
               return gate;
           });
}

void fn_bIsMarkedObjectAhead(OBJ_tdst_GameObject* object, int32_t* out)
{
    Answer(object, out,
           []
           {
               OBJ_tdst_GameObject* hero = Hint_pst_Hero();
               if (!hero)
                   return 0;
               MATH_tdst_Vector at{}, sight{};
               AI_OBJGetPos(hero, &at);
               AI_OBJGetSight(hero, &sight);
               OBJ_tdst_GameObject* found = nullptr;
               // The height window follows the hero: at z 10.0 it runs from 9.7 to 10.7, further
               // up than down. found starts null, so a search that writes nothing answers 0.
               fn_FindNearestRegisteredObject(GF_pst_Object(Hint_C_IOManagerKey), &found, MarkedKind, MarkedFilters,
                                              &at, &sight, 3.0f, 0.0f, at.z - 0.3f, at.z + 0.7f);
               return found ? 1 : 0;
           });
}

void fn_iGetVariable1320(OBJ_tdst_GameObject* enemy, int32_t* out)
{
    SCR_tdst_ProcGuard guard(enemy);
    if (out)
        *out = GameFlow_i_ObjectVar(guard.pst_Object, EnemyValue1320);
}

void fn_iGetEnemyVariable1320(OBJ_tdst_GameObject* object, int32_t* out, OBJ_tdst_GameObject* actor)
{
    SCR_tdst_ProcGuard guard(object);
    if (!out)
        return;
    *out = 0;
    OBJ_tdst_GameObject* enemy = AI_ActorCodeToObject(actor);
    AI_tdst_Model* model = SCR_pst_ModelOfKey(Hint_C_SornManModel);
    // Offset 1320 belongs to one model's variable layout, so the model is checked before the read.
    // A failed check leaves the 0 written above as the answer.
    if (!enemy || !model || !AI_AIHasModel(enemy, model))
    {
        EmptyRoutine("AI Error: Unknown actor model to use");
        return;
    }
    fn_iGetVariable1320(enemy, out);
}

void fn_iGetCombatManagerCounter1800(OBJ_tdst_GameObject* manager, int32_t* out)
{
    SCR_tdst_ProcGuard guard(manager);
    if (out)
        *out = GameFlow_i_ObjectVar(guard.pst_Object, CombatCounter1800);
}

void fn_IncreaseCombatCounters(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard guard(manager);
    // The two counters are looked up separately, so a buffer that ends before offset 1800 still
    // gets the one at 804 raised.
    for (const uint32_t offset : {CombatCounter804, CombatCounter1800})
        if (char* at = GameFlow_pc_ObjectVar(guard.pst_Object, offset, 4))
        {
            int32_t value = 0;
            // The variables are raw bytes, so the value is copied out and back with memcpy, which
            // needs neither alignment nor a matching type.
            std::memcpy(&value, at, 4);
            value++;
            std::memcpy(at, &value, 4);
        }
}
