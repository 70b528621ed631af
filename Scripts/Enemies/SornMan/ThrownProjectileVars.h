// The thrown projectile model's variables, and the messages it takes.
#pragma once

#include "AIstruct.h"
#include "SCRvars.h"

#include <cstdint>
#include <string_view>

// Lays out, at compile time, the variable block of a thrown projectile: each row gives a name, a
// byte offset and a type, and some rows add an element count and a second name. The rows are not
// in offset order, and gaps such as bytes 120 to 123 belong to no row. Projectile_Var picks a row
// by name so that callers need no offsets of their own, and the constants below give the message
// kinds and numbers that go with the model.
inline constexpr SCR_tdst_Var Projectile_Vars[] = {
    {"mo_Owner", 0, SCR_C_Object},
    {"mt_LaunchTime", 4, SCR_C_Float},
    {"mi_LaunchFlags", 8, SCR_C_Int, 1, 0, 0, "mi_LaunchParam"},
    {"mv_ControlPoint", 12, SCR_C_Vector},
    {"mf_FlightLength", 24, SCR_C_Float, 1, 0, 0, "mf_LaunchDistance"},
    {"mf_Travelled", 28, SCR_C_Float},
    {"mv_StartPos", 32, SCR_C_Vector},
    {"mi_ThrownByFighter", 44, SCR_C_Int, 1, 0, 0, "mb_Launched"},
    {"mt_Recalled", 48, SCR_C_Float, 1, 0, 0, "mf_ImpactTime"},
    {"mv_TargetPoint", 52, SCR_C_Vector},
    {"mf_Speed", 64, SCR_C_Float},
    {"mv_TargetLocal", 68, SCR_C_Vector},
    {"mv_LastPos", 80, SCR_C_Vector},
    {"mo_Thrower", 92, SCR_C_Object},
    {"mi_ShapeBones", 104, SCR_C_Int, 2, 0, 0, "mi_PartBones"},
    {"mf_GravityAfter", 112, SCR_C_Float},
    {"mf_Damage", 116, SCR_C_Float},
    {"mi_ParticleBones", 124, SCR_C_Int, 2, 0, 0, "mi_EmitterBones"},
    {"mf_MaxTravel", 132, SCR_C_Float},
    {"mf_ScatterMin", 136, SCR_C_Float},
    {"mf_FlightTime", 140, SCR_C_Float},
    {"mf_ScatterMax", 144, SCR_C_Float},
    {"mi_Trails", 148, SCR_C_Int, 1, 0, 0, "mb_Trails"},
    {"mi_SoundGroup", 152, SCR_C_Int, 1, 0, 0, "mi_Sound2Group"},
    {"mf_Gravity", 156, SCR_C_Float},
    {"mv_OwnerOffset", 160, SCR_C_Vector},
    {"mi_FlightMode", 176, SCR_C_Int, 1, 0, 0, "mi_ThrowMode"},
    {"mf_StraightSpeed", 180, SCR_C_Float},
    {"mi_EndStateB", 184, SCR_C_Int, 1, 0, 0, "mb_ImpactShake"},
    {"mi_LaunchSound", 188, SCR_C_Int},
    {"mo_LaunchGenerator", 196, SCR_C_Object},
    {"mo_ImpactGenerator", 96, SCR_C_Object},
    {"mk_ImpactSound", 172, SCR_C_Int},
    {"mb_CameraShake", 192, SCR_C_Int},
    {"mk_ImpactSound2", 200, SCR_C_Int},
};
// Stops the build if two rows share bytes. A vector takes 12 bytes, so mv_ControlPoint at 12 ends
// just where mf_FlightLength starts at 24.
static_assert(!SCR_b_VarsOverlap(Projectile_Vars));

// Being consteval, the lookup costs nothing at run time, but the name must be a compile-time
// constant.
consteval const SCR_tdst_Var& Projectile_Var(std::string_view name)
{
    return SCR_Var(Projectile_Vars, name);
}

// Launches (type 2, sender the thrower), the owner, the end and the recall.
inline constexpr AI_tdst_MessageKind Projectile_C_Msg_Straight{2, 500};
// The three launches share type 2, so the id has to be compared as well.
inline constexpr AI_tdst_MessageKind Projectile_C_Msg_Ballistic{2, 501};
inline constexpr AI_tdst_MessageKind Projectile_C_Msg_Curve{2, 502};
// A bare number, not a type and id pair like its neighbours.
inline constexpr int32_t Projectile_C_OwnerType = 110;
inline constexpr AI_tdst_MessageKind Projectile_C_Msg_End{7, 5};
inline constexpr AI_tdst_MessageKind Projectile_C_Msg_Recall{7, 7};
// The hurt id of its blow: kind 4, sub-kind 1, direction 5, second value 1,
// attack value 7, block type 2.
inline constexpr int32_t Projectile_C_HurtId = 0x2ED014;
// A curve aims at least this far.
inline constexpr float Projectile_C_MinCurveLength = 10.0f;
