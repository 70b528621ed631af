// The answer of dynamics to the frame's collision reports: new momenta from
// the contacts, one report per object pair and contact kind.
#pragma once

#include <cstdint>

#include "DYNstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// DYN_ApplyCollisionReports (DYNmain.h) answers the reports from an index.

// Puts each object's reports in order from the contact most opposed to its
// motion to the least.
void DYN_SortReportsBySpeed(WOR_tdst_World* world);
// The response of a alone: a wall pushes only across the vertical.
void DYN_RespondToContact(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, const MATH_tdst_Vector* normal,
                          int32_t isWall);
// a's new speed against the contact normal (mode 2: slide, with the tangent
// factor, and bounce, with the restitution, past 0.01).
void DYN_ContactResponse(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out, const MATH_tdst_Vector* normal,
                         int32_t mode);
// The contact normal made up (against down) when it is as flat as the slope
// limit, blended towards up just below it.
void DYN_AdjustContactNormal(const DYN_tdst_Dyna* dyna, MATH_tdst_Vector* out, const MATH_tdst_Vector* normal,
                             const MATH_tdst_Vector* down, int32_t useFirstLimit);
// f (v - (v.n) n) and -f (v.n) n.
void DYN_TangentPart(MATH_tdst_Vector* out, const MATH_tdst_Vector* n, const MATH_tdst_Vector* v, float f);
void DYN_BouncePart(MATH_tdst_Vector* out, const MATH_tdst_Vector* n, const MATH_tdst_Vector* v, float f);
// The impulse exchanged by two rigid bodies at a wall contact.
void DYN_RespondPair(OBJ_tdst_GameObject* a, OBJ_tdst_GameObject* b, const MATH_tdst_Vector* normal,
                     const MATH_tdst_Vector* point);
// The new speeds of both bodies, and their angular momenta; the normal is
// made horizontal when asked. Missing records count as still bodies.
void DYN_PairImpulse(MATH_tdst_Vector* outA, MATH_tdst_Vector* outB, DYN_tdst_Dyna* dynaA, DYN_tdst_Dyna* dynaB,
                     const MATH_tdst_Matrix* matrixA, const MATH_tdst_Matrix* matrixB, const MATH_tdst_Vector* normal,
                     const MATH_tdst_Vector* point, int32_t horizontal);
