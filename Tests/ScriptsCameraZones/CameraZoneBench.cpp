// The camera bench and the recording stand-ins of the CAM_Manager procedures.
#include "CameraZoneBench.h"

#include "AIcompiled.h"
#include "AIfunctions_ai.h"
#include "AIobject.h"
#include "CamManagerProcs.h"
#include "CameraZoneChoice.h"
#include "CameraZoneKeys.h"
#include "GameFlowManagers.h"
#include "OBJstruct.h"
#include "SCRguard.h"

#include <cstring>

std::vector<ManagerCall> g_ManagerCalls;
// A test sets this to choose what fno_GetFirstFreecamZone answers; null stands for no such zone.
OBJ_tdst_GameObject* g_FirstFreecamZone = nullptr;
int32_t g_PathExitMode = 0;

namespace
{
// Procedures without a zone pass null and those without a flag pass 0, so all calls fit one record
// shape.
void Record(const char* name, OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t flag)
{
    g_ManagerCalls.push_back({name, manager, zone, flag});
}

// The camera states zone choice hands the tracks to, as stand-ins.
int32_t CameraStateStandIn()
{
    // The routine touches nothing, so a test can see which state a track was given without any
    // camera work changing the result.
    return 1000;
}

// All rows share one routine but keep separate keys, and the key is what tells the states apart. A
// state that zone choice newly hands to a track needs a row here.
#define CAMERA_STATE_STAND_INS(K)                                                                                      \
    K(0xb6002512, CameraStateStandIn, State)                                                                           \
    K(0xb6002511, CameraStateStandIn, State)                                                                           \
    K(0x08002787, CameraStateStandIn, State)                                                                           \
    K(0x32000451, CameraStateStandIn, State)                                                                           \
    K(0x080009c9, CameraStateStandIn, State)                                                                           \
    K(0x55000018, CameraStateStandIn, State)                                                                           \
    K(0xb60025bd, CameraStateStandIn, State)                                                                           \
    K(0x55000040, CameraStateStandIn, State)                                                                           \
    K(0x55000048, CameraStateStandIn, State)                                                                           \
    K(0x5500003e, CameraStateStandIn, State)
inline constexpr SCR_tdst_Key StandInKeys[] = {CAMERA_STATE_STAND_INS(SCR_KEY_ROW)};
} // namespace

void fn_AddZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone)
{
    Record("fn_AddZone", manager, zone, 0);
}
void fn_RemoveZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone)
{
    Record("fn_RemoveZone", manager, zone, 0);
}
void fn_SetSelectedZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone)
{
    Record("fn_SetSelectedZone", manager, zone, 0);
}
void fno_GetFirstFreecamZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject** out)
{
    // The query is recorded too, so it appears among the names a test compares. The answer is
    // written even when it is null.
    Record("fno_GetFirstFreecamZone", manager, nullptr, 0);
    *out = g_FirstFreecamZone;
}
void fn_ForceZone(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* zone, int32_t noTransition)
{
    Record("fn_ForceZone", manager, zone, noTransition);
}
void fn_LeaveForcedZone(OBJ_tdst_GameObject* manager, int32_t noTransition)
{
    Record("fn_LeaveForcedZone", manager, nullptr, noTransition);
}
void fn_SetScriptedPath(OBJ_tdst_GameObject* manager, OBJ_tdst_GameObject* path)
{
    // The path travels in the record's zone field.
    Record("fn_SetScriptedPath", manager, path, 0);
}
void fni_GetPathExitMode(OBJ_tdst_GameObject* manager, int32_t* out)
{
    Record("fni_GetPathExitMode", manager, nullptr, 0);
    *out = g_PathExitMode;
}

void CameraZoneBench::SetUp()
{
    LoaderTest::SetUp();
    const SCR_tdst_KeyList lists[] = {CameraZone_KeyList(), CameraZoneChoice_KeyList(),
                                      SCR_KeyList("stand-ins", StandInKeys)};
    // The key lists go in before any object is built, and a failed install ends SetUp here. The
    // count must match the number of lists in the array above.
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 3));
    g_ManagerCalls.clear();
    g_FirstFreecamZone = nullptr;
    g_PathExitMode = 0;
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    m_State = m_Bench->Object(GameFlow_C_GameStateKey, GameState_Vars);
    m_Manager = m_Bench->Object(Camera_C_ManagerObject, CamManager_Vars);
    m_Camera = m_Bench->Object(Camera_C_Object, Camera_Vars);
    constexpr SCR_tdst_Var heroVars[] = {{"mi_State", 1204, SCR_C_Int}, {"mi_BehaviourClass", 1208, SCR_C_Int}};
    m_Hero = m_Bench->Object(0xcc000431, heroVars);
    // The global slot points at an object the bench owns, which is why TearDown clears it before
    // destroying the bench.
    AI_gapst_MainActors[0] = m_Hero;
    Place(m_Hero, {0, 0, 0}, 0.25f);
    // SetObject takes the raw address of a slot, so the variable is fetched as a uint32_t only to
    // get at its place in memory.
    SetObject(reinterpret_cast<char*>(&M<uint32_t>(m_Manager, "mo_Camera")), m_Camera);
    C<uint32_t>(m_Camera, "mo_CameraActor") = 1;
    M<uint32_t>(m_Manager, "mo_CurrentActor") = 1;
}

void CameraZoneBench::TearDown()
{
    AI_gapst_MainActors[0] = nullptr;
    m_Bench.reset();
    // Installing an empty table takes this bench's keys out again, so they do not reach tests that
    // run later.
    AI_b_InstallCompiledScripts(nullptr, 0);
    LoaderTest::TearDown();
}

// The zone is enabled from the start, and half is half the edge of its cube: a centre of x = 5
// with half 2 covers x from 3 to 7.
OBJ_tdst_GameObject* CameraZoneBench::Zone(uint32_t key, int32_t type, MATH_tdst_Vector centre, float half)
{
    OBJ_tdst_GameObject* zone = m_Bench->Object(key, CameraZone_Vars);
    Z<int32_t>(zone, "mi_ZoneType") = type;
    Z<int32_t>(zone, "mb_ZoneEnabled") = 1;
    Place(zone, centre, half);
    return zone;
}

// The box is stored relative to the object, so its corners do not depend on at. The current and
// reference bounds are set alike to keep them in agreement.
void CameraZoneBench::Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, float half)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = at;
    o->pst_BV->st_Min = o->pst_BV->st_RefMin = {-half, -half, -half};
    o->pst_BV->st_Max = o->pst_BV->st_RefMax = {half, half, half};
}

// Only the translation changes; the box is relative and follows along, so a test can carry the
// hero into or out of a zone between passes.
void CameraZoneBench::Move(OBJ_tdst_GameObject* o, MATH_tdst_Vector at)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = at;
}

// The slot must be the address of a Ptr32 variable; the object is converted to that form and not
// stored as a plain pointer.
void CameraZoneBench::SetObject(char* slot, OBJ_tdst_GameObject* o)
{
    *reinterpret_cast<Ptr32<OBJ_tdst_GameObject>*>(slot) = Ptr32<OBJ_tdst_GameObject>(o);
}

OBJ_tdst_GameObject* CameraZoneBench::ObjectIn(const char* slot)
{
    return reinterpret_cast<const Ptr32<OBJ_tdst_GameObject>*>(slot)->Get();
}

// Only the names are returned, in call order; the objects and flags have to be read from
// g_ManagerCalls.
std::vector<std::string> CameraZoneBench::CallNames() const
{
    std::vector<std::string> names;
    for (const ManagerCall& c : g_ManagerCalls)
        names.push_back(c.Name);
    return names;
}

int32_t CameraZoneBench::Run(OBJ_tdst_GameObject* o, int32_t track, int32_t (*routine)())
{
    // The guard covers the whole call, making the routine run as a procedure of this object. The
    // track number is a global outside the guard's argument, so it is saved and put back by hand,
    // which also lets one Run happen inside another.
    SCR_tdst_ProcGuard guard(o);
    const int32_t savedTrack = AI_gi_CurrentTrack;
    AI_gi_CurrentTrack = track;
    const int32_t code = routine();
    AI_gi_CurrentTrack = savedTrack;
    return code;
}

// The result is null when the track holds no function. The index is used as given, so it must be
// one of the object's tracks.
AI_tdst_Function* CameraZoneBench::TrackOf(OBJ_tdst_GameObject* o, int32_t track)
{
    return fix::ScriptBench::Instance(o)->apst_Tracks[track].Get();
}
