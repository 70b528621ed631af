// The sector bench.
#include "SectorBench.h"

#include "AIfunctions_msg.h"
#include "AIhook.h"
#include "COLload.h"
#include "COLstruct.h"
#include "GameFlowManagers.h"
#include "CollisionWriter.h"
#include "OBJgameobject.h"
#include "AIobject.h"
#include "Math/TABles.h"
#include "OBJtables.h"
#include "WORstruct.h"
#include "WORworldlist.h"

#include <algorithm>

// The restore's cut of the rewind history: the tests read what it asked.
void fn_CutRewindHistory(OBJ_tdst_GameObject* manager, float seconds)
{
    AI_ReportBuiltin("fn_CutRewindHistory", manager, {seconds});
}

namespace gft
{
// Static because TakeAll is a plain function with no fixture to reach. It outlives each test, so
// SetUp empties it.
std::vector<Taken> SectorBench::s_Taken;

namespace
{
int32_t TakeAll()
{
    OBJ_tdst_GameObject* self = AI_gpst_CurrentGameObject;
    // Empties the whole box in one run, copying each message together with the current frame
    // counter, so a test can tell in which frame it arrived.
    while (AI_MSGGetCount(self) > 0)
        SectorBench::s_Taken.push_back({AI_gub_FrameCounter, *AI_MSGPop(self)});
    return 1000;
}

const SCR_tdst_Key TestKeys[] = {{ListenerKey, TakeAll, SCR_C_Role_Track, "TakeAll"}};
} // namespace

void SectorBench::SetUp()
{
    LoaderTest::SetUp();
    const SCR_tdst_KeyList lists[] = {Sector_KeyList(), SCR_KeyList("Test", TestKeys)};
    ASSERT_TRUE(SCR_b_InstallKeyLists(lists, 2));
    s_Taken.clear();
    m_Bench.emplace();
    AI_gul_WorldLoadCounter++;
    WOR_InitWorldTable();
    // Puts the bench's world in the world table, through which broadcasts find the objects that
    // Joined adds to it.
    TAB_PairTable_Append(&WOR_WorldTable, host::Addr32(m_Bench->World()), 0);
    // Runs once the keys, the bench and the world are ready, but before the three objects below,
    // so whatever it makes comes earlier in the world's object table.
    MakeFirst();
    m_State = Object(GameFlow_C_GameStateKey, GameState_Vars);
    m_Global = Object(GameFlow_C_GlobalKey, Global_Vars);
    m_Manager = Object(GameFlow_C_SectorManagerKey, SectorManager_Vars);
}

void SectorBench::TearDown()
{
    // Sector pointed these instances at one shared model. Each gets its own back before the bench
    // is torn down.
    for (auto& [instance, model] : m_OwnModels)
        instance->pst_Model = model;
    AI_AIClearMainActor(0);
    AI_AIClearMainActor(1);
    m_Bench.reset();
    // SetUp can stop at its assertion before the table is made, so only an allocated table is
    // destroyed.
    if (WOR_WorldTable.p_Table)
        TAB_Destroy(&WOR_WorldTable);
    WOR_WorldTable = TAB_tdst_Table{};
    AI_b_InstallCompiledScripts(nullptr, 0);
    LoaderTest::TearDown();
}

OBJ_tdst_GameObject* SectorBench::Joined(OBJ_tdst_GameObject* o)
{
    OBJ_TableJoin(&m_Bench->World()->st_AllWorldObjects, o);
    o->ul_StatusFlags |= OBJ_C_StatusFlag_Active;
    return o;
}

void SectorBench::Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector position)
{
    OBJ_pst_GetGlobalMatrix(o)->st_T = position;
}

void SectorBench::GiveZones(OBJ_tdst_GameObject* o, uint8_t zone2Value)
{
    fix::ZoneSet zones;
    // Every id starts as 0xFF, meaning no zone; the loop then maps ids 0 to 2 to the zones of the
    // same index.
    zones.IdTable.fill(0xFF);
    for (uint8_t i = 0; i < 3; i++)
    {
        fix::Zone z;
        z.Flags = 0x4;
        z.Kind = 1;
        z.Value = i == 2 ? zone2Value : 0;
        z.Shape = {1, 1, 1, -1, -1, -1};
        zones.IdTable[i] = i;
        zones.Zones.push_back(z);
    }
    fix::ByteWriter w;
    // The zones are written as bytes and read back through COL_ReadZoneSet, so the object gets its
    // descriptor by way of the reader instead of having it built by hand.
    fix::WriteZoneSet(w, zones, fix::DataForm::Direct);
    o->ul_IdentityFlags |= OBJ_C_IdentityFlag_ZDE;
    COL_tdst_DetectionZoneSet* set = COL_AllocZoneSet(o);
    set->pst_Descriptor = COL_ReadZoneSet(w.Buffer().data(), static_cast<uint32_t>(w.Size()));
    ASSERT_TRUE(set->pst_Descriptor);
    set->uw_ActiveMask = 0xFFFF;
    COL_ColMap_Init(o);
    OBJ_TableJoin(&m_Bench->World()->st_ZDETable, o);
}

OBJ_tdst_GameObject* SectorBench::Sector(MATH_tdst_Vector position, int32_t event, uint32_t key)
{
    OBJ_tdst_GameObject* o = Object(key, Sector_Vars);
    o->pst_BV->st_Min = {-1, -1, -1};
    o->pst_BV->st_Max = {1, 1, 1};
    Place(o, position);
    S<int32_t>(o, "mi_Event") = event;
    // Every sector runs the one Sector model, found by its key.
    AI_tdst_Instance* in = fix::ScriptBench::Instance(o);
    // The first sector's model is registered under Sector_C_Model. Later sectors are switched to
    // it, and the model each one had is remembered for TearDown.
    if (!m_SectorModel)
    {
        m_SectorModel = in->pst_Model;
        LOA_AddAddress(Sector_C_Model, host::Addr32(m_SectorModel));
    }
    else
    {
        m_OwnModels.emplace_back(in, in->pst_Model.Get());
        in->pst_Model = m_SectorModel;
    }
    return o;
}

OBJ_tdst_GameObject* SectorBench::Actor(MATH_tdst_Vector position, int32_t mainActor, uint32_t key)
{
    OBJ_tdst_GameObject* o = Object(key, Hero_Vars);
    Place(o, position);
    // A negative number leaves the object a plain actor, in neither main-actor slot.
    if (mainActor >= 0)
        AI_AISetMainActor(o, mainActor);
    return o;
}

OBJ_tdst_GameObject* SectorBench::Listener()
{
    return Object(0, GameState_Vars, {ListenerKey});
}

int32_t SectorBench::Run(OBJ_tdst_GameObject* o, uint32_t key)
{
    SCR_tdst_ProcGuard guard(o);
    // These checks do not stop the routine, so the return tests both again and gives -1 instead of
    // calling through a null pointer.
    EXPECT_TRUE(guard);
    AI_tdpfni_Compiled routine = AI_pfni_FindCompiledScript(key);
    EXPECT_NE(routine, nullptr);
    return guard && routine ? routine() : -1;
}

std::vector<OBJ_tdst_GameObject*> SectorBench::Sectors() const
{
    std::vector<OBJ_tdst_GameObject*> out;
    // Only the counted slots are read, whereas Actors returns every slot, with free ones as null,
    // so that a test can see gaps.
    for (int32_t i = 0; i < M<int32_t>(m_Manager, "mi_SectorCount"); i++)
        out.push_back(M<Ptr32<OBJ_tdst_GameObject>>(m_Manager, "mo_Sectors", static_cast<uint32_t>(i)));
    return out;
}

std::vector<OBJ_tdst_GameObject*> SectorBench::Actors() const
{
    std::vector<OBJ_tdst_GameObject*> out;
    for (uint32_t i = 0; i < SectorManager_C_MaxActors; i++)
        out.push_back(M<Ptr32<OBJ_tdst_GameObject>>(m_Manager, "mo_Actors", i));
    return out;
}

bool SectorBench::Logged(const std::string& line) const
{
    return std::find(m_Bench->Log.begin(), m_Bench->Log.end(), line) != m_Bench->Log.end();
}

std::vector<fix::BuiltinCall> SectorBench::Calls(const std::string& name) const
{
    std::vector<fix::BuiltinCall> out;
    for (const fix::BuiltinCall& c : m_Bench->Calls)
        if (c.Name == name)
            out.push_back(c);
    return out;
}
} // namespace gft
