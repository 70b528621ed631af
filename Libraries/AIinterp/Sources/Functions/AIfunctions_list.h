// Every built-in function, declared once: its id, its name, how its
// evaluator comes about, its result and its arguments in script order. The
// link table's built-in section is made from these rows, and so are the
// evaluators of the rows whose work is a plain function.
//
// F(id, Name, Form, Result, Arguments...)
//   Form Direct:    AI_<Name> is the direct form compiled scripts call; the
//                   evaluator AI_EvalFunc_<Name> is made from it.
//   Form Work:      no direct form; AI_<Name> is the private work the
//                   evaluator is made from.
//   Form OwnDirect: the evaluator is written out beside the direct form.
//   Form Own:       the evaluator is written out; no direct form.
// R(id, evaluator): a row served by the evaluator of another row.
//
// Argument and result words (AIfunctions_eval.h): AI_Int, AI_Bool, AI_Float,
// AI_Vector, AI_VectorVar and AI_FloatVar (variables passed by reference),
// AI_Object, AI_Function, AI_Model, AI_String, AI_Value (taken, not read),
// AI_Target (the target object, reset before the arguments are taken),
// AI_Nothing, AI_Code (a control code or 1000).
//
// A family is one macro; a family file expands its own to make its
// evaluators, and the link table expands them all.
#pragma once

// Built-ins without work of their own: they keep the value stack balanced.
#define AI_FUNCTIONS_STUB(F, R)                                                                                        \
    R(4096, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4097, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4098, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4099, AI_EvalFunc_StubPopString)                                                                                 \
    R(4100, AI_EvalFunc_StubMarkNext)                                                                                  \
    R(4101, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4102, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4103, AI_EvalFunc_StubPopString)                                                                                 \
    R(4104, AI_EvalFunc_StubTargetDrop3)                                                                               \
    R(4105, AI_EvalFunc_StubTarget)                                                                                    \
    R(4106, AI_EvalFunc_StubTargetPushNullVector)                                                                      \
    R(4107, AI_EvalFunc_StubNothing)                                                                                   \
    R(4108, AI_EvalFunc_StubPopStringDrop1)                                                                            \
    R(4109, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4110, AI_EvalFunc_StubTargetDrop4)                                                                               \
    R(4111, AI_EvalFunc_StubDrop2)                                                                                     \
    R(4112, AI_EvalFunc_StubDrop3)                                                                                     \
    R(4113, AI_EvalFunc_StubDrop3)                                                                                     \
    R(4114, AI_EvalFunc_StubPopStringDrop1)                                                                            \
    R(4115, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4116, AI_EvalFunc_StubPopStringDrop1)                                                                            \
    R(4117, AI_EvalFunc_StubPopStringDrop1)                                                                            \
    R(4118, AI_EvalFunc_StubPopStringDrop2)                                                                            \
    R(4119, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4120, AI_EvalFunc_StubDrop1)                                                                                     \
    R(4121, AI_EvalFunc_StubPopString)                                                                                 \
    R(4122, AI_EvalFunc_StubDrop4)                                                                                     \
    R(6506, AI_EvalFunc_StubNothing)                                                                                   \
    R(6507, AI_EvalFunc_StubPushOne)                                                                                   \
    R(6510, AI_EvalFunc_StubDrop3)                                                                                     \
    R(8013, AI_EvalFunc_StubDrop1)                                                                                     \
    R(8017, AI_EvalFunc_StubPushOne)                                                                                   \
    R(8027, AI_EvalFunc_StubPushMinusOne)                                                                              \
    R(8455, AI_EvalFunc_StubTargetDrop1)                                                                               \
    R(12000, AI_EvalFunc_StubDrop1)                                                                                    \
    R(12002, AI_EvalFunc_StubDrop1)                                                                                    \
    R(12004, AI_EvalFunc_StubPushMinusOne)                                                                             \
    R(12005, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12006, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12007, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12008, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12009, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12010, AI_EvalFunc_StubDrop1)                                                                                    \
    R(12011, AI_EvalFunc_StubPushMinusOne)                                                                             \
    R(12013, AI_EvalFunc_StubPushFloatZero)                                                                            \
    R(12014, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12015, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12016, AI_EvalFunc_StubDrop1PushFloatZero)                                                                       \
    R(12017, AI_EvalFunc_StubDrop1)                                                                                    \
    R(12018, AI_EvalFunc_StubTargetDrop2PushMinusOne)                                                                  \
    R(12019, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12020, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12021, AI_EvalFunc_StubDrop1PushFloatZero)                                                                       \
    R(12022, AI_EvalFunc_StubTargetDrop2PushMinusOne)                                                                  \
    R(12023, AI_EvalFunc_StubDrop1)                                                                                    \
    R(12024, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12025, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12026, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12027, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12028, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12029, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12030, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12031, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12032, AI_EvalFunc_StubDrop5PushZero)                                                                            \
    R(12033, AI_EvalFunc_StubDrop4PushZero)                                                                            \
    R(12034, AI_EvalFunc_StubDrop4PushZero)                                                                            \
    R(12036, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12037, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12038, AI_EvalFunc_StubTargetDrop2PushMinusOne)                                                                  \
    R(12039, AI_EvalFunc_StubTargetDrop2PushMinusOne)                                                                  \
    R(12040, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12041, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12045, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12046, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12047, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12048, AI_EvalFunc_StubDrop1PushFloatZero)                                                                       \
    R(12049, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12050, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12051, AI_EvalFunc_StubDrop1PushFloatZero)                                                                       \
    R(12052, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12053, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12054, AI_EvalFunc_StubTargetDrop1PushMinusOne)                                                                  \
    R(12055, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12056, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12057, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12058, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12059, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12060, AI_EvalFunc_StubTargetDrop1)                                                                              \
    R(12061, AI_EvalFunc_StubTargetDrop2)                                                                              \
    R(12062, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12063, AI_EvalFunc_StubTargetDrop1PushMinusOne)                                                                  \
    R(12064, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12065, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12066, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12067, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12068, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12069, AI_EvalFunc_StubDrop4)                                                                                    \
    R(12070, AI_EvalFunc_StubDrop3)                                                                                    \
    R(12071, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12072, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12073, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12074, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12075, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12076, AI_EvalFunc_StubDrop2PushFloatZero)                                                                       \
    R(12077, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12078, AI_EvalFunc_StubDrop2PushMinusOne)                                                                        \
    R(12079, AI_EvalFunc_StubDrop1PushMinusOne)                                                                        \
    R(12080, AI_EvalFunc_StubTargetDrop2)                                                                              \
    R(12081, AI_EvalFunc_StubNothing)                                                                                  \
    R(12082, AI_EvalFunc_StubNothing)                                                                                  \
    R(12083, AI_EvalFunc_StubNothing)                                                                                  \
    R(12084, AI_EvalFunc_StubNothing)                                                                                  \
    R(12519, AI_EvalFunc_StubDrop1)                                                                                    \
    R(12520, AI_EvalFunc_StubPushZero)                                                                                 \
    R(12521, AI_EvalFunc_StubDrop2)                                                                                    \
    R(12522, AI_EvalFunc_StubReplaceWithZero)                                                                          \
    R(14000, AI_EvalFunc_StubNothing)                                                                                  \
    R(14001, AI_EvalFunc_StubNothing)                                                                                  \
    R(15106, AI_EvalFunc_StubPushMinusOne)                                                                             \
    R(16202, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16203, AI_EvalFunc_StubDrop1)                                                                                    \
    R(16204, AI_EvalFunc_StubNothing)                                                                                  \
    R(16205, AI_EvalFunc_StubNothing)                                                                                  \
    R(16206, AI_EvalFunc_StubNothing)                                                                                  \
    R(16207, AI_EvalFunc_StubNothing)                                                                                  \
    R(16208, AI_EvalFunc_StubNothing)                                                                                  \
    R(16212, AI_EvalFunc_StubDrop2)                                                                                    \
    R(16213, AI_EvalFunc_StubPopStringPushEmpty)                                                                       \
    R(16225, AI_EvalFunc_StubNothing)                                                                                  \
    R(16226, AI_EvalFunc_StubDrop1)                                                                                    \
    R(16227, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16228, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16229, AI_EvalFunc_StubNothing)                                                                                  \
    R(16232, AI_EvalFunc_StubPushOne)                                                                                  \
    R(16233, AI_EvalFunc_StubReplaceWithZero)                                                                          \
    R(16234, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16235, AI_EvalFunc_StubPopStringPushEmpty)                                                                       \
    R(16236, AI_EvalFunc_StubPopString)                                                                                \
    R(16237, AI_EvalFunc_StubPopStringPushEmpty)                                                                       \
    R(16239, AI_EvalFunc_StubPopString)                                                                                \
    R(16240, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16241, AI_EvalFunc_StubPopString)                                                                                \
    R(16242, AI_EvalFunc_StubDrop2)                                                                                    \
    R(16290, AI_EvalFunc_StubDrop1)                                                                                    \
    R(16291, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16292, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16293, AI_EvalFunc_StubDrop1)                                                                                    \
    R(16294, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16295, AI_EvalFunc_StubNothing)                                                                                  \
    R(16296, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16298, AI_EvalFunc_StubDrop1)                                                                                    \
    R(16299, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16300, AI_EvalFunc_StubNothing)                                                                                  \
    R(16301, AI_EvalFunc_StubNothing)                                                                                  \
    R(16302, AI_EvalFunc_StubNothing)                                                                                  \
    R(16303, AI_EvalFunc_StubPushZero)                                                                                 \
    R(16304, AI_EvalFunc_StubNothing)                                                                                  \
    R(16308, AI_EvalFunc_StubDrop2)                                                                                    \
    R(16309, AI_EvalFunc_StubNothing)                                                                                  \
    R(16310, AI_EvalFunc_StubDrop1)

// Script control: tracks, nested execution, main actors, listeners, frame
// spreading, the vector constructor.
#define AI_FUNCTIONS_AI(F, R)                                                                                          \
    F(6000, AIMakeVector, Direct, AI_Vector, AI_Float, AI_Float, AI_Float)                                             \
    F(6016, AIEveryOtherFrame, Direct, AI_Bool, AI_Target)                                                             \
    F(6017, AIEvery5Frames, Direct, AI_Bool, AI_Target)                                                                \
    F(6018, AIEvery11Frames, Direct, AI_Bool, AI_Target)                                                               \
    F(6019, AITrackIs, Direct, AI_Bool, AI_Int, AI_Function)                                                           \
    F(6020, AIExecute, OwnDirect, AI_Code, AI_Function)                                                                \
    F(6021, AITrackSet, Direct, AI_Nothing, AI_Int, AI_Function)                                                       \
    F(6022, AITrackStop, Direct, AI_Nothing, AI_Int)                                                                   \
    F(6023, AITrackCurChange, Direct, AI_Nothing, AI_Function)                                                         \
    F(6024, AITrackCurStop, OwnDirect, AI_Nothing)                                                                     \
    F(6025, AITrackCurChangeNow, OwnDirect, AI_Code, AI_Function)                                                      \
    F(6026, AITrackGet, Direct, AI_Function, AI_Int)                                                                   \
    F(6027, AITrackCurGet, Work, AI_Function)                                                                          \
    F(6028, AIHasModel, Direct, AI_Bool, AI_Target, AI_Model)                                                          \
    F(6029, AIGetExecOrder, Work, AI_Int, AI_Target)                                                                   \
    F(6030, AISetExecOrder, Direct, AI_Nothing, AI_Target, AI_Int)                                                     \
    F(6031, AISetMainActor, Direct, AI_Nothing, AI_Target, AI_Int)                                                     \
    F(6032, AIGetMainActor, Direct, AI_Object, AI_Int)                                                                 \
    F(6033, AIAddListener, Direct, AI_Nothing, AI_Target, AI_Object, AI_Int, AI_Function)                              \
    F(6034, AIRemoveListener, Direct, AI_Nothing, AI_Target, AI_Object, AI_Int, AI_Function)                           \
    F(6035, AIGetCurrentTrack, Work, AI_Int)                                                                           \
    F(6036, AIClearMainActor, Direct, AI_Nothing, AI_Int)                                                              \
    F(6037, AIReinitUniverse, Work, AI_Nothing)                                                                        \
    F(6038, AIReinit, Work, AI_Nothing, AI_Target)

// Scalar math, bits and random numbers.
#define AI_FUNCTIONS_MATH(F, R)                                                                                        \
    F(6040, MATHSetBit, Work, AI_Int, AI_Int, AI_Int)                                                                  \
    F(6041, MATHClearBit, Work, AI_Int, AI_Int, AI_Int)                                                                \
    F(6042, MATHTestBit, Work, AI_Bool, AI_Int, AI_Int)                                                                \
    F(6145, MATHToggleBit, Work, AI_Int, AI_Int, AI_Int)                                                               \
    F(6043, MATHSin, Direct, AI_Float, AI_Float)                                                                       \
    F(6044, MATHCos, Direct, AI_Float, AI_Float)                                                                       \
    F(6162, MATHAcos, Direct, AI_Float, AI_Float)                                                                      \
    F(6045, MATHRandomFloat, Direct, AI_Float, AI_Float, AI_Float)                                                     \
    F(6046, MATHRandomInt, Direct, AI_Int, AI_Int, AI_Int)                                                             \
    F(6143, MATHRandomBinomial, Work, AI_Float, AI_Float, AI_Float, AI_Float, AI_Float)                                \
    F(6107, MATHAbs, Work, AI_Float, AI_Float)                                                                         \
    F(6108, MATHAbsInt, Work, AI_Int, AI_Int)                                                                          \
    F(6136, MATHSignF, Direct, AI_Float, AI_Float)                                                                     \
    F(6137, MATHSignInt, Direct, AI_Int, AI_Int)                                                                       \
    F(6138, MATHSqrt, Work, AI_Float, AI_Float)                                                                        \
    F(6139, MATHLog, Work, AI_Float, AI_Float)                                                                         \
    F(6140, MATHLog10, Direct, AI_Float, AI_Float)                                                                     \
    F(6163, MATHPow, Direct, AI_Float, AI_Float, AI_Float)                                                             \
    F(6117, MATHClamp, Direct, AI_Float, AI_Float, AI_Float, AI_Float)                                                 \
    F(6118, MATHMin, Work, AI_Float, AI_Float, AI_Float)                                                               \
    F(6119, MATHMax, Work, AI_Float, AI_Float, AI_Float)                                                               \
    F(6133, MATHLerp, Direct, AI_Float, AI_Float, AI_Float, AI_Float)                                                  \
    F(6126, MATHRoundTo, Direct, AI_Float, AI_Float, AI_Float)                                                         \
    F(6141, MATHModInt, Direct, AI_Int, AI_Int, AI_Int)                                                                \
    F(6148, MATHModFloat, Direct, AI_Float, AI_Float, AI_Float)                                                        \
    F(6120, MATHIsZero, Direct, AI_Bool, AI_Float)                                                                     \
    F(6135, MATHIsZeroTol, Work, AI_Bool, AI_Float, AI_Float)                                                          \
    F(6153, MATHNearlyEqual, Direct, AI_Bool, AI_Float, AI_Float, AI_Float)                                            \
    F(6121, MATHSetEpsilon, Work, AI_Nothing, AI_Float)                                                                \
    F(6122, MATHGetEpsilon, Work, AI_Float)

// Vector math.
#define AI_FUNCTIONS_VECTOR(F, R)                                                                                      \
    F(6100, MATHVecLength, Work, AI_Float, AI_Vector)                                                                  \
    F(6164, MATHVecLengthSq, Work, AI_Float, AI_Vector)                                                                \
    F(6102, MATHVecDistance, Work, AI_Float, AI_Vector, AI_Vector)                                                     \
    F(6103, MATHVecDot, Work, AI_Float, AI_Vector, AI_Vector)                                                          \
    F(6104, MATHVecCross, Direct, AI_Vector, AI_Vector, AI_Vector)                                                     \
    F(6101, MATHVecNormalize, Direct, AI_Vector, AI_Vector)                                                            \
    F(6146, MATHVecNormalizeSelf, Work, AI_Nothing, AI_VectorVar)                                                      \
    F(6147, MATHVecNormalizeXY, Direct, AI_Nothing, AI_VectorVar)                                                      \
    F(6124, MATHVecSetLength, Direct, AI_Nothing, AI_VectorVar, AI_Float)                                              \
    F(6125, MATHVecSetNull, Work, AI_Nothing, AI_VectorVar)                                                            \
    F(6127, MATHVecRoundTo, Work, AI_Nothing, AI_VectorVar, AI_Float)                                                  \
    F(6109, MATHVecIsNull, Work, AI_Bool, AI_Vector)                                                                   \
    F(6110, MATHVecIsZero, Direct, AI_Bool, AI_Vector)                                                                 \
    F(6134, MATHVecIsZeroTol, Direct, AI_Bool, AI_Vector, AI_Float)                                                    \
    F(6152, MATHVecEqual, Direct, AI_Bool, AI_Vector, AI_Vector, AI_Float)                                             \
    F(6123, MATHVecLerp, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Float)                                            \
    F(6128, MATHVecSlerp, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Float)                                           \
    F(6131, MATHVecCosAngle, Direct, AI_Float, AI_Vector, AI_Vector)                                                   \
    F(6129, MATHVecAngle, Direct, AI_Float, AI_Vector, AI_Vector)                                                      \
    F(6130, MATHVecAngleSigned, Direct, AI_Float, AI_Vector, AI_Vector, AI_Vector)                                     \
    F(6132, MATHVecSinAngleSigned, Work, AI_Float, AI_Vector, AI_Vector, AI_Vector)                                    \
    F(6142, MATHVecRotateAxis, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Float)                                      \
    F(6144, MATHVecClampToCone, Work, AI_Vector, AI_Vector, AI_Vector, AI_Float, AI_Int)                               \
    F(6159, MATHVecProject, Direct, AI_Vector, AI_Vector, AI_Vector)                                                   \
    F(6105, MATHVecWorldToLocal, Direct, AI_Vector, AI_Target, AI_Vector)                                              \
    F(6106, MATHVecLocalToWorld, Direct, AI_Vector, AI_Target, AI_Vector)                                              \
    F(6166, MATHPointLocalToWorld, Direct, AI_Vector, AI_Target, AI_Vector)

// Geometry: points, lines, segments, planes, spheres and three constructions.
#define AI_FUNCTIONS_GEOMETRY(F, R)                                                                                    \
    F(6111, MATHDistPointLine, Work, AI_Float, AI_Vector, AI_Vector, AI_Vector)                                        \
    F(6112, MATHProjectOnLine, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector)                                     \
    F(6113, MATHClosestPointOnSegment, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector)                             \
    F(6161, MATHClosestPointOnSegmentMargin, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Float)             \
    F(6114, MATHClosestPointOnParabola, Work, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Float)         \
    F(6154, MATHSegmentPlaneIntersect, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Vector)                  \
    F(6155, MATHLinePlaneIntersect, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Vector)                     \
    F(6156, MATHProjectOnPlaneAlong, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Vector)                    \
    F(6157, MATHProjectOnPlane, Direct, AI_Vector, AI_Vector, AI_Vector, AI_Vector)                                    \
    F(6158, MATHIsInBox, Direct, AI_Bool, AI_Vector, AI_Vector, AI_Vector)                                             \
    F(6151, MATHSegmentHitsSphere, Work, AI_Int, AI_VectorVar, AI_FloatVar, AI_Vector, AI_Vector, AI_Vector, AI_Float) \
    F(6160, MATHInterceptPoint, Work, AI_Vector, AI_Vector, AI_Vector, AI_Float, AI_Vector)                            \
    F(6165, MATHBezier2, Work, AI_Vector, AI_Float, AI_Vector, AI_Vector, AI_Vector)                                   \
    F(6115, MATHInterpolateOrientation, Work, AI_Nothing, AI_VectorVar, AI_VectorVar, AI_Vector, AI_Vector, AI_Vector, \
      AI_Vector, AI_Float)                                                                                             \
    F(6116, MATHVecFrameToWorld, Work, AI_Vector, AI_Vector, AI_Vector, AI_Vector)

// Pad input.
#define AI_FUNCTIONS_INO(F, R)                                                                                         \
    F(7000, INOIsActivePad, Direct, AI_Bool, AI_Int)                                                                   \
    R(7001, AI_EvalFunc_INOIsActivePad)                                                                                \
    F(7002, INOPadQuery, Work, AI_Int, AI_Int)                                                                         \
    R(7003, AI_EvalFunc_INOPadQuery)                                                                                   \
    F(7004, INOIsPressed, Direct, AI_Int, AI_Int, AI_Int)                                                              \
    F(7005, INOGetMoveStick, Direct, AI_Vector, AI_Int)                                                                \
    F(7006, INOIsJustPressed, Direct, AI_Bool, AI_Int, AI_Int)                                                         \
    F(7007, INOIsJustReleased, Direct, AI_Bool, AI_Int, AI_Int)                                                        \
    F(7008, INOGetLookStick, Direct, AI_Vector, AI_Int)                                                                \
    F(7009, INOSetDisableMask, Work, AI_Int, AI_Int, AI_Int)                                                           \
    F(7010, INOPadNoOp2, Work, AI_Nothing, AI_Value, AI_Value)                                                         \
    F(7011, INOPadNoOp3, Work, AI_Nothing, AI_Value, AI_Value, AI_Value)                                               \
    F(7012, INOFlush, Direct, AI_Nothing, AI_Int)                                                                      \
    R(7013, AI_EvalFunc_StubDrop1)                                                                                     \
    R(7014, AI_EvalFunc_StubDrop1)                                                                                     \
    F(7015, INOSetOption, Direct, AI_Nothing, AI_Int)                                                                  \
    F(7016, INOGetOption, Direct, AI_Int)                                                                              \
    F(7017, INOQuery, Work, AI_Int)                                                                                    \
    F(7018, INOSetUnusedFlag, Work, AI_Nothing, AI_Int)                                                                \
    F(7019, INOSetPauseBoxEnable, Direct, AI_Nothing, AI_Int)                                                          \
    R(7020, AI_EvalFunc_StubPushZero)                                                                                  \
    R(7021, AI_EvalFunc_StubPushZero)                                                                                  \
    R(7022, AI_EvalFunc_StubReplaceWithZero)                                                                           \
    R(7023, AI_EvalFunc_StubDrop2)

// The script clock.
#define AI_FUNCTIONS_TIME(F, R)                                                                                        \
    F(7099, TIMEIsPaused, Work, AI_Bool)                                                                               \
    F(7100, TIMEWait, OwnDirect, AI_Code, AI_Float)                                                                    \
    F(7101, TIMEGetTime, Direct, AI_Float)                                                                             \
    F(7102, TIMEIsElapsed, Direct, AI_Bool, AI_Float, AI_Float)                                                        \
    F(7103, TIMEGetObjectFrameTime, Direct, AI_Float)                                                                  \
    F(7104, TIMESetGlobalFactor, Direct, AI_Nothing, AI_Float)                                                         \
    F(7105, TIMEPause, Direct, AI_Int)                                                                                 \
    F(7106, TIMEResume, Direct, AI_Int)                                                                                \
    F(7107, TIMEGetTimeUs, OwnDirect, AI_Int)                                                                          \
    F(7108, TIMEIsElapsedInt, Work, AI_Bool, AI_Value, AI_Value)                                                       \
    F(7109, TIMEGetGlobalFactor, Direct, AI_Float)                                                                     \
    F(7110, TIMEResetGameTime, Work, AI_Nothing)

// Objects: placement and orientation.
#define AI_FUNCTIONS_OBJPLACE(F, R)                                                                                    \
    F(8112, OBJGetCurrent, Direct, AI_Object)                                                                          \
    F(8101, OBJGetPos, Direct, AI_Vector, AI_Target)                                                                   \
    F(8102, OBJSetPos, Direct, AI_Nothing, AI_Target, AI_Vector)                                                       \
    F(8120, OBJGetInitialPos, Direct, AI_Vector, AI_Target)                                                            \
    F(8172, OBJRestoreInitialMatrix, Direct, AI_Nothing, AI_Target)                                                    \
    F(8154, OBJSetPosFromObject, Work, AI_Nothing, AI_Target, AI_Object)                                               \
    F(8155, OBJSetMatrixFromObject, Direct, AI_Nothing, AI_Target, AI_Object)                                          \
    F(8119, OBJGetSight, Direct, AI_Vector, AI_Target)                                                                 \
    F(8118, OBJSetSight, Direct, AI_Nothing, AI_Target, AI_Vector)                                                     \
    F(8121, OBJSetSightAndUp, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Vector)                                     \
    F(8125, OBJSetUpAndSight, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Vector)                                     \
    F(8124, OBJSetUp, Direct, AI_Nothing, AI_Target, AI_Vector)                                                        \
    F(8123, OBJGetUp, Direct, AI_Vector, AI_Target)                                                                    \
    F(8122, OBJGetHorizontal, Direct, AI_Vector, AI_Target)                                                            \
    F(8151, OBJSetSightToObject, Work, AI_Nothing, AI_Target, AI_Object)                                               \
    F(8166, OBJGetInitialSight, OwnDirect, AI_Vector, AI_Target)                                                       \
    F(8182, OBJGetLocalPos, Work, AI_Vector, AI_Target)                                                                \
    F(8183, OBJGetLocalSight, Work, AI_Vector, AI_Target)                                                              \
    F(8184, OBJGetLocalHorizontal, Work, AI_Vector, AI_Target)                                                         \
    F(8185, OBJGetLocalUp, Work, AI_Vector, AI_Target)                                                                 \
    F(8168, OBJGetSqrDist, Direct, AI_Float, AI_Target, AI_Object)                                                     \
    F(8170, OBJGetSqrDistXY, Direct, AI_Float, AI_Target, AI_Object)                                                   \
    F(8165, OBJGetDistanceInSightCone, Direct, AI_Float, AI_Target, AI_Vector, AI_Float, AI_Float, AI_Int)

// Objects: motion, rotation and scale.
#define AI_FUNCTIONS_OBJMOVE(F, R)                                                                                     \
    F(8100, OBJMove, Direct, AI_Nothing, AI_Target, AI_Vector)                                                         \
    F(8180, OBJMoveLocal, Direct, AI_Nothing, AI_Target, AI_Vector)                                                    \
    F(8105, OBJRotateX, Direct, AI_Nothing, AI_Target, AI_Float)                                                       \
    F(8106, OBJRotateY, Direct, AI_Nothing, AI_Target, AI_Float)                                                       \
    F(8107, OBJRotateLocalZ, Direct, AI_Nothing, AI_Target, AI_Float)                                                  \
    F(8104, OBJRotateLocal, Direct, AI_Nothing, AI_Target, AI_Vector)                                                  \
    F(8109, OBJRotateGlobalX, Work, AI_Nothing, AI_Target, AI_Float)                                                   \
    F(8110, OBJRotateGlobalY, Work, AI_Nothing, AI_Target, AI_Float)                                                   \
    F(8111, OBJRotateZ, Direct, AI_Nothing, AI_Target, AI_Float)                                                       \
    F(8108, OBJRotateGlobal, Work, AI_Nothing, AI_Target, AI_Vector)                                                   \
    F(8164, OBJRotateAxis, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Float)                                         \
    F(8181, OBJSetLocalMatrix, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Vector, AI_Vector, AI_Vector)              \
    F(8126, OBJSetScale, Direct, AI_Nothing, AI_Target, AI_Vector)                                                     \
    F(8128, OBJSetUniformScale, Work, AI_Nothing, AI_Target, AI_Float)                                                 \
    F(8127, OBJGetScale, Work, AI_Vector, AI_Target)                                                                   \
    F(8129, OBJGetMaxScale, Work, AI_Float, AI_Target)                                                                 \
    F(8178, OBJUpdateDynamicsNow, Work, AI_Nothing, AI_Target)

// Objects: identity, status, user, type, mark and extended flags, draw mask,
// time factor.
#define AI_FUNCTIONS_OBJFLAGS(F, R)                                                                                    \
    F(8130, OBJGetIdentityFlags, Work, AI_Int, AI_Target)                                                              \
    F(8161, OBJSetIdentityFlags, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                        \
    F(8142, OBJTestIdentityFlags, Direct, AI_Bool, AI_Target, AI_Int)                                                  \
    F(8115, OBJSetStatusFlags, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                              \
    F(8116, OBJGetStatusFlags, Direct, AI_Int, AI_Target)                                                              \
    F(8117, OBJGetStatusFlagsLow, Work, AI_Int, AI_Target)                                                             \
    F(8152, OBJSetHidden, Direct, AI_Nothing, AI_Target, AI_Int)                                                       \
    F(8153, OBJSetInactive, Direct, AI_Nothing, AI_Target, AI_Int)                                                     \
    F(8478, OBJSuspend, Direct, AI_Nothing, AI_Target)                                                                 \
    F(8479, OBJResume, Direct, AI_Nothing, AI_Target)                                                                  \
    F(8131, OBJSetUserFlags, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                              \
    F(8132, OBJGetUserFlags, Work, AI_Int, AI_Target)                                                                  \
    F(8135, OBJTestUserFlags, Work, AI_Bool, AI_Target, AI_Int)                                                        \
    F(8136, OBJToggleUserFlags, Work, AI_Int, AI_Target, AI_Int)                                                       \
    F(8138, OBJSetTypeBits, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                                 \
    F(8139, OBJGetTypeBits, Direct, AI_Int, AI_Target)                                                                 \
    F(8140, OBJSetMarkFlags, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                              \
    F(8162, OBJGetMarkFlags, Work, AI_Int, AI_Target)                                                                  \
    F(8141, OBJSetInitialMarkFlags, Work, AI_Nothing, AI_Target, AI_Int)                                               \
    F(8133, OBJSetExtFlagsA, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                            \
    F(8134, OBJGetExtFlagsA, Work, AI_Int, AI_Target)                                                                  \
    F(8137, OBJTestExtFlagsA, OwnDirect, AI_Bool, AI_Target, AI_Int)                                                   \
    F(8145, OBJToggleExtFlagsA, Work, AI_Int, AI_Target, AI_Int)                                                       \
    F(8167, OBJSetExtFlagsB, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                            \
    F(8169, OBJSetSizeValue, Work, AI_Nothing, AI_Target, AI_Float)                                                    \
    F(8171, OBJComputeSizeValue, Work, AI_Nothing, AI_Target)                                                          \
    F(8470, OBJSetTimeFactor, Direct, AI_Nothing, AI_Target, AI_Float)                                                 \
    F(8471, OBJGetTimeFactor, OwnDirect, AI_Float, AI_Target)                                                          \
    F(8177, OBJSetDrawMask, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                             \
    F(8143, OBJGetDisplayLevel, Work, AI_Float, AI_Target)                                                             \
    F(8144, OBJGetDistanceByte, Work, AI_Float, AI_Target)                                                             \
    F(8175, OBJTestFirstCobFlag, Direct, AI_Bool, AI_Target)

// Views of the current world and their cameras.
#define AI_FUNCTIONS_VIEW(F, R)                                                                                        \
    F(12500, VIEWSetCamera, Direct, AI_Object, AI_Target, AI_Int)                                                      \
    F(12504, VIEWGetCamera, Direct, AI_Object, AI_Int)                                                                 \
    F(12505, VIEWSetFocal, Direct, AI_Nothing, AI_Int, AI_Float)                                                       \
    F(12518, VIEWSetFocalBlend, Work, AI_Nothing, AI_Int, AI_Float, AI_Float)                                          \
    F(12506, VIEWGetFocal, Direct, AI_Float, AI_Int)                                                                   \
    F(12507, VIEWSetViewportOrigin, Work, AI_Nothing, AI_Int, AI_Vector)                                               \
    F(12508, VIEWGetViewportOrigin, Work, AI_Vector, AI_Int)                                                           \
    F(12509, VIEWSetViewportSize, Work, AI_Nothing, AI_Int, AI_Vector)                                                 \
    F(12510, VIEWGetViewportSize, Work, AI_Vector, AI_Int)                                                             \
    F(12501, VIEWCreate, Work, AI_Int, AI_Value, AI_Value, AI_Value, AI_Value, AI_Value)                               \
    F(12502, VIEWClose, Work, AI_Nothing, AI_Int)                                                                      \
    F(12511, VIEWWorldToScreen, Direct, AI_Vector, AI_Int, AI_Vector)                                                  \
    F(12517, VIEWScreenToWorld, Work, AI_Vector, AI_Int, AI_Vector)                                                    \
    F(12516, VIEWIsObjectVisible, Direct, AI_Bool, AI_Target, AI_Int)                                                  \
    F(12512, VIEWGetDisplayWidth, Work, AI_Int, AI_Int)                                                                \
    R(12513, AI_EvalFunc_VIEWGetDisplayWidth)

// Actions of the object's action kit.
#define AI_FUNCTIONS_ACT(F, R)                                                                                         \
    F(13200, ACTGetCurrentAction, Direct, AI_Int, AI_Target)                                                           \
    F(13201, ACTSetAction, Direct, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(13202, ACTGetCurrentItemFlags, Direct, AI_Int, AI_Target)                                                        \
    F(13203, ACTTestCurrentItemFlags, Direct, AI_Int, AI_Target, AI_Int)                                               \
    F(13204, ANIIsMainPlayerDone, Direct, AI_Bool, AI_Target)                                                          \
    F(13205, ACTHasPendingAction, Direct, AI_Bool, AI_Target)                                                          \
    F(13206, ACTGetCurrentItem, Direct, AI_Int, AI_Target)                                                             \
    F(13207, ACTGetNextAction, Direct, AI_Int, AI_Target)                                                              \
    F(13208, ACTCopyActionRange, Direct, AI_Nothing, AI_Target, AI_Object, AI_Int, AI_Int)                             \
    F(13209, ACTCopyActionRangeExact, Work, AI_Nothing, AI_Target, AI_Object, AI_Int, AI_Int)                          \
    F(13210, ACTRestoreInitActions, Direct, AI_Nothing, AI_Target)                                                     \
    F(13211, ACTSetActionAtFrame, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                         \
    F(13212, ACTSetActionWithFrequency, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                 \
    F(13213, ACTGetNextItemFlags, Direct, AI_Int, AI_Target)                                                           \
    F(13214, ACTTestNextItemFlags, Direct, AI_Int, AI_Target, AI_Int)                                                  \
    F(13215, ACTHasActionKit, Direct, AI_Bool, AI_Target)                                                              \
    F(13216, ACTGetActionDuration, Direct, AI_Float, AI_Target, AI_Int)                                                \
    F(13217, ACTGetItemDuration, Direct, AI_Float, AI_Target, AI_Int, AI_Int)                                          \
    F(13218, ACTSetActionEx, OwnDirect, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                         \
    F(13219, ACTGetActionItemCount, Direct, AI_Int, AI_Target, AI_Int)                                                 \
    F(13220, ACTRemoveKitActions, Direct, AI_Nothing, AI_Target, AI_Object)                                            \
    F(13221, ACTImportKitActions, Direct, AI_Nothing, AI_Target, AI_Object)

// Blend channels of the current player and the secondary (overlay) player.
#define AI_FUNCTIONS_ACTCHANNELS(F, R)                                                                                 \
    F(13100, ACTIsMultiChannel, Direct, AI_Bool, AI_Target)                                                            \
    F(13101, ACTIsChannelUsed, Direct, AI_Bool, AI_Target, AI_Int)                                                     \
    F(13102, ACTResetChannels, Direct, AI_Nothing, AI_Target)                                                          \
    F(13103, ACTSetChannelWeight, Direct, AI_Nothing, AI_Target, AI_Int, AI_Float)                                     \
    F(13104, ACTGetChannelWeight, Direct, AI_Float, AI_Target, AI_Int)                                                 \
    F(13105, ACTSetChannelFlags, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                \
    F(13106, ACTGetChannelKeepWeight, Direct, AI_Int, AI_Target, AI_Int)                                               \
    F(13107, ACTGetChannelDropKeep, Work, AI_Bool, AI_Target, AI_Int)                                                  \
    F(13108, ACTUpdatePoseNow, Direct, AI_Nothing, AI_Target)                                                          \
    F(13109, ACTSetBlendMode, Direct, AI_Nothing, AI_Target, AI_Int)                                                   \
    F(13110, ACTGetBlendMode, Work, AI_Int, AI_Target)                                                                 \
    F(13150, ACTGetSecondaryAction, Direct, AI_Int, AI_Target)                                                         \
    F(13151, ACTSetSecondaryAction, Direct, AI_Nothing, AI_Target, AI_Int)                                             \
    F(13152, ACTIsSecondaryStopped, Direct, AI_Bool, AI_Target)                                                        \
    F(13153, ACTGetSecondaryItem, Work, AI_Int, AI_Target)                                                             \
    F(13154, ACTStopSecondaryAction, Direct, AI_Nothing, AI_Target, AI_Int)                                            \
    F(13155, ACTGetSecondaryItemFlags, Work, AI_Int, AI_Target)                                                        \
    F(13156, ACTTestSecondaryItemFlags, Work, AI_Int, AI_Target, AI_Int)                                               \
    F(13157, ACTGetSecondaryItemFlagWord, Work, AI_Int, AI_Target)                                                     \
    F(13158, ACTTestSecondaryItemFlagWord, Work, AI_Int, AI_Target, AI_Int)

// Animation players, skeleton bones and music sync.
#define AI_FUNCTIONS_ACTPLAYERS(F, R)                                                                                  \
    F(13000, ACTGetPlayerFrequency, Direct, AI_Float, AI_Target, AI_Int)                                               \
    F(13001, ACTSetPlayerFrequency, Direct, AI_Nothing, AI_Target, AI_Int, AI_Float)                                   \
    F(13002, ACTGetPlayerFrame, Direct, AI_Float, AI_Target, AI_Int)                                                   \
    F(13003, ACTSetPlayerFrame, Direct, AI_Nothing, AI_Target, AI_Int, AI_Float, AI_Int)                               \
    F(13004, ACTGetPlayerFrameCount, Direct, AI_Int, AI_Target, AI_Int)                                                \
    F(13005, ACTReturnMinusOne, Work, AI_Int, AI_Value)                                                                \
    F(13007, ACTGetPlayerFlags, Work, AI_Int, AI_Target, AI_Int)                                                       \
    F(13008, ACTChangePlayerFlags, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                \
    F(13009, ACTTestPlayerFlags, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                              \
    F(13010, ACTGetPlayerMotionMode, Direct, AI_Int, AI_Target, AI_Int)                                                \
    F(13011, ACTSetPlayerMotionMode, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                    \
    F(13013, ACTSetBoneVisual, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                          \
    F(13014, ACTGetBone, Direct, AI_Object, AI_Target, AI_Int)                                                         \
    F(13015, ACTIsBlending, Direct, AI_Bool, AI_Target)                                                                \
    F(13016, ACTGoToAnimationEnd, Work, AI_Nothing, AI_Target)                                                         \
    F(13017, ACTShareSkeleton, Work, AI_Nothing, AI_Target, AI_Object)                                                 \
    F(13018, ACTUnshareSkeleton, Work, AI_Nothing, AI_Target, AI_Object)                                               \
    F(13019, ACTCopySkeletonPose, Work, AI_Nothing, AI_Target, AI_Object, AI_Int)                                      \
    F(13020, ACTGetBoneVisualChoice, Work, AI_Int, AI_Target, AI_Int)                                                  \
    F(13021, ACTGetBoneVisual, Work, AI_Object, AI_Target, AI_Int, AI_Int)                                             \
    F(13022, ACTIsBlendSourceFrozen, Work, AI_Bool, AI_Target)                                                         \
    F(13023, ACTSyncToMusic, Own, AI_Nothing, AI_Value, AI_Int, AI_Float)

// Ropes, reached through the object that hangs on them.
#define AI_FUNCTIONS_MDFROPE(F, R)                                                                                     \
    F(15603, MDFRopeInitSwing, Direct, AI_Nothing, AI_Object, AI_Int, AI_Float, AI_Float, AI_Float)                    \
    F(15604, MDFRopeGetAmplitude, Direct, AI_Float, AI_Object)                                                         \
    F(15605, MDFRopeGetSwingRatio, Direct, AI_Float, AI_Object)                                                        \
    F(15606, MDFRopeGetAmplitudeFactor, Direct, AI_Float, AI_Object)                                                   \
    F(15708, MDFRopeGetSpeed, Direct, AI_Float, AI_Object)                                                             \
    F(15709, MDFRopeStartSwing, Work, AI_Nothing, AI_Object, AI_Float)                                                 \
    F(15710, MDFRopeHasTurned, Work, AI_Int, AI_Object)                                                                \
    F(15711, MDFRopeSetPush, Direct, AI_Nothing, AI_Object, AI_Vector, AI_Float, AI_Float)                             \
    F(15712, MDFRopeGrab, Direct, AI_Nothing, AI_Object, AI_Vector)                                                    \
    F(15713, MDFRopeDetachAll, Direct, AI_Nothing, AI_Object)                                                          \
    F(15714, MDFRopeIsSetUp, Direct, AI_Int, AI_Object)                                                                \
    F(15715, MDFRopeReturnZero, Work, AI_Int, AI_Object)                                                               \
    F(15716, MDFRopeReturnZeroWithVector, Work, AI_Int, AI_Object, AI_Vector)                                          \
    F(15717, MDFRopeGetObjectState, Direct, AI_Int, AI_Object)                                                         \
    F(15718, MDFRopeActivate, Direct, AI_Nothing, AI_Object)                                                           \
    F(15719, MDFRopeGetLength, Direct, AI_Float, AI_Object)                                                            \
    F(15720, MDFRopeFindObjectPoint, Direct, AI_Object, AI_Object)                                                     \
    F(15730, MDFRopeSetPushScale, Direct, AI_Nothing, AI_Object, AI_Float)                                             \
    F(15731, MDFRopeIsHangingPointNear, Direct, AI_Bool, AI_Object, AI_Float)                                          \
    F(15732, MDFRopeHold, Direct, AI_Nothing, AI_Object, AI_Bool)                                                      \
    F(15733, MDFRopeGetPushTime, Direct, AI_Float, AI_Object)                                                          \
    F(15734, MDFRopePushObjectPoint, Direct, AI_Nothing, AI_Object, AI_Vector)

// Chains, cloths, trails, particle generators, vertex springs and water.
#define AI_FUNCTIONS_MDF(F, R)                                                                                         \
    F(15700, MDFEnableTrails, Direct, AI_Nothing, AI_Target, AI_Int, AI_Bool)                                          \
    F(15701, MDFTrailSetSegmentValue, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                           \
    F(15738, MDFTrailGetValue, Work, AI_Int, AI_Target, AI_Int)                                                        \
    F(15702, MDFChainSetDisabled, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                         \
    F(15703, MDFChainPushAndLower, Work, AI_Nothing, AI_Object, AI_Vector, AI_Float)                                   \
    F(15704, MDFChainPush, Work, AI_Nothing, AI_Object, AI_Vector)                                                     \
    F(15705, MDFChainLower, Work, AI_Nothing, AI_Object, AI_Float)                                                     \
    F(15706, MDFChainResetDisplacements, Work, AI_Nothing, AI_Object)                                                  \
    F(15707, MDFClothGetTouchingObject, Direct, AI_Object, AI_Target)                                                  \
    F(15739, MDFClothGetAgitation, Direct, AI_Float, AI_Target)                                                        \
    F(15763, MDFClothSetBox, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Vector)                                      \
    F(15764, MDFClothReinit, Direct, AI_Nothing, AI_Target)                                                            \
    F(15735, MDFParticleGeneratorSetFlag, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                         \
    F(15736, MDFParticleGeneratorSetParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                    \
    F(15737, MDFParticleGeneratorSetParamB, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                     \
    F(15740, MDFVertexSpringsAddObject, Work, AI_Nothing, AI_Target, AI_Object)                                        \
    F(15721, MDFWaterSetThirdValue, Work, AI_Nothing, AI_Target, AI_Float)                                             \
    F(15722, MDFWaterSetWaveSelector, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                     \
    F(15723, MDFWaterSetWaveSpeed, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                      \
    F(15724, MDFWaterSetWaveNoise, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                      \
    F(15725, MDFWaterSetWaveAmplitude, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                  \
    F(15726, MDFWaterSetAmplitudeScale, Work, AI_Nothing, AI_Target, AI_Float)                                         \
    F(15727, MDFWaterSetSpeedScale, Work, AI_Nothing, AI_Target, AI_Float)                                             \
    F(15728, MDFWaterSetSeventhValue, Work, AI_Nothing, AI_Target, AI_Float)                                           \
    F(15729, MDFWaterSetTwelfthValue, Work, AI_Nothing, AI_Target, AI_Float)

// Triggered effects by key and the instancer's placements.
#define AI_FUNCTIONS_MDFTRIGGER(F, R)                                                                                  \
    F(15741, MDFTextureDissolveSetValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                      \
    F(15742, MDFTextureDissolveSetIntParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                     \
    F(15743, MDFTextureDissolveSetFlag, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                         \
    F(15744, MDFTextureDissolveTrigger, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                 \
    F(15745, MDFTextureDissolveSetObject, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Object)                    \
    F(15761, MDFTextureDissolveGetValue, Direct, AI_Float, AI_Target, AI_Int, AI_Int)                                  \
    F(15762, MDFTextureDissolveSetTransform, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Vector, AI_Vector,      \
      AI_Vector, AI_Vector)                                                                                            \
    F(15746, MDFInstancerSetCount, Direct, AI_Nothing, AI_Target, AI_Int)                                              \
    F(15747, MDFInstancerSetPlacement, Direct, AI_Nothing, AI_Target, AI_Int, AI_Vector, AI_Vector, AI_Vector,         \
      AI_Vector)                                                                                                       \
    F(15748, MDFInstancerSetSubObject, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                  \
    F(15749, MDFInstancerSetEnabled, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                    \
    F(15758, MDFInstancerGetSubObject, Direct, AI_Int, AI_Target, AI_Int)                                              \
    F(15759, MDFInstancerGetEnabled, Work, AI_Int, AI_Target, AI_Int)                                                  \
    F(15760, MDFInstancerGetObject, Direct, AI_Object, AI_Target, AI_Int)

// Limb IK placement.
#define AI_FUNCTIONS_LIMBIK(F, R)                                                                                      \
    F(15900, MDFLimbIKSetPosition, Direct, AI_Nothing, AI_Target, AI_Vector)                                           \
    F(15901, OBJSetPosOf, Work, AI_Nothing, AI_Object, AI_Vector)                                                      \
    F(15902, MDFLimbIKGetPosition, Direct, AI_Vector, AI_Target)

// Script messages: sending, reading, searching and removing.
#define AI_FUNCTIONS_MSG(F, R)                                                                                         \
    F(8050, MSGSend, Direct, AI_Nothing, AI_Target, AI_Message)                                                        \
    F(8051, MSGPop, Direct, AI_Message, AI_Target)                                                                     \
    F(8052, MSGClearBox, Direct, AI_Nothing, AI_Target)                                                                \
    F(8053, MSGAddMessageBox, Direct, AI_Nothing, AI_Target)                                                           \
    F(8054, MSGSendTypeId, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                              \
    F(8055, MSGRemoveByType, Work, AI_Message, AI_Target, AI_Int)                                                      \
    F(8056, MSGSendFull, Direct, AI_Nothing, AI_Target, AI_Int, AI_Object, AI_Object, AI_Vector, AI_Vector, AI_Float,  \
      AI_Float, AI_Int, AI_Int)                                                                                        \
    F(8057, MSGHasMessage, Direct, AI_Bool, AI_Target, AI_Int, AI_Int)                                                 \
    F(8058, MSGGetMessage, Direct, AI_Message, AI_Target, AI_Int)                                                      \
    F(8059, MSGGetByType, Work, AI_Message, AI_Target, AI_Int)                                                         \
    F(8060, MSGGetCount, Direct, AI_Int, AI_Target)                                                                    \
    F(8061, MSGSendAllOwner, Work, AI_Nothing, AI_Target, AI_Int, AI_Object, AI_Vector, AI_Vector, AI_Float, AI_Float, \
      AI_Int, AI_Int)                                                                                                  \
    F(8062, MSGSetOwner, Work, AI_Nothing, AI_Target)                                                                  \
    F(8063, MSGClear, Direct, AI_Nothing, AI_Target, AI_Message)                                                       \
    F(8064, MSGSendWithSound, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                             \
    F(8065, MSGBroadcast, Direct, AI_Nothing, AI_Target, AI_Message)                                                   \
    F(8066, MSGSendDelayed, Direct, AI_Nothing, AI_Target, AI_Message, AI_Float)                                       \
    F(8067, MSGSendTypeIdParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                 \
    F(8068, MSGFindMessage, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                                 \
    F(8069, MSGTakeMessage, Direct, AI_Message, AI_Target, AI_Int)

// Objects: fathers, children and world membership.
#define AI_FUNCTIONS_OBJHIER(F, R)                                                                                     \
    F(8150, OBJGetFatherIfChild, Direct, AI_Object, AI_Target)                                                         \
    F(8156, OBJSetFather, Direct, AI_Object, AI_Target, AI_Object)                                                     \
    F(8157, OBJDetachFromFather, Direct, AI_Nothing, AI_Target)                                                        \
    F(8159, OBJGetChildren, Work, AI_Int, AI_Target, AI_ArrayBytes, AI_Int)                                            \
    F(8160, OBJIsInCurrentWorld, Direct, AI_Bool, AI_Target)                                                           \
    F(8475, OBJSetWorldFromObject, Direct, AI_Nothing, AI_Target, AI_Object)                                           \
    F(8476, OBJIsSameWorld, Direct, AI_Bool, AI_Target, AI_Object)                                                     \
    F(8481, OBJMoveToDefaultWorld, Direct, AI_Nothing, AI_Target)                                                      \
    F(8483, OBJSetWorldByKey, Direct, AI_Nothing, AI_Target, AI_Value)

// Objects: run-time copies, destruction and reset.
#define AI_FUNCTIONS_OBJCREATE(F, R)                                                                                   \
    F(8103, OBJCreateCopy, Direct, AI_Object, AI_Target, AI_Vector, AI_Object)                                         \
    F(8113, OBJDestroy, OwnDirect, AI_Code, AI_Target)                                                                 \
    F(8114, OBJReinit, Direct, AI_Nothing, AI_Target, AI_Int)                                                          \
    F(8163, OBJDiscardTwo, Work, AI_Nothing, AI_Target, AI_Value, AI_Value)                                            \
    F(8179, OBJIsDestroyed, Work, AI_Bool, AI_Object)

// Factory records of the object's script instance.
#define AI_FUNCTIONS_FACT(F, R)                                                                                        \
    F(16000, FACTSetPosition, Direct, AI_Nothing, AI_Target, AI_Vector)                                                \
    F(16001, FACTSetSight, Direct, AI_Nothing, AI_Target, AI_Vector)                                                   \
    F(16002, FACTSetInteger, Direct, AI_Nothing, AI_Target, AI_Int)                                                    \
    F(16003, FACTGetPosition, Direct, AI_Vector, AI_Target)                                                            \
    F(16004, FACTGetSight, Direct, AI_Vector, AI_Target)                                                               \
    F(16005, FACTGetInteger, Direct, AI_Int, AI_Target)                                                                \
    F(16006, FACTTestFlags, Direct, AI_Bool, AI_Target, AI_Int)                                                        \
    F(16007, FACTAttachOrCreate, Direct, AI_Nothing, AI_Target, AI_Value)                                              \
    F(16008, FACTReset, Work, AI_Nothing, AI_Target)                                                                   \
    F(16009, FACTAttachSaved, Direct, AI_Int, AI_Target, AI_Value)                                                     \
    F(16010, FACTCommitAll, Direct, AI_Nothing, AI_Target)                                                             \
    F(16011, FACTSetValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                              \
    F(16012, FACTGetValue, Direct, AI_Int, AI_Target, AI_Int)                                                          \
    F(16013, FACTSetFloatValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Float)                                       \
    F(16014, FACTGetFloatValue, Direct, AI_Float, AI_Target, AI_Int)                                                   \
    F(16015, FACTClear, Work, AI_Nothing, AI_Target)                                                                   \
    F(16016, FACTCommit, Work, AI_Nothing, AI_Target)

// Arrays, bit sets kept in int arrays, bit fields and object array searches
// (the array words AI_Array and AI_Count are in AIfunctions_arr.h).
#define AI_FUNCTIONS_ARR(F, R)                                                                                         \
    F(10500, ARRFindNearest, Direct, AI_Int, AI_Array, AI_Count, AI_Vector)                                            \
    F(10501, ARRCopy, Direct, AI_Nothing, AI_Array, AI_Array, AI_Count)                                                \
    F(10502, ARRFilterByIdentity, Work, AI_Int, AI_Array, AI_Array, AI_Count, AI_Int, AI_Int)                          \
    F(10504, ARRFilterByStatus, Work, AI_Int, AI_Array, AI_Array, AI_Count, AI_Int, AI_Int)                            \
    F(10505, ARRFindInDirection, Work, AI_Int, AI_Array, AI_Count, AI_Vector, AI_Vector, AI_Float)                     \
    F(10506, ARRFindValue, Work, AI_Int, AI_Array, AI_Count, AI_Value)                                                 \
    F(10507, ARRSetBit, Work, AI_Nothing, AI_Array, AI_Count)                                                          \
    F(10508, ARRClearBit, Work, AI_Nothing, AI_Array, AI_Count)                                                        \
    F(10509, ARRSetBitRange, Work, AI_Nothing, AI_Array, AI_Count, AI_Count)                                           \
    F(10510, ARRClearBitRange, Work, AI_Nothing, AI_Array, AI_Count, AI_Count)                                         \
    F(10511, ARRTestBit, Direct, AI_Bool, AI_Array, AI_Count)                                                          \
    F(10512, ARRToggleBit, Work, AI_Nothing, AI_Array, AI_Count)                                                       \
    F(10513, ARRAllBitsMatch, Work, AI_Bool, AI_Array, AI_Array, AI_Array, AI_Count, AI_Int)                           \
    F(10514, ARRAnyBitMatches, Work, AI_Bool, AI_Array, AI_Array, AI_Array, AI_Count, AI_Int)                          \
    F(10515, ARRTestConditions, Work, AI_Bool, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)                               \
    F(10516, ARRFindInDirectionBV, Work, AI_Int, AI_Array, AI_Count, AI_Vector, AI_Vector, AI_Float)                   \
    F(10517, ARRSetGlobalBits, Work, AI_Nothing, AI_Array)                                                             \
    F(10518, ARRSetGlobalBit, Work, AI_Nothing, AI_Count)                                                              \
    F(10519, ARRClearGlobalBit, Work, AI_Nothing, AI_Count)                                                            \
    F(10520, ARRTestGlobalBit, Work, AI_Bool, AI_Count)                                                                \
    F(10521, ARRFilterByFlagSet, Work, AI_Int, AI_Array, AI_Count, AI_Int, AI_Int, AI_Int)                             \
    F(10522, ARRGetBits, Direct, AI_Int, AI_Int, AI_Int, AI_Int)                                                       \
    F(10523, ARRFind, Direct, AI_Int, AI_Array, AI_Count, AI_Int)                                                      \
    F(10524, ARRFindMasked, Direct, AI_Int, AI_Array, AI_Count, AI_Int, AI_Int)                                        \
    R(10525, AI_EvalFunc_ARRFind)

// Dynamics: speed, mass, speed limits, flags and activation.
#define AI_FUNCTIONS_DYN(F, R)                                                                                         \
    F(10001, DYNSetSpeed, Direct, AI_Int, AI_Target, AI_Vector)                                                        \
    F(10002, DYNGetSpeed, Direct, AI_Vector, AI_Target)                                                                \
    F(10003, DYNChangeFlags, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                                \
    F(10004, DYNActivate, Direct, AI_Bool, AI_Target)                                                                  \
    F(10005, DYNDeactivate, Direct, AI_Bool, AI_Target)                                                                \
    F(10011, DYNGetSpeedNorm, Direct, AI_Float, AI_Target)                                                             \
    F(10012, DYNSetSpeedNorm, Direct, AI_Nothing, AI_Target, AI_Float)                                                 \
    F(10013, DYNGetMaxSpeed, Work, AI_Float, AI_Target)                                                                \
    F(10014, DYNSetMaxSpeeds, Work, AI_Nothing, AI_Target, AI_Float)                                                   \
    F(10015, DYNGetTurnRate, Work, AI_Int, AI_Target)                                                                  \
    F(10016, DYNSetTurnRate, Work, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(10022, DYNSetMass, Direct, AI_Bool, AI_Target, AI_Float)                                                         \
    F(10023, DYNGetMass, Work, AI_Float, AI_Target)                                                                    \
    R(10039, AI_EvalFunc_DYNGetMaxSpeed)                                                                               \
    F(10040, DYNSetMaxSpeed, Direct, AI_Nothing, AI_Target, AI_Float)                                                  \
    F(10041, DYNGetMaxVerticalSpeed, Work, AI_Float, AI_Target)                                                        \
    F(10042, DYNSetMaxVerticalSpeed, Work, AI_Nothing, AI_Target, AI_Float)                                            \
    F(10043, DYNSetSpeedHorizontal, Work, AI_Nothing, AI_Target, AI_Vector)                                            \
    F(10047, DYNSetAuxValue, Work, AI_Nothing, AI_Target, AI_Float)                                                    \
    F(10048, DYNSetStopPoint, Work, AI_Nothing, AI_Target, AI_Vector)                                                  \
    F(10049, DYNAlignSpeedToSight, Work, AI_Nothing, AI_Target)                                                        \
    F(10051, DYNSetUserValue, Direct, AI_Nothing, AI_Target, AI_Float)                                                 \
    F(10052, DYNSetUserVector, Direct, AI_Nothing, AI_Target, AI_Vector)                                               \
    F(10053, DYNGetUserValue, Work, AI_Float, AI_Target)                                                               \
    F(10054, DYNGetUserVector, Direct, AI_Vector, AI_Target)                                                           \
    F(10055, DYNGetFlags, Direct, AI_Int, AI_Target)

// Dynamics: the three forces, friction as one number or as a vector, reaching a speed, jumping to
// a target and following a path. Each row works on the target object, so AI_Target comes first in
// its arguments. The ids share the range 10000 to 10058 with AI_FUNCTIONS_DYN and
// AI_FUNCTIONS_DYNROT and interleave with theirs (10005 is in DYN, 10006 here, 10025 in DYNROT),
// so check a new id against all three families. Setters differ in what they answer: DYNSetFriction
// gives an AI_Int, DYNSetFrictionVector an AI_Bool and DYNSetForce nothing, so the result word
// can't be copied from a neighbouring row.
#define AI_FUNCTIONS_DYNFORCE(F, R)                                                                                    \
    F(10000, DYNReachSpeedInTime, Work, AI_Bool, AI_Target, AI_Vector, AI_Float)                                       \
    F(10006, DYNSetForce, Direct, AI_Nothing, AI_Target, AI_Vector)                                                    \
    F(10007, DYNSetSecondForce, Work, AI_Nothing, AI_Target, AI_Vector)                                                \
    F(10008, DYNSetThirdForce, Work, AI_Nothing, AI_Target, AI_Vector)                                                 \
    F(10009, DYNSetFrictionForTerminalSpeed, Work, AI_Bool, AI_Target, AI_Float)                                       \
    F(10010, DYNSetFriction, Direct, AI_Int, AI_Target, AI_Float)                                                      \
    F(10017, DYNSetPathSegment, Work, AI_Nothing, AI_Target, AI_Vector, AI_Vector)                                     \
    F(10018, DYNSetPathCorner, Work, AI_Nothing, AI_Target, AI_Vector, AI_Vector, AI_Vector, AI_Float)                 \
    F(10019, DYNSetFrictionVector, Direct, AI_Bool, AI_Target, AI_Vector)                                              \
    F(10020, DYNGetFrictionVector, Direct, AI_Vector, AI_Target)                                                       \
    F(10021, DYNGetFriction, Work, AI_Float, AI_Target)                                                                \
    F(10024, DYNJumpToTarget, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Float)                                      \
    F(10045, DYNGetPathDirection, Work, AI_Vector, AI_Target)                                                          \
    F(10050, DYNGetThirdForce, Work, AI_Vector, AI_Target)                                                             \
    F(10057, DYNGetForce, Direct, AI_Vector, AI_Target)

// Morph channels of an object or one of its bones, two-bone chains, bone aiming.
#define AI_FUNCTIONS_MORPH(F, R)                                                                                       \
    F(8250, OBJMorphGetTargetCount, Work, AI_Int, AI_Target)                                                           \
    F(8251, OBJMorphGetChannelCount, Work, AI_Int, AI_Target)                                                          \
    F(8252, OBJMorphGetChannelWeight, Work, AI_Float, AI_Target, AI_Int)                                               \
    F(8253, OBJMorphSetChannelWeight, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                   \
    F(8254, OBJMorphGetChannelPosition, Work, AI_Float, AI_Target, AI_Int)                                             \
    F(8255, OBJMorphSetChannelPosition, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                 \
    F(8256, OBJMorphGetChannelKey, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                            \
    F(8257, OBJMorphSetChannelKey, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                \
    F(8258, OBJSolveTwoBoneChainToFathers, Work, AI_Nothing, AI_Target)                                                \
    F(8259, OBJSolveTwoBoneChain, Work, AI_Nothing, AI_Target, AI_Object, AI_Object, AI_Float, AI_Float)               \
    F(8260, OBJAimBones, Work, AI_Nothing, AI_Target, AI_Vector, AI_Float, AI_Int)                                     \
    F(8261, OBJMorphSetKeysDriveChannel, Work, AI_Nothing, AI_Target, AI_Object, AI_Int, AI_Int, AI_Int, AI_Int)       \
    F(8262, OBJMorphDriveChannel, Work, AI_Nothing, AI_Target, AI_Object, AI_Int, AI_Int)                              \
    F(8263, OBJMorphSetBoneChannelKey, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                    \
    F(8264, OBJMorphClearChannelKeys, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                     \
    F(8265, OBJMorphCopyChannels, Work, AI_Nothing, AI_Target, AI_Object)

// Object groups handled as one, sectors and culling through windows.
#define AI_FUNCTIONS_GRP(F, R)                                                                                         \
    F(15300, GRPSetHidden, Direct, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(15301, GRPSetInactive, Work, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(15302, GRPSetCulled, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                              \
    F(15303, GRPSetBoneGroup, Direct, AI_Nothing, AI_Target, AI_Int, AI_Object)                                        \
    F(15350, GRPAddSector, Direct, AI_Int, AI_Target, AI_Int)                                                          \
    F(15352, GRPCullThroughWindows, Direct, AI_Nothing, AI_Target, AI_ArrayBytes, AI_Int, AI_Int)                      \
    F(15353, GRPExcludeFromSectors, Direct, AI_Nothing, AI_Target)                                                     \
    F(15354, GRPRemoveSector, Direct, AI_Nothing, AI_Target)

// Dynamics: rotation (angular momentum, torque, settling) and the contact response.
#define AI_FUNCTIONS_DYNROT(F, R)                                                                                      \
    F(10025, DYNSetTorque, Work, AI_Nothing, AI_Target, AI_Vector)                                                     \
    F(10026, DYNGetTorque, Work, AI_Vector, AI_Target)                                                                 \
    F(10027, DYNSetAngularMomentum, Direct, AI_Nothing, AI_Target, AI_Vector)                                          \
    F(10028, DYNGetAngularMomentum, Direct, AI_Vector, AI_Target)                                                      \
    F(10029, DYNSetMaxAngularMomentum, Work, AI_Nothing, AI_Target, AI_Float)                                          \
    F(10030, DYNGetMaxAngularMomentum, Work, AI_Float, AI_Target)                                                      \
    F(10031, DYNSetResponseFactor, Direct, AI_Nothing, AI_Target, AI_Float)                                            \
    F(10032, DYNGetResponseFactor, Work, AI_Float, AI_Target)                                                          \
    F(10033, DYNSetBounceFactor, Work, AI_Nothing, AI_Target, AI_Float)                                                \
    F(10034, DYNGetBounceFactor, Work, AI_Float, AI_Target)                                                            \
    F(10035, DYNSetSecondContactCos, Work, AI_Nothing, AI_Target, AI_Float)                                            \
    F(10036, DYNGetSecondContactCos, Work, AI_Float, AI_Target)                                                        \
    F(10037, DYNSetFlatContactCos, Work, AI_Nothing, AI_Target, AI_Float)                                              \
    F(10038, DYNGetFlatContactCos, Work, AI_Float, AI_Target)                                                          \
    F(10046, DYNSetResponseExtra, Work, AI_Nothing, AI_Target, AI_Float)                                               \
    F(10056, DYNApplyAngularImpulse, Work, AI_Nothing, AI_Target, AI_Vector, AI_Vector)                                \
    F(10058, DYNChangeRotationFlags, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)

// Collision ray casts, the crossed objects, ledge edges and free directions
// (AI_IntVar and the other collision words are in AIfunctions_col.h).
#define AI_FUNCTIONS_COLRAY(F, R)                                                                                      \
    F(11005, COLRayCastBVsFrom, Work, AI_Object, AI_Vector, AI_Vector, AI_Float, AI_Int, AI_Int, AI_Int)               \
    F(11006, COLRayCastBVs, Work, AI_Object, AI_Vector, AI_Vector, AI_Int, AI_Int, AI_Int)                             \
    F(11009, COLRayCast, Direct, AI_Object, AI_Target, AI_Vector, AI_Vector, AI_Float, AI_Int, AI_Int, AI_Int, AI_Int) \
    F(11010, COLRayCastVector, Direct, AI_Object, AI_Target, AI_Vector, AI_Vector, AI_Int, AI_Int, AI_Int, AI_Int)     \
    F(11011, COLGetRayHitPoint, Direct, AI_Vector, AI_Target)                                                          \
    F(11012, COLGetRayHitNormal, Direct, AI_Vector, AI_Target)                                                         \
    F(11020, COLFindLedgeEdge, Work, AI_Vector, AI_Target, AI_Float, AI_Int, AI_Int)                                   \
    F(11023, COLFindFreeDirection, Work, AI_Vector, AI_Target, AI_Vector, AI_Vector, AI_Int, AI_Int, AI_Int, AI_Int,   \
      AI_IntVar)                                                                                                       \
    F(11027, COLGetRayCrossedObject, Work, AI_Object, AI_Int)                                                          \
    F(11028, COLGetRayCrossedCount, Work, AI_Int)                                                                      \
    F(11049, COLRayCastEx, Work, AI_Object, AI_Target, AI_Vector, AI_Vector, AI_Float, AI_Int, AI_Int, AI_Int, AI_Int, \
      AI_Int, AI_Object)                                                                                               \
    F(11050, COLRayCastVectorEx, Direct, AI_Object, AI_Target, AI_Vector, AI_Vector, AI_Int, AI_Int, AI_Int, AI_Int,   \
      AI_Int, AI_Object)

// Collision reports of the last collision pass, read by selector.
#define AI_FUNCTIONS_COLREPORT(F, R)                                                                                   \
    F(11007, COLHasReport, Direct, AI_Int, AI_Target, AI_Int)                                                          \
    F(11008, COLGetReportNormal, Direct, AI_Vector, AI_Target, AI_Int)                                                 \
    F(11013, COLGetReportObject, Direct, AI_Object, AI_Target, AI_Int)                                                 \
    F(11014, COLGetReportMaterialFlags, Direct, AI_Int, AI_Target, AI_Int)                                             \
    F(11015, COLGetReportMaterialCoefA, Work, AI_Float, AI_Target, AI_Int)                                             \
    F(11016, COLGetReportMaterialCoefB, Work, AI_Float, AI_Target, AI_Int)                                             \
    F(11017, COLGetReportSoundMaterial, Work, AI_Int, AI_Target, AI_Int)                                               \
    F(11022, COLGetContactObjectsAlong, Work, AI_Int, AI_Target, AI_Array, AI_Vector, AI_Int)                          \
    F(11024, COLFindWallAgainstDirection, Work, AI_Object, AI_Target, AI_Vector, AI_IntVar)                            \
    F(11029, COLGetReportPoint, Direct, AI_Vector, AI_Target, AI_Int)                                                  \
    F(11030, COLGetReportPointByMaterial, Work, AI_Vector, AI_Target, AI_Int, AI_IntVar)                               \
    F(11037, COLFindContactAgainstDirection, Work, AI_Object, AI_Target, AI_Vector, AI_IntVar)                         \
    F(11038, COLGetReportMaterialId, Direct, AI_Int, AI_Target, AI_Int)                                                \
    F(11040, COLGetReportNormalAlong, Direct, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Float, AI_VectorVar)           \
    F(11041, COLFindReportByMaterial, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                       \
    F(11042, COLFindReportByMaterialId, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                       \
    F(11045, COLGetReportMaterialByte, Direct, AI_Int, AI_Target, AI_Int)                                              \
    F(11048, COLGetReportObjects, Direct, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int)                                 \
    F(11051, COLGetReportPoints, Direct, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int)                                  \
    F(11131, COLGetDistinctReportNormals, Work, AI_Int, AI_Target, AI_Array, AI_Int)                                   \
    F(11133, COLFindWallAgainstDirectionEx, Direct, AI_Object, AI_Target, AI_Vector, AI_Float, AI_IntVar)              \
    F(11134, COLCountDistinctReportNormals, Work, AI_Int, AI_Target, AI_Int)                                           \
    F(11135, COLGetReportMeanNormal, OwnDirect, AI_Vector, AI_Target, AI_Int)

// Detection zones of an object and the settings of its zone set.
#define AI_FUNCTIONS_COLZONE(F, R)                                                                                     \
    F(11018, COLSetGlobalFloat, Direct, AI_Nothing, AI_Target, AI_Float)                                               \
    F(11021, COLChangeZoneFlags, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                        \
    F(11025, COLGetZoneRank, Work, AI_Int, AI_Target)                                                                  \
    F(11026, COLSetZoneRank, Work, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(11046, COLGetZoneFlags, Direct, AI_Int, AI_Target)                                                               \
    F(11047, COLSetZoneFlags, Direct, AI_Nothing, AI_Target, AI_Int)                                                   \
    F(11115, COLSetZonePrevPosition, Direct, AI_Nothing, AI_Target, AI_Vector)                                         \
    F(11136, COLResetPassPhase, Work, AI_Nothing)                                                                      \
    F(11150, COLSetZoneCenter, Direct, AI_Nothing, AI_Target, AI_Int, AI_Vector)                                       \
    F(11151, COLSetZoneSize, Direct, AI_Nothing, AI_Target, AI_Int, AI_Vector)                                         \
    F(11152, COLGetZoneValue, Direct, AI_Int, AI_Target, AI_Int)                                                       \
    F(11153, COLGetZoneSize, Direct, AI_Float, AI_Target, AI_Int)                                                      \
    F(11154, COLGetZoneKind, Work, AI_Int, AI_Target, AI_Int)                                                          \
    F(11155, COLGetZoneBoxMax, Direct, AI_Vector, AI_Target, AI_Int)                                                   \
    F(11156, COLGetZoneBoxMin, Direct, AI_Vector, AI_Target, AI_Int)                                                   \
    F(11157, COLGetZoneWorldCenter, Direct, AI_Vector, AI_Target, AI_Int)                                              \
    F(11158, COLZoneIncludeFlaggedMaterials, Work, AI_Nothing, AI_Target, AI_Int)                                      \
    F(11159, COLZoneExcludeFlaggedMaterials, Work, AI_Nothing, AI_Target, AI_Int)                                      \
    F(11160, COLHasZone, Direct, AI_Bool, AI_Target, AI_Int)                                                           \
    F(11183, COLSetZoneValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                           \
    F(11300, COLActivateZones, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                          \
    F(11301, COLGetActiveZones, Direct, AI_Int, AI_Target)                                                             \
    F(11304, COLSetZoneSetBytes, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                          \
    F(11305, COLSetZoneSetSwitch, Work, AI_Nothing, AI_Target, AI_Int)

// Bounding volumes, the broad phase's overlaps, zone tests and object sets.
#define AI_FUNCTIONS_COLBV(F, R)                                                                                       \
    F(11000, COLGetOverlapCount, Work, AI_Int, AI_Target)                                                              \
    F(11001, COLFindOverlappingObject, Work, AI_Object, AI_Target, AI_Int, AI_Int, AI_Int)                             \
    F(11002, COLGetOverlappingObjects, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int)                      \
    F(11004, COLObjectsIntersect, Direct, AI_Int, AI_Target, AI_Object)                                                \
    F(11039, COLCollectObjectsNearColMaps, Direct, AI_Int, AI_Target, AI_Array, AI_Vector, AI_Float, AI_Int, AI_Int,   \
      AI_Int, AI_Int, AI_Int)                                                                                          \
    F(11043, COLSegmentSweepHitsZone, Work, AI_Bool, AI_Target, AI_Vector, AI_Vector, AI_Object, AI_Int)               \
    F(11044, COLCollectZonesOnSegment, Direct, AI_Int, AI_Target, AI_Array, AI_Int, AI_Vector, AI_Vector, AI_Int,      \
      AI_Int, AI_Int, AI_Int)                                                                                          \
    F(11100, COLCollectObjects, Direct, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)           \
    F(11101, COLCollectBVsInZone, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)                   \
    F(11102, COLZonesIntersect, Direct, AI_Bool, AI_Target, AI_Object, AI_Int, AI_Int)                                 \
    F(11103, COLBVMeetsZone, Work, AI_Bool, AI_Target, AI_Object, AI_Int)                                              \
    F(11104, COLPositionInZone, Work, AI_Bool, AI_Target, AI_Object, AI_Int)                                           \
    F(11105, COLCollectPositionsInZone, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)             \
    F(11106, COLCollectObjectsInBV, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int)                         \
    F(11107, COLCollectObjectsInZone, Direct, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)             \
    F(11108, COLCollectZonesHoldingMe, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)              \
    F(11109, COLCollectBVsHoldingMe, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int)                        \
    F(11110, COLBVContainsObject, Direct, AI_Bool, AI_Target, AI_Object)                                               \
    F(11111, COLObjectInBV, Direct, AI_Bool, AI_Target, AI_Object)                                                     \
    F(11112, COLCentreInZone, Work, AI_Bool, AI_Target, AI_Object, AI_Int)                                             \
    F(11113, COLCollectCentresInZone, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)               \
    F(11114, COLCollectZonesHoldingCentre, Work, AI_Int, AI_Target, AI_Array, AI_Int, AI_Int, AI_Int, AI_Int)          \
    F(11116, COLFindObjectNear, Work, AI_Object, AI_Vector, AI_Float, AI_Int, AI_Int, AI_Int)                          \
    F(11117, COLBVContainsPoint, Direct, AI_Bool, AI_Target, AI_Vector)                                                \
    F(11132, COLCollectDisplayedObjects, Work, AI_Int, AI_Array, AI_Int, AI_Int, AI_Int)                               \
    F(11201, COLGetBVRadius, Direct, AI_Float, AI_Target)                                                              \
    F(11202, COLGetRandomPointInBV, Work, AI_Vector, AI_Target, AI_Int)                                                \
    F(11203, COLGetBVMin, Direct, AI_Vector, AI_Target)                                                                \
    F(11204, COLSetBVMin, Work, AI_Nothing, AI_Target, AI_Vector)                                                      \
    F(11205, COLGetBVMax, Direct, AI_Vector, AI_Target)                                                                \
    F(11206, COLSetBVMax, Work, AI_Nothing, AI_Target, AI_Vector)                                                      \
    F(11207, COLGetBVSmallRadius, Work, AI_Float, AI_Target)

// Line events found into the world's two query slots, and their results.
#define AI_FUNCTIONS_COLLINEEVT(F, R)                                                                                  \
    F(11161, COLLineEvtFindInSphere, Direct, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Float)                          \
    F(11162, COLLineEvtGetCount, Direct, AI_Int, AI_Target, AI_Int)                                                    \
    F(11163, COLLineEvtGetKind, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                             \
    F(11164, COLLineEvtGetNearestPoint, OwnDirect, AI_Vector, AI_Target, AI_Int, AI_Int)                               \
    F(11165, COLLineEvtGetEnd, OwnDirect, AI_Vector, AI_Target, AI_Int, AI_Int, AI_Int)                                \
    F(11166, COLLineEvtGetDirection, OwnDirect, AI_Vector, AI_Target, AI_Int, AI_Int)                                  \
    F(11167, COLLineEvtGetLength, Direct, AI_Float, AI_Target, AI_Int, AI_Int)                                         \
    F(11168, COLLineEvtGetObject, Direct, AI_Object, AI_Target, AI_Int, AI_Int)                                        \
    F(11169, COLLineEvtFindInSphereWorld, Direct, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Float)                     \
    F(11170, COLLineEvtGetFlags, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                            \
    F(11171, COLLineEvtFindNearest, Direct, AI_Int, AI_Target, AI_Int, AI_Vector, AI_Int, AI_Int)                      \
    F(11172, COLLineEvtFindConnected, Direct, AI_Int, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)               \
    F(11173, COLLineEvtOrientLike, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                              \
    F(11174, COLLineEvtOrient, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Vector)                               \
    F(11175, COLLineEvtGetNearestPointTo, OwnDirect, AI_Vector, AI_Target, AI_Int, AI_Int, AI_Vector)                  \
    F(11176, COLLineEvtFindInBox, Direct, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Vector)                            \
    F(11177, COLLineEvtFindInWorldBox, Work, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Vector)                         \
    F(11178, COLLineEvtFindInFrontBox, Direct, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Float, AI_Float)              \
    F(11179, COLLineEvtFindInOrientedBox, Direct, AI_Bool, AI_Target, AI_Int, AI_Vector, AI_Vector, AI_Vector)         \
    F(11180, COLLineEvtIntersectSphere, Direct, AI_Int, AI_Target, AI_Int, AI_Vector, AI_Float, AI_Int, AI_Int,        \
      AI_Array, AI_Array, AI_Int)                                                                                      \
    F(11181, COLLineEvtIntersectLocalSphere, Direct, AI_Int, AI_Target, AI_Int, AI_Vector, AI_Float, AI_Int, AI_Int,   \
      AI_Array, AI_Array, AI_Int)                                                                                      \
    F(11182, COLLineEvtFindConnectedAlong, Direct, AI_Int, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int, AI_Vector,       \
      AI_Int)                                                                                                          \
    F(11184, COLLineEvtGetData, Direct, AI_Int, AI_Target, AI_Int, AI_Int)

// Cobs of a collision map switched on and off, and pushable boxes.
#define AI_FUNCTIONS_COLCOB(F, R)                                                                                      \
    F(11185, COLObjectIsStill, Direct, AI_Bool, AI_Target)                                                             \
    F(11186, COLBoxStep, Direct, AI_Bool, AI_Target, AI_Float, AI_Float)                                               \
    F(11187, COLBoxAlign, Direct, AI_Bool, AI_Target)                                                                  \
    F(11188, COLBoxReseatEdges, Direct, AI_Nothing, AI_Target)                                                         \
    F(11189, COLBoxGetReseatOrigin, Direct, AI_Vector, AI_Target)                                                      \
    F(11190, COLGetFirstCobFlags, Direct, AI_Int, AI_Target)                                                           \
    F(11302, COLChangeActiveCobs, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                       \
    F(11303, COLGetActiveCobs, Direct, AI_Int, AI_Target)

// Event tracks of an object: play, stop, hold, reset, times and the music.
#define AI_FUNCTIONS_EVE(F, R)                                                                                         \
    F(15200, EVEPlayAllTracks, Direct, AI_Nothing, AI_Target)                                                          \
    F(15201, EVEStopAllTracks, Direct, AI_Nothing, AI_Target)                                                          \
    F(15202, EVEHoldAllTracks, Work, AI_Nothing, AI_Target)                                                            \
    F(15203, EVEUnholdAllTracks, Work, AI_Nothing, AI_Target)                                                          \
    F(15204, EVEPlayTrack, Direct, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(15205, EVEStopTrack, Work, AI_Nothing, AI_Target, AI_Int)                                                        \
    F(15206, EVEHoldTrack, Work, AI_Nothing, AI_Target, AI_Int)                                                        \
    F(15207, EVEUnholdTrack, Work, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(15208, EVEResetAllTracks, Direct, AI_Nothing, AI_Target)                                                         \
    F(15209, EVEResetTrack, Work, AI_Nothing, AI_Target, AI_Int)                                                       \
    F(15210, EVEIsTrackStopped, Direct, AI_Bool, AI_Target, AI_Int)                                                    \
    F(15211, EVEAreTracksStopped, Direct, AI_Bool, AI_Target)                                                          \
    F(15212, EVEGoToTrackEnd, Work, AI_Nothing, AI_Target, AI_Int)                                                     \
    F(15213, EVESetTime, Work, AI_Nothing, AI_Target, AI_Float)                                                        \
    F(15214, EVEGetLength, Work, AI_Float, AI_Target)                                                                  \
    F(15215, EVEGetTime, Direct, AI_Float, AI_Target)                                                                  \
    F(15216, EVESyncToMusic, Work, AI_Nothing, AI_Target, AI_Float)

// Visuals and materials: private and shared materials, colours, layers, packed colours.
#define AI_FUNCTIONS_GRO(F, R)                                                                                         \
    F(8189, GROCloneMaterial, Direct, AI_Nothing, AI_Target)                                                           \
    F(15056, GROShareMaterial, Direct, AI_Nothing, AI_Target, AI_Object)                                               \
    F(15000, GROSetMaterialColor, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                       \
    F(15001, GROGetMaterialColor, Work, AI_Int, AI_Target, AI_Int)                                                     \
    F(15002, GROSetMaterialColorB, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                        \
    F(15003, GROGetMaterialColorB, Work, AI_Int, AI_Target, AI_Int)                                                    \
    F(15004, GROSetMaterialColorC, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                        \
    F(15005, GROGetMaterialColorC, Work, AI_Int, AI_Target, AI_Int)                                                    \
    F(15011, GROChangeMaterialFlags, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                              \
    F(15012, GROGetMaterialFlags, Work, AI_Int, AI_Target, AI_Int)                                                     \
    F(15006, GROEnableMaterialLayer, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Bool)                           \
    F(15013, GROEnableSubMaterialLayer, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Bool)                  \
    F(15055, GROChangeLayerFlags, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                         \
    F(15007, GROGetLayerMode, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                                 \
    F(15008, GROSetLayerMode, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                   \
    F(15009, GROGetLayerValue, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                                \
    F(15010, GROSetLayerValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                  \
    F(15050, GROGetLayerTexture, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                              \
    F(15053, GROSetLayerUV, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Float)                             \
    F(15054, GROGetLayerUV, Work, AI_Float, AI_Target, AI_Int, AI_Int, AI_Int)                                         \
    F(15052, GROSetGeometryMaterialIndex, Work, AI_Nothing, AI_Target, AI_Int)                                         \
    F(15100, GROPackColor, Direct, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)                                             \
    F(15101, GROColorComponent0, Work, AI_Int, AI_Int)                                                                 \
    F(15102, GROColorComponent1, Work, AI_Int, AI_Int)                                                                 \
    F(15103, GROColorComponent2, Work, AI_Int, AI_Int)                                                                 \
    F(15104, GROColorComponent3, Work, AI_Int, AI_Int)                                                                 \
    F(15051, GROStubDrop3, Work, AI_Nothing, AI_Int, AI_Int, AI_Int)                                                   \
    F(15105, GROBlendColors, Work, AI_Int, AI_Int, AI_Int, AI_Float)                                                   \
    F(15107, GROOpaqueBlack, Work, AI_Int)

// Graphic effects by id, screen effects, the shade and the preset groups.
#define AI_FUNCTIONS_GFX(F, R)                                                                                         \
    F(15400, GFXCreateDynamic, Direct, AI_Int, AI_Target, AI_Int)                                                      \
    F(15423, GFXCreateDynamicHigh, Direct, AI_Int, AI_Target, AI_Int)                                                  \
    F(15403, GFXCreateWithId, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                               \
    F(15401, GFXDelete, Direct, AI_Nothing, AI_Target, AI_Int)                                                         \
    F(15425, GFXDeleteDynamicEffects, Direct, AI_Nothing, AI_Target)                                                   \
    F(15422, GFXSetLifeTime, Work, AI_Nothing, AI_Int, AI_Float)                                                       \
    F(15410, GFXSetFlag, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Bool)                                       \
    F(15412, GFXSetMaterial, Direct, AI_Nothing, AI_Target, AI_Int, AI_Object, AI_Int)                                 \
    F(15414, GFXReturnZero, Work, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)                                              \
    F(15415, GFXGetFloatParam, Direct, AI_Float, AI_Target, AI_Int, AI_Int)                                            \
    F(15416, GFXSetFloatParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                                \
    F(15417, GFXGetIntParam, Work, AI_Int, AI_Int, AI_Int)                                                             \
    F(15418, GFXSetIntParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                    \
    F(15419, GFXGetVectorParam, Work, AI_Vector, AI_Int, AI_Int)                                                       \
    F(15420, GFXSetVectorParam, Work, AI_Nothing, AI_Int, AI_Int, AI_Vector)                                           \
    F(15424, GFXSetObjectParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Object)                              \
    F(15421, GFXStubDrop3, Work, AI_Nothing, AI_Int, AI_Int, AI_Int)                                                   \
    F(15402, GFXShadeScreen, Work, AI_Int, AI_Int, AI_Int)                                                             \
    F(15514, GFXSpawnBurst, Work, AI_Nothing, AI_Target, AI_Float, AI_Float, AI_Vector, AI_Object)                     \
    F(15515, GFXEditKeyTable, Work, AI_Nothing, AI_Int, AI_Object, AI_Int, AI_Int)                                     \
    F(15516, GFXResetEffect1023, Direct, AI_Nothing, AI_Target, AI_Int, AI_Float, AI_Float, AI_Float)                  \
    F(15600, GFXSetScreenEffect, Direct, AI_Nothing, AI_Target, AI_Int, AI_Bool, AI_Int, AI_Float)                     \
    F(15601, GFXGetScreenEffectParam, Work, AI_Float, AI_Int, AI_Int)                                                  \
    F(15602, GFXIsScreenEffectOn, Work, AI_Bool, AI_Int)

// Components of overlay effects: installed in slots, then driven.
#define AI_FUNCTIONS_OVERLAY(F, R)                                                                                     \
    F(15444, GFXOverlayGetCompFlags, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                          \
    F(15445, GFXOverlaySetCompFlags, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                      \
    F(15446, GFXOverlayGetCompValue, Work, AI_Float, AI_Target, AI_Int, AI_Int)                                        \
    F(15447, GFXOverlaySetCompValue, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                            \
    F(15448, GFXOverlayGetCompValue2, Work, AI_Float, AI_Target, AI_Int, AI_Int)                                       \
    F(15449, GFXOverlaySetCompValue2, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                           \
    F(15459, GFXOverlaySetCompBytes, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float, AI_Float, AI_Float)        \
    F(15461, GFXOverlayResetCompState, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                    \
    F(15462, GFXOverlayGetCompParam, Work, AI_Float, AI_Target, AI_Int, AI_Int)                                        \
    F(15463, GFXOverlaySetCompParam, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                            \
    F(15464, GFXOverlaySetCompParams4, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float, AI_Float, AI_Float,      \
      AI_Float)                                                                                                        \
    F(15465, GFXOverlaySetCompParams6, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float, AI_Float, AI_Float,      \
      AI_Float, AI_Float, AI_Float)                                                                                    \
    F(15450, GFXOverlayCreateObjectComp, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                          \
    F(15451, GFXOverlayCreateObjectCompB, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                         \
    F(15452, GFXOverlayCreateObjectCompC, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)         \
    F(15453, GFXOverlayCreateShapeComp, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Float, AI_Float,       \
      AI_Float, AI_Float, AI_Int, AI_Int)                                                                              \
    F(15454, GFXOverlayCreateBarComp, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Float, AI_Float,         \
      AI_Float, AI_Float, AI_Int, AI_Int)                                                                              \
    F(15455, GFXOverlayCreateStepComp, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Float, AI_Float,        \
      AI_Float, AI_Float, AI_Int, AI_Int)                                                                              \
    F(15456, GFXOverlayCreateImageComp, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Float, AI_Float,       \
      AI_Float, AI_Float, AI_Int, AI_Int)

// Objects' visual references, shared graphic objects, materials, modifiers and wind.
#define AI_FUNCTIONS_OBJVISUAL(F, R)                                                                                   \
    F(8186, OBJSetVisualRefObject, Direct, AI_Nothing, AI_Target, AI_Object)                                           \
    F(8187, OBJGetVisualRefObject, Direct, AI_Object, AI_Target)                                                       \
    F(8188, OBJReleaseVisualRefObject, Direct, AI_Nothing, AI_Target)                                                  \
    F(8191, OBJCopyVisualRefBlock, Direct, AI_Nothing, AI_Target, AI_Object)                                           \
    F(8192, OBJSetVisualRefValues, Work, AI_Nothing, AI_Target, AI_Int)                                                \
    F(8193, OBJSetVisualRefObject2, Direct, AI_Nothing, AI_Target, AI_Object)                                          \
    F(8194, OBJGetVisualRefObject2, Direct, AI_Object, AI_Target)                                                      \
    F(8190, OBJShareGraphicObject, Direct, AI_Nothing, AI_Target, AI_Object)                                           \
    F(8158, OBJSetMaterialFromObject, Work, AI_Nothing, AI_Target, AI_Object, AI_Int)                                  \
    F(8173, OBJDisableModifiers, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                \
    F(8482, OBJSetWaterReference, Direct, AI_Nothing, AI_Target, AI_Object)                                            \
    F(8480, OBJGetWind, Direct, AI_Vector, AI_Target)                                                                  \
    F(8484, OBJTakeStringPushOne, Work, AI_Int, AI_String)                                                             \
    F(8485, OBJPushMinusOne, Work, AI_Int)

// Particle generators of objects: particle sets, emission, flags, parameters and emitters.
#define AI_FUNCTIONS_PRT(F, R)                                                                                         \
    F(8400, OBJGeneratorAddElement, Direct, AI_Int, AI_Target, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Object)  \
    F(8401, OBJGeneratorRemoveElement, Work, AI_Nothing, AI_Target, AI_Int)                                            \
    F(8402, OBJGeneratorEmit, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Vector, AI_Vector, AI_Vector, AI_Int)       \
    F(8403, OBJGeneratorTrigger, Direct, AI_Nothing, AI_Target, AI_Int)                                                \
    F(8404, OBJGeneratorNextId, Work, AI_Int)                                                                          \
    F(8406, OBJGeneratorSetFlags, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                       \
    F(8460, OBJGeneratorSetFlags2, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                      \
    F(8407, OBJGeneratorGetFlags, Direct, AI_Int, AI_Target)                                                           \
    F(8408, OBJGeneratorSetParam, Direct, AI_Nothing, AI_Target, AI_Int, AI_Float)                                     \
    F(8409, OBJGeneratorGetParam, Work, AI_Float, AI_Target, AI_Int)                                                   \
    F(8453, OBJGeneratorSetEmitterObject, Direct, AI_Nothing, AI_Target, AI_Object)                                    \
    F(8457, OBJGeneratorSetEmitterMatrix, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Vector, AI_Vector, AI_Vector)   \
    F(8454, OBJGeneratorClone, Direct, AI_Nothing, AI_Target)                                                          \
    F(8456, OBJGeneratorPlaceOnGeometry, Direct, AI_Nothing, AI_Target)                                                \
    F(8458, OBJGeneratorSetRadialSpeed, Work, AI_Nothing, AI_Target, AI_Vector, AI_Float, AI_Float, AI_Float)          \
    F(8459, OBJGeneratorSetValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Value)

// Lights carried by objects, and the display's light switch.
#define AI_FUNCTIONS_LIGHT(F, R)                                                                                       \
    F(8500, LIGHTGetColor, Work, AI_Int, AI_Target)                                                                    \
    F(8501, LIGHTSetColor, Work, AI_Nothing, AI_Target, AI_Int)                                                        \
    F(8502, LIGHTSetRange, Work, AI_Nothing, AI_Target, AI_Float, AI_Float)                                            \
    F(8503, LIGHTGetNear, Work, AI_Float, AI_Target)                                                                   \
    F(8504, LIGHTGetFar, Work, AI_Float, AI_Target)                                                                    \
    F(8507, LIGHTSetFlag, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                               \
    F(8508, LIGHTTestFlag, Work, AI_Bool, AI_Target, AI_Int)                                                           \
    F(8514, LIGHTSwitchDisplayFlag, Work, AI_Bool, AI_Int)

// Movies, and the real-time clock that runs on while they pause the game.
#define AI_FUNCTIONS_VID(F, R)                                                                                         \
    F(16200, VIDPlayMovieFile, Direct, AI_Int, AI_String, AI_Int, AI_Int)                                              \
    F(16201, VIDPlayMovie, Direct, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)                                             \
    F(16501, VIDStartLoadingMovie, Direct, AI_Nothing)                                                                 \
    F(16502, VIDQueueMovie, Direct, AI_Nothing, AI_Int, AI_Int)                                                        \
    F(16505, VIDGetRealTime, Direct, AI_Float)

// Text values, strings and the text language.
#define AI_FUNCTIONS_TXT(F, R)                                                                                         \
    F(13501, TXTGetString, Direct, AI_String, AI_Text)                                                                 \
    F(13502, TXTGetRemaining, Direct, AI_Int, AI_Text)                                                                 \
    F(13503, TXTIsNone, Work, AI_Bool, AI_Value)                                                                       \
    F(13504, TXTSetLanguage, Direct, AI_Nothing, AI_Int)                                                               \
    F(13505, TXTMake, Direct, AI_Text, AI_Int, AI_Int)                                                                 \
    F(13506, TXTGetLanguage, Direct, AI_Int)                                                                           \
    F(13507, TXTGetLanguageCount, Direct, AI_Int)                                                                      \
    F(13600, TXTStringEqual, Work, AI_Bool, AI_String, AI_String)                                                      \
    F(13601, TXTStringLength, Direct, AI_Int, AI_String)                                                               \
    F(13602, TXTGetChar, Work, AI_Int, AI_String, AI_Int)

// Worlds and world lists, classes of objects switched off and on, load
// portals, the letterbox and the reset of all worlds.
#define AI_FUNCTIONS_WOR(F, R)                                                                                         \
    F(8000, WORLoadWorld, Work, AI_Int, AI_Int)                                                                        \
    F(8001, WORSetDisplayedWorld, Direct, AI_Nothing, AI_Int)                                                          \
    F(8002, WORDeactivateWorld, Work, AI_Nothing, AI_Int)                                                              \
    F(8003, WORGetWorldObject, Work, AI_Int, AI_Int, AI_Int)                                                           \
    F(8005, WORNoteWorld, Work, AI_Nothing, AI_Int, AI_Value)                                                          \
    F(8006, WORLoadWorldList, Direct, AI_Int, AI_Int)                                                                  \
    F(8009, WORReinit, Direct, AI_Code)                                                                                \
    F(8010, WORDisableObjects, Direct, AI_Nothing, AI_Int, AI_Int)                                                     \
    F(8011, WOREnableObjects, Direct, AI_Nothing, AI_Int, AI_Int)                                                      \
    F(8012, WORGetCurrentWorldIndex, Work, AI_Int)                                                                     \
    F(8015, WORSetUserValue, Work, AI_Nothing, AI_Int, AI_Int)                                                         \
    F(8016, WORGetUserValue, Work, AI_Int, AI_Int)                                                                     \
    F(8024, WORNoteObject, Work, AI_Nothing, AI_Int, AI_Object)                                                        \
    F(8025, TEXTGetLoadedFile, Direct, AI_Object, AI_Int)                                                              \
    F(8026, WORAddPortal, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Array, AI_Count, AI_Int)                   \
    F(8028, WORSetLetterbox, Direct, AI_Nothing, AI_Float)                                                             \
    F(8029, WORGetLetterbox, Direct, AI_Float)                                                                         \
    F(8030, WORRemovePortal, Direct, AI_Nothing, AI_Target)                                                            \
    F(8031, WORGetMainActorWorldKey, Work, AI_Int)

// Navigation grids: cell costs and footprints, snapping, stepping, paths.
#define AI_FUNCTIONS_GRID(F, R)                                                                                        \
    F(12650, GRIDCenterWindows, Work, AI_Nothing, AI_Target, AI_Vector)                                                \
    F(12651, GRIDSetCellValue, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Int)                                       \
    F(12652, GRIDGetCellCost, Direct, AI_Int, AI_Target, AI_Vector)                                                    \
    F(12653, GRIDIsOnGrid, Direct, AI_Bool, AI_Target, AI_Vector)                                                      \
    F(12654, GRIDShortWay, Direct, AI_Int, AI_Target, AI_VectorVar, AI_Vector, AI_Vector, AI_Int, AI_Int, AI_Float,    \
      AI_Int, AI_Int)                                                                                                  \
    F(12655, GRIDSnapToCellCenter, OwnDirect, AI_Vector, AI_Target, AI_Vector)                                         \
    F(12656, GRIDAddCellCost, Direct, AI_Nothing, AI_Target, AI_Vector, AI_Int)                                        \
    F(12657, GRIDAddCostShape, Work, AI_Bool, AI_Vector, AI_Int, AI_Int)                                               \
    F(12658, GRIDTrimPath, Work, AI_Int, AI_VectorVar, AI_Int)                                                         \
    F(12659, GRIDAddCostDirected, Work, AI_Bool, AI_Vector, AI_Int, AI_Int, AI_Vector)                                 \
    F(12660, GRIDSetSearchOption1, Direct, AI_Nothing, AI_Target, AI_Int)                                              \
    F(12661, GRIDSetSearchOption2, Direct, AI_Nothing, AI_Target, AI_Int)                                              \
    F(12662, GRIDSetCostOption, Direct, AI_Nothing, AI_Target, AI_Int)                                                 \
    F(12663, GRIDStepToward, Work, AI_Vector, AI_Target, AI_Vector, AI_Float)                                          \
    F(12664, GRIDAddCostSquare, Work, AI_Bool, AI_Vector, AI_VectorVar, AI_Float, AI_Int)                              \
    F(12665, GRIDProbeAround, Work, AI_Int, AI_Target)                                                                 \
    F(12666, GRIDAddCostInRect, Direct, AI_Bool, AI_Target, AI_Vector, AI_Vector, AI_Int)                              \
    F(12667, GRIDGetGridCount, Direct, AI_Int, AI_Target)

// Node networks: links, collecting, choosing and finding nodes, cheapest
// paths (the network word AI_Network is in AIfunctions_net.h).
#define AI_FUNCTIONS_NET(F, R)                                                                                         \
    F(9500, NETChooseNextNode, Direct, AI_Object, AI_Target, AI_Network, AI_Object, AI_Int, AI_Int)                    \
    F(9501, NETCollectNodes, Direct, AI_Int, AI_Network, AI_Object, AI_Array)                                          \
    F(9502, NETFindNearestNode, Direct, AI_Object, AI_Target, AI_Network, AI_Int, AI_Int, AI_Int)                      \
    F(9503, NETShortestPath, Direct, AI_Int, AI_Target, AI_Network, AI_Array, AI_Object, AI_Object)                    \
    F(9504, NETChangeLinkFlags, Direct, AI_Nothing, AI_Network, AI_Object, AI_Object, AI_Int, AI_Int)                  \
    F(9505, NETGetLinkFlags, Direct, AI_Int, AI_Network, AI_Object, AI_Object)                                         \
    F(9506, NETFindNearestNodeNotIn, Work, AI_Object, AI_Target, AI_Network, AI_Int, AI_Int, AI_Int, AI_Array,         \
      AI_Count)                                                                                                        \
    F(9507, NETGetObjectNetwork, Direct, AI_Network, AI_Target)                                                        \
    F(9508, NETChangeLinkByte, Work, AI_Nothing, AI_Network, AI_Object, AI_Object, AI_Int, AI_Int)                     \
    F(9509, NETGetLinkByte, Work, AI_Int, AI_Network, AI_Object, AI_Object)                                            \
    F(9510, NETGetFirstNode, Direct, AI_Object, AI_Network)                                                            \
    F(9511, NETGetLinkCount, Direct, AI_Int, AI_Network, AI_Object)                                                    \
    F(9512, NETSetLinkValue, Direct, AI_Nothing, AI_Network, AI_Object, AI_Object, AI_Float)                           \
    F(9513, NETGetLinkValue, Direct, AI_Float, AI_Network, AI_Object, AI_Object)                                       \
    F(9514, NETGetPreviousNode, Direct, AI_Object, AI_Network, AI_Object)                                              \
    F(9515, NETHasLink, Direct, AI_Bool, AI_Network, AI_Object, AI_Object)

// Text display: strings, letters and effects of text objects, the text
// variables, texts written onto meshes and the key table.
#define AI_FUNCTIONS_TXO(F, R)                                                                                         \
    F(8350, TEXTSetString, Direct, AI_Nothing, AI_Target, AI_Int, AI_String)                                           \
    F(8351, TEXTSetLetterCode, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                    \
    F(8352, TEXTSetLettersColor, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                        \
    F(8353, TEXTDeleteLetters, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                    \
    F(8354, TEXTSetLetterOffset, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Vector)                       \
    F(8355, TEXTInsertString, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_String)                                  \
    F(8356, TEXTSetLettersSize, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Vector)                      \
    F(8357, TEXTGetStringLength, Work, AI_Int, AI_Target, AI_Int)                                                      \
    F(8358, TEXTGetLettersStart, Work, AI_Vector, AI_Target, AI_Int, AI_Int, AI_Int)                                   \
    F(8359, TEXTGetLettersEnd, Work, AI_Vector, AI_Target, AI_Int, AI_Int, AI_Int)                                     \
    F(8360, TEXTGetLettersSize, Work, AI_Vector, AI_Target, AI_Int, AI_Int, AI_Int)                                    \
    F(8364, TEXTGetWordLength, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                                \
    F(8365, TEXTSetStringPosition, Direct, AI_Nothing, AI_Target, AI_Int, AI_Vector)                                   \
    F(8366, TEXTGetStringPosition, Work, AI_Vector, AI_Target, AI_Int)                                                 \
    F(8367, TEXTSetStringValue, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int)                                         \
    F(8368, TEXTGetStringValue, Work, AI_Int, AI_Target, AI_Int)                                                       \
    F(8369, TEXTSetStringBytes, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                   \
    F(8370, TEXTSetStringFloat, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                         \
    F(8371, TEXTSetStringValues, Work, AI_Nothing, AI_Target, AI_Int, AI_Int)                                          \
    F(8372, TEXTSetStringValues4, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)                 \
    F(8373, TEXTSetStringFrame, Work, AI_Nothing, AI_Target, AI_Int, AI_Vector, AI_Vector)                             \
    F(8374, TEXTSetFloat, Work, AI_Nothing, AI_Target, AI_Int, AI_Float, AI_Int)                                       \
    F(8375, TEXTInsertFloat, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float, AI_Int)                            \
    F(8376, TEXTShowWords, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                        \
    F(8377, TEXTShowLines, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                        \
    F(8378, TEXTShowLetters, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                      \
    F(8379, TEXTCountWords, Work, AI_Int, AI_Target, AI_Int, AI_Int, AI_Int)                                           \
    F(8380, TEXTCountLettersOfKind, Work, AI_Int, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                           \
    F(8381, TEXTGetLetterCode, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                                \
    F(8382, TEXTSetLettersFont, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)                   \
    F(8383, TEXTCopyLettersToText, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Text)                       \
    F(8384, TEXTSetLettersTag, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                            \
    F(8385, TEXTGetLetterTag, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                                 \
    F(8386, TEXTSetLettersAlpha, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                        \
    F(8387, TEXTToUpperCase, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                      \
    F(8388, TEXTGetLetterColor, Work, AI_Int, AI_Target, AI_Int, AI_Int, AI_Value)                                     \
    F(8389, TEXTSetLettersColorMasked, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)            \
    F(8390, TEXTAddEffect, Direct, AI_Int, AI_Target, AI_Int, AI_Int, AI_Int, AI_Int)                                  \
    F(8391, TEXTRemoveEffect, Direct, AI_Nothing, AI_Target, AI_Int)                                                   \
    F(8392, TEXTSetEffectInt, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                   \
    F(8393, TEXTSetEffectFloat, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Float)                               \
    F(8394, TEXTSetVariable, Direct, AI_Nothing, AI_Int, AI_String)                                                    \
    F(8395, TEXTSetVariableChar, Work, AI_Nothing, AI_Int, AI_Int, AI_Int)                                             \
    F(8396, TEXTClearStrings, Work, AI_Nothing, AI_Target)                                                             \
    F(8397, TEXTInsertInt, Work, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int)                                        \
    F(8450, TEXTSetMeshText, Work, AI_Nothing, AI_Object, AI_String)                                                   \
    F(8451, TEXTSetMeshTextN, Work, AI_Nothing, AI_Object, AI_String, AI_Int)                                          \
    F(8452, TEXTRegisterKey, Work, AI_Int, AI_Int)

// The in-game interface: elements made for their owner, pages, lists, visual
// sets, message boxes and the game settings word.
#define AI_FUNCTIONS_GUI(F, R)                                                                                         \
    F(16100, GUIRemoveOwnerElements, Direct, AI_Nothing, AI_Target)                                                    \
    F(16101, GUIHasActivePage, Direct, AI_Bool)                                                                        \
    F(16102, GUICreatePage, Direct, AI_Int, AI_Target, AI_String)                                                      \
    F(16103, GUICreateItem, Work, AI_Int, AI_Target, AI_String)                                                        \
    F(16105, GUICreateVisualSet, Work, AI_Int, AI_Target, AI_String)                                                   \
    F(16106, GUIGetTopPageState, Work, AI_Int)                                                                         \
    F(16110, GUICreateActionList, Work, AI_Int, AI_Target, AI_String, AI_Int, AI_Int)                                  \
    F(16111, GUICreateSelectItemAction, Work, AI_Int, AI_Target, AI_String, AI_Int)                                    \
    F(16112, GUICreateCloseAction, Work, AI_Int, AI_Target, AI_String, AI_Int, AI_Int, AI_Int)                         \
    F(16113, GUICreateOpenPageAction, Work, AI_Int, AI_Target, AI_String, AI_Int, AI_Int, AI_Int)                      \
    F(16114, GUICreateMessageAction, Work, AI_Int, AI_Target, AI_String, AI_Message)                                   \
    F(16115, GUICreateSoundAction, Work, AI_Int, AI_Target, AI_String, AI_Int, AI_Value)                               \
    F(16116, GUICreateAnswerAction, Work, AI_Int, AI_Target, AI_String, AI_Int)                                        \
    F(16120, GUICreateTransition, Work, AI_Int, AI_Target, AI_String, AI_Int, AI_Bool, AI_Int, AI_Float, AI_Float,     \
      AI_Float)                                                                                                        \
    F(16130, GUIOpenPage, Direct, AI_Nothing, AI_Int, AI_Int, AI_Int)                                                  \
    F(16131, GUIClosePage, Direct, AI_Nothing, AI_Int, AI_Int)                                                         \
    F(16132, GUIPageAddItem, Direct, AI_Nothing, AI_Int, AI_Int, AI_Int, AI_Int)                                       \
    F(16134, GUIPageAddAction, Direct, AI_Nothing, AI_Int, AI_Int)                                                     \
    F(16135, GUIPageAddTransition, Direct, AI_Nothing, AI_Int, AI_Int, AI_Int)                                         \
    F(16140, GUIItemAddAction, Direct, AI_Nothing, AI_Int, AI_Int)                                                     \
    F(16141, GUIItemAddTransition, Direct, AI_Nothing, AI_Int, AI_Int, AI_Int)                                         \
    F(16142, GUIItemSetVisualSet, Direct, AI_Nothing, AI_Int, AI_Int)                                                  \
    F(16143, GUIItemSetNormalVisualSet, Work, AI_Nothing, AI_Int, AI_Int)                                              \
    F(16149, GUIActionAddChild, Direct, AI_Nothing, AI_Int, AI_Int)                                                    \
    F(16150, GUIActionAddInput, Direct, AI_Nothing, AI_Int, AI_Int)                                                    \
    F(16151, GUICreatePressInput, Direct, AI_Int, AI_Target, AI_Int, AI_Int)                                           \
    F(16152, GUICreateStickInput, Direct, AI_Int, AI_Target, AI_Int, AI_Int, AI_Int)                                   \
    F(16160, GUIVisualSetAddElement, Direct, AI_Nothing, AI_Target, AI_Int, AI_String, AI_Int, AI_Int, AI_Int, AI_Int, \
      AI_Int, AI_Vector, AI_Vector)                                                                                    \
    F(16161, GUIVisualSetAddElementNoRefresh, Direct, AI_Nothing, AI_Target, AI_Int, AI_Text, AI_Int, AI_Int, AI_Int,  \
      AI_Int, AI_Int, AI_Vector, AI_Vector)                                                                            \
    F(16162, GUIVisualSetAddEffectId, Direct, AI_Nothing, AI_Int, AI_Int)                                              \
    F(16164, GUIVisualSetSetElementValue, Direct, AI_Nothing, AI_Int, AI_Int, AI_String)                               \
    F(16165, GUIItemSetLastValue, Work, AI_Nothing, AI_Int, AI_Text)                                                   \
    F(16166, GUICreateReleaseInput, Work, AI_Int, AI_Target, AI_Int, AI_Int)                                           \
    F(16169, GUIGetPageCurrentItem, Work, AI_Int, AI_Int)                                                              \
    F(16170, GUIItemSetElementsValue, Work, AI_Nothing, AI_Int, AI_Int, AI_Int)                                        \
    F(16180, GUIPageSetCurrentItem, Direct, AI_Nothing, AI_Int, AI_Int)                                                \
    F(16181, GUIItemShowVisualSet, Direct, AI_Nothing, AI_Int, AI_Bool)                                                \
    F(16182, GUISetMessageBoxPage, Work, AI_Nothing, AI_Int, AI_Int)                                                   \
    F(16183, GUIShowMessageBox, Work, AI_Int, AI_String, AI_Int, AI_Int, AI_String, AI_String, AI_String)              \
    F(16184, GUICloseMessageBox, Work, AI_Int, AI_Value)                                                               \
    F(16185, GUIGetPCMenuAnswer, Work, AI_Int, AI_Int)                                                                 \
    F(16214, GUIListPageGetStringCount, Work, AI_Int, AI_Int)                                                          \
    F(16215, GUIListPageRemoveString, Work, AI_Nothing, AI_Int, AI_String)                                             \
    F(16216, GUIListPageFillItems, Work, AI_Nothing, AI_Int)                                                           \
    F(16217, GUIListPageGetScrollRange, Work, AI_Int, AI_Int)                                                          \
    F(16218, GUIAppendText, Work, AI_Nothing, AI_String)                                                               \
    F(16219, GUIListPageGetScrollPos, Work, AI_Int, AI_Int)                                                            \
    F(16220, GUICreateGridPage, Work, AI_Int, AI_Target, AI_String, AI_Int, AI_Int)                                    \
    F(16221, GUICreateListPage, Work, AI_Int, AI_Target, AI_String)                                                    \
    F(16222, GUIGridPageSetCell, Work, AI_Nothing, AI_Int, AI_Int, AI_Int, AI_Int, AI_Int)                             \
    F(16223, GUIListPageAddString, Work, AI_Nothing, AI_Int, AI_String)                                                \
    F(16224, GUICreateInputAction, Work, AI_Int, AI_Target, AI_String)                                                 \
    F(16230, GUIListPageResetScroll, Work, AI_Nothing, AI_Int)                                                         \
    F(16231, GUIListPageGetCurrentString, Work, AI_String, AI_Int)                                                     \
    F(16238, GUIStringStub, Work, AI_Int, AI_String)                                                                   \
    F(16297, GUIGetNoString, Work, AI_String)                                                                          \
    F(16311, GUIGetGameSettings, Direct, AI_Int)

// Every family, in link-table order.
#define AI_FUNCTIONS_ALL(F, R)                                                                                         \
    AI_FUNCTIONS_STUB(F, R)                                                                                            \
    AI_FUNCTIONS_AI(F, R)                                                                                              \
    AI_FUNCTIONS_MATH(F, R)                                                                                            \
    AI_FUNCTIONS_VECTOR(F, R)                                                                                          \
    AI_FUNCTIONS_GEOMETRY(F, R)                                                                                        \
    AI_FUNCTIONS_INO(F, R)                                                                                             \
    AI_FUNCTIONS_TIME(F, R)                                                                                            \
    AI_FUNCTIONS_OBJPLACE(F, R)                                                                                        \
    AI_FUNCTIONS_OBJMOVE(F, R)                                                                                         \
    AI_FUNCTIONS_OBJFLAGS(F, R)                                                                                        \
    AI_FUNCTIONS_VIEW(F, R)                                                                                            \
    AI_FUNCTIONS_ACT(F, R)                                                                                             \
    AI_FUNCTIONS_ACTCHANNELS(F, R)                                                                                     \
    AI_FUNCTIONS_ACTPLAYERS(F, R)                                                                                      \
    AI_FUNCTIONS_MDFROPE(F, R)                                                                                         \
    AI_FUNCTIONS_MDF(F, R)                                                                                             \
    AI_FUNCTIONS_MDFTRIGGER(F, R)                                                                                      \
    AI_FUNCTIONS_LIMBIK(F, R)                                                                                          \
    AI_FUNCTIONS_MSG(F, R)                                                                                             \
    AI_FUNCTIONS_OBJHIER(F, R)                                                                                         \
    AI_FUNCTIONS_OBJCREATE(F, R)                                                                                       \
    AI_FUNCTIONS_FACT(F, R)                                                                                            \
    AI_FUNCTIONS_ARR(F, R)                                                                                             \
    AI_FUNCTIONS_DYN(F, R)                                                                                             \
    AI_FUNCTIONS_DYNFORCE(F, R)                                                                                        \
    AI_FUNCTIONS_MORPH(F, R)                                                                                           \
    AI_FUNCTIONS_GRP(F, R)                                                                                             \
    AI_FUNCTIONS_DYNROT(F, R)                                                                                          \
    AI_FUNCTIONS_COLRAY(F, R)                                                                                          \
    AI_FUNCTIONS_COLREPORT(F, R)                                                                                       \
    AI_FUNCTIONS_COLZONE(F, R)                                                                                         \
    AI_FUNCTIONS_COLBV(F, R)                                                                                           \
    AI_FUNCTIONS_COLLINEEVT(F, R)                                                                                      \
    AI_FUNCTIONS_COLCOB(F, R)                                                                                          \
    AI_FUNCTIONS_EVE(F, R)                                                                                             \
    AI_FUNCTIONS_GRO(F, R)                                                                                             \
    AI_FUNCTIONS_GFX(F, R)                                                                                             \
    AI_FUNCTIONS_OVERLAY(F, R)                                                                                         \
    AI_FUNCTIONS_OBJVISUAL(F, R)                                                                                       \
    AI_FUNCTIONS_PRT(F, R)                                                                                             \
    AI_FUNCTIONS_LIGHT(F, R)                                                                                           \
    AI_FUNCTIONS_VID(F, R)                                                                                             \
    AI_FUNCTIONS_TXT(F, R)                                                                                             \
    AI_FUNCTIONS_VCR(F, R)                                                                                             \
    AI_FUNCTIONS_SAV(F, R)                                                                                             \
    AI_FUNCTIONS_SND(F, R)                                                                                             \
    AI_FUNCTIONS_SNDMUSIC(F, R)                                                                                        \
    AI_FUNCTIONS_WOR(F, R)                                                                                             \
    AI_FUNCTIONS_GRID(F, R)                                                                                            \
    AI_FUNCTIONS_NET(F, R)                                                                                             \
    AI_FUNCTIONS_TXO(F, R)                                                                                             \
    AI_FUNCTIONS_GUI(F, R)

// The rewind recorder as the scripts drive it, and the tests of an object's
// second extended flag word.
#define AI_FUNCTIONS_VCR(F, R)                                                                                         \
    F(15750, VCRStartRewind, Direct, AI_Nothing)                                                                       \
    F(15751, VCRCutHistory, Work, AI_Nothing)                                                                          \
    F(15752, VCRAdvanceRewind, Direct, AI_Nothing)                                                                     \
    F(15753, VCRIsRewinding, Direct, AI_Bool)                                                                          \
    F(15754, VCRStopObjectTrack, Direct, AI_Nothing, AI_Target)                                                        \
    F(15755, VCRGetReferenceObject, Work, AI_Object)                                                                   \
    F(15756, VCRSetReferenceObject, Direct, AI_Nothing, AI_Object)                                                     \
    F(15757, VCRGetFillRatio, Direct, AI_Float)                                                                        \
    F(15785, VCRReset, Direct, AI_Nothing)                                                                             \
    F(15786, VCRStartRecording, Direct, AI_Nothing)                                                                    \
    F(15787, VCRPause, Direct, AI_Nothing)                                                                             \
    F(15788, VCRResume, Direct, AI_Nothing)                                                                            \
    F(15789, OBJHasExtFlags, Direct, AI_Bool, AI_Target, AI_Int)                                                       \
    F(15790, VCRClearHistory, Direct, AI_Nothing)                                                                      \
    F(15791, VCRConsumeTime, Direct, AI_Nothing, AI_Float)                                                             \
    F(15792, VCRRemoveObject, Direct, AI_Nothing, AI_Target)                                                           \
    F(15793, VCRIsRecording, Direct, AI_Bool)                                                                          \
    R(15794, AI_EvalFunc_VCRIsRewinding)                                                                               \
    F(15795, VCRIsInState5, Direct, AI_Bool)

// Save games: the save buffer filled, written, read and put back, the save
// point of a level and the outcomes for the scripts and the front end.
#define AI_FUNCTIONS_SAV(F, R)                                                                                         \
    F(6500, SAVStoreUniverseVars, Direct, AI_Nothing)                                                                  \
    F(6501, SAVSaveGame, Direct, AI_Nothing, AI_Int, AI_Int, AI_Int)                                                   \
    F(6502, SAVLoadGame, Direct, AI_Nothing, AI_Int)                                                                   \
    F(6503, SAVRestoreUniverseVars, Direct, AI_Nothing)                                                                \
    F(6504, SAVIsCode6Or8, OwnDirect, AI_Bool, AI_Int)                                                                 \
    F(6505, SAVGetSaveName, OwnDirect, AI_String, AI_Int, AI_Int)                                                      \
    F(6508, SAVIsReady, Work, AI_Int)                                                                                  \
    F(6509, SAVGetStatus, Direct, AI_Int, AI_Int)                                                                      \
    F(16500, SAVSetSavePoint, Direct, AI_Nothing, AI_Int)                                                              \
    F(16503, SAVNotifySaveResult, Direct, AI_Int, AI_Int)                                                              \
    F(16504, SAVNotifyLoadResult, Direct, AI_Int)

// Sound events played on objects, the sound groups, single plays, the
// listener and the global level.
#define AI_FUNCTIONS_SND(F, R)                                                                                         \
    F(15800, SNDPlay, Direct, AI_Nothing, AI_Target, AI_Int, AI_Value)                                                 \
    F(15803, SNDIsOutputMode1, Work, AI_Bool)                                                                          \
    F(15804, SNDSetOutputMode1, Work, AI_Nothing, AI_Int)                                                              \
    F(15805, SNDPauseAll, Work, AI_Nothing)                                                                            \
    F(15806, SNDResumeAll, Work, AI_Nothing)                                                                           \
    F(15807, SNDGetGroupVolume, Direct, AI_Float, AI_Int)                                                              \
    F(15808, SNDSetGroupVolume, Direct, AI_Nothing, AI_Int, AI_Float)                                                  \
    F(15809, SNDGetObjectVolume, Work, AI_Float, AI_Target, AI_Int)                                                    \
    F(15810, SNDSetObjectVolume, Work, AI_Nothing, AI_Target, AI_Int, AI_Float)                                        \
    F(15811, SNDGetGroupLevel, Work, AI_Float, AI_Int)                                                                 \
    F(15812, SNDSetGroupLevel, Work, AI_Nothing, AI_Int, AI_Float)                                                     \
    F(15815, SNDSetDopplerFactor, Work, AI_Nothing, AI_Float)                                                          \
    F(15816, SNDSetMultiTrackChannel, Work, AI_Nothing, AI_Float, AI_Float, AI_Int)                                    \
    F(15817, SNDChangeSubMap, Work, AI_Bool, AI_Int)                                                                   \
    F(15818, SNDStopGroup, Work, AI_Nothing, AI_Int)                                                                   \
    F(15819, SNDGetGroupEventId, Work, AI_Int, AI_Int)                                                                 \
    F(15820, SNDClearObjectVolume, Work, AI_Nothing, AI_Target, AI_Int)                                                \
    F(15821, SNDPlayForced, Direct, AI_Nothing, AI_Target, AI_Int, AI_Value)                                           \
    F(15822, SNDPauseGroup, Work, AI_Nothing, AI_Int)                                                                  \
    F(15823, SNDResumeGroup, Work, AI_Nothing, AI_Int)                                                                 \
    F(15824, SNDPauseAllButGroup, Work, AI_Nothing, AI_Int)                                                            \
    F(15825, SNDResumeAllButGroup, Work, AI_Nothing, AI_Int)                                                           \
    F(15826, SNDPauseObject, Work, AI_Nothing, AI_Target, AI_Int)                                                      \
    F(15827, SNDResumeObject, Work, AI_Nothing, AI_Target, AI_Int)                                                     \
    F(15828, SNDPlayAndTrack, Direct, AI_Int, AI_Target, AI_Int, AI_Value)                                             \
    F(15829, SNDIsPlaying, Work, AI_Bool, AI_Int)                                                                      \
    F(15830, SNDStopPlay, Work, AI_Nothing, AI_Int, AI_Float)                                                          \
    F(15831, SNDSetListenerObject, Direct, AI_Nothing, AI_Object)                                                      \
    F(15832, SNDSetListenerObjects, Work, AI_Nothing, AI_Object, AI_Object, AI_Float)                                  \
    F(15833, SNDSetListenerOrientationObject, Direct, AI_Nothing, AI_Object)                                           \
    F(15834, SNDSetObjectSoundParam, Work, AI_Nothing, AI_Object, AI_Int)                                              \
    F(15838, SNDStartLevelFade, Direct, AI_Nothing, AI_Float, AI_Float)                                                \
    F(15840, SNDStopAllWithFade, OwnDirect, AI_Nothing, AI_Float, AI_Int)                                              \
    F(15841, SNDStopGroupWithFade, Work, AI_Nothing, AI_Int, AI_Float, AI_Int)                                         \
    F(15842, SNDResetSoundZones, Work, AI_Nothing, AI_Int)

// Voice lists and voice lines, music by kind and the clock that follows
// the music.
#define AI_FUNCTIONS_SNDMUSIC(F, R)                                                                                    \
    F(15835, SNDMusicPlayKind, Direct, AI_Int, AI_Int)                                                                 \
    R(15836, AI_EvalFunc_SNDMusicPlayKind)                                                                             \
    F(15837, SNDMusicPlayEvent, Direct, AI_Int, AI_Int, AI_Value)                                                      \
    F(15839, SNDMusicPlayDirect, Work, AI_Int, AI_Value)                                                               \
    F(15843, SNDAddVoiceList, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Array)                                 \
    F(15844, SNDRemoveVoiceList, Direct, AI_Nothing, AI_Int)                                                           \
    F(15845, SNDPlayVoice, Direct, AI_Nothing, AI_Target, AI_Int, AI_Int, AI_Int, AI_Float)                            \
    F(15846, SNDIsVoiceQueueEmpty, Direct, AI_Bool)                                                                    \
    F(15847, SNDLoadVoiceBank, Work, AI_Nothing, AI_Int)                                                               \
    F(15848, SNDUnloadVoiceBank, Work, AI_Nothing, AI_Int)                                                             \
    F(15849, SNDLoadOnlyVoiceBank, Work, AI_Nothing, AI_Int)                                                           \
    F(15850, SNDIsVoiceBankReady, Work, AI_Bool, AI_Int)                                                               \
    F(15851, SNDStopVoices, Direct, AI_Nothing)                                                                        \
    F(15852, SNDMusicStop, Direct, AI_Nothing, AI_Int)                                                                 \
    F(15853, SNDQueueVoice, Direct, AI_Nothing, AI_Target, AI_Value, AI_Int, AI_Float)                                 \
    F(15854, SNDStopCurrentVoice, Work, AI_Nothing)                                                                    \
    F(15855, SNDGetMusicState, Direct, AI_Int)                                                                         \
    F(15856, SNDSyncClockToMusic, Direct, AI_Nothing)                                                                  \
    F(15857, SNDUnsyncClock, Direct, AI_Nothing)                                                                       \
    F(15858, SNDGetMusicPosition, Direct, AI_Float)
