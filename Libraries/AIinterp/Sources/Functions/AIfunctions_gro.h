// The direct forms of the visual, material-layer and colour built-ins.
// A material argument with a top byte is a resource key (the material
// loaded under it, none when not loaded); a small one names the target's
// visual material, a multi-material's sub-material by the number modulo
// the count. Without a material or layer the setters do nothing and the
// readers give 0.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct GOBJ_tdst_Object;
struct MTL_tdst_Layer;

// The target's visual gets a private deep copy of its material.
void AI_GROCloneMaterial(OBJ_tdst_GameObject* object);
// The target's visual takes the source visual's material.
void AI_GROShareMaterial(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* source);
void AI_GROSetMaterialColor(OBJ_tdst_GameObject* object, int32_t colour, int32_t material);
// Clears (on) or sets (off) the layer's disabled bit.
void AI_GROEnableMaterialLayer(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t on);
// The layer's mode is the top 5 bits of the byte.
void AI_GROSetLayerMode(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t mode);
void AI_GROSetLayerValue(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t value);
// c0 in the low byte to c3 in the high byte.
int32_t AI_GROPackColor(int32_t c0, int32_t c1, int32_t c2, int32_t c3);

// Layer n of sub-material sub of the material the argument names (sub -1:
// the one the argument chose); shared with the graphic-effect built-ins.
MTL_tdst_Layer* AI_GROMaterialLayer(OBJ_tdst_GameObject* object, int32_t material, int32_t layer, int32_t sub = -1);
// The graphic object a resource key names when it is loaded and is a
// graphic object; none otherwise.
GOBJ_tdst_Object* AI_GROLoadedGraphicObject(uint32_t key);
