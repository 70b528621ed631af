// The direct forms of the modifier built-ins. Rope built-ins take the
// hanging object (the rope is found on its initial father); the others take
// the object whose modifiers they act on first. Objects without the records
// or the modifier give 0 and are left alone.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Ropes.
void AI_MDFRopeInitSwing(OBJ_tdst_GameObject* object, int32_t direction, float accelTime, float startFactor,
                         float period);
float AI_MDFRopeGetAmplitude(OBJ_tdst_GameObject* object);
float AI_MDFRopeGetSwingRatio(OBJ_tdst_GameObject* object);
float AI_MDFRopeGetAmplitudeFactor(OBJ_tdst_GameObject* object);
float AI_MDFRopeGetSpeed(OBJ_tdst_GameObject* object);
void AI_MDFRopeSetPush(OBJ_tdst_GameObject* object, MATH_tdst_Vector* push, float totalTime, float rampTime);
void AI_MDFRopeGrab(OBJ_tdst_GameObject* object, MATH_tdst_Vector* push);
void AI_MDFRopeDetachAll(OBJ_tdst_GameObject* object);
// 16 while a push or swing is set up, else 0.
int32_t AI_MDFRopeIsSetUp(OBJ_tdst_GameObject* object);
// 3 when a fixed point lies at or after the object's point, else 1.
int32_t AI_MDFRopeGetObjectState(OBJ_tdst_GameObject* object);
void AI_MDFRopeActivate(OBJ_tdst_GameObject* object);
// The rope of the initial father, else the object's own.
float AI_MDFRopeGetLength(OBJ_tdst_GameObject* object);
OBJ_tdst_GameObject* AI_MDFRopeFindObjectPoint(OBJ_tdst_GameObject* object);
void AI_MDFRopeSetPushScale(OBJ_tdst_GameObject* object, float scale);
int32_t AI_MDFRopeIsHangingPointNear(OBJ_tdst_GameObject* object, float distance);
void AI_MDFRopeHold(OBJ_tdst_GameObject* object, int32_t hold);
float AI_MDFRopeGetPushTime(OBJ_tdst_GameObject* object);
void AI_MDFRopePushObjectPoint(OBJ_tdst_GameObject* object, MATH_tdst_Vector* impulse);

// Trails of the object and of its skeleton's bones (id -1: every trail).
void AI_MDFEnableTrails(OBJ_tdst_GameObject* object, int32_t id, int32_t on);
// Flag 1 disables (bit 0x2000000), 0 enables the object's modifiers of the
// type (-1: of every type): all of them (index -1) or the n-th of the type.
void AI_MDFEnableByType(OBJ_tdst_GameObject* object, int32_t type, int32_t index, int32_t disable);
// Cloths: the first type-18 modifier; none without an extended record.
OBJ_tdst_GameObject* AI_MDFClothGetTouchingObject(OBJ_tdst_GameObject* object);
float AI_MDFClothGetAgitation(OBJ_tdst_GameObject* object);
void AI_MDFClothSetBox(OBJ_tdst_GameObject* object, MATH_tdst_Vector* minimum, MATH_tdst_Vector* maximum);
// Every cloth of the object.
void AI_MDFClothReinit(OBJ_tdst_GameObject* object);
// Particle generators by id: float parameters 0-12, integer ones 0-5.
void AI_MDFParticleGeneratorSetParam(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, float value);
void AI_MDFParticleGeneratorSetParamB(OBJ_tdst_GameObject* object, int32_t id, int32_t parameter, int32_t value);

// Triggered effects by key: the first type-28 modifier with the key, else
// the last one. Mode-0 fields only are written and read.
void AI_MDFTextureDissolveSetValue(OBJ_tdst_GameObject* object, int32_t key, int32_t parameter, float value);
void AI_MDFTextureDissolveSetIntParam(OBJ_tdst_GameObject* object, int32_t key, int32_t locked, int32_t value);
// The bit when it changed, else 0; another flag number gives it minus 2.
int32_t AI_MDFTextureDissolveSetFlag(OBJ_tdst_GameObject* object, int32_t key, int32_t flag, int32_t on);
// Mode 0: the kind; mode 1: 0; another mode: the mode minus 1.
int32_t AI_MDFTextureDissolveTrigger(OBJ_tdst_GameObject* object, int32_t key, int32_t kind);
void AI_MDFTextureDissolveSetObject(OBJ_tdst_GameObject* object, int32_t key, int32_t locked,
                                    OBJ_tdst_GameObject* linked);
float AI_MDFTextureDissolveGetValue(OBJ_tdst_GameObject* object, int32_t key, int32_t parameter);
void AI_MDFTextureDissolveSetTransform(OBJ_tdst_GameObject* object, int32_t key, int32_t locked,
                                       MATH_tdst_Vector* position, MATH_tdst_Vector* axis1, MATH_tdst_Vector* axis2,
                                       MATH_tdst_Vector* axis3);
// The first instancer; a placement at or past the count does nothing and
// reads 0.
void AI_MDFInstancerSetCount(OBJ_tdst_GameObject* object, int32_t count);
void AI_MDFInstancerSetPlacement(OBJ_tdst_GameObject* object, int32_t placement, MATH_tdst_Vector* position,
                                 MATH_tdst_Vector* axis1, MATH_tdst_Vector* axis2, MATH_tdst_Vector* axis3);
void AI_MDFInstancerSetSubObject(OBJ_tdst_GameObject* object, int32_t placement, int32_t subObject);
void AI_MDFInstancerSetEnabled(OBJ_tdst_GameObject* object, int32_t placement, int32_t enabled);
int32_t AI_MDFInstancerGetSubObject(OBJ_tdst_GameObject* object, int32_t placement);
OBJ_tdst_GameObject* AI_MDFInstancerGetObject(OBJ_tdst_GameObject* object, int32_t subObject);

// Limb IK: moves the object and re-solves its first limb; the end pose's
// position of that limb (a null vector without one).
void AI_MDFLimbIKSetPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position);
MATH_tdst_Vector* AI_MDFLimbIKGetPosition(OBJ_tdst_GameObject* object, MATH_tdst_Vector* out);
// The object's initial father; none without a hierarchy record.
OBJ_tdst_GameObject* AI_OBJGetInitialFather(const OBJ_tdst_GameObject* object);
