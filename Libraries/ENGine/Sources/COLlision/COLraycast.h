// Ray casts against the world: what the scripts ask when they need to know
// whether a segment is free and what it meets first, and the list of the
// collidable objects whose collision maps touch a sphere. The casts leave
// the last recorded hit in the world's ray-hit fields.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// The three words of the script object filter.
struct COL_tdst_RayFilter
{
    uint32_t ul_Kind;
    uint32_t ul_Mask;
    uint32_t ul_Exclusion;
};

// Which materials a collision-map cast leaves out: option 1 those sharing a
// bit with the material mask, option 2 those with flag 0x1000, option 3
// those with flag 0x200000.
struct COL_tdst_RayMaterialOptions
{
    int32_t b_Mask;
    int32_t b_Flag1000;
    int32_t b_Flag200000;
};

// The material options of the script cast kinds 1-5; all off for another.
COL_tdst_RayMaterialOptions COL_RayMaterialOptionsOfKind(uint32_t kind);

// The nearest object whose drawn geometry (or, for an animated object
// without a visual, primitive cobs) the ray meets within maxDistance; null
// otherwise. With freePath given it is 1 at the start; the first triangle in
// the way sets it to 0 and ends the cast with null, recording nothing. With
// skip set, objects of status 0x1000000 are left out.
OBJ_tdst_GameObject* COL_RayCastVisuals(WOR_tdst_World* world, const OBJ_tdst_GameObject* excluded,
                                        const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                        float maxDistance, const COL_tdst_RayFilter& filter, int32_t* freePath,
                                        int32_t skip);
// The same against the collision maps of the world's collidable objects.
// With skip set, objects of status 0x1000000 whose volume the ray crosses
// are listed in the world's passed-through objects and not tested.
OBJ_tdst_GameObject* COL_RayCastColMaps(WOR_tdst_World* world, const OBJ_tdst_GameObject* caller,
                                        const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                        float maxDistance, const COL_tdst_RayFilter& filter, int32_t* freePath,
                                        int32_t skip, const COL_tdst_RayMaterialOptions& options);
// The same against the objects of the caller's overlap list; the filter
// mask counts as 16 bits, and a caller without detection zones filters
// materials with the default mask.
OBJ_tdst_GameObject* COL_RayCastColMapsNear(WOR_tdst_World* world, const OBJ_tdst_GameObject* caller,
                                            const MATH_tdst_Vector* origin, const MATH_tdst_Vector* direction,
                                            float maxDistance, const COL_tdst_RayFilter& filter,
                                            uint16_t defaultMaterialMask, const OBJ_tdst_GameObject* excluded,
                                            int32_t* freePath, int32_t skip,
                                            const COL_tdst_RayMaterialOptions& options);

// COL_CollectObjectsNearColMaps option bits.
enum : uint32_t
{
    COL_C_Near_SkipPassThrough = 0x1,
    COL_C_Near_MaterialMask = 0x2,
    COL_C_Near_NoFlag1000 = 0x4,
    COL_C_Near_NoFlag200000 = 0x8,
};
// Writes an entry for every cob or mesh triangle of the world's collidable
// objects that touches the sphere, up to capacity; returns how many touch,
// which may be more than were written.
uint32_t COL_CollectObjectsNearColMaps(WOR_tdst_World* world, const OBJ_tdst_GameObject* caller,
                                       const MATH_tdst_Vector* centre, float radius, const COL_tdst_RayFilter& filter,
                                       uint32_t options, OBJ_tdst_GameObject** out, uint32_t capacity);
// 1 when the sphere touches the object's bounding volume.
int32_t COL_SphereTouchesVolume(const MATH_tdst_Vector* centre, float radius, const OBJ_tdst_GameObject* object);
