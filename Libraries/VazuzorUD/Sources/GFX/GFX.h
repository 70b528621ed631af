// Graphic effects: small self-drawing visuals that scripts create at run time
// in the three effect lists of a world.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;
struct GOBJ_tdst_Object;
struct WOR_tdst_World;

struct GFX_tdst_Effect
{
    int8_t c_Type;
    uint8_t uc_Pad;
    uint16_t uw_Flags;
    uint16_t uw_Id;
    uint16_t uw_Pad;
    Ptr32<void> p_Data;
    Ptr32<GOBJ_tdst_Object> pst_Material;
    Ptr32<OBJ_tdst_GameObject> pst_Owner;
    Ptr32<GFX_tdst_Effect> pst_Next;
    float f_Life;
};

typedef Ptr32<GFX_tdst_Effect> GFX_tdst_List;

// Effect flag bits.
inline constexpr uint16_t GFX_C_Drawn = 0x0001;
inline constexpr uint16_t GFX_C_Blend2 = 0x0002;
inline constexpr uint16_t GFX_C_Blend4 = 0x0004;
inline constexpr uint16_t GFX_C_RemoveWhenFinished = 0x0008;
inline constexpr uint16_t GFX_C_Finished = 0x0080;
inline constexpr uint16_t GFX_C_OwnerRelative = 0x0100;
inline constexpr uint16_t GFX_C_ScreenPlaced = 0x0200;

// A parameter's identifier: type x 1000, then + n for floats, + 100 + n for
// integers, + 200 + n for vectors and + 300 + n for game objects (kind 0-3).
inline constexpr int32_t GFX_ParamId(int32_t type, int32_t kind, int32_t n)
{
    return type * 1000 + kind * 100 + n;
}

// The effect types.
enum : int8_t
{
    GFX_C_Beam = 1,
    GFX_C_Lightning = 2,
    GFX_C_Unused3 = 3,
    GFX_C_Glow = 4,
    GFX_C_Flare = 5,
    GFX_C_Puff = 6,
    GFX_C_Grid = 7,
    GFX_C_MotionStreak = 8,
    GFX_C_Sparks = 9,
    GFX_C_Streaks = 10,
    GFX_C_Flash = 11,
    GFX_C_Ribbon = 12,
    GFX_C_Emitter = 13,
    GFX_C_Frame = 14,
    GFX_C_Wipe = 15,
    GFX_C_Map = 16,
    GFX_C_ObjectDisplay = 17,
    GFX_C_Rays = 18,
    GFX_C_TextBurst = 19,
    GFX_C_Rings = 20,
    GFX_C_Shaft = 21,
    GFX_C_Debris = 22,
    GFX_C_Panel = 23,
    GFX_C_Overlay = 24,
    GFX_C_Fade = 25,
    GFX_C_Sequencer = 26,
    GFX_C_NbTypes = 27,
};

// The life a new effect starts with (bits 0x7F7FFFF8).
inline constexpr float GFX_C_EndlessLife = 3.4028220e38f;

// Identifier counters of the dynamic and the high list.
extern uint16_t GFX_guw_NextDynamicId;
extern uint16_t GFX_guw_NextHighId;
// The effect last looked up, created or drawn.
extern GFX_tdst_Effect* GFX_gpst_CurrentEffect;
// The one object every effect draws through, and its geometry.
extern OBJ_tdst_GameObject* GFX_gpst_SharedObject;
extern GOBJ_tdst_Object* GFX_gpst_SharedGeometry;

uint16_t GFX_InitialFlags(int32_t type);

// Creation and removal. The counters of the dynamic and high lists pass the
// ranges callers look up by (1024 creations take the dynamic counter to 2048)
// and wrap at 65536 back to their base; an identifier still held by an effect
// of the list is skipped, so identifiers never collide within a list.
int32_t GFX_Create(GFX_tdst_List* list, int32_t type, int32_t id, OBJ_tdst_GameObject* owner);
int32_t GFX_CreateDynamic(GFX_tdst_List* list, int32_t type, OBJ_tdst_GameObject* owner);
int32_t GFX_CreateDynamicHigh(GFX_tdst_List* list, int32_t type, OBJ_tdst_GameObject* owner);
void GFX_Destroy(GFX_tdst_Effect* effect);
// Non-null when an effect was removed (its former address: it is freed).
GFX_tdst_Effect* GFX_RemoveById(GFX_tdst_List* list, int32_t id);
// A fading glow only starts dying (1); any other effect is removed (0).
int32_t GFX_Delete(GFX_tdst_List* list, GFX_tdst_Effect* effect);
// Reset kind 20 keeps the effects whose owner exists and is not excluded until reset.
void GFX_ClearList(GFX_tdst_List* list, int32_t code);
// Destroys the effects of the owner: an object that leaves the world must
// not leave effects drawing through it.
void GFX_RemoveOwned(GFX_tdst_List* list, const OBJ_tdst_GameObject* owner);

// Lookup and flags.
GFX_tdst_Effect* GFX_FindById(GFX_tdst_List* list, int32_t id);
GFX_tdst_Effect* GFX_Select(GFX_tdst_List* list, int32_t id);
GFX_tdst_Effect* GFX_SetFlagBit(GFX_tdst_List* list, int32_t id, int32_t bit, int32_t on);
void GFX_SetMaterial(GFX_tdst_List* list, int32_t id, GOBJ_tdst_Object* material);

// Parameters by identifier.
float GFX_GetFloatParam(GFX_tdst_List* list, int32_t id, int32_t param);
void GFX_SetFloatParam(GFX_tdst_List* list, int32_t id, int32_t param, float value);
int32_t GFX_GetIntParam(GFX_tdst_List* list, int32_t id, int32_t param);
void GFX_SetIntParam(GFX_tdst_List* list, int32_t id, int32_t param, int32_t value);
MATH_tdst_Vector* GFX_GetVectorParam(GFX_tdst_List* list, int32_t id, int32_t param);
void GFX_SetVectorParam(GFX_tdst_List* list, int32_t id, int32_t param, const MATH_tdst_Vector* value);
void GFX_SetObjectParam(GFX_tdst_List* list, int32_t id, int32_t param, OBJ_tdst_GameObject* object);
int32_t GFX_QueryStub(int32_t a, int32_t b, int32_t c, int32_t d);

// Drawing: mode 0 world pass, 1 screen pass, 2 second world pass.
void GFX_RenderList(GFX_tdst_List* list, int32_t mode);
void GFX_EndFrameList(GFX_tdst_List* list);
// A world's list of a pass: 0 the dynamic list, 1 the fixed list, 2 the high list.
void GFX_DrawEffectList(WOR_tdst_World* world, int32_t pass);

// The shared dynamic geometry.
void GFX_ReserveSharedGeometry(int32_t vertices, int32_t uvs, int32_t elements, int32_t triangles, int32_t colours);
void GFX_ReserveMesh(int32_t vertices, int32_t uvs, int32_t triangles, int32_t colours);
void GFX_ReserveElementTriangles(int32_t element, int32_t triangles);
void GFX_ReleaseSharedObject();

// The objects a map (type 16) tracks, by mode: 0 sets the first (the map's
// centre), 1 appends while fewer than 16 are held, -1 removes the object's
// entry (the last entry takes its place).
void GFX_MapTrack(GFX_tdst_List* list, int32_t id, OBJ_tdst_GameObject* object, int32_t mode, int32_t value);
// The key table of a map is its table of tracked objects.
inline void GFX_EditKeyTable(GFX_tdst_List* list, int32_t id, OBJ_tdst_GameObject* key, int32_t mode, int32_t value)
{
    GFX_MapTrack(list, id, key, mode, value);
}
// Every map of the list rebuilds its palette at its next draw.
void GFX_InvalidateMapPalettes(GFX_tdst_List* list);

// Four particle emitters in the current world's dynamic list.
void GFX_CreateExplosion(float scale, float size, const MATH_tdst_Vector* position, OBJ_tdst_GameObject* owner,
                         GOBJ_tdst_Object* material);
// The same preset without its smoke: three emitters.
void GFX_SpawnBurst(float scale, float size, const MATH_tdst_Vector* position, OBJ_tdst_GameObject* owner,
                    GOBJ_tdst_Object* material);

// Vector helpers shared with collision, camera and enemy code.
void VEC_SetLength(MATH_tdst_Vector* dst, const MATH_tdst_Vector* src, float length);
bool VEC_IsNull(const MATH_tdst_Vector* v);
