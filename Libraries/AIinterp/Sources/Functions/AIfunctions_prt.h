// The direct forms of the particle-generator built-ins: the generator an
// object's visual shows (graphic-object type 11) and the particle sets its
// visual keeps. Without a generator they do nothing and read 0.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// A new particle set at the position, oriented by the axes (all absent or
// X null: the object's own orientation), following the link object when
// one is given; its id, -1 when 33 sets are in use, 0 without generator.
int32_t AI_OBJGeneratorAddElement(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                                  MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ, OBJ_tdst_GameObject* link);
// One particle into the first set.
void AI_OBJGeneratorEmit(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                         MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ, int32_t mode);
// Counts a trigger; a burst of that many particles unless -1.
void AI_OBJGeneratorTrigger(OBJ_tdst_GameObject* object, int32_t burst);
// Flag words 1 and 2: (set OR old) AND NOT clear.
void AI_OBJGeneratorSetFlags(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
void AI_OBJGeneratorSetFlags2(OBJ_tdst_GameObject* object, int32_t set, int32_t clear);
int32_t AI_OBJGeneratorGetFlags(OBJ_tdst_GameObject* object);
// Parameters 0-30 are the generator's consecutive emission and motion
// values (offset to the second angular speed), 31 its rate, 32 the frame
// duration byte, 33 and 34 its main and end colours.
void AI_OBJGeneratorSetParam(OBJ_tdst_GameObject* object, int32_t parameter, float value);
void AI_OBJGeneratorSetEmitterObject(OBJ_tdst_GameObject* object, OBJ_tdst_GameObject* emitter);
// The generator's object fields by number: 0 the emitter (as above), 1 the
// object drawn for each particle, 2 the object its particles head for;
// nothing for other numbers.
void AI_OBJGeneratorSetEmitter(OBJ_tdst_GameObject* object, int32_t field, OBJ_tdst_GameObject* value);
void AI_OBJGeneratorSetEmitterMatrix(OBJ_tdst_GameObject* object, MATH_tdst_Vector* position, MATH_tdst_Vector* axisX,
                                     MATH_tdst_Vector* axisY, MATH_tdst_Vector* axisZ);
// The object's visual gets a generator of its own.
void AI_OBJGeneratorClone(OBJ_tdst_GameObject* object);
void AI_OBJGeneratorPlaceOnGeometry(OBJ_tdst_GameObject* object);
// The raw word into the generator's value word 0, 1 or 2.
void AI_OBJGeneratorSetValue(OBJ_tdst_GameObject* object, int32_t which, uint32_t value);
