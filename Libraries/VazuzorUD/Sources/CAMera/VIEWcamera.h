// The camera of a display: where it stands, its projection onto the screen
// in pixels and the four side planes the culling tests use.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct DISP_tdst_Viewport;
struct DISP_tdst_DisplayData;

// Camera flag bit 0: perspective; without it the view is orthographic.
inline constexpr uint32_t VIEW_C_Perspective = 0x1;

// Viewport flags of the projection fit.
inline constexpr uint32_t VIEW_C_FitShrink = 0x1;
inline constexpr uint32_t VIEW_C_FitGrow = 0x2;
inline constexpr uint32_t VIEW_C_FitHeight = 0x4;

// Camera space: x to the right, y down the screen, z along the line of sight.
struct VIEW_tdst_Camera
{
    uint32_t ul_Flags;
    float f_NearPlane;
    float f_FarPlane;
    float f_FieldOfView; // full angle
    float f_CameraAspect;
    float f_XScale; // pixels per unit at depth 1
    float f_YScale;
    float f_CenterX;
    float f_CenterY;
    float f_ScreenWidth;
    float f_ScreenHeight;
    float f_ViewportWidth; // fractions of the window
    float f_ViewportHeight;
    int32_t l_ViewportX; // pixels, added when un-projecting
    int32_t l_ViewportY;
    float f_OrthoSize;
    float f_OrthoFactor;
    MATH_tdst_Vector st_PlaneTop;
    MATH_tdst_Vector st_PlaneBottom;
    MATH_tdst_Vector st_PlaneLeft;
    MATH_tdst_Vector st_PlaneRight;
    MATH_tdst_Matrix st_Matrix;     // where the camera stands
    MATH_tdst_Matrix st_ViewMatrix; // its inverse, the start of every frame's stack
    MATH_tdst_Matrix st_Extra;
};

// The display's camera work record.
struct VIEW_tdst_WorkRecord
{
    uint32_t ul_Unused;
    uint32_t ul_Count;
    Ptr32<void> p_Buffer;
};

// Factors of the aspect modes 1-6.
extern const float VIEW_gaf_AspectFactors[6];

void VIEW_InitCamera(VIEW_tdst_Camera* camera);
void VIEW_ComputeViewMatrix(VIEW_tdst_Camera* camera);
void VIEW_SetCameraMatrix(VIEW_tdst_Camera* camera, const MATH_tdst_Matrix* object);
void VIEW_ComputeSidePlanes(VIEW_tdst_Camera* camera);
int32_t VIEW_ComputeProjection(const DISP_tdst_Viewport* viewport, VIEW_tdst_Camera* camera, int32_t width,
                               int32_t height);

void VIEW_ScreenToWorld(const VIEW_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* point);
void VIEW_ScreenToCamera(const VIEW_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* point);
void VIEW_ScreenToCameraOffset(const VIEW_tdst_Camera* camera, MATH_tdst_Vector* out, const MATH_tdst_Vector* point);
// Out records are {screen x, screen y, 1 / depth}.
void VIEW_ProjectPoints(MATH_tdst_Vector* out, const MATH_tdst_Vector* points, int32_t count,
                        const VIEW_tdst_Camera* camera);
void VIEW_TransformAndProject(MATH_tdst_Vector* out, const MATH_tdst_Vector* points, int32_t count,
                              const VIEW_tdst_Camera* camera);

// The current display's work record.
// The fixed screen camera of a display: the default lens fitted to the
// display, standing at the origin of camera space, with the viewport of the
// given camera. What is placed through it in pixels lands on the same pixels
// whatever the world's cameras do.
void VIEW_MakeScreenCamera(VIEW_tdst_Camera* out, const VIEW_tdst_Camera* view, const DISP_tdst_DisplayData* display);
// Puts the screen camera in the display's place (keeping the display's camera
// in `saved`) with the driver's camera, the view matrix and the matrix stack;
// `VIEW_RestoreCamera` puts the saved one back the same way.
void VIEW_UseScreenCamera(DISP_tdst_DisplayData* display, VIEW_tdst_Camera* saved);
void VIEW_RestoreCamera(DISP_tdst_DisplayData* display, const VIEW_tdst_Camera* saved);
void VIEW_ClearWorkRecord();
void VIEW_FreeWorkRecord();
