// The camera's level objects on the script bench: the camera, the
// CAM_Manager, the game state, the hero and camera zones in boxes, with the
// CAM_Manager procedures recorded by stand-ins.
#pragma once

#include "AIcontext.h"
#include "AIinterp.h"
#include "AIlog.h"
#include "CamManagerVars.h"
#include "CameraVars.h"
#include "CameraZoneVars.h"
#include "ScriptBench.h"
#include "WorldTestSupport.h"

#include <optional>
#include <string>
#include <vector>

// One call of a CAM_Manager procedure: its name, the manager, the zone
// argument (or null) and its integer flag.
struct ManagerCall
{
    std::string Name;
    OBJ_tdst_GameObject* Manager = nullptr;
    OBJ_tdst_GameObject* Zone = nullptr;
    int32_t Flag = 0;
};
extern std::vector<ManagerCall> g_ManagerCalls;
// What the stand-ins answer.
extern OBJ_tdst_GameObject* g_FirstFreecamZone;
extern int32_t g_PathExitMode;

class CameraZoneBench : public LoaderTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A zone of the type whose box is the cube of half size around the centre.
    OBJ_tdst_GameObject* Zone(uint32_t key, int32_t type, MATH_tdst_Vector centre, float half = 1.0f);
    static void Place(OBJ_tdst_GameObject* o, MATH_tdst_Vector at, float half);
    static void Move(OBJ_tdst_GameObject* o, MATH_tdst_Vector at);

    template <class T> static T& Z(OBJ_tdst_GameObject* zone, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(zone), CameraZone_Var(name), i);
    }
    template <class T> static T& C(OBJ_tdst_GameObject* camera, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(camera), Camera_Var(name), i);
    }
    template <class T> static T& M(OBJ_tdst_GameObject* manager, std::string_view name, uint32_t i = 0)
    {
        return *SCR_pVar<T>(fix::ScriptBench::Vars(manager), CamManager_Var(name), i);
    }
    static void SetObject(char* slot, OBJ_tdst_GameObject* o);
    static OBJ_tdst_GameObject* ObjectIn(const char* slot);

    std::vector<std::string> CallNames() const;
    // Runs the routine on the object as its track would.
    static int32_t Run(OBJ_tdst_GameObject* o, int32_t track, int32_t (*routine)());
    static AI_tdst_Function* TrackOf(OBJ_tdst_GameObject* o, int32_t track);

    std::optional<fix::ScriptBench> m_Bench;
    OBJ_tdst_GameObject* m_Camera = nullptr;
    OBJ_tdst_GameObject* m_Manager = nullptr;
    OBJ_tdst_GameObject* m_State = nullptr;
    OBJ_tdst_GameObject* m_Hero = nullptr;
};
