// The Global object's particles of a surface: the material byte names the
// footstep kind (bits 0-3, 1-5) and the weapon-hit kind (bits 4-7, 1-6),
// each with generators of its own in the Global's tables.
#include "AIfunctions_prt.h"
#include "AIlog.h"
#include "GameFlowManagers.h"
#include "GameFlowPrivate.h"
#include "SCRguard.h"

namespace
{
// The first four are the values of the type argument. The others are the highest kind in each half
// of the material byte and the hit kind that adds sparks. MaxFootstep is also the distance between
// the two halves of a two-generator table.
enum : int32_t
{
    Footstep = 0,
    WeaponHit = 1,
    Splash = 2,
    Dust = 3,
    MaxFootstep = 5,
    MaxWeaponHit = 6,
    SparkIndex = 4,
};
constexpr uint32_t SparkGenerator = 0x2e005836;

struct Axes
{
    MATH_tdst_Vector X, Y, Z;
};

// Oriented by the direction: D x up, D, up.
Axes Oriented(const MATH_tdst_Vector& d)
{
    // A direction of (1, 0, 0) gives X = (0, -1, 0), Y = (1, 0, 0) and Z = (0, 0, 1).
    return {{d.y, -d.x, 0.0f}, d, {0, 0, 1}};
}

// Ignores a null generator, so callers can pass an empty table entry without testing it.
void Add(OBJ_tdst_GameObject* generator, const MATH_tdst_Vector& at, Axes axes)
{
    if (!generator)
        return;
    MATH_tdst_Vector p = at;
    AI_OBJGeneratorAddElement(generator, &p, &axes.X, &axes.Y, &axes.Z, nullptr);
}

OBJ_tdst_GameObject* Generator(char* v, std::string_view table, uint32_t i)
{
    return AI_ActorCodeToObject(*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, SCR_Var(Global_Vars, table), i));
}
} // namespace

// Splits the material and adds elements to the matching generators at the point. A material of
// 0x43 has footstep kind 3 and hit kind 4: a weapon hit then uses entry 3 of the hit table plus
// the spark generator, while the other types use entry 2 of their tables. A kind of 0 produces
// nothing.
void fn_GenerateEnvironmentParticles(OBJ_tdst_GameObject* global, int32_t type, int32_t material,
                                     const MATH_tdst_Vector* point, const MATH_tdst_Vector* direction)
{
    SCR_tdst_ProcGuard g(global);
    char* v = g.Vars();
    if (!v || material == 0)
        return;
    const int32_t footstep = material & 0xf;
    const int32_t hit = (material >> 4) & 0xf;
    if (type < Footstep || type > Dust)
    {
        EmptyRoutine("Global->fn_GenerateFootStepParticles() : Invalid particle type.");
        return;
    }
    // Handled before the footstep check, so an invalid footstep half does not stop a weapon hit.
    if (type == WeaponHit)
    {
        if (hit > MaxWeaponHit)
        {
            EmptyRoutine("Global->fn_GenerateEnvironmentParticles : Invalid WeaponHit index set in material");
            return;
        }
        if (hit == 0)
            return;
        Add(Generator(v, "mo_HitGenerators", static_cast<uint32_t>(hit - 1)), *point, Oriented(*direction));
        if (hit == SparkIndex)
            Add(GF_pst_Object(SparkGenerator), *point, Oriented(*direction));
        return;
    }
    if (footstep > MaxFootstep)
    {
        EmptyRoutine("Global->fn_GenerateEnvironmentParticles : Invalid FootStep index set in material");
        return;
    }
    if (footstep == 0)
        return;
    const uint32_t i = static_cast<uint32_t>(footstep - 1);
    switch (type)
    {
    case Footstep: {
        // Footstep kind 5 is oriented by the direction like a hit. Kinds 1-4 use fixed X and Z
        // axes and take the direction as Y.
        const Axes axes = footstep == MaxFootstep ? Oriented(*direction) : Axes{{0, 1, 0}, *direction, {1, 0, 0}};
        // The second generator lies five entries after the first: kind 2 reads entries 1 and 6.
        for (uint32_t k = 0; k < 2; k++)
            Add(Generator(v, "mo_FootstepGenerators", i + MaxFootstep * k), *point, axes);
        break;
    }
    case Splash:
        // Uses fixed axes and a single generator; the direction has no effect here.
        Add(Generator(v, "mo_Kind2Generators", i), *point, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}});
        break;
    // Only Dust reaches this, as the range check above has turned away other values.
    default:
        for (uint32_t k = 0; k < 2; k++)
            Add(Generator(v, "mo_Kind3Generators", i + MaxFootstep * k), *point, Oriented(*direction));
        break;
    }
}
