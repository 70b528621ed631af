// Random bytes as a particle generator resource of a version taken from the
// first byte (versions 0 to 31, so that every layout and the ones past the
// last are read; bit 5 chooses the byte order), then one emission, update
// and draw of its particles. Layout of an input: that byte, then the type data.
#include "FuzzLoaderRun.h"

#include "DISdata.h"
#include "ENGloop.h"
#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "Math/MATHvars.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "PRT/PRT.h"
#include "VISstruct.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static OBJ_tdst_GameObject* object = []
    {
        MATH_Init();
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        DISP_InitModule();
        DISP_tdst_DisplayData* d = DISP_CreateDisplay();
        DISP_SetupDriverTable(d);
        d->l_Width = 64;
        d->l_Height = 64;
        DISP_gpst_Current = d;
        ENG_gi_LoopRunning = 1;
        g_PCClock.m_f_FrameSeconds = 0.05f;
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        o->uc_DisplayLevel = 1;
        return o;
    }();
    std::vector<char> bytes(data + 1, data + size);
    FuzzWithLoader(false, (data[0] & 32u) != 0,
                   [&]
                   {
                       LOA_tdst_Cursor c =
                           LOA_Cursor_Make(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()));
                       GOBJ_tdst_Object header;
                       GOBJ_Init(&header, GOBJ_C_Type_ParticleGenerator);
                       GOBJ_tdst_Object* g = PRT_Load(&header, &c, nullptr, data[0] & 31u);
                       if (!g)
                           return;
                       VIS_tdst_Visual* v = OBJ_pst_GetVisual(object);
                       v->pst_Object = GOBJ_AddRef(g);
                       auto* gen = reinterpret_cast<PRT_tdst_Generator*>(g);
                       // The draw needs the generator on and not queued.
                       gen->ul_Flags = (gen->ul_Flags | PRT_C_On) & ~PRT_C_Transparent;
                       // Positions, sizes and lives from the data may be anything:
                       // the code must stay in bounds.
                       PRT_Emit(object, gen, PRT_CreateInstance(v), 0.05f, 40, 0);
                       for (int32_t frame = 0; frame < 2; frame++)
                       {
                           DISP_BeginFrame(DISP_gpst_Current);
                           PRT_Draw(object);
                       }
                       PRT_FreeInstance(v);
                       v->pst_Object = nullptr;
                       GOBJ_Release(g);
                   });
    return 0;
}
