// Particle-generator built-ins: particle sets added and removed, particles
// emitted and bursts triggered, the generator's flags, parameters, emitter
// and value words, a private copy of it, and particles pushed from a point.
#include "AIfunctions.h"
#include "AIfunctions_eval.h"
#include "AIfunctions_list.h"
#include "AIfunctions_prt.h"

#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PRT/PRT.h"
#include "VISstruct.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr int32_t c_FloatParams = 31;
// FloatParam indexes from f_Offset across separate fields, so the second angular speed must be
// exactly parameter 30. A field inserted between them stops the build instead of shifting the
// numbers.
static_assert(offsetof(PRT_tdst_Generator, af_AngularSpeed) + 2 * sizeof(float) ==
                  offsetof(PRT_tdst_Generator, f_Offset) + c_FloatParams * sizeof(float),
              "the 31 parameters follow each other");

PRT_tdst_Generator* GeneratorOf(OBJ_tdst_GameObject* o)
{
    return o ? PRT_GetGenerator(o) : nullptr;
}

// Anything that changes the generator makes it run again.
PRT_tdst_Generator* Changing(OBJ_tdst_GameObject* o)
{
    PRT_tdst_Generator* g = GeneratorOf(o);
    // The idle flag is touched only when there is a generator, so callers can use the result as
    // their only test.
    if (g)
        o->uc_ControlFlags &= static_cast<uint8_t>(~OBJ_C_ControlFlag_GeneratorIdle);
    return g;
}

float* FloatParam(PRT_tdst_Generator* g, int32_t n)
{
    // Null outside 0-30; the setter relies on this to move on to the parameters stored elsewhere.
    return n >= 0 && n < c_FloatParams ? &g->f_Offset + n : nullptr;
}

int32_t Converted(float v)
{
    // The cast is undefined for values that don't fit, so these give 0, as does NaN, which fails
    // the comparison. Others lose their fraction: -5.7 becomes -5.
    return std::fabs(v) < 2147483648.0f ? static_cast<int32_t>(v) : 0;
}

void AI_OBJGeneratorRemoveElement(OBJ_tdst_GameObject* o, int32_t id)
{
    // Works from the visual alone and leaves the idle flag as it is.
    if (const VIS_tdst_Visual* v = o ? OBJ_pst_GetVisual(o) : nullptr)
        PRT_RemoveSet(PRT_GetInstance(v), static_cast<uint32_t>(id));
}

int32_t AI_OBJGeneratorNextId()
{
    return static_cast<int32_t>(PRT_GetNextSetId());
}

float AI_OBJGeneratorGetParam(OBJ_tdst_GameObject* o, int32_t n)
{
    PRT_tdst_Generator* g = GeneratorOf(o);
    // Only 0-30 can be read back: 31-34, which the setter accepts, give 0. Reading does not wake
    // the generator.
    const float* p = g ? FloatParam(g, n) : nullptr;
    return p ? *p : 0.0f;
}

// Speeds away from (or towards) the point, weaker with the distance, with
// an optional random part.
void AI_OBJGeneratorSetRadialSpeed(OBJ_tdst_GameObject* o, MATH_tdst_Vector* point, float strength, float falloff,
                                   float randomness)
{
    PRT_tdst_Generator* g = GeneratorOf(o);
    const VIS_tdst_Visual* v = g ? OBJ_pst_GetVisual(o) : nullptr;
    if (v)
        PRT_SetVelocitiesTowardPoint(g, PRT_GetInstance(v), point, strength, falloff, randomness);
}

bool IsUnit(const MATH_tdst_Vector& v, float x, float y, float z)
{
    // The comparison is exact, so an axis off by a rounding error counts as turned.
    return v.x == x && v.y == y && v.z == z;
}
} // namespace

int32_t AI_OBJGeneratorAddElement(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                                  MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ, OBJ_tdst_GameObject* link)
{
    PRT_tdst_Generator* g = GeneratorOf(o);
    return g ? PRT_AddParticleSet(g, o, position, axisX, axisY, axisZ, link) : 0;
}

void AI_OBJGeneratorEmit(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                         MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ, int32_t mode)
{
    if (PRT_tdst_Generator* g = Changing(o))
        PRT_SpawnParticle(g, o, position, axisX, axisY, axisZ, static_cast<uint32_t>(mode));
}

void AI_OBJGeneratorTrigger(OBJ_tdst_GameObject* o, int32_t burst)
{
    PRT_tdst_Generator* g = Changing(o);
    if (!g)
        return;
    // The trigger is counted even when no burst follows, either because burst is -1 or because the
    // visual has no instance.
    g->ul_Triggers++;
    PRT_tdst_Instance* in = PRT_GetInstance(OBJ_pst_GetVisual(o));
    if (burst != -1 && in)
        PRT_Emit(o, g, in, 0.0f, burst, 0);
}

void AI_OBJGeneratorSetFlags(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    // Clear wins over set: flags 1 with set 6 and clear 2 become 7, then 5.
    if (PRT_tdst_Generator* g = Changing(o))
        g->ul_Flags = (g->ul_Flags | static_cast<uint32_t>(set)) & ~static_cast<uint32_t>(clear);
}

void AI_OBJGeneratorSetFlags2(OBJ_tdst_GameObject* o, int32_t set, int32_t clear)
{
    if (PRT_tdst_Generator* g = Changing(o))
        g->ul_Flags2 = (g->ul_Flags2 | static_cast<uint32_t>(set)) & ~static_cast<uint32_t>(clear);
}

int32_t AI_OBJGeneratorGetFlags(OBJ_tdst_GameObject* o)
{
    const PRT_tdst_Generator* g = GeneratorOf(o);
    return g ? static_cast<int32_t>(g->ul_Flags) : 0;
}

void AI_OBJGeneratorSetParam(OBJ_tdst_GameObject* o, int32_t n, float value)
{
    PRT_tdst_Generator* g = GeneratorOf(o);
    // Checked before Changing, so a bad number does not wake the generator. It also leaves only 33
    // and 34 for the last branch below.
    if (!g || n < 0 || n > 34)
        return;
    Changing(o);
    // The whole-number parameters go through Converted. The frame duration then keeps its low
    // byte, so 300 is stored as 44; a colour of -1 becomes 0xFFFFFFFF.
    if (float* p = FloatParam(g, n))
        *p = value;
    else if (n == 31)
        g->f_Rate = value;
    else if (n == 32)
        g->uc_FrameDuration = static_cast<uint8_t>(Converted(value));
    else
        (n == 33 ? g->ul_MainColour : g->ul_EndColour) = static_cast<uint32_t>(Converted(value));
}

void AI_OBJGeneratorSetEmitterObject(OBJ_tdst_GameObject* o, OBJ_tdst_GameObject* emitter)
{
    PRT_tdst_Generator* g = Changing(o);
    if (!g)
        return;
    g->pst_Emitter = emitter;
    // The matrix is copied as it stands at this moment. Without an emitter, or with one that has
    // no matrices, the previous reference matrix stays.
    if (emitter && emitter->pst_Matrices)
        g->st_Reference = *OBJ_pst_GetGlobalMatrix(emitter);
}

void AI_OBJGeneratorSetEmitter(OBJ_tdst_GameObject* o, int32_t field, OBJ_tdst_GameObject* value)
{
    // Field 0 takes the longer way because the reference matrix has to be set along with the
    // object. Other unknown numbers never reach Changing.
    if (field == 0)
        AI_OBJGeneratorSetEmitterObject(o, value);
    else if (field == 1 || field == 2)
        if (PRT_tdst_Generator* g = Changing(o))
            (field == 1 ? g->pst_ParticleObject : g->pst_Target) = value;
}

void AI_OBJGeneratorSetEmitterMatrix(OBJ_tdst_GameObject* o, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                                     MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ)
{
    PRT_tdst_Generator* g = Changing(o);
    if (!g)
        return;
    // The flags tell which parts differ from identity: unit axes with position (0, 0, 5) give
    // translation alone. All four vectors are read, so none may be null.
    const bool turned = !IsUnit(*axisX, 1, 0, 0) || !IsUnit(*axisY, 0, 1, 0) || !IsUnit(*axisZ, 0, 0, 1);
    const bool moved = !IsUnit(*position, 0, 0, 0);
    const MATH_tdst_Vector unit = {1.0f, 1.0f, 1.0f};
    MATH_MakeMatrix(&g->st_Reference, axisX, axisY, axisZ, position, &unit,
                    (turned ? MATH_Cul_Rotation : 0u) | (moved ? MATH_Cul_Translation : 0u));
}

void AI_OBJGeneratorClone(OBJ_tdst_GameObject* o)
{
    PRT_tdst_Generator* g = Changing(o);
    if (!g)
        return;
    // The copy is held before the old generator is released, so a failed duplication leaves the
    // visual as it was.
    GOBJ_tdst_Object* copy = GOBJ_AddRef(PRT_Duplicate(&g->st_Header));
    if (!copy)
        return;
    VIS_tdst_Visual* v = OBJ_pst_GetVisual(o);
    // Gives up the visual's hold on the old generator; g must not be used after this.
    GOBJ_Release(&g->st_Header);
    v->pst_Object = copy;
}

void AI_OBJGeneratorPlaceOnGeometry(OBJ_tdst_GameObject* o)
{
    PRT_tdst_Generator* g = Changing(o);
    if (!g)
        return;
    PRT_PlaceOnGeometry(g, PRT_GetInstance(OBJ_pst_GetVisual(o)), 0);
    g->ul_Flags |= PRT_C_SpecialMotion;
}

void AI_OBJGeneratorSetValue(OBJ_tdst_GameObject* o, int32_t which, uint32_t value)
{
    // The range is tested first, so another number neither writes past the three words nor wakes
    // the generator.
    PRT_tdst_Generator* g = which >= 0 && which <= 2 ? Changing(o) : nullptr;
    // Copies the bits without converting them: 0x3F800000 arrives as the float 1.0, not as
    // 1065353216.
    if (g)
        std::memcpy(&g->af_Motion[which], &value, 4);
}

AI_FUNCTIONS_PRT(AI_DEFINE_EVALUATOR, AI_NO_ROW)
