// The breakable object's model: its hits, the stage machine with its
// debris, the two looks, and its health and look across a reload.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_arr.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_prt.h"
#include "AIfunctions_snd.h"
#include "AIfunctions_vcr.h"
#include "AIlog.h"
#include "AItime.h"
#include "Breakable.h"
#include "CameraProcs.h"
#include "CameraVars.h"
#include "IOManager.h"
#include "IOManagerPrivate.h"
#include "OBJstruct.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "OwnerKeyState.h"
#include "PulseRequests.h"
#include "Ptr32.h"
#include "SCRguard.h"
#include "SCRresolve.h"

#include <algorithm>
#include <cstring>

// Both macros look a variable up by name in the block and yield an assignable lvalue, so v must
// already have passed the null test that follows each Vars call.
#define BRK_INT(v, name) (*SCR_pVar<int32_t>(v, BreakableVar(name)))
#define BRK_FLOAT(v, name) (*SCR_pVar<float>(v, BreakableVar(name)))

namespace
{
constexpr int32_t ExtFlagMessages = 0x4000;
constexpr int32_t ExtFlagRecorded = 0x1000;
constexpr int32_t SoundGroupEffects = 2;
constexpr int32_t MusicKindBreak = 6;
constexpr uint32_t IdentityCollision = 0x100;
constexpr uint32_t HeroKey = 0xcc000431;
constexpr uint32_t GameStateWord = 184;
constexpr int32_t AllBits = -1;
constexpr float OrdinaryHit = 30.0f;
constexpr float FullHealth = IO_C_BreakableHealth;

// Asks for the whole span up to the end of Breakable_Vars, so one null test covers each field that
// is later reached through v.
char* Vars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(Breakable_Vars));
}

// The debris arrays hold three stages side by side for each debris index: debris 2 at stage 1 is
// element 2 * 3 + 1 = 7. Callers keep stage within 0-2, since a larger value would land in the
// next debris's cells.
int32_t Cell(int32_t i, int32_t stage)
{
    return i * 3 + stage;
}
float& Start(char* v, int32_t i, int32_t s)
{
    return *SCR_pVar<float>(v, BreakableVar("mf_DebrisStart"), Cell(i, s));
}
float& Delay(char* v, int32_t i, int32_t s)
{
    return *SCR_pVar<float>(v, BreakableVar("mf_DebrisDelay"), Cell(i, s));
}
int32_t& Done(char* v, int32_t i, int32_t s)
{
    return *SCR_pVar<int32_t>(v, BreakableVar("mi_DebrisDone"), Cell(i, s));
}
// A null point marks an unused slot, and the start, reset and spawn loops all skip it.
OBJ_tdst_GameObject* Point(char* v, int32_t i, int32_t s)
{
    return SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, BreakableVar("mo_DebrisPoints"), Cell(i, s))->Get();
}
OBJ_tdst_GameObject* Generator(char* v, int32_t i, int32_t s)
{
    return SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, BreakableVar("mo_DebrisGenerators"), Cell(i, s))->Get();
}
OBJ_tdst_GameObject* Piece(char* v, const SCR_tdst_Var& row, uint32_t i)
{
    return AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, row, i)->Get());
}

void Pulse(float duration)
{
    fn_AddVibrationRequest(SCR_pst_ObjectOfKey(LEV_C_PulseObjectKey), 1, duration, 180.0f, 180.0f);
}

// A sound of 0 means none is set, and nothing is played.
void PlaySound(OBJ_tdst_GameObject* o, int32_t sound)
{
    if (sound)
        AI_SNDPlay(o, SoundGroupEffects, static_cast<uint32_t>(sound));
}

// Showing skips the object itself but hiding does not. A destroyed object that is also listed as a
// piece therefore stays hidden when a look is applied after Destroyed, and a caller that wants it
// visible must call fn_ShowAndSolid first.
void SetLook(char* v, const SCR_tdst_Var& row, OBJ_tdst_GameObject* self, bool shown)
{
    for (uint32_t i = 0; i < 3; i++)
    {
        OBJ_tdst_GameObject* p = Piece(v, row, i);
        if (!p || (shown && p == self))
            continue;
        AI_OBJSetHidden(p, shown ? 0 : 1);
        // The second argument holds the bits to switch on and the third those to switch off.
        // Hiding clears every collision bit, while showing sets only the low eight, and only on
        // pieces that carry the collision identity flag.
        if (!shown)
            AI_COLChangeActiveCobs(p, 0, AllBits);
        else if (p->ul_IdentityFlags & IdentityCollision)
            AI_COLChangeActiveCobs(p, 255, 0);
    }
}

// Puts the object straight into its final state without the stage machine, so a reload repeats no
// debris, sound, camera shake or break event.
void Destroyed(OBJ_tdst_GameObject* o, char* v)
{
    fn_HideAndNonSolid(o);
    AI_VCRRemoveObject(o);
    AI_OBJSetExtFlagsB(o, 0, ExtFlagRecorded);
    BRK_INT(v, "mi_BreakState") = IO_C_BreakableDestroyed;
}

// Health travels in the x of the saved position and the broken look in the integer; BreakableApply
// must read them back from the same places.
void BreakableWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = BRK_INT(v, "mi_BrokenView");
    out->b_Position = true;
    out->st_Position = {BRK_FLOAT(v, "mf_Health"), 0.0f, 0.0f};
}

// The range test comes before any write, so a rejected record leaves the health from Init in place
// and the false result makes Init show the intact look. The negated form of the test also turns
// away a NaN.
bool BreakableApply(OBJ_tdst_GameObject* o, char* v, const IO_tdst_OwnerWords& words)
{
    if (words.b_Position)
    {
        // A health outside 0-90 is no health this model wrote.
        if (!(words.st_Position.x >= 0.0f && words.st_Position.x <= FullHealth))
            return false;
        BRK_FLOAT(v, "mf_Health") = words.st_Position.x;
        if (words.st_Position.x == 0.0f)
            Destroyed(o, v);
    }
    // Written here because fn_ShowIntactView does not touch mi_BrokenView. Any integer other than
    // 1 is stored as 0.
    BRK_INT(v, "mi_BrokenView") = words.i_Integer == 1 ? 1 : 0;
    if (words.i_Integer == 1)
        fn_ShowBrokenView(o);
    else
        fn_ShowIntactView(o);
    return true;
}

constexpr IO_tdst_OwnerModel BreakableModel = {BreakableVar("mk_owner").ul_Offset, nullptr, BreakableWords,
                                               BreakableApply, true};

// Track 2 of the current object runs the stage machine.
void RunStages()
{
    // A hit that arrives while the track is already on the stage function leaves it running, and
    // the machine sees the lower health on its next run.
    AI_tdst_Function* stages = AI_pst_FunctionOfKey(Objects_C_Key_IO_Breakable_Stages);
    if (!AI_AITrackIs(2, stages))
        AI_AITrackSet(2, stages);
}
} // namespace

void fn_ShowBrokenView(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = Vars(guard.pst_Object);
    if (!v)
        return;
    // The broken pieces are shown before the intact ones are hidden, so a piece listed in both
    // ends up hidden.
    SetLook(v, BreakableVar("mo_BrokenPieces"), guard.pst_Object, true);
    SetLook(v, BreakableVar("mo_IntactPieces"), guard.pst_Object, false);
    BRK_INT(v, "mi_BrokenView") = 1;
    // The broken look also takes the object out of the recorder and clears its recorded flag, as
    // Destroyed does.
    AI_VCRRemoveObject(guard.pst_Object);
    AI_OBJSetExtFlagsB(guard.pst_Object, 0, ExtFlagRecorded);
}

void fn_ShowIntactView(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = Vars(guard.pst_Object);
    if (!v)
        return;
    // Here the hiding comes first, so a piece listed in both arrays ends up shown. The object
    // itself is not unhidden by this call.
    SetLook(v, BreakableVar("mo_BrokenPieces"), guard.pst_Object, false);
    SetLook(v, BreakableVar("mo_IntactPieces"), guard.pst_Object, true);
}

void fn_ShowAndSolid(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    if (!guard.pst_Object)
        return;
    // These calls take the bits to set and then the bits to clear; fn_HideAndNonSolid passes the
    // same pair swapped, so the two undo each other.
    AI_COLChangeActiveCobs(guard.pst_Object, AllBits, 0);
    AI_COLActivateZones(guard.pst_Object, AllBits, 0);
    AI_OBJSetHidden(guard.pst_Object, 0);
}

void fn_HideAndNonSolid(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard guard(object);
    if (!guard.pst_Object)
        return;
    AI_COLChangeActiveCobs(guard.pst_Object, 0, AllBits);
    AI_COLActivateZones(guard.pst_Object, 0, AllBits);
    AI_OBJSetHidden(guard.pst_Object, 1);
}

// Stamps the current time on each used slot of the stage. fn_bSpawnStageDebris counts every delay
// from this stamp, so this must run first; it does not clear the done marks, which is the work of
// fn_ResetStageDebris.
void fn_StartStageDebris(OBJ_tdst_GameObject* object, int32_t stage)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = Vars(guard.pst_Object);
    if (!v || stage < 0 || stage > 2)
        return;
    for (int32_t i = 0; i < IO_C_BreakableDebris; i++)
        if (Point(v, i, stage))
            Start(v, i, stage) = AI_TIMEGetTime();
}

void fn_ResetStageDebris(OBJ_tdst_GameObject* object, int32_t stage)
{
    SCR_tdst_ProcGuard guard(object);
    char* v = Vars(guard.pst_Object);
    if (!v || stage < 0 || stage > 2)
        return;
    for (int32_t i = 0; i < IO_C_BreakableDebris; i++)
    {
        if (!Point(v, i, stage))
            continue;
        // Only slots with a positive delay have their start time cleared, but the done mark is
        // cleared for every used slot so that its debris can spawn again.
        if (Delay(v, i, stage) > 0.0f)
            Start(v, i, stage) = 0.0f;
        Done(v, i, stage) = 0;
    }
}

// Spawns the debris whose delay has run out and sets out to 1 once none is left waiting. With
// delays of 0 and 0.5 seconds, the first spawns at once and out stays 0 until the second is due. A
// bad stage or a missing variable block also gives 1, so the stage machine does not wait on it.
void fn_bSpawnStageDebris(OBJ_tdst_GameObject* object, int32_t* out, int32_t stage)
{
    *out = 1;
    SCR_tdst_ProcGuard guard(object);
    char* v = Vars(guard.pst_Object);
    if (!v || stage < 0 || stage > 2)
        return;
    for (int32_t i = 0; i < IO_C_BreakableDebris; i++)
    {
        OBJ_tdst_GameObject* point = Point(v, i, stage);
        if (!point || Done(v, i, stage))
            continue;
        if (!AI_TIMEIsElapsed(Start(v, i, stage), Delay(v, i, stage)))
        {
            *out = 0;
            continue;
        }
        MATH_tdst_Vector at;
        AI_OBJGetPos(point, &at);
        // A point at the exact world origin is only logged; its debris is still spawned.
        if (at.x == 0.0f && at.y == 0.0f && at.z == 0.0f)
            EmptyRoutine("AAI Error: Invalid Vector");
        MATH_tdst_Vector origin = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
        if (OBJ_tdst_GameObject* g = Generator(v, i, stage))
            AI_OBJGeneratorAddElement(g, &origin, &x, &y, &z, point);
        // The mark is set even when the slot has no generator, so a missing one cannot hold up the
        // stage, and later calls do not spawn the same debris twice.
        Done(v, i, stage) = 1;
    }
}

// Sets bit n of the shared game state word and keeps the others: n = 2 ORs in 4. An n outside 0-2
// changes no bit, though the word is still written back and traced.
void fn_SetGameStateWordBit(OBJ_tdst_GameObject* object, int32_t n)
{
    SCR_tdst_ProcGuard guard(object);
    char* word = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), GameStateWord, 4);
    if (!word)
        return;
    int32_t value;
    std::memcpy(&value, word, sizeof value);
    if (n >= 0 && n <= 2)
        value |= 1 << n;
    std::memcpy(word, &value, sizeof value);
    fn_TraceGameStateWord(guard.pst_Object);
}

void fn_TraceGameStateWord(OBJ_tdst_GameObject*)
{
    if (const char* word = IO_pc_ObjectVar(SCR_pst_ObjectOfKey(IO_C_GameStateKey), GameStateWord, 4))
    {
        uint32_t value;
        std::memcpy(&value, word, sizeof value);
        EmptyRoutine("Game state word : 0x%08x", value);
    }
}

int32_t IO_Breakable_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    AI_MSGAddMessageBox(self);
    if (IO_i_OwnerKey(self, BreakableModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("IO_Breakable : %s", IO_sz_OwnerKeyNotSet);
    // Set before the saved state is loaded, because a broken or destroyed record clears this flag
    // again.
    AI_OBJSetExtFlagsB(self, ExtFlagRecorded, 0);
    if (!AI_COLHasZone(self, 2))
        EmptyRoutine("IO_Breakable : the object has no zone 2");
    BRK_FLOAT(v, "mf_Health") = FullHealth;
    // The load restores health but not this state. An object reloaded at 60 and then hit down to
    // 30 starts from state 0 and so runs the debris of stage 0 and then of stage 1.
    BRK_INT(v, "mi_BreakState") = 0;
    for (int32_t s = 0; s < 3; s++)
        fn_ResetStageDebris(self, s);
    AI_COLSetZoneValue(self, 2, 2);
    AI_OBJSetHidden(self, 0);
    AI_OBJSetTypeBits(self, 2, 0);
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    // Must come before the load: a record with zero health hides the object again, and showing it
    // afterwards would bring a destroyed object back.
    fn_ShowAndSolid(self);
    if (!fn_LoadOwnerState(self, BreakableModel))
        fn_ShowIntactView(self);
    // An object restored as destroyed gets no message track.
    if (BRK_FLOAT(v, "mf_Health") > 0.0f)
        AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_Breakable_Messages));
    return AI_C_Code_CompiledEnd;
}

// Drains the message box in one run. Messages only change the health and start track 2; the
// debris, sounds and final event are left to IO_Breakable_Stages.
int32_t IO_Breakable_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    float& health = BRK_FLOAT(v, "mf_Health");
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Read again for each message. Between zero health and this state the object is still
        // breaking, and further hits are ignored by the health test below.
        const bool destroyed = BRK_INT(v, "mi_BreakState") == IO_C_BreakableDestroyed;
        if (m.i_Type == 1 && !destroyed && health > 0.0f)
        {
            // The strength is the four bits from bit 4 of the parameter: 0x10 gives 1. Zero does
            // nothing, 1 takes 30 health, and anything higher takes all of it.
            const int32_t strength = AI_ARRGetBits(m.i_Param, 4, 4);
            if (strength == 0)
                continue;
            // The clamp matters because the stage machine and the reload both compare health with
            // exactly 0.
            health = strength == 1 ? std::max(health - OrdinaryHit, 0.0f) : 0.0f;
            RunStages();
        }
        else if (m.i_Type == 110 && !destroyed)
        {
            if (health > 0.0f)
            {
                health = 0.0f;
                RunStages();
            }
            else
                AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
        }
        else if (m.i_Type == IO_C_MsgShowBroken)
            fn_ShowBrokenView(self);
        else if (m.i_Type == C_Msg_SaveState.i_Type)
        {
            if (m.i_Id == C_Msg_SaveState.i_Id)
                fn_SaveOwnerState(self, BreakableModel);
            // While the stage machine holds track 2 the flag is left alone; the machine sets it
            // itself when it reaches the destroyed state.
            if (!AI_AITrackIs(2, AI_pst_FunctionOfKey(Objects_C_Key_IO_Breakable_Stages)))
                AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
        }
    }
    return AI_C_Code_CompiledEnd;
}

// Three ordinary hits from 90 show the path. At 60, states 0 to 3 play stage 0 and state 4 waits;
// at 30, states 5 to 7 play stage 1 and state 8 waits; at 0, states 9 to 11 play the final break.
// The state lives in the object's variables, so each run resumes where the last one stopped.
int32_t IO_Breakable_Stages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    int32_t& state = BRK_INT(v, "mi_BreakState");
    const float health = BRK_FLOAT(v, "mf_Health");
    int32_t done = 0;
    // Several states may follow each other in one frame; a wait ends the run.
    for (;;)
    {
        switch (state)
        {
        case 0:
        case 4:
            // The limits are inclusive: a health of exactly 60 leaves state 0 and exactly 30
            // leaves state 4.
            if (health > (state == 0 ? 60.0f : 30.0f))
                return AI_C_Code_CompiledEnd;
            // Zero health jumps straight to the final break, so one strong hit on a full object
            // skips the debris of stages 0 and 1.
            state = health == 0.0f ? 9 : state + 1;
            break;
        case 1:
        case 5:
            fn_StartStageDebris(self, state == 1 ? 0 : 1);
            PlaySound(self, BRK_INT(v, "mi_HitSound"));
            Pulse(0.1f);
            // Moving on at once means the sound, pulse and start times happen once, while the next
            // state may be run many times as it waits for its debris.
            state++;
            break;
        case 2:
        case 6:
            fn_bSpawnStageDebris(self, &done, state == 2 ? 0 : 1);
            if (!done)
                return AI_C_Code_CompiledEnd;
            state++;
            break;
        case 3:
        case 7:
        case 11:
            state++;
            break;
        case 8:
            if (health > 0.0f)
                return AI_C_Code_CompiledEnd;
            state = 9;
            break;
        case 9:
            fn_StartStageDebris(self, 2);
            PlaySound(self, BRK_INT(v, "mi_BreakSound"));
            if (BRK_INT(v, "mi_BreakMusic"))
                AI_SNDMusicPlayEvent(MusicKindBreak, static_cast<uint32_t>(BRK_INT(v, "mi_BreakMusic")));
            // Here -1 means no bit, since 0 is a valid bit number; for the music above, 0 means
            // none.
            if (BRK_INT(v, "mi_GameStateBit") != -1)
                fn_SetGameStateWordBit(SCR_pst_ObjectOfKey(HeroKey), BRK_INT(v, "mi_GameStateBit"));
            Pulse(0.3f);
            state = 10;
            break;
        case 10:
            fn_bSpawnStageDebris(self, &done, 2);
            if (!done)
                return AI_C_Code_CompiledEnd;
            // The shake comes after the last debris has spawned, not with the break sound, so long
            // debris delays put it off.
            fn_StartCameraShake(SCR_pst_ObjectOfKey(Camera_C_Object), 0.5f, 0.2f, 0.3f, 0, 0.0f, 0.0f);
            state = 11;
            break;
        case IO_C_BreakableDestroyed:
        {
            fn_HideAndNonSolid(self);
            AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
            // Stopping the track keeps this state from running again, so the break event is sent
            // once.
            AI_AITrackStop(2);
            const int32_t event = BRK_INT(v, "mi_BreakEvent");
            if (event != -1)
            {
                AI_tdst_Message m;
                AI_MSGClear(self, &m);
                m.i_Type = C_Msg_EventRun.i_Type;
                m.i_Id = C_Msg_EventRun.i_Id;
                m.i_Param = event;
                m.pst_Sender = self;
                fn_RelayMessage(SCR_pst_ObjectOfKey(IO_C_ManagerKey), &m);
            }
            return AI_C_Code_CompiledEnd;
        }
        default:
            // A state no build of the model writes: the machine stops.
            AI_AITrackStop(2);
            return AI_C_Code_CompiledEnd;
        }
    }
}

int32_t IO_Breakable_SaveEntry()
{
    fn_SaveOwnerState(AI_gpst_CurrentGameObject, BreakableModel);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_Breakable_ResetView()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v || BRK_INT(v, "mi_BreakState") == IO_C_BreakableDestroyed)
        return AI_C_Code_CompiledEnd;
    // Called first because fn_ShowIntactView skips the object itself. Health and stage are kept,
    // so only the look is reset, and a destroyed object is left as it is.
    fn_ShowAndSolid(self);
    fn_ShowIntactView(self);
    return AI_C_Code_CompiledEnd;
}
