// The animation record of a game object and what the object code asks of it.
#pragma once

struct ANI_tdst_Anim;
struct MATH_tdst_Vector;
struct OBJ_tdst_GameObject;

ANI_tdst_Anim* ANI_Create();
void ANI_InitSecondaryPlayer(ANI_tdst_Anim* anim);
void ANI_ClearSecondaryPlayer(ANI_tdst_Anim* anim);
// Switches the four players between 1 and 8 blend channels.
void ANI_SetChannelBlocks(ANI_tdst_Anim* anim, int eightChannels);
void ANI_Free(ANI_tdst_Anim* anim);
void ANI_CopyAnimation(OBJ_tdst_GameObject* copy, const OBJ_tdst_GameObject* source);
// Puts the animation references of the object into world space.
void ANI_ReferencesToWorld(OBJ_tdst_GameObject* object);
// The members of the skeleton group in use; returns their count.
unsigned ANI_GetSkeletonMembers(const OBJ_tdst_GameObject* object, OBJ_tdst_GameObject*** members);
// Moves the animation references (extra matrix, blend references; bit 1 and
// bit 2) by a vector in the father's axes, after dynamics moved the object.
void ANI_ShiftReferences(OBJ_tdst_GameObject* object, const MATH_tdst_Vector* shift, int bits);
