// Particle generators (graphic-object type 11): the shared generator record,
// the particle instance each showing object keeps in its visual, its sets,
// and the one pool every set takes its particles from.
#pragma once

#include <cstdint>

#include "GOBJtypes.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct VIS_tdst_Visual;
struct LOA_tdst_Handle;
struct LOA_tdst_Cursor;
struct WOR_tdst_World;

// Generator flags (ul_Flags).
inline constexpr uint32_t PRT_C_Transparent = 0x1;
// The sprite uses f_Size along both axes and ignores f_Size2.
inline constexpr uint32_t PRT_C_Square = 0x4;
inline constexpr uint32_t PRT_C_FadeColourByLife = 0x8;
inline constexpr uint32_t PRT_C_SizeByLife = 0x10;
// Applies in the fade phase: the size factor goes from 1 at a life fraction of 1 to 1 + f_Growth
// at 0, so a growth of 2 ends at three times the size.
inline constexpr uint32_t PRT_C_SizeGrows = 0x20;
// Without this bit PRT_Draw marks the object idle and returns, neither stepping nor drawing its
// particles.
inline constexpr uint32_t PRT_C_On = 0x40;
// Stops both update and emission in the draw callback, yet the particles already there are still
// drawn.
inline constexpr uint32_t PRT_C_Frozen = 0x80;
inline constexpr uint32_t PRT_C_BirthColourByLife = 0x100;
inline constexpr uint32_t PRT_C_BirthSizeByLife = 0x200;
inline constexpr uint32_t PRT_C_Floor = 0x400;
inline constexpr uint32_t PRT_C_Ceiling = 0x800;
inline constexpr uint32_t PRT_C_Rotation = 0x1000;
inline constexpr uint32_t PRT_C_Damping = 0x2000;
inline constexpr uint32_t PRT_C_BudgetedSets = 0x10000;
// Stops the emission of the draw callback while live particles go on being updated.
inline constexpr uint32_t PRT_C_NoEmission = 0x40000;
// The three axis flags are used when auc_AxisChoice does not name two different axes.
// PRT_SpriteAxes tests YZ first, then XZ, then XY, so the earlier one wins if several are set.
inline constexpr uint32_t PRT_C_AxesXZ = 0x80000;
inline constexpr uint32_t PRT_C_Attached = 0x100000;
inline constexpr uint32_t PRT_C_SpreadAlongMove = 0x200000;
// Skips the update but not the emission, which has its own flag.
inline constexpr uint32_t PRT_C_NoUpdate = 0x400000;
inline constexpr uint32_t PRT_C_OnTriangles = 0x800000;
inline constexpr uint32_t PRT_C_PushAlongNormal = 0x1000000;
inline constexpr uint32_t PRT_C_SpecialMotion = 0x2000000;
inline constexpr uint32_t PRT_C_AxesYZ = 0x4000000;
inline constexpr uint32_t PRT_C_AxesXY = 0x8000000;
// Takes effect when pst_ParticleObject is set; otherwise the particles are drawn as sprites.
inline constexpr uint32_t PRT_C_AsObjects = 0x10000000;
inline constexpr uint32_t PRT_C_DieOnFloor = 0x20000000;
inline constexpr uint32_t PRT_C_DieAtCeiling = 0x40000000;
inline constexpr uint32_t PRT_C_RestWithOffset = 0x80000000;

// Second flags (ul_Flags2).
inline constexpr uint32_t PRT_C2_FrameMode = 0x7;
inline constexpr uint32_t PRT_C2_OneShot = 0x8;
inline constexpr uint32_t PRT_C2_StartsOff = 0x10;
inline constexpr uint32_t PRT_C2_SpecialMotion = 0x20;

// Particle flags.
inline constexpr uint32_t PRT_C_PhaseMask = 0x3;
inline constexpr uint32_t PRT_C_PhaseMain = 0;
inline constexpr uint32_t PRT_C_PhaseBirth = 1;
// Drawing also treats the remaining phase value, 3, as this one.
inline constexpr uint32_t PRT_C_PhaseFade = 2;
inline constexpr uint32_t PRT_C_Attracted = 0x4;
inline constexpr uint32_t PRT_C_Placed = 0x8;
// The frame fills seven bits, so it runs from 0 to 127; frame 5 in the fade phase is stored as
// 0x502.
inline constexpr uint32_t PRT_C_FrameShift = 8;
inline constexpr uint32_t PRT_C_FrameMask = 0x7F00;
inline constexpr uint32_t PRT_C_FrameBackwards = 0x8000;
inline constexpr uint32_t PRT_C_TimerShift = 16;
inline constexpr uint32_t PRT_C_TimerMask = 0xFF0000;
inline constexpr uint32_t PRT_C_OnTriangle = 0x10000000;
inline constexpr uint32_t PRT_C_OnMatrix = 0x20000000;

// The pool: 10240 particles in 320 blocks of 32.
inline constexpr uint32_t PRT_C_BlockSize = 32;
inline constexpr uint32_t PRT_C_NbBlocks = 320;
inline constexpr uint32_t PRT_C_PoolSize = PRT_C_BlockSize * PRT_C_NbBlocks;
// A set this full spans 16 blocks of 32, since 15 hold just 480 particles.
inline constexpr uint32_t PRT_C_MaxPerSet = 500;
inline constexpr int32_t PRT_C_MaxSets = 33;
inline constexpr uint32_t PRT_C_FirstSetId = 2;
inline constexpr uint32_t PRT_C_SetIdWrap = 0x8000000;

struct PRT_tdst_Generator
{
    GOBJ_tdst_Object st_Header;
    uint32_t ul_NbPerSet;
    uint32_t ul_Stamp;
    uint32_t ul_SetCapacity;
    uint32_t ul_Flags;
    uint32_t ul_Flags2;
    uint8_t uc_Shape;
    uint8_t uc_VelocityMode;
    uint8_t uc_MotionMode;
    uint8_t uc_Pad;
    Ptr32<OBJ_tdst_GameObject> pst_Emitter;
    Ptr32<OBJ_tdst_GameObject> pst_ParticleObject;
    Ptr32<OBJ_tdst_GameObject> pst_Target;
    Ptr32<OBJ_tdst_GameObject> pst_PhaseEndSub;
    Ptr32<OBJ_tdst_GameObject> apst_DeathSub[2];
    uint16_t auw_Burst[3]; // phase end, death 1, death 2
    uint16_t uw_Pad;
    float f_Offset;
    float af_ShapeSize[3];
    float af_Speed[2];
    float af_Spread[2];
    float af_Size[2];
    float af_Size2[2];
    float af_MainLife[2];
    float af_FadeLife[2];
    float af_BirthLife[2];
    float f_Growth;
    MATH_tdst_Vector st_Gravity;
    float f_Damping;
    float f_FloorHeight;
    float f_FloorBounce;
    float f_CeilingHeight;
    float f_CeilingBounce;
    float af_Angle[2];
    float af_AngularSpeed[2];
    float af_Angle2[2];
    float af_AngularSpeed2[2];
    float af_Angle3[2];
    float af_AngularSpeed3[2];
    float f_Rate;
    // Neighbouring phases share a colour, which joins them: birth blends the birth and main
    // colours, the main phase the main and end colours, and the fade the end and fade colours.
    uint32_t ul_MainColour;
    uint32_t ul_EndColour;
    uint32_t ul_BirthColour;
    uint32_t ul_FadeColour;
    // Columns times rows gives the number of frames, of which at most 128 are used; 4 by 4 gives
    // frames 0 to 15, counted along the rows.
    uint8_t uc_AtlasColumns;
    uint8_t uc_AtlasRows;
    uint8_t uc_FrameDuration; // 1/120 s
    // In each entry 1 means X, 2 means Y and other non-zero values Z. The pair counts when both
    // are non-zero and different: 1 and 3 stretch the sprite along X and Z, while 2 and 2 fall
    // back to the axis flags.
    uint8_t auc_AxisChoice[2];
    uint8_t auc_Pad[3];
    MATH_tdst_Matrix st_Reference;
    float af_Motion[5];
    float f_MotionFactor;
    MATH_tdst_Vector st_MotionVector;
    int32_t l_ImpactEvent;
    // Files before version 12 name the emitter's geometry, not an object.
    Ptr32<GOBJ_tdst_Object> pst_EmitterGeometry;
    uint32_t ul_FloorDeaths;
    // Bursts asked for by scripts.
    uint32_t ul_Triggers;
};

struct PRT_tdst_TriangleSlot
{
    float f_NormalOffset;
    uint16_t uw_Triangle;
    uint8_t uc_Element;
    uint8_t auc_Weight[3];
    uint16_t uw_Pad;
};

struct PRT_tdst_MatrixSlot
{
    int16_t aw_Local[3]; // local position x 32767
    uint8_t uc_Matrix;
    uint8_t auc_Pad[5];
};

struct PRT_tdst_Particle
{
    uint32_t ul_Flags;
    MATH_tdst_Vector st_Pos;
    union
    {
        // The three members share the same 12 bytes, so writing a triangle or matrix slot destroys
        // the speed. The flags word has to tell which one is held before it is read.
        MATH_tdst_Vector st_Speed;
        PRT_tdst_TriangleSlot st_Tri;
        PRT_tdst_MatrixSlot st_Attach;
    };
    uint32_t ul_Rotation; // bits 16-31 angle, bit 15 sign and 0-14 speed
    // Times f_Life this gives the life fraction of the current phase: 0.5 with a life of 0.5 gives
    // 0.25. Both must change together when the phase does.
    float f_InvLife;
    float f_Life;
    // A sprite reaches this far to either side of st_Pos, so with a unit axis a size of 2 draws a
    // quad 4 wide.
    float f_Size;
    float f_Size2;
};
// Flags 4, position 12, the shared union 12, rotation 4 and four floats 16 make 48 bytes. A larger
// union member would break this and the pool's size.
static_assert(sizeof(PRT_tdst_Particle) == 48);

// Set flag: the emitter's position at the last emission is known.
inline constexpr uint8_t PRT_C_Set_LastPosKnown = 0x1;

struct PRT_tdst_Set
{
    MATH_tdst_Matrix st_Matrix;
    uint32_t ul_Id;
    float f_EmitCarry;
    uint32_t ul_Budget;
    MATH_tdst_Matrix st_Local;
    Ptr32<LOA_tdst_Handle> pst_Emitter;
    uint8_t uc_Flags;
    uint8_t uc_Pad;
    // Drawing reads the entries from 0 up to this count without testing them, so live particles
    // must be kept packed at the front of dst_Particles.
    uint16_t uw_NbLive;
    Ptr32<PRT_tdst_Particle> dst_Particles;
    // Particle k owns words 2k and 2k + 1, its turns about X and Y. They go by index, so moving a
    // particle within its set means moving its pair too. Null leaves just the turn about Z.
    Ptr32<uint32_t> dul_Rotations; // two words a particle (flag 0x10000000)
    float f_UpdateCarry;
    MATH_tdst_Vector st_LastEmitPos;
};

struct PRT_tdst_Instance
{
    Ptr32<PRT_tdst_Set> dst_Sets;
    int32_t l_NbSets;
    uint32_t ul_NbPerSet;
    int32_t l_Capacity;
    uint32_t ul_Stamp; // -1 at creation
    // The draw callback compares this with the display's frame counter, so an object drawn twice
    // in one frame is stepped once.
    uint32_t ul_LastFrame;
};

// ---- type 11 ----------------------------------------------------------------
void PRT_RegisterType();
GOBJ_tdst_Object* PRT_Load(GOBJ_tdst_Object* header, LOA_tdst_Cursor* cursor, WOR_tdst_World* world, uint32_t version);
GOBJ_tdst_Object* PRT_Duplicate(GOBJ_tdst_Object* generator);
void PRT_Release(GOBJ_tdst_Object* generator);
void PRT_Draw(OBJ_tdst_GameObject* object);
void PRT_Reinit(GOBJ_tdst_Object* generator);
void PRT_Touch(PRT_tdst_Generator* generator, int32_t value);

// ---- instances and sets -------------------------------------------------------
PRT_tdst_Generator* PRT_GetGenerator(OBJ_tdst_GameObject* object);
// The instance a visual holds (null when none).
PRT_tdst_Instance* PRT_GetInstance(const VIS_tdst_Visual* visual);
PRT_tdst_Instance* PRT_CreateInstance(VIS_tdst_Visual* visual);
// Frees the visual's instance, its sets and their particles.
void PRT_FreeInstance(VIS_tdst_Visual* visual);
void PRT_SyncInstance(PRT_tdst_Generator* generator, PRT_tdst_Instance* instance);
void PRT_ResetInstance(PRT_tdst_Instance* instance);
int32_t PRT_AddParticleSet(PRT_tdst_Generator* generator, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                           const MATH_tdst_Vector* axisX, const MATH_tdst_Vector* axisY, const MATH_tdst_Vector* axisZ,
                           OBJ_tdst_GameObject* emitter);
void PRT_RemoveSet(PRT_tdst_Instance* instance, uint32_t id);
// PRT_Draw calls this last, once the drawing has finished with the sets it may remove.
void PRT_RemoveFinishedSets(PRT_tdst_Generator* generator, PRT_tdst_Instance* instance);
void PRT_SpawnParticle(PRT_tdst_Generator* generator, OBJ_tdst_GameObject* object, const MATH_tdst_Vector* position,
                       const MATH_tdst_Vector* axisX, const MATH_tdst_Vector* axisY, const MATH_tdst_Vector* axisZ,
                       uint32_t flags);
void PRT_SetVelocitiesTowardPoint(PRT_tdst_Generator* generator, PRT_tdst_Instance* instance,
                                  const MATH_tdst_Vector* point, float a, float b, float noise);
void PRT_SetReferenceMatrix(const MATH_tdst_Matrix* matrix, uint32_t index);
uint32_t PRT_GetNextSetId();
// Live particles of all the instance's sets.
uint32_t PRT_CountLive(const PRT_tdst_Instance* instance);

// ---- pool -------------------------------------------------------------------
extern PRT_tdst_Particle PRT_gast_Pool[PRT_C_PoolSize];
// 320 blocks at one bit a block fill ten words.
extern uint32_t PRT_gaul_UseMask[PRT_C_NbBlocks / 32];
void PRT_ClearPool();
PRT_tdst_Particle* PRT_AllocBlocks(uint32_t count);
void PRT_FreeBlocks(PRT_tdst_Particle* first, uint32_t count);

// ---- simulation and drawing -----------------------------------------------------
void PRT_Emit(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Instance* instance, float dt,
              int32_t burst, int32_t useDisplayPoints);
// The draw callback runs this before PRT_Emit, so new particles are not also moved in the frame of
// their birth. The two passes for modifiers below are meant to run the other way round.
void PRT_Update(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Instance* instance, float dt,
                int32_t useDisplayPoints);
void PRT_PlaceOnGeometry(PRT_tdst_Generator* generator, PRT_tdst_Instance* instance, int32_t useDisplayPoints);

// What the engine's modifiers call to drive a generator of another object:
// the visual's particle-set record made when missing and bound to the
// generator (null when it cannot be), its two per-frame steps (emission, then
// the update), and the placement matrix of the generator's next step.
PRT_tdst_Instance* PRT_InitSetRecord(VIS_tdst_Visual* visual, PRT_tdst_Generator* generator);
inline void PRT_UpdatePass1(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Instance* instance,
                            float dt, int32_t burst, int32_t useDisplayPoints)
{
    PRT_Emit(object, generator, instance, dt, burst, useDisplayPoints);
}
inline void PRT_UpdatePass2(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Instance* instance,
                            float dt, int32_t useDisplayPoints)
{
    PRT_Update(object, generator, instance, dt, useDisplayPoints);
}
inline void PRT_SetPlacement(const MATH_tdst_Matrix* matrix, uint32_t node)
{
    PRT_SetReferenceMatrix(matrix, node);
}
void PRT_DrawAsSprites(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Instance* instance);
// Borrows the particle object's visual, changing its instance colours and draw mask for the
// duration of the call and then putting them back.
void PRT_DrawAsObjects(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Instance* instance);
// The two sprite axes of a set (unscaled).
void PRT_SpriteAxes(const PRT_tdst_Generator* generator, const PRT_tdst_Set* set, MATH_tdst_Vector* axis1,
                    MATH_tdst_Vector* axis2);
