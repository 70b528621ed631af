// The messages the hero receives: their types, the hurt id layout and the
// values the processors share.
#pragma once

#include <cstdint>

enum : int32_t
{
    Hero_C_HurtType = 1,
    Hero_C_EventType = 2,
    Hero_C_SequenceType = 7,
    // The order to step away from a spot, to the hero or the companion.
    Hero_C_MoveAwayType = 9345,
    Hero_C_MoveAwayId = 6235,
    // Hurt kinds, bits 0-3 of a hurt id.
    Hero_C_HurtTrap = 1,
    Hero_C_HurtMelee = 4,
    Hero_C_HurtIgnored = 5,
    Hero_C_HurtMeleeB = 6,
    // An action started with this bit restarts even when it plays already.
    Hero_C_ForcedRestart = static_cast<int32_t>(0x80000000u),
    // Zones 0, 1 and 4 of the hero's zone set.
    Hero_C_BlendZoneMask = 0x13,
};

enum : uint32_t
{
    Hero_C_CameraManager = 0xcc000403,
};

// The damage of a trap that crushes the hero, dead or alive.
inline constexpr float Hero_f_CrushDamage = 2000.0f;

// Kind (bits 0-3) and sub-kind (bits 4-7: the trap type of a trap) of a hurt id.
constexpr int32_t Hero_i_HurtKind(int32_t id)
{
    return id & 0xf;
}
constexpr int32_t Hero_i_HurtSubKind(int32_t id)
{
    return (id >> 4) & 0xf;
}
