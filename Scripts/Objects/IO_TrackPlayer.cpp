// The event-track player's model: triggered, it plays the event tracks of
// its objects, waits until all have stopped, tells its end receivers, and
// is finished for good, across reloads too.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_eve.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIlog.h"
#include "HurtZone.h"
#include "ObjectsKeys.h"
#include "ObjectsPrivate.h"
#include "OwnerKeyState.h"
#include "Ptr32.h"
#include "SCRguard.h"

// Yields a reference into the variable buffer, so it can be assigned to; v must not be null.
#define TP_INT(v, name) (*SCR_pVar<int32_t>(v, TrackPlayerVar(name)))

namespace
{
constexpr int32_t ExtFlagData = 0x1000;
constexpr int32_t ExtFlagMessages = 0x4000;
constexpr uint32_t DataFunction = 0x0100000f;
constexpr int32_t MostObjects = 5;

char* Vars(OBJ_tdst_GameObject* o)
{
    return IO_pc_ObjectVar(o, 0, SCR_ul_VarsEnd(TrackPlayer_Vars));
}

// Null for an empty slot; both loops in Play then skip it.
OBJ_tdst_GameObject* TrackObject(char* v, int32_t i)
{
    return AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, TrackPlayerVar("mo_TrackObjects"), i)->Get());
}

// Element (0, i) of the two-track flags.
bool TwoTracks(char* v, int32_t i)
{
    return *SCR_pVar<int32_t>(v, TrackPlayerVar("mi_PlayTwoTracks"), i) != 0;
}

// Two states are kept apart: mi_PlayerState, saved here, says whether the player is used up, while
// mi_PlayState follows the steps of one playing and is not saved.
void PlayerWords(OBJ_tdst_GameObject*, char* v, IO_tdst_OwnerWords* out)
{
    out->i_Integer = TP_INT(v, "mi_PlayerState");
}

bool PlayerApply(OBJ_tdst_GameObject*, char* v, const IO_tdst_OwnerWords& words)
{
    TP_INT(v, "mi_PlayerState") = words.i_Integer;
    return true;
}

constexpr IO_tdst_OwnerModel PlayerModel = {TrackPlayerVar("mk_owner").ul_Offset,
                                            "IO_TrackPlayer : the owner key is not set", PlayerWords, PlayerApply};

AI_tdst_Function* Play()
{
    return AI_pst_FunctionOfKey(Objects_C_Key_IO_TrackPlayer_Play);
}
} // namespace

int32_t IO_TrackPlayer_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    if (!self || !Vars(self))
        return AI_C_Code_CompiledEnd;
    AI_AISetExecOrder(self, 64);
    AI_MSGAddMessageBox(self);
    if (!AI_OBJTestExtFlagsA(self, ExtFlagData))
        EmptyRoutine("IO_TrackPlayer : the extended flag 0x1000 is not set");
    if (IO_i_OwnerKey(self, PlayerModel.ul_OwnerOffset) == IO_C_NoOwnerKey)
        EmptyRoutine("IO_TrackPlayer : %s", IO_sz_OwnerKeyNotSet);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TrackPlayer_Start()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Without a key the load says nothing here: the init has reported it.
    const IO_tdst_OwnerModel quiet = {PlayerModel.ul_OwnerOffset, nullptr, PlayerWords, PlayerApply};
    // The load comes before the test below, as it may bring back the finished state; then no
    // handler is set on track 0 and later triggers go unanswered.
    fn_LoadOwnerState(self, quiet);
    if (TP_INT(v, "mi_PlayerState") == IO_C_TrackFinished)
        return AI_C_Code_CompiledEnd;
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Objects_C_Key_IO_TrackPlayer_Messages));
    AI_OBJSetExtFlagsA(self, ExtFlagMessages, 0);
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TrackPlayer_Messages()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // The trigger comes in two forms, type 110 or type 2 with id 206. The pair 111 and 207
        // below works the same way and ends the handler, leaving any further messages for a later
        // run.
        if (m.i_Type == 110 || (m.i_Type == 2 && m.i_Id == 206))
        {
            // A finished player drops the trigger and reads on.
            if (TP_INT(v, "mi_PlayerState") != IO_C_TrackArmed)
                continue;
            if (AI_AITrackIs(2, Play()))
                EmptyRoutine("IO_TrackPlayer : triggered while playing");
            else
                AI_AITrackSet(2, Play());
        }
        else if (m.i_Type == 111 || (m.i_Type == 2 && m.i_Id == 207))
            return AI_C_Code_CompiledEnd;
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == C_Msg_SaveState.i_Id)
            fn_SaveOwnerState(self, PlayerModel);
        else if (m.i_Type == C_Msg_SaveState.i_Type && m.i_Id == 5)
        {
            EmptyRoutine("IO_TrackPlayer : running the function 0x%08x", DataFunction);
            const int32_t code = AI_AIExecute(AI_pst_FunctionOfKey(DataFunction));
            // Any other code is passed up at once and ends the loop, so the messages still in the
            // box are not read in this run.
            if (code != AI_C_Code_CompiledEnd)
                return code;
        }
    }
    return AI_C_Code_CompiledEnd;
}

int32_t IO_TrackPlayer_Play()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = Vars(self);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // A reference, so each assignment below is stored for the next run. The steps are separate
    // tests and not a switch: a run that starts the tracks goes on to check them, and one that
    // finds them stopped goes on to the end.
    int32_t& state = TP_INT(v, "mi_PlayState");
    if (state == IO_C_TrackArmed)
    {
        for (int32_t i = 0; i < MostObjects; i++)
        {
            OBJ_tdst_GameObject* o = TrackObject(v, i);
            if (!o)
                continue;
            if (TwoTracks(v, i))
            {
                AI_EVEPlayTrack(o, 0);
                AI_EVEPlayTrack(o, 1);
            }
            else
                AI_EVEPlayAllTracks(o);
        }
        state = IO_C_TrackPlaying;
    }
    if (state == IO_C_TrackPlaying)
    {
        for (int32_t i = 0; i < MostObjects; i++)
        {
            OBJ_tdst_GameObject* o = TrackObject(v, i);
            if (!o)
                continue;
            // The question has to match the start: an object played on tracks 0 and 1 is asked
            // about those two, any other about its tracks as a whole. The first one still running
            // ends the run, and the next run asks again from slot 0. With no objects set, nothing
            // holds the player back and it ends in its first run.
            const bool stopped = TwoTracks(v, i) ? AI_EVEIsTrackStopped(o, 0) && AI_EVEIsTrackStopped(o, 1)
                                                 : AI_EVEAreTracksStopped(o) != 0;
            if (!stopped)
                return AI_C_Code_CompiledEnd;
        }
        state = IO_C_TrackFinished;
    }
    if (state != IO_C_TrackFinished)
        return AI_C_Code_CompiledEnd;
    // The end goes to the receivers the player names, not back to itself,
    // where it would arrive when the player is already finished.
    for (uint32_t i = 0; i < 2; i++)
    {
        OBJ_tdst_GameObject* to =
            AI_ActorCodeToObject(SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, TrackPlayerVar("mo_EndReceivers"), i)->Get());
        if (!to)
            continue;
        MATH_tdst_Vector zero = {0.0f, 0.0f, 0.0f};
        // Type 110 is also what triggers this model, so a receiver that is itself an armed track
        // player starts on it.
        AI_MSGSendFull(to, 110, self, nullptr, &zero, &zero, 0.0f, 0.0f, 0, 0);
    }
    // From here the message handler ignores triggers, and once saved, the state keeps Start from
    // installing the handler after a reload.
    TP_INT(v, "mi_PlayerState") = IO_C_TrackFinished;
    AI_AITrackStop(2);
    return AI_C_Code_CompiledEnd;
}
