// Private to the box's routines: its variables by name, the objects and
// numbers its routines share, and the steps more than one of them takes.
#pragma once

#include "BoxVars.h"
#include "Ptr32.h"

#define BOX_INT(v, name) (*SCR_pVar<int32_t>(v, BoxVar(name)))
#define BOX_FLOAT(v, name) (*SCR_pVar<float>(v, BoxVar(name)))
#define BOX_VEC(v, name) (*SCR_pVar<MATH_tdst_Vector>(v, BoxVar(name)))
#define BOX_OBJ(v, name, ...) (*SCR_pVar<Ptr32<OBJ_tdst_GameObject>>(v, BoxVar(name) __VA_OPT__(, ) __VA_ARGS__))

enum : uint32_t
{
    IO_C_BoxSharedDust = 0x870053f4,
    IO_C_BoxLandDebris = 0x33000d47,
    IO_C_BoxGlobal = 0x4e000254,
    IO_C_BoxHero = 0xcc000431,
};

enum : int32_t
{
    // Zones 0, 1 and 4: off while nothing moves the box.
    IO_C_BoxMovingZones = 19,
    // Bit of the particle generator's first flag word that stops emission.
    IO_C_GeneratorOff = 0x40000,
};

// Push and turn of one tipping step, per unit of frame time.
inline constexpr float IO_C_BoxPush = 0.08f;
inline constexpr float IO_C_BoxTurn = 1.7f;

// Dynamics off and the moving zones off; on again, with every zone.
void Box_Rest(OBJ_tdst_GameObject* box);
void Box_Wake(OBJ_tdst_GameObject* box);
// Both dust emitters stop.
void Box_StopDust(char* v);
// One tipping step; true when the box tips over an edge.
bool Box_Tips(OBJ_tdst_GameObject* box);
// No push, no hold, tipping, and the box answers collisions.
void Box_StartFall(OBJ_tdst_GameObject* box, char* v);
// Zero within the built-ins' tolerance.
bool Box_IsStill(const MATH_tdst_Vector& v);
