// The table of the 37 modifier types, filled in one place.
#include "MDFcloth.h"
#include "MDFdeform.h"
#include "MDFglow.h"
#include "MDFik.h"
#include "MDFinstancer.h"
#include "MDFmorph.h"
#include "MDFparticles.h"
#include "MDFpendulum.h"
#include "MDFprivate.h"
#include "MDFripple.h"
#include "MDFrope.h"
#include "MDFsectorportal.h"
#include "MDFsound.h"
#include "MDFspring.h"
#include "MDFtrail.h"
#include "MDFtransform.h"
#include "MDFtriggered.h"
#include "MDFverlet.h"
#include "MDFvsprings.h"
#include "MDFwater.h"
#include "MDFwavegrid.h"
#include "MDFwind.h"

// Holds one row of function pointers per modifier type and hands rows out by type number. The
// first request through MDF_pst_TypeRow fills the table if nothing has done so yet; later requests
// only index it. By the order of the functions in the rows, a row is the type number, then create,
// destroy, apply, unapply, load, reinit and collect textures. Every row supplies create, destroy,
// apply and load, while some leave one or more of the last hooks null. A new type needs its row
// here at the index equal to its number.
MDF_tdst_ModifierType MDF_gast_ModifierTypes[MDF_C_NumTypes];

namespace
{
// Constant-initialised, so it is already false when initialisers of other globals run; a row
// requested that early still triggers the fill.
bool gb_TypesFilled = false;
} // namespace

// Rows are written by position, without field names. Apply and unapply accept the same
// MDF_EmptyApply, and destroy and reinit both take just the modifier, so swapping either pair
// still compiles and only shows at run time. Calling this again rebuilds the same contents in the
// same storage, so row pointers already handed out keep pointing at the right rows.
void MDF_InitModifierTypes()
{
    MDF_tdst_ModifierType* t = MDF_gast_ModifierTypes;
    // The size is taken from the array, since sizeof t would cover only a pointer. Clearing first
    // means an index without an assignment below reads as type 0 with null hooks.
    std::memset(t, 0, sizeof MDF_gast_ModifierTypes);
    t[0] = {0,
            MDF_SnapVertices_Create,
            MDF_SnapVertices_Destroy,
            MDF_SnapVertices_Apply,
            MDF_SnapVertices_Unapply,
            MDF_SnapVertices_Load,
            MDF_EmptyReinit,
            MDF_EmptyCollectTextures}; // snap vertices
    // The shared destroy stands where a type has no destroy function of its own; the unapply slot
    // gets a callable stub, not null.
    t[1] = {1,
            MDF_VertexWave_Create,
            MDF_FreeDataAndClear,
            MDF_VertexWave_Apply,
            MDF_EmptyApply,
            MDF_VertexWave_Load,
            MDF_EmptyReinit,
            MDF_EmptyCollectTextures}; // vertex wave
    // Uses the shared MDF_SkipWordLoad in place of a loader of its own, as row 5 does.
    t[2] = {2,
            MDF_ExplodeMesh_Create,
            MDF_ExplodeMesh_Destroy,
            MDF_ExplodeMesh_Apply,
            MDF_ExplodeMesh_Unapply,
            MDF_SkipWordLoad,
            MDF_ExplodeMesh_Reinit,
            MDF_EmptyCollectTextures}; // explode mesh
    // Rows 3, 7 and 25 use MDF_FreeData, not the MDF_FreeDataAndClear found in rows such as 1 and
    // 10; keep the two apart when copying a row.
    t[3] = {3,
            MDF_TwoBoneIK_Create,
            MDF_FreeData,
            MDF_TwoBoneIK_Apply,
            MDF_EmptyApply,
            MDF_TwoBoneIK_Load,
            MDF_TwoBoneIK_Reinit,
            MDF_EmptyCollectTextures}; // two-bone IK
    t[4] = {4,
            MDF_Morphing_Create,
            MDF_Morphing_Destroy,
            MDF_Morphing_Apply,
            MDF_EmptyApply,
            MDF_Morphing_Load,
            MDF_EmptyReinit,
            MDF_EmptyCollectTextures}; // morphing
    // The only row whose destroy is a stub.
    t[5] = {5,
            MDF_FaceCamera_Create,
            MDF_EmptyDestroy,
            MDF_FaceCamera_Apply,
            MDF_EmptyApply,
            MDF_SkipWordLoad,
            MDF_EmptyReinit,
            MDF_EmptyCollectTextures}; // face camera
    // The last slot is null here, unlike the stub in the rows above, so code walking the texture
    // hooks has to test the pointer before calling it.
    t[6] = {
        6,      MDF_Shadow_Create, MDF_Shadow_Destroy, MDF_EmptyApply, MDF_EmptyApply, MDF_Shadow_Load, MDF_EmptyReinit,
        nullptr}; // shadow
    t[7] = {7,
            MDF_CameraLink_Create,
            MDF_FreeData,
            MDF_CameraLink_Apply,
            MDF_EmptyApply,
            MDF_CameraLink_Load,
            MDF_EmptyReinit,
            MDF_EmptyCollectTextures}; // camera link
    // Apply and unapply are both stubs, so this type does nothing through either; its own code is
    // reached by create, destroy, load and reinit.
    t[8] = {8,
            MDF_GenericSound_Create,
            MDF_GenericSound_Destroy,
            MDF_EmptyApply,
            MDF_EmptyApply,
            MDF_GenericSound_Load,
            MDF_GenericSound_Reinit,
            nullptr}; // generic sound
    t[9] = {9,
            MDF_Trail_Create,
            MDF_Trail_Destroy,
            MDF_Trail_Apply,
            MDF_EmptyApply,
            MDF_Trail_Load,
            MDF_EmptyReinit,
            MDF_Trail_CollectTextures}; // trail
    t[10] = {10,
             MDF_VerletChain_Create,
             MDF_FreeDataAndClear,
             MDF_VerletChain_Apply,
             MDF_EmptyApply,
             MDF_VerletChain_Load,
             MDF_VerletChain_Reinit,
             MDF_EmptyCollectTextures}; // Verlet chain
    // Apply is the stub and unapply the real function, so this type's work hangs on the unapply
    // call. Rows 17, 23 and 30 follow the same pattern. Reinit is null here.
    t[11] = {11,      MDF_Water_Create,         MDF_FreeDataAndClear, MDF_EmptyApply, MDF_Water_Unapply, MDF_Water_Load,
             nullptr, MDF_Water_CollectTextures}; // water
    t[12] = {12,
             MDF_Mirror_Create,
             MDF_FreeDataAndClear,
             MDF_Mirror_Apply,
             MDF_Mirror_Unapply,
             MDF_Mirror_Load,
             MDF_EmptyReinit,
             MDF_EmptyCollectTextures}; // mirror
    t[13] = {13,
             MDF_InertialTilt_Create,
             MDF_FreeDataAndClear,
             MDF_InertialTilt_Apply,
             MDF_EmptyApply,
             MDF_InertialTilt_Load,
             MDF_InertialTilt_Reinit,
             MDF_EmptyCollectTextures}; // inertial tilt
    t[14] = {14,
             MDF_ChainFollow_Create,
             MDF_FreeDataAndClear,
             MDF_ChainFollow_Apply,
             MDF_EmptyApply,
             MDF_ChainFollow_Load,
             MDF_ChainFollow_Reinit,
             MDF_EmptyCollectTextures}; // chain follow
    t[15] = {15,
             MDF_SoundZone_Create,
             MDF_SoundZone_Destroy,
             MDF_SoundZone_Apply,
             MDF_EmptyApply,
             MDF_SoundZone_Load,
             MDF_SoundZone_Reinit,
             nullptr}; // sound zone
    // Here unapply itself is null, as in rows 21 and 36, while apply is a stub; a caller can't
    // assume the two slots are filled alike.
    t[16] = {16,      MDF_StoredParams_Create, MDF_StoredParams_Destroy, MDF_EmptyApply,
             nullptr, MDF_StoredParams_Load,   MDF_StoredParams_Reinit,  nullptr}; // stored parameters
    t[17] = {
        17,     MDF_Ripple_Create, MDF_Ripple_Destroy, MDF_EmptyApply, MDF_Ripple_Unapply, MDF_Ripple_Load, nullptr,
        nullptr}; // ripple
    t[18] = {18,
             MDF_Cloth_Create,
             MDF_Cloth_Destroy,
             MDF_Cloth_Apply,
             MDF_EmptyApply,
             MDF_Cloth_Load,
             MDF_Cloth_Reinit,
             MDF_EmptyCollectTextures}; // cloth
    t[19] = {19,
             MDF_PositionSpring_Create,
             MDF_FreeDataAndClear,
             MDF_PositionSpring_Apply,
             MDF_EmptyApply,
             MDF_PositionSpring_Load,
             MDF_PositionSpring_Reinit,
             MDF_EmptyCollectTextures}; // position spring
    t[20] = {20,
             MDF_Rope_Create,
             MDF_Rope_Destroy,
             MDF_Rope_Apply,
             MDF_EmptyApply,
             MDF_Rope_Load,
             MDF_Rope_Reinit,
             MDF_EmptyCollectTextures}; // rope
    // Mixes both forms of absence: null for unapply and texture collection, a callable stub for
    // reinit.
    t[21] = {21,      MDF_WaveGrid_Create, MDF_WaveGrid_Destroy, MDF_WaveGrid_Apply,
             nullptr, MDF_WaveGrid_Load,   MDF_EmptyReinit,      nullptr}; // wave grid
    t[22] = {22,
             MDF_Pendulum_Create,
             MDF_Pendulum_Destroy,
             MDF_Pendulum_Apply,
             MDF_EmptyApply,
             MDF_Pendulum_Load,
             MDF_Pendulum_Reinit,
             MDF_EmptyCollectTextures}; // pendulum
    t[23] = {23,
             MDF_ParticleGenerator_Create,
             MDF_ParticleGenerator_Destroy,
             MDF_EmptyApply,
             MDF_ParticleGenerator_Unapply,
             MDF_ParticleGenerator_Load,
             nullptr,
             MDF_ParticleGenerator_CollectTextures}; // particle generator
    // Both apply and unapply are real here, but the two slots after load are null.
    t[24] = {24,
             MDF_WaveSource_Create,
             MDF_WaveSource_Destroy,
             MDF_WaveSource_Apply,
             MDF_WaveSource_Unapply,
             MDF_WaveSource_Load,
             nullptr,
             nullptr}; // wave source
    t[25] = {25,      MDF_LimbIK_Create,       MDF_FreeData, MDF_LimbIK_Apply, MDF_EmptyApply, MDF_LimbIK_Load,
             nullptr, MDF_EmptyCollectTextures}; // limb IK
    t[26] = {26,
             MDF_NoiseScale_Create,
             MDF_FreeDataAndClear,
             MDF_NoiseScale_Apply,
             MDF_NoiseScale_Unapply,
             MDF_NoiseScale_Load,
             MDF_EmptyReinit,
             MDF_EmptyCollectTextures}; // noise scale
    t[27] = {27,
             MDF_WindSource_Create,
             MDF_WindSource_Destroy,
             MDF_WindSource_Apply,
             MDF_EmptyApply,
             MDF_WindSource_Load,
             MDF_WindSource_Reinit,
             nullptr}; // wind source
    // The hooks declared in MDFtriggered.h. One row serves all four modes, so telling them apart
    // is left to the functions, through the mode stored in the block. The unapply stub means
    // nothing Apply changes is put back through that slot.
    t[28] = {28,
             MDF_TriggeredEffect_Create,
             MDF_TriggeredEffect_Destroy,
             MDF_TriggeredEffect_Apply,
             MDF_EmptyApply,
             MDF_TriggeredEffect_Load,
             MDF_TriggeredEffect_Reinit,
             MDF_EmptyCollectTextures}; // triggered effect
    t[29] = {29,
             MDF_VertexSprings_Create,
             MDF_VertexSprings_Destroy,
             MDF_VertexSprings_Apply,
             MDF_EmptyApply,
             MDF_VertexSprings_Load,
             MDF_VertexSprings_Reinit,
             MDF_EmptyCollectTextures}; // vertex springs
    t[30] = {30,
             MDF_ParticleLink_Create,
             MDF_FreeDataAndClear,
             MDF_EmptyApply,
             MDF_ParticleLink_Unapply,
             MDF_ParticleLink_Load,
             nullptr,
             nullptr}; // particle link
    t[31] = {31,
             MDF_Instancer_Create,
             MDF_Instancer_Destroy,
             MDF_Instancer_Apply,
             MDF_EmptyApply,
             MDF_Instancer_Load,
             MDF_EmptyReinit,
             MDF_EmptyCollectTextures}; // instancer
    // Has its own texture collector, as rows 9, 11 and 23 do, yet a null reinit.
    t[32] = {32,      MDF_Glow_Create,         MDF_Glow_Destroy, MDF_Glow_Apply, MDF_Glow_Unapply, MDF_Glow_Load,
             nullptr, MDF_Glow_CollectTextures}; // glow
    t[33] = {33,
             MDF_GizmoPendulum_Create,
             MDF_GizmoPendulum_Destroy,
             MDF_GizmoPendulum_Apply,
             MDF_EmptyApply,
             MDF_GizmoPendulum_Load,
             MDF_GizmoPendulum_Reinit,
             MDF_EmptyCollectTextures}; // gizmo pendulum
    t[34] = {34,
             MDF_BumpSway_Create,
             MDF_BumpSway_Destroy,
             MDF_BumpSway_Apply,
             MDF_EmptyApply,
             MDF_BumpSway_Load,
             MDF_BumpSway_Reinit,
             MDF_EmptyCollectTextures}; // bump sway
    t[35] = {35,
             MDF_SoundSet_Create,
             MDF_SoundSet_Destroy,
             MDF_EmptyApply,
             MDF_EmptyApply,
             MDF_SoundSet_Load,
             MDF_EmptyReinit,
             nullptr}; // sound set
    // The sparsest row: unapply, reinit and texture collection are all null.
    t[36] = {36,
             MDF_SectorPortal_Create,
             MDF_SectorPortal_Destroy,
             MDF_SectorPortal_Apply,
             nullptr,
             MDF_SectorPortal_Load,
             nullptr,
             nullptr}; // sector portal
    // Set only after the last row is written, so a true flag stands for a complete table.
    gb_TypesFilled = true;
}

// Returns a pointer into the shared table, not a copy, so a write through it changes the type for
// every modifier using it. The result is null for an unknown number, which callers must check.
MDF_tdst_ModifierType* MDF_pst_TypeRow(uint32_t type)
{
    // Makes an explicit MDF_InitModifierTypes call optional before the first lookup; code reading
    // the array directly gets no such help.
    if (!gb_TypesFilled)
        MDF_InitModifierTypes();
    // With 37 types, 36 gives the sector portal row and 37 gives null. The parameter is unsigned,
    // so a -1 passed in becomes 4294967295 and also fails this one test.
    return type < MDF_C_NumTypes ? &MDF_gast_ModifierTypes[type] : nullptr;
}
