// Skeletons, bones, shape tables and groups.
#pragma once

#include <cstdint>

struct GRP_tdst_Group;
struct OBJ_tdst_GameObject;
struct ANI_tdst_BoneVisuals;
struct ANI_tdst_Anim;
struct WOR_tdst_World;

inline constexpr uint8_t ANI_C_NoBone = 0xFF;
// Visual choices of a shape table.
inline constexpr uint8_t ANI_C_Choice_None = 0xFF;
inline constexpr uint8_t ANI_C_Choice_Own = 0xFE;
inline constexpr uint8_t ANI_C_Choice_Hidden = 0xFD;

void GRP_AddMember(GRP_tdst_Group* group, OBJ_tdst_GameObject* object);
// The entry at that position, free entries counted; null past the end.
OBJ_tdst_GameObject* GRP_GetMember(const GRP_tdst_Group* group, uint32_t number);
uint32_t GRP_MemberCount(const GRP_tdst_Group* group);
void GRP_RelinkCopies(const GRP_tdst_Group* model, const GRP_tdst_Group* copy);
// 1 and 2 (the main actors) map to themselves, a member of the model to the
// copy's entry at its position, anything else to null.
OBJ_tdst_GameObject* GRP_MapMember(const GRP_tdst_Group* model, const GRP_tdst_Group* copy,
                                   OBJ_tdst_GameObject* object);
void GRP_ObjDetachGroup(OBJ_tdst_GameObject* object, int32_t report);
void GRP_ObjSetGroup(OBJ_tdst_GameObject* object, GRP_tdst_Group* group);

void ANI_ShareSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
void ANI_UnshareSkeleton(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* other);
OBJ_tdst_GameObject* ANI_GetSkeletonOwner(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* ANI_GetBoneById(const OBJ_tdst_GameObject* object, uint8_t id);
uint8_t ANI_GetBoneIndexById(const OBJ_tdst_GameObject* object, uint8_t id);
// Null means the default shape.
void ANI_SetShape(OBJ_tdst_GameObject* object, ANI_tdst_BoneVisuals* shape);
void ANI_UpdateGeometryFlag(OBJ_tdst_GameObject* object);
void ANI_ReferencesChangeFather(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* previousFather);

// Gives an object the source's skeleton (its own copies of the bones), shape
// and the first pose of one of its kit's actions (-1: no pose).
void ANI_CopySkeletonPose(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source, uint32_t action);
// After a world merge: the bone visuals the object file saved replace the
// bones' own where they show the same graphic object and material.
void ANI_RestoreBoneVisuals(ANI_tdst_Anim* anim);
