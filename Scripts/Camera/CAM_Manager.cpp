// The CAM_Manager's procedures: its zone table, the zone scan, forced
// zones, camera modes and the end of a scripted path.
#include "AIcompiled.h"
#include "AIcontext.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_col.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_view.h"
#include "AIlog.h"
#include "AItime.h"
#include "CamManagerProcs.h"
#include "CameraKeys.h"
#include "CameraMessages.h"
#include "CameraPrivate.h"
#include "CameraProcs.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "SCRguard.h"
#include "SCRresolve.h"
#include "OBJstruct.h"
#include "ScriptedPathProcs.h"

#include <cstring>

namespace
{
// The state of a hand-over object that waits for the camera after a path.
constexpr int32_t HandOverState = 6;
constexpr uint32_t HandOverDelayVar = 52;
constexpr float RewindHold = 1.0f;

// Clamps the stored count to the table's size, so loops and indices built on it stay inside the
// table whatever the variable holds.
int32_t ZoneCount(char* v)
{
    const int32_t count = MGR_INT(v, "mi_ZoneCount");
    return count < 0 ? 0 : (count > CamManager_C_MaxZones ? CamManager_C_MaxZones : count);
}

OBJ_tdst_GameObject* Entry(char* v, int32_t i)
{
    auto* entry = SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, ManagerVar("mk_Zones"), i);
    return entry ? entry->Get() : nullptr;
}

// Returns the table index of the zone or -1. Empty entries are skipped rather than ending the
// search.
int32_t IndexOf(char* v, OBJ_tdst_GameObject* zone)
{
    const int32_t count = ZoneCount(v);
    for (int32_t i = 0; i < count; i++)
        if (Entry(v, i) && Cam_b_Same(Entry(v, i), zone))
            return i;
    return -1;
}

// The selected zone; none for a selection outside the used table.
OBJ_tdst_GameObject* SelectedZone(char* v)
{
    const int32_t selected = MGR_INT(v, "mi_SelectedZone");
    return selected < ZoneCount(v) ? Entry(v, selected) : nullptr;
}

OBJ_tdst_GameObject* Camera(char* v)
{
    return AI_ActorCodeToObject(MGR_OBJ(v, "mo_Camera"));
}

// The zone is a resolved object (the table holds no actor codes). The
// scan runs this for every registered zone each frame: the shape is read
// in place.
bool Contains(OBJ_tdst_GameObject* zone, OBJ_tdst_GameObject* actor)
{
    const AI_tdst_Instance* instance = zone->pst_Extended ? zone->pst_Extended->pst_Ai.Get() : nullptr;
    const char* vars = instance ? instance->pc_VarsBuffer.Get() : nullptr;
    int32_t shape = 0;
    if (vars)
        std::memcpy(&shape, vars + CamZone_C_DetectShape, sizeof shape);
    switch (shape)
    {
    case 0:
        return AI_COLObjectsIntersect(zone, actor) != 0;
    case 1:
        return AI_COLZonesIntersect(actor, zone, 2, 2) != 0;
    default:
        return false;
    }
}

// Tells whether the camera's current zone lists the other zone as excluded. The list's references
// lie 4 bytes apart, and an empty one does not end it.
bool Excludes(OBJ_tdst_GameObject* current, OBJ_tdst_GameObject* zone)
{
    for (int32_t i = 0; i < CamZone_C_ExcludedCount; i++)
    {
        OBJ_tdst_GameObject* excluded = Cam_pst_VarAt(current, CamZone_C_Excluded + 4u * i);
        if (excluded && Cam_b_Same(excluded, zone))
            return true;
    }
    return false;
}

bool Queue(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* zone)
{
    // Starts at 0 so that a call which reports nothing counts as not queued.
    int32_t added = 0;
    fn_QueueZone(camera, &added, zone);
    return added != 0;
}

// The followed actor goes back to the previous one; a previous actor that
// no longer exists keeps the current one.
void RestoreActor(char* v, const char* warning)
{
    if (AI_ActorCodeToObject(MGR_OBJ(v, "mo_PreviousActor")))
        MGR_OBJ(v, "mo_CurrentActor") = MGR_OBJ(v, "mo_PreviousActor");
    else
        EmptyRoutine("%s", warning);
    // Sent to the camera in both cases, so the camera and the manager's variable name the same
    // actor again.
    fn_SetCameraActor(Camera(v), MGR_OBJ(v, "mo_CurrentActor"));
}

void SendMode(OBJ_tdst_GameObject* camera, OBJ_tdst_GameObject* manager, int32_t mode)
{
    // The camera is both sender and receiver; the manager travels in the object field and the
    // wanted mode in the message id.
    AI_tdst_Message m{};
    m.pst_Sender = camera;
    m.pst_Object = manager;
    m.i_Type = Camera_C_MsgBehaviour.i_Type;
    m.i_Id = mode;
    AI_MSGSend(camera, &m);
}
} // namespace

// Appends a zone to the table. Zones used as alternatives are turned away and a zone already
// present is left where it is, so each zone is held once.
void fn_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* object = AI_ActorCodeToObject(zone);
    if (!g || !object || Cam_i_VarAt(object, CamZone_C_UsedAs) == CamZone_C_UsedAsAlternative)
        return;
    char* v = g.Vars();
    if (IndexOf(v, object) >= 0)
        return;
    const int32_t count = ZoneCount(v);
    if (count >= CamManager_C_MaxZones)
    {
        EmptyRoutine("Zone array is full. Resize the array for more zones, and set the mi_ZoneUsedAs to "
                     "'Alternative' for zones used as alternative cams");
        return;
    }
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, ManagerVar("mk_Zones"), static_cast<uint32_t>(count)) = object;
    MGR_INT(v, "mi_ZoneCount") = count + 1;
}

// Takes a zone out of the table, the camera and its history. The last entry fills the gap, so the
// table stays dense but does not keep its order.
void fn_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    // Done before the table lookup, so a return zone is dropped even when it is not in the table.
    if (MGR_OBJ(v, "mk_ReturnZone").Get() && Cam_b_Same(MGR_OBJ(v, "mk_ReturnZone"), zone))
        MGR_OBJ(v, "mk_ReturnZone") = nullptr;
    const int32_t i = AI_ActorCodeToObject(zone) ? IndexOf(v, zone) : -1;
    if (i < 0)
        return;
    OBJ_tdst_GameObject* camera = Camera(v);
    // The camera has to let go of the zone while slot i still holds it; after the move below that
    // slot names another one.
    fn_ForgetZone(camera, Entry(v, i), 1);
    fn_RemoveZoneFromHistory(camera, Entry(v, i));
    const int32_t last = ZoneCount(v) - 1;
    auto& entries = ManagerVar("mk_Zones");
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, entries, i) = Entry(v, last);
    *SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, entries, last) = nullptr;
    MGR_INT(v, "mi_ZoneCount") = last;
    // The selection follows its zone: none when it went, its new place when
    // the last entry moved.
    int32_t& selected = MGR_INT(v, "mi_SelectedZone");
    // With five zones, removing index 1 moves index 4 there: a selection of 1 becomes -1 and one
    // of 4 becomes 1. The removed index is tested first, so removing a selected last entry gives
    // -1 as well.
    if (selected == i)
        selected = -1;
    else if (selected == last)
        selected = i;
    else if (selected >= last)
        selected = -1;
}

// Selects a zone by looking up its index. A null zone or one missing from the table leaves the
// selection as it was.
void fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    if (!AI_ActorCodeToObject(zone))
    {
        EmptyRoutine("CAM_Manager: fn_SetSelectedZone(), Trying to set a NULL zone");
        return;
    }
    const int32_t i = IndexOf(g.Vars(), zone);
    if (i < 0)
        EmptyRoutine("CAM_Manager: fn_SetSelectedZone(), Invalid Index");
    else
        MGR_INT(g.Vars(), "mi_SelectedZone") = i;
}

void fno_GetFirstFreecamZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out)
{
    *out = nullptr;
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    const int32_t count = ZoneCount(g.Vars());
    // The first in table order wins, and that order can change when fn_RemoveZone moves the last
    // entry.
    for (int32_t i = 0; i < count && !*out; i++)
        if (Entry(g.Vars(), i) && Cam_i_VarAt(Entry(g.Vars(), i), CamZone_C_Type) == CamZone_C_TypeFree)
            *out = Entry(g.Vars(), i);
}

// Finds the zones that contain the followed actor and queues them with the camera, which picks
// among them. After a rewind that queued nothing, the first free camera zone is queued instead.
void fnv_UpdateActiveZones(OBJ_tdst_GameObject* manager, int32_t afterRewind)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* actor = AI_ActorCodeToObject(MGR_OBJ(v, "mo_CurrentActor"));
    bool queued = false;
    // Without a followed actor nothing is scanned, but the fallback after a rewind can still run.
    const int32_t count = actor ? ZoneCount(v) : 0;
    // The used table is checked against the buffer once, not per entry: the
    // scan runs over every registered zone each frame. The cursor is written
    // before each call that may read it and at the end, where it rests.
    // (An entry past the buffer is the scratch word, away from the row.)
    Ptr32<OBJ_tdst_GameObject>* table = nullptr;
    if (count > 0)
    {
        auto* first = SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, ManagerVar("mk_Zones"));
        // If the last used entry lies where plain indexing puts it, the whole row is inside the
        // buffer and can be read directly. Otherwise each entry goes through the checked Entry.
        if (SCR_pVarAt<Ptr32<OBJ_tdst_GameObject>>(v, ManagerVar("mk_Zones"), count - 1) == first + (count - 1))
            table = first;
    }
    for (int32_t k = 0; k < count; k++)
    {
        OBJ_tdst_GameObject* zone = table ? table[k].Get() : Entry(v, k);
        if (!zone || !Contains(zone, actor))
            continue;
        MGR_INT(v, "mi_ZoneCursor") = k;
        // With nothing selected, the first zone found becomes the selection and is queued without
        // the exclusion test.
        if (MGR_INT(v, "mi_SelectedZone") == -1)
        {
            MGR_INT(v, "mi_SelectedZone") = k;
            queued |= Queue(Camera(v), zone);
            continue;
        }
        OBJ_tdst_GameObject* camera = Camera(v);
        if (!camera)
            continue;
        OBJ_tdst_GameObject* current = nullptr;
        fno_GetCameraZone(camera, &current);
        // The current zone can keep others out of the queue, but not itself.
        if (current && !Cam_b_Same(current, zone) && Excludes(current, zone))
            continue;
        queued |= Queue(camera, zone);
    }
    if (count > 0)
        MGR_INT(v, "mi_ZoneCursor") = count - 1;
    // A zone that contains the actor but was not accepted by the camera does not count as queued
    // here.
    if (queued || !afterRewind)
        return;
    OBJ_tdst_GameObject* freecam = nullptr;
    fno_GetFirstFreecamZone(manager, &freecam);
    if (!freecam)
    {
        EmptyRoutine("==> CamWarning: Cannot find any Freecam zone to return after a rewind, camera may stall <==");
        return;
    }
    Queue(Camera(v), freecam);
}

// Selects a zone by force and remembers the zone and actor to go back to, which fn_LeaveForcedZone
// uses. It does nothing unless zone mode is the requested mode.
void fn_ForceZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t noTransition)
{
    SCR_tdst_ProcGuard g(manager);
    OBJ_tdst_GameObject* object = AI_ActorCodeToObject(zone);
    if (!g || !object || MGR_INT(g.Vars(), "mi_RequestedMode") != CamManager_C_ModeZone)
        return;
    char* v = g.Vars();
    // The selected zone must be read before fn_SetSelectedZone below, or the forced zone itself
    // would be noted as the one to return to. A zone marked to return to itself asks for exactly
    // that.
    MGR_OBJ(v, "mk_ReturnZone") = Cam_i_VarAt(object, CamZone_C_ReturnToSelf) ? object : SelectedZone(v);
    fn_SetSelectedZone(manager, object);
    MGR_OBJ(v, "mo_PreviousActor") = MGR_OBJ(v, "mo_CurrentActor");
    // A zone without an actor of its own leaves the followed actor as it is.
    if (OBJ_tdst_GameObject* actor = Cam_pst_VarAt(object, CamZone_C_Actor))
    {
        MGR_OBJ(v, "mo_CurrentActor") = actor;
        fn_SetCameraActor(Camera(v), actor);
    }
    // Without a transition the forced mark is not set either.
    if (noTransition)
        return;
    MGR_INT(v, "mb_ZoneForced") = 1;
    // Uses the selection, not the argument: a forced zone missing from the table did not change
    // it.
    if (OBJ_tdst_GameObject* selected = SelectedZone(v))
        fn_StartZoneTransition(Camera(v), selected, selected, 1);
}

// Undoes fn_ForceZone: selects the return zone, follows the previous actor again and clears the
// forced mark.
void fn_LeaveForcedZone(OBJ_tdst_GameObject* manager, int32_t noTransition)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* returnZone = AI_ActorCodeToObject(MGR_OBJ(v, "mk_ReturnZone"));
    // With no zone to return to, the selection stays and no transition starts, but the actor is
    // still given back.
    if (!returnZone)
    {
        RestoreActor(v, "===> Cam warning, Previous actor is NULL, would have lost sight of varek, letting it to "
                        "current actor <===");
        MGR_INT(v, "mb_ZoneForced") = 0;
        return;
    }
    // Kept before the selection changes, because the transition needs both the zone it leaves and
    // the one it enters.
    OBJ_tdst_GameObject* old = SelectedZone(v);
    fn_SetSelectedZone(manager, returnZone);
    RestoreActor(v, "===> Cam warning, Previous actor is NULL, would have lost sight of varek, not setting it "
                    "back to NULL <===");
    MGR_INT(v, "mb_ZoneForced") = 0;
    if (!noTransition)
        fn_StartZoneTransition(Camera(v), SelectedZone(v), old, 0);
}

// Turns the requested mode into the running one: tells the camera, then sets the manager's
// behaviour on the given track. The output is 1 only when a change was made.
void fn_ApplyRequestedMode(OBJ_tdst_GameObject* manager, int32_t* started, int32_t track)
{
    *started = 0;
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    const int32_t mode = MGR_INT(v, "mi_RequestedMode");
    OBJ_tdst_GameObject* camera = Camera(v);
    // The camera's request is compared with the mode the manager is running. If the manager is in
    // zone mode but the camera was asked for another, zone mode is applied again although the
    // manager's own two values match.
    const bool cameraAgrees =
        !camera || Cam_i_VarAt(camera, CameraVar("mi_RequestedMode").ul_Offset) == MGR_INT(v, "mi_Mode");
    if ((MGR_INT(v, "mi_Mode") == mode && cameraAgrees) || mode < CamManager_C_ModeIdle || mode > CamManager_C_ModePath)
        return;
    MGR_INT(v, "mi_Mode") = mode;
    // Each path restores the zone's field of view once.
    MGR_INT(v, "mb_FocalRestored") = 0;
    uint32_t state = Camera_C_Key_CAM_Manager_Idle;
    if (mode == CamManager_C_ModeZone)
    {
        // The camera takes the zone behaviour at once, on its track 2.
        if (char* cv = SCR_pc_Vars(AI_ActorCodeToInstance(camera)))
            CAM_INT(cv, "mi_RequestedMode") = mode;
        fn_ApplyBehaviourRequest(camera, 2);
        state = Camera_C_Key_CAM_Manager_ZoneMode;
    }
    else if (mode != CamManager_C_ModeIdle && camera)
        SendMode(camera, g.pst_Object, mode);
    // A mode that is neither zone nor path keeps the idle behaviour chosen above.
    if (mode == CamManager_C_ModePath)
        state = Camera_C_Key_CAM_Manager_PathMode;
    AI_AITrackSet(track, AI_pst_FunctionOfKey(state));
    *started = 1;
}

// Only stores the path and the request; fn_ApplyRequestedMode makes the switch.
void fn_SetScriptedPath(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    MGR_OBJ(g.Vars(), "mk_ScriptedPath") = path;
    MGR_INT(g.Vars(), "mi_RequestedMode") = CamManager_C_ModePath;
}

// Ends the running path: settles the next mode, then either waits for a hand-over object or
// applies that mode at once, and last drops the path.
void fn_EndScriptedPath(OBJ_tdst_GameObject* manager)
{
    SCR_tdst_ProcGuard g(manager);
    if (!g)
        return;
    char* v = g.Vars();
    OBJ_tdst_GameObject* path = AI_ActorCodeToObject(MGR_OBJ(v, "mk_ScriptedPath"));
    OBJ_tdst_GameObject* camera = Camera(v);
    // Zone mode is requested unless the path asks to keep the camera mode, and a path cut short
    // returns to it regardless. With no path stored, the other branch runs.
    if (path && (!Cam_i_VarAt(path, Path_C_KeepCameraMode) || Cam_i_VarAt(path, Path_C_CutShort)))
        MGR_INT(v, "mi_RequestedMode") = CamManager_C_ModeZone;
    else if (!MGR_INT(v, "mb_FocalRestored"))
    {
        // Marked first so that a repeated call does not set the field of view again; the next
        // applied mode clears the mark.
        MGR_INT(v, "mb_FocalRestored") = 1;
        if (OBJ_tdst_GameObject* zone = Cam_pst_VarAt(camera, CameraVar("mg_Zone").ul_Offset))
            AI_VIEWSetFocal(0, Cam_f_VarAt(zone, CamZone_C_Focal));
    }

    OBJ_tdst_GameObject* starter = path ? Cam_pst_VarAt(path, Path_C_Starter) : nullptr;
    // Only a starter that is in the hand-over state delays the camera; any other starter, or none,
    // takes the direct branch.
    if (AI_ActorCodeToObject(starter) && Cam_i_VarAt(starter, 0) == HandOverState)
    {
        // Start time and delay are stored for the waiting behaviour that track 2 is given below.
        MGR_FLOAT(v, "mf_HandOverStart") = AI_TIMEGetTime();
        MGR_FLOAT(v, "mf_HandOverDelay") = Cam_f_VarAt(starter, HandOverDelayVar);
        if (char* cv = SCR_pc_Vars(AI_ActorCodeToInstance(camera)))
        {
            // Both camera values are written together, so the camera holds no open request while
            // the manager waits.
            CAM_INT(cv, "mi_Mode") = CamManager_C_ModeZone;
            CAM_INT(cv, "mi_RequestedMode") = CamManager_C_ModeZone;
        }
        AI_AITrackSet(2, AI_pst_FunctionOfKey(Camera_C_Key_CAM_Manager_Wait));
    }
    else
    {
        // Stays 0 when the mode was already in force, and then the player's control is not
        // touched.
        int32_t started = 0;
        fn_ApplyRequestedMode(g.pst_Object, &started, 2);
        // The path mode took the pad when the path started, with a trigger
        // or without one: it comes back either way.
        if (started)
            fn_SetPlayerControl(SCR_pst_ObjectOfKey(Hero_C_Object), 1);
    }
    fn_CutRewindHistory(Cam_pst_VcrManager(), RewindHold);
    Cam_DetachFromFather(camera);
    // Cleared last, since the steps above and fni_GetPathExitMode read the path from here.
    MGR_OBJ(v, "mk_ScriptedPath") = nullptr;
}

void fn_bIsZoneMode(OBJ_tdst_GameObject* manager, int32_t* out)
{
    // A manager that cannot be resolved gives 0.
    SCR_tdst_ProcGuard g(manager);
    *out = g && MGR_INT(g.Vars(), "mi_RequestedMode") == CamManager_C_ModeZone ? 1 : 0;
}

void fni_GetPathExitMode(OBJ_tdst_GameObject* manager, int32_t* out)
{
    SCR_tdst_ProcGuard g(manager);
    *out = g ? Cam_i_VarAt(MGR_OBJ(g.Vars(), "mk_ScriptedPath"), Path_C_ExitMode) : 0;
}

void fn_iGetCameraMode(OBJ_tdst_GameObject* manager, int32_t* out)
{
    // Reports the requested mode, which may not have been applied yet, and 0 without a manager.
    SCR_tdst_ProcGuard g(manager);
    *out = g ? MGR_INT(g.Vars(), "mi_RequestedMode") : 0;
}

// Unpacks the option word: bits 0 and 1 are the frequency, bit 2 the vertical and bit 3 the
// horizontal setting. A word of 13 gives frequency 1 and stores 4 and 8, so the two flags are to
// be tested for non-zero, not for 1.
void fn_LoadCameraOptions(OBJ_tdst_GameObject* object)
{
    SCR_tdst_ProcGuard g(object);
    char* state = SCR_pc_Vars(AI_ActorCodeToInstance(Cam_pst_GameState()));
    if (!state)
        return;
    const int32_t word = *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mi_OptionWord"));
    *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mi_VerticalNormal")) = word & 4;
    *SCR_pVar<int32_t>(state, SCR_Var(GameState_Vars, "mi_InvertHorizontal")) = word & 8;
    // The frequency also sets the camera's two insert values.
    fn_SetInsertFrequency(Cam_pst_Camera(), word & 3);
}
