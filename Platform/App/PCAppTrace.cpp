// VAREK_TRACE_MAIN_ACTOR: with each screenshot, where the main actor (the
// player's character) stands, which way he faces and the action he plays, on
// standard output, so that a scripted run can tell where the game put him
// without reading the picture.
#include "PCAppMain.h"

#include "AIfunctions_act.h"
#include "AIfunctions_ai.h"
#include "AIfunctions_obj.h"
#include "AIlinktable.h"
#include "AIcompiled.h"
#include "AIfunctions_view.h"
#include "AIload.h"
#include "LOAdefs.h"
#include "MDFinstancer.h"
#include "OBJstruct.h"
#include "PCInputManager.h"
#include "TABles.h"
#include "WORstruct.h"
#include "Ptr32.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
bool s_b_TraceMainActor = false;
// VAREK_TRACE_OBJECT: a level object's key (hex) whose place is told too.
uint32_t s_ul_TracedObject = 0;
// VAREK_TRACE_CAMERA: the camera of view 0 and the routine on its behaviour
// track (track 2) are told too.
bool s_b_TraceCamera = false;
void (*s_pfnv_SaveScreenshot)() = nullptr;

// The key a compiled routine is registered under; 0 for none.
uint32_t KeyOfRoutine(AI_tdpfni_Compiled routine)
{
    const int32_t count = AI_GetCompiledScriptCount();
    for (int32_t i = 0; routine && AI_gast_CompiledScripts && i < count; i++)
        if (AI_gast_CompiledScripts[i].pfni_Routine == routine && AI_gast_CompiledScripts[i].ul_Key != 0xFFFFFFFFu)
            return AI_gast_CompiledScripts[i].ul_Key;
    return 0;
}

void TraceCamera()
{
    OBJ_tdst_GameObject* camera = AI_VIEWGetCamera(0);
    if (!camera)
        return;
    MATH_tdst_Vector at{}, sight{};
    AI_OBJGetPos(camera, &at);
    AI_OBJGetSight(camera, &sight);
    const AI_tdst_Instance* instance = camera->pst_Extended ? camera->pst_Extended->pst_Ai.Get() : nullptr;
    const AI_tdst_Function* behaviour = instance ? instance->apst_Tracks[2].Get() : nullptr;
    std::printf("Varek: camera at %.3f %.3f %.3f facing %.3f %.3f %.3f state %08x\n", at.x, at.y, at.z, sight.x,
                sight.y, sight.z, behaviour ? KeyOfRoutine(behaviour->pfni_Compiled) : 0u);
}

// Told before the picture is written, so that whoever waits for the file
// finds the line already there.
void SaveScreenshotAndTrace()
{
    PCApp_TraceMainActor();
    if (s_pfnv_SaveScreenshot)
        s_pfnv_SaveScreenshot();
}
} // namespace

int32_t (*PCApp_pfni_MainActorLife)(OBJ_tdst_GameObject* actor) = nullptr;

void PCApp_StartMainActorTrace()
{
    const char* text = std::getenv("VAREK_TRACE_MAIN_ACTOR");
    s_b_TraceMainActor = text && *text && *text != '0';
    if (!s_b_TraceMainActor)
        return;
    const char* object = std::getenv("VAREK_TRACE_OBJECT");
    s_ul_TracedObject = object ? static_cast<uint32_t>(std::strtoul(object, nullptr, 16)) : 0;
    const char* camera = std::getenv("VAREK_TRACE_CAMERA");
    s_b_TraceCamera = camera && *camera && *camera != '0';
    PCInputHooks& hooks = InputManagerPC::Get().Hooks();
    if (hooks.pfnv_SaveScreenshot != SaveScreenshotAndTrace)
    {
        s_pfnv_SaveScreenshot = hooks.pfnv_SaveScreenshot;
        hooks.pfnv_SaveScreenshot = SaveScreenshotAndTrace;
    }
}

void PCApp_TraceMainActor()
{
    if (!s_b_TraceMainActor)
        return;
    OBJ_tdst_GameObject* actor = AI_AIGetMainActor(0);
    if (!actor)
        std::printf("Varek: no main actor\n");
    else
    {
        MATH_tdst_Vector at{}, sight{};
        AI_OBJGetPos(actor, &at);
        AI_OBJGetSight(actor, &sight);
        // The action he plays last: a test tells his poses by it.
        std::printf("Varek: main actor at %.3f %.3f %.3f facing %.3f %.3f %.3f action %d", at.x, at.y, at.z, sight.x,
                    sight.y, sight.z, static_cast<int>(AI_ACTGetCurrentAction(actor)));
        const int32_t life = PCApp_pfni_MainActorLife ? PCApp_pfni_MainActorLife(actor) : -1;
        if (life >= 0)
            std::printf(" life %d", static_cast<int>(life));
        std::printf("\n");
    }
    if (s_ul_TracedObject)
    {
        // A key the bigfile lacks resolves to itself and a loaded file of
        // another kind to its own record: only an object of the world is told.
        const uint32_t address = AI_ResolveReference(AI_C_Type_Object, s_ul_TracedObject);
        if (address != 0 && address != LOA_C_NotLoaded && WOR_gpst_CurrentWorld &&
            TAB_PairTable_Find(&WOR_gpst_CurrentWorld->st_AllWorldObjects, address))
        {
            MATH_tdst_Vector at{};
            OBJ_tdst_GameObject* object = host::FromAddr32<OBJ_tdst_GameObject>(address);
            AI_OBJGetPos(object, &at);
            std::printf("Varek: object %08x at %.3f %.3f %.3f action %d", s_ul_TracedObject, at.x, at.y, at.z,
                        static_cast<int>(AI_ACTGetCurrentAction(object)));
            // An object drawing many copies of its look (a swarm's bats)
            // tells how many it draws.
            if (const MDF_tdst_Modifier* instancer = MDF_FindInstancer(object))
                std::printf(" placements %d", static_cast<int>(MDF_Instancer_CountEnabled(instancer)));
            std::printf("\n");
        }
    }
    if (s_b_TraceCamera)
        TraceCamera();
    std::fflush(stdout);
}
