// Random bytes as the block of one of the effect and instancing modifier
// types (shadow, trail, water, stored parameters, ripple, wave grid and
// source, instancer, glow, sector portal, triggered effect), read through the modifier list of
// a game object file. The first byte chooses: bits 0-3 the type, bit 4
// stream form, bit 5 big-endian; the rest follows
// the record's type and flags words and may hold more records and the end
// word. A list that loads is copied, run through its passes and drawn by the
// display hooks with the placeholder driver.
#include "FuzzLoaderRun.h"

#include "DISdata.h"
#include "GOBJtypes.h"
#include "GaoWriter.h"
#include "MDFglow.h"
#include "MDFinstancer.h"
#include "MDFmodifier.h"
#include "MDFtrail.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "OBJstruct.h"
#include "TEXlist.h"

#include <vector>

namespace
{
const uint32_t c_aul_Types[16] = {6, 9, 11, 16, 17, 21, 24, 31, 32, 36, 6, 9, 11, 17, 21, 28};

void OpenDisplayOnce()
{
    static bool s_open = false;
    if (s_open)
        return;
    s_open = true;
    GOBJ_InitTypeTable();
    GOBJ_RegisterTypes();
    TEX_InitGlobalList();
    DISP_InitModule();
    DISP_gpst_Current = DISP_CreateDisplay();
    DISP_SetupDriverTable(DISP_gpst_Current);
}

void Draw(OBJ_tdst_GameObject* x, uint8_t knob)
{
    MDF_Shadow_DrawAll();
    MDF_ApplyPass(x, MDF_C_Flag_DisplayPass);
    MDF_ApplyDrawModifiers(x);
    MDF_UnapplyDrawModifiers(x);
    MDF_UnapplyDisplayPass(x);
    MDF_Trail_DrawAll();
    MDF_Ripple_StepAll();
    MDF_WaveGrid_BeginFrame();
    if (MDF_tdst_Modifier* glow = MDF_FindModifier(x, 32, MDF_C_Find_ByOrdinal, 0))
        MDF_Glow_DrawForDriver(glow, float(knob) / 255.0f);
    if (MDF_tdst_Modifier* inst = MDF_FindInstancer(x))
    {
        MDF_Instancer_SetCount(inst, knob % 7);
        MDF_Instancer_SetPlacementEnabled(inst, knob % 5, 1);
        MDF_ApplyPass(x, MDF_C_Flag_DisplayPass);
    }
}

void Exercise(OBJ_tdst_GameObject* o, uint8_t knob)
{
    if (!o || !o->pst_Extended)
        return;
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject);
    MDF_CopyModifierList(copy, o);
    for (OBJ_tdst_GameObject* x : {o, copy})
    {
        MDF_ReinitAll(x);
        MDF_WorldBracketApply(x);
        // Two frames in a row, a gap, then one more: sampling and restarts.
        Draw(x, knob);
        Draw(x, knob);
        MDF_Trail_DrawAll();
        Draw(x, knob);
        MDF_WorldBracketUnapply(x);
    }
    OBJ_GameObject_Remove(copy, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    OpenDisplayOnce();
    const uint32_t type = c_aul_Types[data[0] & 15];
    const bool stream = data[0] & 16;
    const bool bigEndian = data[0] & 32;
    fix::GaoFile gao;
    gao.IdentityFlags = fix::kGaoIdExtended;
    std::vector<uint8_t>& list = gao.Extended.ModifierList;
    for (uint32_t word : {type, 0u})
        for (int i = 0; i < 4; i++)
            list.push_back(uint8_t(bigEndian ? word >> (24 - 8 * i) : word >> (8 * i)));
    list.insert(list.end(), data + 1, data + size);
    std::vector<uint8_t> file = fix::WriteGao(gao, stream ? fix::DataForm::Stream : fix::DataForm::Direct, bigEndian);
    FuzzWithLoader(stream, bigEndian,
                   [&]
                   {
                       OBJ_tdst_GameObject* o = OBJ_ReadGaoData(file.data(), static_cast<uint32_t>(file.size()));
                       Exercise(o, data[size - 1]);
                       OBJ_GameObject_Remove(o, 0);
                   });
    return 0;
}
