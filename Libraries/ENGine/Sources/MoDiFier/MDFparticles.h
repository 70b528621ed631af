// Particle generator (23): camera-facing strands between two faces of the
// owner, collected each frame and drawn together by the display hook.
// Particle link (30): runs another object's particle system from the owner.
#pragma once

#include <cstdint>

#include "GEOstruct.h"
#include "MDFmodifier.h"
#include "Math/MATHstruct.h"

enum : uint32_t
{
    MDF_C_PGen_Ground = 0x1,
    MDF_C_PGen_GroundFacing = 0x4,
    MDF_C_PGen_OneGround = 0x8,
    MDF_C_PGen_WidthClock = 0x20,
    MDF_C_PGen_LengthClock = 0x40,
    MDF_C_PGen_BaseClock = 0x80,
    MDF_C_PGen_TipClock = 0x100,
    MDF_C_PGen_AlphaClock = 0x200,
    MDF_C_PGen_GroundCamera = 0x400,
    MDF_C_PGen_GroundPlain = 0x800,
    MDF_C_PGen_Fade = 0x1000,
    MDF_C_PGen_Copy = 0x2000,
    MDF_C_PGen_World = 0x4000,
};

inline constexpr uint32_t MDF_C_ParticleDrawSlots = 128;
inline constexpr float MDF_C_ParticleClockWrap = 3600.0f;

struct MDF_tdst_ParticleStrand
{
    MATH_tdst_Vector st_Base;
    MATH_tdst_Vector st_Dir;
    float f_Length;
};
static_assert(sizeof(MDF_tdst_ParticleStrand) == 28);

struct MDF_tdst_ParticleWeight
{
    MATH_tdst_Vector st_Rest;
    uint8_t auc_Bone[4];
    uint8_t auc_Weight[4];
};
static_assert(sizeof(MDF_tdst_ParticleWeight) == 20);

struct MDF_tdst_ParticleGenerator
{
    uint32_t ul_Mode;
    uint32_t ul_Flags;
    int32_t l_CountU;
    int32_t l_CountV;
    Ptr32<OBJ_tdst_GameObject> pst_Source;
    MDF_tdst_ParticleWeight* dst_Weights;
    float f_Length, f_LengthNoiseAmp, f_LengthNoiseFreq;
    float f_HalfWidth, f_WidthNoiseAmp, f_WidthNoiseFreq;
    float f_BaseJitterAmp, f_BaseJitterFreq;
    float f_TipJitterAmp, f_TipJitterFreq;
    float f_Alpha, f_AlphaNoiseAmp, f_AlphaNoiseFreq;
    uint32_t ul_BaseColour, ul_TipColour, ul_GroundColour;
    MDF_tdst_ParticleStrand* dst_Strands;
    uint32_t ul_NumStrands;
    uint32_t ul_Id;
    MATH_tdst_Vector st_BaseNormal, st_Edge1, st_Edge2;
    MATH_tdst_Vector* dst_Vertices;
    GEO_tdst_UV ast_UV[4];
    GEO_tdst_Element st_Strands;
    GEO_tdst_Element st_Ground;
    GEO_tdst_Triangle* dst_Triangles;
    GEO_tdst_Object st_Geometry;
    uint32_t* dul_Colours;
    Ptr32<GOBJ_tdst_Object> pst_Material;
    uint32_t ul_MaterialKey;
    uint8_t uc_Rebuild;
};

struct MDF_tdst_ParticleDrawEntry
{
    MDF_tdst_Modifier* pst_Modifier;
    MATH_tdst_Matrix st_Matrix;
};

struct MDF_tdst_ParticleDrawList
{
    MDF_tdst_ParticleDrawEntry ast_Entries[MDF_C_ParticleDrawSlots];
    float f_Clock;
    uint32_t ul_Count;
};

extern MDF_tdst_ParticleDrawList MDF_gst_ParticleDrawList;

struct MDF_tdst_ParticleLink
{
    uint32_t ul_Flags;
    Ptr32<OBJ_tdst_GameObject> pst_Particle;
};

void MDF_ParticleGenerator_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_ParticleGenerator_Destroy(MDF_tdst_Modifier* modifier);
void MDF_ParticleGenerator_Unapply(MDF_tdst_Modifier* modifier, void* target);
uint32_t MDF_ParticleGenerator_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
void MDF_ParticleGenerator_CollectTextures(MDF_tdst_Modifier* modifier, uint8_t* textureMap);
// Places the strands for the faces of g (at least 7 vertices) and the clock;
// skinned strands (mode 4) follow g's skin as posed by the owner.
void MDF_ParticleGenerator_Generate(MDF_tdst_ParticleGenerator* p, const GEO_tdst_Object* g, float clock,
                                    const OBJ_tdst_GameObject* owner = nullptr);
void MDF_ParticleGenerator_AllocBuffers(MDF_tdst_ParticleGenerator* p);
void MDF_ParticleGenerator_FreeBuffers(MDF_tdst_ParticleGenerator* p);
// Fills vertices, colours and triangles for a camera at `eye`.
void MDF_ParticleGenerator_BuildMesh(MDF_tdst_ParticleGenerator* p, const MATH_tdst_Vector& eye,
                                     const MATH_tdst_Matrix* camera, float clock);
void MDF_ParticleGenerator_Register(MDF_tdst_Modifier* modifier, const MATH_tdst_Matrix* matrix);

void MDF_ParticleLink_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source);
void MDF_ParticleLink_Unapply(MDF_tdst_Modifier* modifier, void* target);
// One frame of the linked generator: the owner emits (on its triangles or its
// points) and, while the engine loop runs, the particles are emitted and
// updated with the frame time.
struct PRT_tdst_Generator;
void MDF_ParticleLink_Step(PRT_tdst_Generator* generator, OBJ_tdst_GameObject* particle, OBJ_tdst_GameObject* owner,
                           uint32_t onTriangles);
uint32_t MDF_ParticleLink_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor);
