// Random bytes as the modifier list of a game object file, read directly or
// out of a speed-mode stream, in either byte order: every one of the 37
// types' blocks is reached through its type word. The first byte chooses:
// bit 0 stream form, bit 1 big-endian. A list that loads is copied onto
// another object, reinitialised, run through every pass and freed.
#include "FuzzLoaderRun.h"

#include "GaoWriter.h"
#include "MDFmodifier.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "OBJstruct.h"

#include <vector>

namespace
{
void Exercise(OBJ_tdst_GameObject* o)
{
    if (!o || !o->pst_Extended)
        return;
    OBJ_tdst_GameObject* copy = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject);
    MDF_CopyModifierList(copy, o);
    for (OBJ_tdst_GameObject* x : {o, copy})
    {
        MDF_ReinitAll(x);
        MDF_WorldBracketApply(x);
        MDF_ApplyDrawModifiers(x);
        MDF_UnapplyDrawModifiers(x);
        MDF_ApplyPass(x, MDF_C_Flag_DisplayPass | MDF_C_Flag_WorldFrame);
        MDF_UnapplyDisplayPass(x);
        MDF_WorldBracketUnapply(x);
        MDF_FindModifier(x, 23, MDF_C_Find_ById, 0);
    }
    OBJ_GameObject_Remove(copy, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool stream = data[0] & 1;
    const bool bigEndian = data[0] & 2;
    fix::GaoFile gao;
    gao.IdentityFlags = fix::kGaoIdExtended;
    gao.Extended.ModifierList.assign(data + 1, data + size);
    if (gao.Extended.ModifierList.empty())
        return 0;
    std::vector<uint8_t> file = fix::WriteGao(gao, stream ? fix::DataForm::Stream : fix::DataForm::Direct, bigEndian);
    // The list's own bytes keep the order the input gave them.
    FuzzWithLoader(stream, bigEndian,
                   [&]
                   {
                       OBJ_tdst_GameObject* o = OBJ_ReadGaoData(file.data(), static_cast<uint32_t>(file.size()));
                       Exercise(o);
                       OBJ_GameObject_Remove(o, 0);
                   });
    return 0;
}
