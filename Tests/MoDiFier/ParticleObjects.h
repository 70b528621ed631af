// Objects that show a particle generator, for the modifiers that drive
// one: the generator read from its resource, shown by an object of the test.
#pragma once

#include <cstdint>

#include "GOBJtypes.h"
#include "LOAcursor.h"
#include "OBJstruct.h"
#include "PRT/PRT.h"
#include "ParticleWriter.h"
#include "VISstruct.h"

// A generator of the current format; the caller holds one reference.
inline PRT_tdst_Generator* LoadParticleGenerator(const fix::ParticleGenerator& g)
{
    fix::Bytes file = fix::ParticleGeneratorResource(g, 23);
    GOBJ_tdst_Object header;
    uint32_t version = 0;
    const auto size = static_cast<uint32_t>(file.size());
    GOBJ_ReadHeader(&header, reinterpret_cast<char*>(file.data()), size, &version);
    LOA_tdst_Cursor c = LOA_Cursor_Make(file.data() + 8, size - 8);
    GOBJ_tdst_Object* o = header.pst_Type->pfn_Load(&header, &c, nullptr, version);
    return o ? reinterpret_cast<PRT_tdst_Generator*>(GOBJ_AddRef(o)) : nullptr;
}

// Gives the object's visual the generator (one more reference) and its
// instance, as attaching it to a world does.
inline void ShowParticles(OBJ_tdst_GameObject* o, PRT_tdst_Generator* g)
{
    OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(&g->st_Header);
    PRT_CreateInstance(OBJ_pst_GetVisual(o));
}
