// What only the particle code shares (private).
#pragma once

#include <cstdint>

#include "Math/MATHfloat.h"
#include "Math/MATHvector.h"
#include "PRT.h"

struct GEO_tdst_Object;

// Zeroed main-heap block; raises the memory exception when none is left.
void* PRT_p_AllocZero(uint32_t size);
void PRT_Free(void* p);

// a + (b - a) x r / 32767, r from the runtime's 15-bit generator.
inline float PRT_Rand(float a, float b)
{
    return MTH_RandRange(a, b);
}
inline float PRT_Rand01()
{
    return MTH_RandRange(0.0f, 1.0f);
}

// The instance the object's visual holds (made when missing), brought up to
// date with the generator; null when the object shows no generator.
PRT_tdst_Instance* PRT_ObjectInstance(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator);

// The reference matrix and index that attached particles take.
extern MATH_tdst_Matrix PRT_gst_Reference;
extern uint32_t PRT_gul_ReferenceIndex;

// Gives a new or spawned particle its phase, life and sizes.
void PRT_StartLife(const PRT_tdst_Generator* generator, PRT_tdst_Particle* particle);
// A new life from a range pair; 1/life (0 for a life of 0).
void PRT_SetLife(PRT_tdst_Particle* particle, const float* range);
// Ensures the set has its blocks and rotation words; false when the pool is full.
bool PRT_EnsureBlocks(const PRT_tdst_Generator* generator, const PRT_tdst_Instance* instance, PRT_tdst_Set* set);
// Gives back the set's blocks and rotation words.
void PRT_FreeSetParticles(const PRT_tdst_Instance* instance, PRT_tdst_Set* set);

// The geometry an emitter shows: the emitter object's, else the generator's
// own emitter geometry; null when none.
GEO_tdst_Object* PRT_EmitterGeometry(const PRT_tdst_Generator* generator, OBJ_tdst_GameObject** emitter);
// Its points, or the display's current ones when asked and that geometry is
// the one being drawn.
const MATH_tdst_Vector* PRT_GeometryPoints(const GEO_tdst_Object* geometry, int32_t useDisplayPoints);

// A burst of the sub-generator at a point (the phase-end or death feed).
void PRT_FeedSubGenerator(PRT_tdst_Generator* generator, OBJ_tdst_GameObject* sub, uint32_t count,
                          const MATH_tdst_Vector* at);

// Rotation words: angle x 65536 / 2 pi in bits 16-31 (low 6 bits 0), speed
// as sign and magnitude in bits 0-15.
uint32_t PRT_PackRotation(float angle, float speed);
uint32_t PRT_TurnRotation(uint32_t word);

// One update of a special-motion particle.
void PRT_MoveSpecial(OBJ_tdst_GameObject* object, PRT_tdst_Generator* generator, PRT_tdst_Particle* particle, float dt,
                     float frameTime);
// Places one attached or triangle particle; false when it has no place.
void PRT_PlaceParticle(PRT_tdst_Generator* generator, PRT_tdst_Particle* particle, int32_t useDisplayPoints);

inline constexpr float PRT_C_Pi = 3.14159265f;

// The set-id counter: from 2, back to 2 when it reaches 0x8000000.
extern uint32_t PRT_gul_NextSetId;
