// Checkpoint sectors: taking a checkpoint (the level state saved through
// the owner-key records) and putting the main actors back at it after a
// load.
#include "AIcontext.h"
#include "AIfactory.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_gfx.h"
#include "AIfunctions_msg.h"
#include "AIfunctions_obj.h"
#include "AIfunctions_objhier.h"
#include "AIfunctions_snd.h"
#include "AIlog.h"
#include "CompanionProcs.h"
#include "GameFlowManagers.h"
#include "HeroProcs.h"
#include "HeroVars.h"
#include "OBJstruct.h"
#include "SCRguard.h"
#include "SCRmessages.h"
#include "SCRresolve.h"
#include "SectorKeys.h"
#include "SectorPrivate.h"
#include "SectorProcs.h"

namespace
{
// The hero's behaviour class while he dies.
constexpr int32_t HeroClassDying = 21;
constexpr int32_t CommitDelayFrames = 3;
constexpr float RewindCut = 3.0f;
constexpr float RestoreControlLock = 0.9f;

#define STATE(g, name) Sector_GameStateInt(g, name)

// The game-state object's variables start again with every world reset and
// are no part of a save, so the reached checkpoint and its map are also kept
// in a record under the game-state key: the records are committed with the
// level state, restored on a reset and written into a save.
constexpr int32_t RecordMapWord = 0;

void KeepReachedCheckpoint(char* g)
{
    // The record stays null when none could be found or made, and the checkpoint is then not kept.
    AI_tdst_FactoryData* record = nullptr;
    AI_FactoryFindOrCreate(GameFlow_C_GameStateKey, &record, 1);
    if (!record)
        return;
    // The checkpoint is the record's integer and the map its word 0. RecallReachedCheckpoint reads
    // the same layout.
    AI_FactorySetInteger(record, STATE(g, "mi_StartCheckpoint"));
    AI_FactorySetValue(record, RecordMapWord, STATE(g, "mk_CheckpointMap"));
}

// After a reset or a load no checkpoint is known yet: the kept one of this
// sector's map, when there is one, takes its place.
void RecallReachedCheckpoint(char* g, char* v)
{
    // A checkpoint already known, or actors already placed, must not be replaced by the kept one.
    if (STATE(g, "mi_StartCheckpoint") != -1 || STATE(g, "mi_ActorsPlaced"))
        return;
    AI_tdst_FactoryData* record = nullptr;
    AI_FactoryFind(GameFlow_C_GameStateKey, &record);
    // The integer flag shows that a checkpoint was stored, and the map must be this sector's: a
    // checkpoint number kept for another map is left alone.
    if (!record || !(record->uc_Flag & AI_C_Factory_Integer) ||
        AI_FactoryGetValue(record, RecordMapWord) != SECTOR_INT(v, "mk_CheckpointMap"))
        return;
    STATE(g, "mi_StartCheckpoint") = AI_FactoryGetInteger(record);
    STATE(g, "mk_CheckpointMap") = AI_FactoryGetValue(record, RecordMapWord);
}

bool HeroAvailable(OBJ_tdst_GameObject* hero)
{
    char* h = SCR_pc_Vars(AI_ActorCodeToInstance(hero));
    if (!h || *SCR_pVar<int32_t>(h, SCR_Var(Hero_Vars, "mi_BehaviourClass")) == HeroClassDying)
        return false;
    return fn_bIsHeroAvailable(hero) != 0;
}

// Step 2 of the restore: whether this sector places the actors.
bool PlacesActors(char* g, char* v, int32_t cp)
{
    // These are references, so the writes below change the game state. With start 3, sector 3
    // places the actors once and sector 5 does not. With start -1, a sector marked as start
    // checkpoint does it.
    int32_t& start = STATE(g, "mi_StartCheckpoint");
    int32_t& placed = STATE(g, "mi_ActorsPlaced");
    if (start == cp)
    {
        if (placed)
            return false;
        STATE(g, "mi_CheckpointRestored") = 1;
        placed = 1;
        return true;
    }
    if (placed || start != -1 || !SECTOR_INT(v, "mi_StartCheckpoint"))
        return false;
    // This compares with the current map before fn_RestoreAtCheckpoint fills in a 0, so a current
    // map still at 0 differs from any other map key.
    if (SECTOR_INT(v, "mk_CheckpointMap") == STATE(g, "mk_CurrentMap"))
        placed = 1;
    else
        STATE(g, "mi_CheckpointRestored") = 1;
    return true;
}

void PlaceHero(OBJ_tdst_GameObject* sector, char* v, OBJ_tdst_GameObject* hero)
{
    // The order matters: Sector_SettleZones reads the new position, so the matrix has to be set
    // first.
    AI_OBJSetMatrixFromObject(hero, AI_ActorCodeToObject(SECTOR_OBJ(v, "mo_HeroPlace")));
    Sector_SettleZones(hero);
    const int32_t world = SECTOR_INT(v, "mk_HeroWorld");
    // With no world key of its own, the checkpoint puts the hero in the sector's world.
    if (world == -1)
        AI_OBJSetWorldFromObject(hero, sector);
    else
        AI_OBJSetWorldByKey(hero, static_cast<uint32_t>(world));
}

void PlayRestoreSounds(OBJ_tdst_GameObject* sector, char* v)
{
    for (uint32_t i = 0; i < Sector_C_RestoreSounds; i++)
    {
        const uint32_t event = static_cast<uint32_t>(SECTOR_INT(v, "ms_RestoreSounds", i));
        // Event 0 marks an empty slot; later slots are still played.
        if (event == 0)
            continue;
        const int32_t kind = SECTOR_INT(v, "mi_RestoreSoundKinds", i);
        // Kinds 1 and 2 play from the sector, while other kinds go to the music call.
        if (kind == 1 || kind == 2)
            AI_SNDPlay(sector, kind, event);
        else
            AI_SNDMusicPlayEvent(kind, event);
    }
}

void PlaceCompanion(char* v, OBJ_tdst_GameObject* companion)
{
    if (SECTOR_INT(v, "mi_CompanionNoFight"))
    {
        fn_SetCompanionStartFlag(companion, 0);
        fn_SetCombatAllowed(companion, 0);
    }
    else
        fn_SetCompanionStartFlag(companion, 1);
    int32_t held = 0;
    fn_bIsCompanionHeld(companion, &held);
    // A companion who is held keeps his position, but is still made active below.
    if (!held)
        if (OBJ_tdst_GameObject* place = AI_ActorCodeToObject(SECTOR_OBJ(v, "mo_CompanionPlace")))
            AI_OBJSetMatrixFromObject(companion, place);
    AI_OBJSetInactive(companion, 0);
}
} // namespace

void Sector_TakeCheckpoint(OBJ_tdst_GameObject* sector, char* v)
{
    OBJ_tdst_GameObject* manager = Sector_pst_Manager();
    int32_t a = 0, b = 0;
    fn_iGetSectorStateA(manager, &a);
    fn_iGetSectorStateB(manager, &b);
    // Both states 0 begin a new checkpoint, and the same run carries on below. A at 0 with B set
    // gives it up. With A set, an earlier attempt continues.
    if (a == 0 && b == 0)
        fn_SetSectorState(manager, 1);
    else if (a != b && a == 0)
    {
        // Enter has already taken a one-shot sector off the list, so giving up switches it on and
        // registers it again.
        if (!SECTOR_INT(v, "mi_Registered"))
            Sector_SwitchOn(sector, v);
        fn_SetSectorState(manager, 0);
        AI_MSGClearBox(sector);
        AI_AITrackStop(4);
        return;
    }

    OBJ_tdst_GameObject* hero = Sector_pst_Hero();
    if (!HeroAvailable(hero))
    {
        // Track 4 stays: the next run tries again.
        fn_SetSectorState(manager, 2);
        return;
    }
    fn_SetHeroIdleSet(hero, SECTOR_INT(v, "mi_HeroIdleSet"));
    AI_tdst_Message save = SCR_st_Message(C_Msg_SaveState);
    AI_MSGBroadcast(sector, &save);
    if (char* g = Sector_pc_GameStateVars())
    {
        STATE(g, "mi_StartCheckpoint") = SECTOR_INT(v, "mi_Checkpoint");
        STATE(g, "mk_CheckpointMap") = SECTOR_INT(v, "mk_CheckpointMap");
    }
    // The clearing has to come before KeepReachedCheckpoint, or it would take the new record with
    // it. That function reads the two values stored just above.
    if (SECTOR_INT(v, "mi_ClearFactory"))
        AI_FactoryClearAll();
    if (char* g = Sector_pc_GameStateVars())
        KeepReachedCheckpoint(g);
    // The broadcast is handled when each sector empties its message box, so the commit waits three
    // frames for the records to be written.
    fn_SetFactoryCommitDelay(Sector_pst_Global(), CommitDelayFrames);
    fn_SetSectorState(manager, 0);
    AI_AITrackStop(4);
}

void fn_RestoreAtCheckpoint(OBJ_tdst_GameObject* target)
{
    SCR_tdst_ProcGuard guard(target);
    char* v = guard.Vars();
    if (!v)
        return;
    OBJ_tdst_GameObject* sector = guard.pst_Object;
    const int32_t cp = SECTOR_INT(v, "mi_Checkpoint");
    SECTOR_INT(v, "mi_ReplayAfterLoad") = 0;
    char* g = Sector_pc_GameStateVars();
    if (!g)
        return;
    // This may fill in mi_StartCheckpoint, which PlacesActors tests, so it must run first.
    RecallReachedCheckpoint(g, v);
    if (!PlacesActors(g, v, cp))
        return;

    const int32_t map = SECTOR_INT(v, "mk_CheckpointMap");
    // A current map of 0 is not set yet and takes this checkpoint's map. The title map test below
    // relies on the value being filled in.
    if (STATE(g, "mk_CurrentMap") == 0)
        STATE(g, "mk_CurrentMap") = STATE(g, "mk_RequestedMap") = map;
    STATE(g, "mi_StartCheckpoint") = cp;
    STATE(g, "mk_CheckpointMap") = map;
    STATE(g, "mi_RestoreCinematic") = SECTOR_INT(v, "mi_RestoreCinematic");
    // Without a place of its own the sector itself serves as the hero's place, and PlaceHero can
    // rely on one being set.
    if (!SECTOR_OBJ(v, "mo_HeroPlace"))
        SECTOR_OBJ(v, "mo_HeroPlace") = sector;

    // A missing hero is logged, and the sounds, the rewind cut and the companion are still
    // handled.
    OBJ_tdst_GameObject* hero = AI_AIGetMainActor(0);
    if (hero)
        PlaceHero(sector, v, hero);
    else
        EmptyRoutine("%s", "AI Error: No Main Actor Available");
    PlayRestoreSounds(sector, v);
    fn_CutRewindHistory(Sector_pst_RewindManager(), RewindCut);
    if (static_cast<uint32_t>(STATE(g, "mk_CurrentMap")) != GameFlow_C_TitleMap)
    {
        AI_GFXResetEffect1023(sector, 0, 0.0f, 0.5f, 0.5f);
        fn_LockPlayerControl(Sector_pst_Global(), RestoreControlLock);
    }
    if (hero)
        fn_SetHeroEquipment(hero, SECTOR_OBJ(v, "mo_EquipmentSource"), SECTOR_INT(v, "mi_EquipmentValue"));
    if (OBJ_tdst_GameObject* companion = AI_AIGetMainActor(1))
        PlaceCompanion(v, companion);
}
