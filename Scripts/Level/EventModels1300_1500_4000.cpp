// The small event models: 1500 (runs 1500-1504; run 0 hands the companion
// back to the hero; a watcher sounds a spawner's last actors), 1300 (one
// event whose follow-up waits for the hero to listen) and 4000 (seven
// events kept as one int each, whose lines follow the game state's counter
// at 236); and the one-function models that set a piece of game state
// (GlobalFlagSetter_A, GlobalFlagSetter_B and AreaNumberSetter).
// The models' other names: EventScript1300 for 1300, EventScript4000 for
// 4000, whose dispatcher is also called fn_SwitchEvent and bodies 0-2
// fn_EventOn0-fn_EventOn2.
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_snd.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "AreaEventScripts.h"
#include "AreaEventVars.h"
#include "AreaProcs.h"
#include "CompanionProcs.h"
#include "EventScript.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "LevelKeys.h"
#include "ObjectVars.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "ScriptHelpers.h"
#include "Spawner.h"

namespace
{
// Byte offsets into the game state's variables, to be passed to LEV_pi_GameStateInt.
constexpr uint32_t AreaNumberOffset = 232, SectorSwitchOffset = 260, AreaCounterOffset = 236;
constexpr uint32_t OneLeftSound = 0xf00701ca, NoneLeftSound = 0xf00701cd;
constexpr int32_t WatcherSoundGroup = 3;
constexpr uint32_t HeroKey = 0xcc000431;

void SetAreaNumber(int32_t n)
{
    if (int32_t* area = LEV_pi_GameStateInt(AreaNumberOffset))
        *area = n;
}
// A missing game state reads as off.
bool StateOn(uint32_t offset)
{
    const int32_t* p = LEV_pi_GameStateInt(offset);
    return p && *p != 0;
}
// Without the game state this gives -1, which is also a value the counter can really hold;
// LineAtZero, which looks for 0, stays silent in both cases.
int32_t AreaCounter()
{
    const int32_t* p = LEV_pi_GameStateInt(AreaCounterOffset);
    return p ? *p : -1;
}

// ---- 1500
consteval uint32_t Off1500(std::string_view name)
{
    return LEV_ul_Off(EventModel1500_Vars, name);
}
// Kept at namespace scope because the layout stores a pointer to it. The ul_SavedCount set below
// has to match the number of entries here.
constexpr LEV_tdst_SavedWord Saved1500[] = {{Off1500("mi_RunBits")}};

// Fields not set here keep the struct's own defaults, so a flag is named only where this model
// fixes its value.
constexpr LEV_tdst_EventLayout MakeLayout1500()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventModel1500";
    l.i_Base = 1500;
    l.i_OnCount = 0;
    // Runs 0-4, that is events 1500-1504. Runs1500 needs as many entries, and with i_OnCount at 0
    // the script has no on/off table.
    l.i_RunCount = 5;
    l.st_Run = {Off1500("mi_RunBits")};
    l.ul_Owner = Off1500("mk_owner");
    l.ul_Hero = Off1500("mo_Hero");
    l.ul_Companion = Off1500("mo_Companion");
    l.i_AreaNumber = 7;
    l.b_SetsGlobalFlag = true;
    l.b_JoinsSectors = false;
    l.pst_Saved = Saved1500;
    l.ul_SavedCount = 1;
    return l;
}
constexpr LEV_tdst_EventLayout Layout1500 = MakeLayout1500();

// She drops her errands, may fight again and follows the hero.
void fn_Ev1500Run0(OBJ_tdst_GameObject* self)
{
    OBJ_tdst_GameObject* companion = LEV_pst_VarObject(self, Off1500("mo_Companion"));
    if (!companion)
        return;
    // Cancelled before the follow order, so that the cancel meets her old errands and not the new
    // one.
    fn_CancelAllInteractions(companion, 0);
    fn_SetCombatAllowed(companion, 1);
    fn_FollowHero(companion);
}

// Only run 0 has a body; the other four entries are left empty.
constexpr LEV_tdst_RunBodies Runs1500[5] = {{fn_Ev1500Run0}};
constexpr LEV_tdst_EventScript Script1500 = {&Layout1500, nullptr, Runs1500};

// ---- 1300
consteval uint32_t Off1300(std::string_view name)
{
    return LEV_ul_Off(EventModel1300_Vars, name);
}
// The done and on-wait words are saved, while mi_OnBits is not in the list.
constexpr LEV_tdst_SavedWord Saved1300[] = {{Off1300("mi_DoneBits")}, {Off1300("mi_OnWaitBits")}};

constexpr LEV_tdst_EventLayout MakeLayout1300()
{
    LEV_tdst_EventLayout l{};
    l.sz_Model = "EventModel1300";
    l.i_Base = 1300;
    // One on/off event and no runs, which is why Script1300 has a one-row table and a null run
    // table.
    l.i_OnCount = 1;
    l.i_RunCount = 0;
    l.st_On = {Off1300("mi_OnBits")};
    l.st_Done = {Off1300("mi_DoneBits")};
    l.st_OnWait = {Off1300("mi_OnWaitBits")};
    l.ul_Owner = Off1300("mk_owner");
    l.ul_Hero = Off1300("mo_Hero");
    l.i_AreaNumber = 5;
    l.b_RefreshCompanion = false;
    l.b_LinksIOManager = false;
    l.pst_Saved = Saved1300;
    l.ul_SavedCount = 2;
    return l;
}
constexpr LEV_tdst_EventLayout Layout1300 = MakeLayout1300();

// Raises the mark that fn_Ev1300WhileOn0 lowers once the line has been ordered; it spans the wait
// between the switch-on and the line.
void fn_Ev1300On0(OBJ_tdst_GameObject* self)
{
    fn_SetVarBit4(self, 0, 1);
}
} // namespace

// The follow-up of event 0: the hero's line once he can listen.
void fn_Ev1300WhileOn0(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    OBJ_tdst_GameObject* hero = LEV_pst_VarObject(self, Off1300("mo_Hero"));
    // Leaves the mark up, so a later call tries again until the hero can listen.
    if (!LEV_b_HeroAvailable(hero))
        return;
    AI_SNDPlayVoice(hero, 130102, 0, 0, 0.1f);
    // Lowered only after the line is ordered, never on the early return above.
    fn_SetVarBit4(self, 0, 0);
}

namespace
{
// Its first switch-on runs the body; the switch-off and repeats nothing.
const LEV_tdst_OnOffBodies OnOff1300[1] = {{fn_Ev1300On0, nullptr, nullptr, nullptr, fn_Ev1300WhileOn0,
                                            LEV_C_UpdateWhileOn}};
const LEV_tdst_EventScript Script1300 = {&Layout1300, OnOff1300, nullptr};

// ---- 4000
constexpr int32_t Base4000 = 4000, Events4000 = 7;

// The two sets of flags, mi_EverOn and mi_On, are runs of ints, one per event. Event 3 lies 12
// bytes after the first. n isn't checked here, so callers must keep it within 0-6.
int32_t* Flag4000(OBJ_tdst_GameObject* self, bool ever, int32_t n)
{
    const uint32_t first =
        ever ? LEV_ul_Off(EventModel4000_Vars, "mi_EverOn") : LEV_ul_Off(EventModel4000_Vars, "mi_On");
    return LEV_pi_Var(self, first + 4u * static_cast<uint32_t>(n));
}

OBJ_tdst_GameObject* Speaker(OBJ_tdst_GameObject* self)
{
    return LEV_pst_VarObject(self, LEV_ul_Off(EventModel4000_Vars, "mo_Hero"));
}

// The counter moves only here: -1 gives line 0 and 0 gives line 6, each
// raising it by one.
void fn_Ev4000On0(OBJ_tdst_GameObject* self)
{
    int32_t* counter = LEV_pi_GameStateInt(AreaCounterOffset);
    if (!counter)
        return;
    // c holds the value from before the raise. At 3, say, the counter goes to 4 and no line is
    // played.
    const int32_t c = (*counter)++;
    if (c == -1)
        AI_SNDPlayVoice(Speaker(self), 400101, 0, 0, 0.7f);
    else if (c == 0)
        AI_SNDPlayVoice(Speaker(self), 400101, 6, 0, 3.0f);
}

// Line of list 400101 while the counter is 0.
void LineAtZero(OBJ_tdst_GameObject* self, int32_t line, float delay)
{
    // Event 0 takes the counter from -1 to 0 and, when it next runs, from 0 to 1. Lines asked for
    // here are heard only between those two steps.
    if (AreaCounter() == 0)
        AI_SNDPlayVoice(Speaker(self), 400101, line, 0, delay);
}
void fn_Ev4000On1(OBJ_tdst_GameObject* self)
{
    LineAtZero(self, 1, 0.1f);
}
void fn_Ev4000On2(OBJ_tdst_GameObject* self)
{
    LineAtZero(self, 8, 0.1f);
}
void fn_Ev4000On3(OBJ_tdst_GameObject* self)
{
    LineAtZero(self, 2, 0.1f);
}
void fn_Ev4000On4(OBJ_tdst_GameObject* self)
{
    LineAtZero(self, 3, 1.0f);
}
} // namespace

void fn_Ev1500Run(OBJ_tdst_GameObject* object, int32_t n)
{
    LEV_RunEvent(object, Script1500, n);
}

void fn_Ev1500Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script1500);
}

void fn_Ev1500Restore(OBJ_tdst_GameObject* object)
{
    LEV_LoadEventState(object, Script1500);
}

void fn_Ev1300Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    // Switch-offs, other event numbers and any value of on other than exactly 1 stop here and
    // never reach the event engine.
    if (n == 0 && on == 1)
        LEV_SwitchEvent(object, Script1300, n, on);
}

void fn_Ev1300Save(OBJ_tdst_GameObject* object)
{
    LEV_SaveEventState(object, Script1300);
}

void fn_bGetEverOnFlag(OBJ_tdst_GameObject* object, int32_t* out, int32_t n)
{
    // An event number outside 0-6 reads as never switched on, and the range test keeps it away
    // from Flag4000, which has none.
    const int32_t* ever = n >= 0 && n < Events4000 ? Flag4000(object, true, n) : nullptr;
    *out = ever ? *ever : 0;
}

// Runs an event's body on its first switch-on only. It reads the ever-on flag but doesn't set it:
// EventModel4000_Messages does that afterwards, so a direct caller that leaves the flag at 0 gets
// the body again on the next call.
void fn_Ev4000Switch(OBJ_tdst_GameObject* object, int32_t n, int32_t on)
{
    SCR_tdst_ProcGuard guard(object);
    OBJ_tdst_GameObject* self = guard.pst_Object;
    int32_t ever = 1;
    fn_bGetEverOnFlag(self, &ever, n);
    // A number outside 0-6 gets past this test, since its flag reads 0, and ends in the default
    // case.
    if (!on || ever)
        return;
    switch (n)
    {
    case 0: fn_Ev4000On0(self); break;
    case 1: fn_Ev4000On1(self); break;
    case 2: fn_Ev4000On2(self); break;
    case 3: fn_Ev4000On3(self); break;
    case 4: fn_Ev4000On4(self); break;
    // Event 5 has no action beyond this call, and event 6 falls to the default; both still get
    // their flags set by the message loop.
    case 5: EmptyRoutine("EventModel4000 : event 5 on"); break;
    default: break;
    }
}

int32_t EventModel1500_Messages()
{
    return LEV_i_EventMessages(Script1500);
}

int32_t EventModel1500_Register()
{
    return LEV_i_EventEnter(Script1500);
}

int32_t EventModel1500_Remove()
{
    return LEV_i_EventLeave(Script1500);
}

int32_t EventModel1500_SaveNow()
{
    return LEV_i_EventSaveNow(Script1500);
}

// One-left and none-left sounds as the watched spawner's count falls to 1
// and then to 0; the watch ends for good once the hero has no life left.
int32_t EventModel1500_WatchSpawner()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    const int32_t* watched = LEV_pi_Var(self, Off1500("mk_WatchedSpawner"));
    int32_t* played = LEV_pi_Var(self, Off1500("mi_OneLeftPlayed"));
    // A key of -1 means that no spawner is watched.
    if (!watched || !played || *watched == -1)
        return AI_C_Code_CompiledEnd;
    OBJ_tdst_GameObject* spawner = SCR_pst_ObjectOfKey(static_cast<uint32_t>(*watched));
    if (!spawner)
        return AI_C_Code_CompiledEnd;
    const int32_t n = fn_iGetRemainingCount(spawner);
    // mi_OneLeftPlayed keeps each sound to one play while the count stands still. Counts of 3, 1,
    // 1, 0, 0 on successive calls give the one-left sound at the first 1, the none-left sound at
    // the first 0 and silence otherwise.
    if (n == 1)
    {
        if (*played == 0)
            AI_SNDPlay(self, WatcherSoundGroup, OneLeftSound);
        *played = 1;
    }
    else if (n == 0)
    {
        // Sounds only if a count of 1 was seen before: a drop from 2 straight to 0 between two
        // calls is silent. Clearing the flag below readies the watch for the spawner's next round.
        if (*played != 0)
            AI_SNDPlay(self, WatcherSoundGroup, NoneLeftSound);
        *played = 0;
    }
    else
    {
        // Starts at 1 so that a missing hero doesn't end the watch. His life is looked at only
        // while the count is neither 1 nor 0.
        int32_t life = 1;
        if (OBJ_tdst_GameObject* hero = SCR_pst_ObjectOfKey(HeroKey))
            fn_iGetLifePoints(hero, &life);
        if (life == 0)
            return AI_AITrackCurStop();
    }
    return AI_C_Code_CompiledEnd;
}

int32_t EventModel1300_Messages()
{
    return LEV_i_EventMessages(Script1300);
}

int32_t EventModel1300_Update()
{
    return LEV_i_EventUpdate(Script1300);
}

// Registered as the area number 5 under the Sector_Manager, its state read
// back the way S140's is (the same words at the same offsets).
int32_t EventModel1300_Register()
{
    return LEV_i_EventEnter(Script1300);
}

int32_t EventModel1300_Remove()
{
    return LEV_i_EventLeave(Script1300);
}

// Drains the queue in one call. Each message is popped before it is judged, so those that don't
// fit are dropped and the loop still comes to an end.
int32_t EventModel4000_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !LEV_pi_Var(self, LEV_ul_Off(EventModel4000_Vars, "mo_Hero")))
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        const bool on = m.i_Id == C_Msg_EventOn.i_Id, off = m.i_Id == C_Msg_EventOff.i_Id;
        // 4003 gives event 3. 3999 gives -1 and 4007 gives 7, and both are turned away by the
        // range test below.
        const int32_t n = m.i_Param - Base4000;
        if (m.i_Type != C_Msg_EventOn.i_Type || (!on && !off) || n < 0 || n >= Events4000)
            continue;
        if (on)
            EmptyRoutine("EventModel4000 : event %d on", n);
        // Must come before the ever-on flag is set: fn_Ev4000Switch skips events already marked,
        // so marking first would keep the body from ever running.
        fn_Ev4000Switch(self, n, on ? 1 : 0);
        *Flag4000(self, false, n) = on ? 1 : 0;
        // Set on switch-on and left alone by switch-off, which clears only the mi_On flag. After
        // on, off, on the body has run once.
        if (on)
            *Flag4000(self, true, n) = 1;
    }
    return AI_C_Code_CompiledEnd;
}

int32_t EventModel4000_Register()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    EmptyRoutine("EventModel4000 : registered");
    // Speaker reads this reference back for the lines, so it has to be filled in before any event
    // is switched on.
    if (Ptr32<OBJ_tdst_GameObject>* hero = GameFlow_pObjectVar<Ptr32<OBJ_tdst_GameObject>>(
            self, SCR_Var(EventModel4000_Vars, "mo_Hero")))
        *hero = AI_AIGetMainActor(0);
    // The object joins the sector manager only while this game-state int is nonzero;
    // EventModel4000_Remove makes the same test before taking it out.
    if (StateOn(SectorSwitchOffset))
        fn_AddSectorObject(SCR_pst_ObjectOfKey(GameFlow_C_SectorManagerKey), self);
    return AI_C_Code_CompiledEnd;
}

// Nothing of 4000 is saved.
int32_t EventModel4000_Remove()
{
    if (StateOn(SectorSwitchOffset))
        fn_RemoveSectorObject(SCR_pst_ObjectOfKey(GameFlow_C_SectorManagerKey), AI_gpst_CurrentGameObject);
    return AI_C_Code_CompiledEnd;
}

int32_t GlobalFlagSetter_A_Run()
{
    fn_SetGlobalFlags(SCR_pst_ObjectOfKey(GameFlow_C_GlobalKey), 1, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t GlobalFlagSetter_B_Run()
{
    return GlobalFlagSetter_A_Run();
}

int32_t AreaNumberSetter_Run()
{
    // Writes the same game-state int for area 8; nothing happens if the game state can't be found.
    SetAreaNumber(8);
    return AI_C_Code_CompiledEnd;
}
