// The driver's global objects in the order the program's start makes them.
// Each is also made on first use, so a program without that start (a test
// of one part of the driver) works the same.
#pragma once

// Makes every object below, in this order, then nothing on later calls.
void PCDriver_MakeStaticObjects();

// The objects kept in one file each, behind file-local accessors.
void PCDynVertexBufferMgr_Make();
void PCAfterEffects_Make();
void PixelShaderSet_Make();
void PCWaterRenderer_Make();
void PCGlowMaskRecorder_Make();
void ShadowMgr_Make();
void PCHaloOcclusionMgr_Make();
