// Graphic-effect built-ins: effects created, deleted and tuned by id in the
// world's three lists, the screen effects of the display driver, the
// full-screen shade and two preset effect groups.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_gfx.h"
#include "AIhook.h"
#include "AIfunctions_list.h"

#include "DISdata.h"
#include "DRVservices.h"
#include "GFX.h"
#include "GOBJtypes.h"
#include "MATstruct.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "VIEWcamera.h"
#include "VISstruct.h"
#include "WORstruct.h"

#include <vector>

namespace
{
// Routes each graphic-effect call by its id to one of the current world's three lists, then lets
// the GFX functions do the work on that list. AI_GFXListOf makes the choice, and the creating
// functions pass it a sample id (0, 1024 or 2048) to reach the list they want. Effects are looked
// up anew by id on each call, so no effect pointer is kept here. Without a current world there is
// no list, and calls that need one change nothing or return 0 or -1. Screen effects go to
// PCAfterEffectsMgr and the shade to the display driver, without these lists.
GFX_tdst_Effect* Find(int32_t id)
{
    GFX_tdst_List* list = AI_GFXListOf(id);
    return list ? GFX_FindById(list, id) : nullptr;
}

void AI_GFXSetLifeTime(int32_t id, float seconds)
{
    if (GFX_tdst_Effect* e = Find(id))
        e->f_Life = seconds;
}

int32_t AI_GFXReturnZero(int32_t a, int32_t b, int32_t c, int32_t d)
{
    return GFX_QueryStub(a, b, c, d);
}

int32_t AI_GFXGetIntParam(int32_t id, int32_t parameter)
{
    GFX_tdst_List* list = AI_GFXListOf(id);
    return list ? GFX_GetIntParam(list, id, parameter) : 0;
}

// A parameter that is no vector of the effect's type reads (0, 0, 0).
void AI_GFXGetVectorParam(int32_t id, int32_t parameter, MATH_tdst_Vector* out)
{
    GFX_tdst_List* list = AI_GFXListOf(id);
    // Written in every case, so the caller never reads an unset vector, not even without a world.
    const MATH_tdst_Vector* v = list ? GFX_GetVectorParam(list, id, parameter) : nullptr;
    *out = v ? *v : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void AI_GFXSetVectorParam(int32_t id, int32_t parameter, MATH_tdst_Vector* value)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetVectorParam(list, id, parameter, value);
}

// Black over the whole screen in two triangles; -1 in every case.
int32_t AI_GFXShadeScreen(int32_t, int32_t alpha)
{
    DISP_tdst_DisplayData* d = WOR_GetMainDisplayData();
    if (!d)
        return -1;
    // Made current before the driver is used, and it stays current on return.
    DISP_gpst_Current = d;
    // A copy, so that removing the perspective and resetting the matrices leaves the display's own
    // camera as it was.
    VIEW_tdst_Camera screen = d->st_Camera;
    screen.ul_Flags &= ~VIEW_C_Perspective;
    MTX_SetIdentity(&screen.st_Matrix);
    MTX_SetIdentity(&screen.st_ViewMatrix);
    MATH_tdst_Matrix identity{};
    MTX_SetIdentity(&identity);
    d->st_Driver.pfnv_SetCamera(&screen);
    // With camera and world both at identity, the corner values -1 and 1 below reach the screen
    // edges as they stand.
    d->st_Driver.pfnl_SetWorldMatrix(&identity);
    // Alpha goes into the top byte and the colour bytes stay 0. 128 gives 0x80000000; only the low
    // eight bits count, so 256 gives 0.
    const uint32_t black = static_cast<uint32_t>(alpha & 0xFF) << 24;
    // The two triangles share the diagonal from (1, -1) to (-1, 1) and turn the same way round.
    DISP_tdst_ScreenVertex halves[2][3] = {
        {{-1.0f, -1.0f, 0.0f, black}, {1.0f, -1.0f, 0.0f, black}, {-1.0f, 1.0f, 0.0f, black}},
        {{1.0f, -1.0f, 0.0f, black}, {1.0f, 1.0f, 0.0f, black}, {-1.0f, 1.0f, 0.0f, black}},
    };
    for (DISP_tdst_ScreenVertex* half : halves)
        d->st_Driver.pfnl_Request(DISP_C_Request_ScreenTriangle, reinterpret_cast<uintptr_t>(half));
    d->ul_DisplayFlags |= DISP_C_DepthClearOnly;
    return -1;
}

// Gives null when the object, its visual or the material is missing, so callers need a single
// test. No reference is added: the material still belongs to the visual.
GOBJ_tdst_Object* VisualMaterial(const OBJ_tdst_GameObject* o)
{
    const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr;
    return v ? v->pst_Material.Get() : nullptr;
}

// The material comes from the source's visual while the burst belongs to the owner; a source
// without a material makes no burst.
void AI_GFXSpawnBurst(OBJ_tdst_GameObject* owner, float a, float b, MATH_tdst_Vector* position,
                      OBJ_tdst_GameObject* source)
{
    if (GOBJ_tdst_Object* material = VisualMaterial(source))
        GFX_SpawnBurst(a, b, position, owner, material);
}

// The key of a map's table is a tracked object.
void AI_GFXEditKeyTable(int32_t id, OBJ_tdst_GameObject* key, int32_t mode, int32_t value)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_EditKeyTable(list, id, key, mode, value);
}

void AI_GFXStubDrop3(int32_t, int32_t, int32_t) {}

float AI_GFXGetScreenEffectParam(int32_t effect, int32_t parameter)
{
    return PCAfterEffectsMgr::GetParam(effect, parameter);
}

int32_t AI_GFXIsScreenEffectOn(int32_t effect)
{
    return PCAfterEffectsMgr::IsEnabled(effect);
}
} // namespace

// Ids up to 1023, negative ones included, fall to the fixed list, 1024 to 2047 to the dynamic list
// and 2048 upwards to the high list. The result is the address of the list head inside the world,
// so creating and deleting can change the head itself. It is valid only for the world that was
// current at the call.
GFX_tdst_List* AI_GFXListOf(int32_t id)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    if (!w)
        return nullptr;
    if (id > 2047)
        return &w->pst_GfxHighList;
    return id > 1023 ? &w->pst_GfxDynamicList : &w->pst_GfxFixedList;
}

int32_t AI_GFXCreateDynamic(OBJ_tdst_GameObject* owner, int32_t type)
{
    // Reported before the work, so the call is reported even when the creation fails.
    AI_ReportBuiltin("AI_GFXCreateDynamic", owner, {double(type)});
    // 1024 is the first id of the middle list and is used here only to pick that list.
    GFX_tdst_List* list = AI_GFXListOf(1024);
    return list ? GFX_CreateDynamic(list, type, owner) : -1;
}

int32_t AI_GFXCreateDynamicHigh(OBJ_tdst_GameObject* owner, int32_t type)
{
    AI_ReportBuiltin("AI_GFXCreateDynamicHigh", owner, {double(type)});
    GFX_tdst_List* list = AI_GFXListOf(2048);
    return list ? GFX_CreateDynamicHigh(list, type, owner) : -1;
}

int32_t AI_GFXCreateWithId(OBJ_tdst_GameObject* owner, int32_t type, int32_t id)
{
    AI_ReportBuiltin("AI_GFXCreateWithId", owner, {double(type), double(id)});
    GFX_tdst_List* list = AI_GFXListOf(0);
    // A negative id is refused before anything is created.
    return list && id >= 0 ? GFX_Create(list, type, id, owner) : -1;
}

void AI_GFXDelete(OBJ_tdst_GameObject* object, int32_t id)
{
    AI_ReportBuiltin("AI_GFXDelete", object, {double(id)});
    // An id that no effect has hands a null effect to GFX_Delete, which this code relies on to
    // ignore it.
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_Delete(list, GFX_FindById(list, id));
}

void AI_GFXDeleteDynamicEffects(OBJ_tdst_GameObject*)
{
    // One id from each list, enough for AI_GFXListOf to find the middle and the high list.
    for (int32_t first : {1024, 2048})
    {
        GFX_tdst_List* list = AI_GFXListOf(first);
        // Ids first: deleting changes the list being walked.
        std::vector<int32_t> ids;
        // A missing list is walked as an empty one, so no ids are gathered and the deleting loop
        // does not run.
        for (GFX_tdst_Effect* e = list ? list->Get() : nullptr; e; e = e->pst_Next)
            if (e->c_Type == GFX_C_Sequencer)
                ids.push_back(e->uw_Id);
        for (int32_t id : ids)
            GFX_Delete(list, GFX_FindById(list, id));
    }
    // The two screen effects are switched off even when there is no world and so no list.
    PCAfterEffectsMgr::Enable(17, false);
    PCAfterEffectsMgr::Enable(4, false);
}

void AI_GFXSetFlag(OBJ_tdst_GameObject*, int32_t id, int32_t bit, int32_t on)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetFlagBit(list, id, bit, on);
}

void AI_GFXSetMaterial(OBJ_tdst_GameObject*, int32_t id, OBJ_tdst_GameObject* source, int32_t sub)
{
    GOBJ_tdst_Object* material = VisualMaterial(source);
    GFX_tdst_List* list = AI_GFXListOf(id);
    // Both are checked before any change, so the effect keeps its old material when either is
    // missing.
    if (!material || !list)
        return;
    // A negative sub keeps the whole multi-material. With three materials, a sub of 7 picks 7 % 3
    // = 1.
    if (sub >= 0 && GOBJ_ul_GetType(material) == GOBJ_C_Type_MultiMaterial)
    {
        const int32_t count = reinterpret_cast<MTL_tdst_MultiMaterial*>(material)->l_NbMaterials;
        // The count is tested first because a modulo by 0 is undefined; an empty multi-material
        // gives null.
        material = count > 0 ? GOBJ_GetSubMaterial(material, sub % count) : nullptr;
    }
    GFX_SetMaterial(list, id, material);
}

float AI_GFXGetFloatParam(OBJ_tdst_GameObject*, int32_t id, int32_t parameter)
{
    GFX_tdst_List* list = AI_GFXListOf(id);
    return list ? GFX_GetFloatParam(list, id, parameter) : 0.0f;
}

void AI_GFXSetFloatParam(OBJ_tdst_GameObject*, int32_t id, int32_t parameter, float value)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetFloatParam(list, id, parameter, value);
}

void AI_GFXSetIntParam(OBJ_tdst_GameObject*, int32_t id, int32_t parameter, int32_t value)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetIntParam(list, id, parameter, value);
}

void AI_GFXSetObjectParam(OBJ_tdst_GameObject*, int32_t id, int32_t parameter, OBJ_tdst_GameObject* value)
{
    if (GFX_tdst_List* list = AI_GFXListOf(id))
        GFX_SetObjectParam(list, id, parameter, value);
}

// Starts effect 1023 afresh, so no setting of an earlier one survives. The old effect must go
// before the new one is created, because the id has to be free, and the parameters can be set only
// once the new one exists.
void AI_GFXResetEffect1023(OBJ_tdst_GameObject*, int32_t value, float a, float b, float c)
{
    GFX_tdst_List* list = AI_GFXListOf(1023);
    if (!list)
        return;
    GFX_Delete(list, GFX_FindById(list, 1023));
    // Nothing holds the id after a failed creation, so there is nothing to set parameters on.
    if (GFX_Create(list, GFX_C_Fade, 1023, nullptr) < 0)
        return;
    GFX_SetIntParam(list, 1023, 25100, value);
    GFX_SetFloatParam(list, 1023, 25000, a);
    GFX_SetFloatParam(list, 1023, 25001, b);
    GFX_SetFloatParam(list, 1023, 25002, c);
}

// The parameter is set even when the effect is being switched off.
void AI_GFXSetScreenEffect(OBJ_tdst_GameObject*, int32_t effect, int32_t on, int32_t parameter, float value)
{
    PCAfterEffectsMgr::Enable(effect, on != 0);
    PCAfterEffectsMgr::SetParam(effect, parameter, value);
}

// Stands after all the functions, since the evaluators it defines call them.
AI_FUNCTIONS_GFX(AI_DEFINE_EVALUATOR, AI_NO_ROW)
