// The movie trigger: plays a numbered movie on its message, or hands the
// number to the game flow, and tells up to two objects in the next frame.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_vid.h"
#include "AIlog.h"
#include "CameraPrivate.h"
#include "CinematicKeys.h"
#include "CinematicModelsVars.h"
#include "GameFlowManagers.h"
#include "SCRresolve.h"

namespace
{
#define MOVIE_INT(vars, name) Cam_Ref<int32_t>(vars, MovieTrigger_Var(name))
#define MOVIE_OBJ(vars, name) AI_ActorCodeToObject(Cam_Ref<Ptr32<OBJ_tdst_GameObject>>(vars, MovieTrigger_Var(name)))

constexpr int32_t HandedKind = 1;
constexpr int32_t LastKind = 2;

// Finds the variable by its name in the given table. An object without variables, or a name the
// table lacks, means nothing is written and no error is raised.
void SetVar(uint32_t objectKey, const SCR_tdst_Var* vars, uint32_t count, const char* name, int32_t value)
{
    SCR_tdst_ProcGuard g(SCR_pst_ObjectOfKey(objectKey));
    if (char* v = g.Vars())
        for (uint32_t i = 0; i < count; i++)
            if (std::string_view(vars[i].sz_Name) == name)
                *SCR_pVar<int32_t>(v, vars[i]) = value;
}

// The trigger word packs the type in its low 16 bits and the id in the high 16: 0x00050012 asks
// for type 18 with id 5. An id of 0 accepts a message of that type with whatever id.
bool Matches(const AI_tdst_Message& m, int32_t trigger)
{
    const int32_t type = trigger & 0xffff;
    // The shift is done unsigned so that an id with its top bit set does not come out negative.
    const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(trigger) >> 16);
    return m.i_Type == type && (id == 0 || m.i_Id == id);
}

void Play(char* v)
{
    const int32_t kind = MOVIE_INT(v, "mi_MovieKind");
    // Group 3 and unit 7 give movie number 37.
    const int32_t n = MOVIE_INT(v, "mi_MovieGroup") * 10 + MOVIE_INT(v, "mi_MovieUnit");
    // Only these numbers of kind 1 are handed to the game flow; other numbers of that kind fall
    // through to the player below.
    if (kind == HandedKind && (n == Movie_C_GameStateNumbers[0] || n == Movie_C_GameStateNumbers[1] ||
                               n == Movie_C_GameStateNumbers[2]))
        SetVar(GameFlow_C_GameStateKey, GameState_Vars, std::size(GameState_Vars), "mi_MapCinematic", n);
    else if (kind == HandedKind && n == Movie_C_GlobalNumber)
        SetVar(GameFlow_C_GlobalKey, Global_Vars, std::size(Global_Vars), "mi_ReinitCinematic", n);
    else if (kind < 0 || kind > LastKind)
        // A kind the movie player has no names for: nothing is requested.
        EmptyRoutine("MovieTrigger_Main : movie kind %d refused", kind);
    else
    {
        EmptyRoutine("MovieTrigger_Main");
        EmptyRoutine("%d", n);
        AI_VIDPlayMovie(kind, n, 1, 0);
    }
    // Set on every branch, a refused kind included, so the objects waiting for the done message
    // are told in any case.
    MOVIE_INT(v, "mb_Played") = 1;
}
} // namespace

int32_t MovieTrigger_Init()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // The start message goes through the trigger's own box, so the main routine handles it like
    // one from outside and it must match the trigger message to have an effect.
    if (MOVIE_INT(v, "mb_PlayAtStart"))
        AI_MSGSendTypeIdParam(self, Movie_C_SelfStartType, 0, 0);
    AI_AITrackSet(0, AI_pst_FunctionOfKey(Cinematic_C_Key_MovieTrigger_Main));
    return AI_C_Code_CompiledEnd;
}

int32_t MovieTrigger_Main()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    char* v = SCR_pc_Vars(AI_gpst_CurrentInstance);
    if (!self || !v)
        return AI_C_Code_CompiledEnd;
    // Handled before the box is read: a movie requested further down is therefore reported on the
    // next pass, not in the same one.
    if (MOVIE_INT(v, "mb_Played"))
    {
        const int32_t done = MOVIE_INT(v, "mi_DoneMessage");
        const int32_t type = done & 0xffff;
        const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(done) >> 16);
        for (const char* name : {"mo_NotifyA", "mo_NotifyB"})
            if (OBJ_tdst_GameObject* o = MOVIE_OBJ(v, name))
            {
                AI_tdst_Message m{};
                m.pst_Sender = self;
                m.i_Type = type;
                m.i_Id = id;
                AI_MSGSend(o, &m);
            }
        // Cleared once the notices are out, which also lets the loop below accept a new trigger
        // message.
        MOVIE_INT(v, "mb_Played") = 0;
        AI_OBJSetExtFlagsA(self, Movie_C_PlayedExtFlag, 0);
    }
    while (AI_MSGGetCount(self) > 0)
    {
        const AI_tdst_Message m = *AI_MSGPop(self);
        // Unfit messages are popped and dropped. After one movie has been requested the rest of
        // the box is dropped too, so a pass plays at most one. Group 0 switches the trigger off.
        if (MOVIE_INT(v, "mb_Played") || MOVIE_INT(v, "mi_MovieGroup") == 0 ||
            !Matches(m, MOVIE_INT(v, "mi_TriggerMessage")))
            continue;
        Play(v);
    }
    return AI_C_Code_CompiledEnd;
}
