// The display record: the driver table at its head, then everything the
// graphics library keeps about the screen it draws to.
#pragma once

#include <cstdint>

#include "CAMera/MSTKstack.h"
#include "CAMera/VIEWcamera.h"
#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct DISP_tdst_DisplayData;
struct TEX_tdst_TextureRecord;
struct TEX_tdst_Palette;
struct TEX_tdst_Image;
struct VIEW_tdst_Camera;
struct WOR_tdst_World;

// The 24 slots a display driver fills; the library reaches the device only
// through them.
struct DISP_tdst_DriverTable
{
    int32_t (*pfnl_Unused0)();
    void (*pfnv_Unused1)();
    int32_t (*pfnl_Init)(void* window, DISP_tdst_DisplayData* display);
    int32_t (*pfnl_Close)(DISP_tdst_DisplayData* display);
    int32_t (*pfnl_Reattach)(void* window, DISP_tdst_DisplayData* display);
    int32_t (*pfnl_Clear)(uint32_t mode, uint32_t colour);
    int32_t (*pfnl_DrawRectangle)(float x, float y, float width, float height, uint32_t colour, uint32_t blend);
    void (*pfnv_Flip)();
    int32_t (*pfnl_SetWorldMatrix)(const MATH_tdst_Matrix* matrix);
    void (*pfnv_SetCamera)(VIEW_tdst_Camera* camera);
    // The colours and the render state come through the work buffer.
    int32_t (*pfnl_DrawElement)(void* element, const MATH_tdst_Vector* points, const void* uvs, int32_t count);
    int32_t (*pfnl_Request)(uint32_t id, uintptr_t argument);
    void (*pfnv_SetRenderState)(uint32_t mode, uint32_t state, uint32_t alphaRef);
    int32_t (*pfnl_DrawSprites)(void* sprites, void* positions);
    int32_t (*pfnl_TextureManagerInit)(DISP_tdst_DisplayData* display, int32_t textures, int32_t palettes);
    int32_t (*pfnl_LoadTexture)(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture, TEX_tdst_Image* image,
                                int32_t index);
    int32_t (*pfnl_LoadTextureAlternative)(DISP_tdst_DisplayData* display, TEX_tdst_TextureRecord* texture,
                                           TEX_tdst_Image* image, int32_t index);
    int32_t (*pfnl_LoadPalette)(DISP_tdst_DisplayData* display, TEX_tdst_Palette* palette, int32_t index);
    int32_t (*pfnl_SetTexturePalette)(DISP_tdst_DisplayData* display, int32_t texture, int32_t sharedImage,
                                      int32_t palette, int32_t imageOf);
    // Selects a set of lights from the display's light-set table for what
    // is drawn next.
    void (*pfnv_SetLightSet)(void* lightSet);
    int32_t (*pfnl_UnloadTexture)(DISP_tdst_DisplayData* display, int32_t index);
    int32_t (*pfnl_UnloadPalette)(DISP_tdst_DisplayData* display, int32_t index);
    void (*pfnv_SetRenderTarget)(int32_t texture, int32_t clear);
    int32_t (*pfnl_SetWorldMatrix2)(const MATH_tdst_Matrix* matrix);
};
static_assert(sizeof(DISP_tdst_DriverTable) == 24 * sizeof(void*));

// Requests through slot 11.
inline constexpr uint32_t DISP_C_Request_Fog = 1;
inline constexpr uint32_t DISP_C_Request_ProceduralUpload = 12;
inline constexpr uint32_t DISP_C_Request_ReloadPalette = 22;
// One untextured triangle of three screen-space vertices (x, y in -1..1).
inline constexpr uint32_t DISP_C_Request_ScreenTriangle = 23;
inline constexpr uint32_t DISP_C_Request_ProceduralBuffer = 34;
inline constexpr uint32_t DISP_C_Request_ListLoaded = 35;

// Fog record, as the fog zones lay it out.
struct DISP_tdst_ScreenVertex
{
    float x, y, z;
    uint32_t ul_Colour;
};

struct DISP_tdst_Fog
{
    uint8_t uc_Pad;
    uint8_t uc_Kind; // bit 0: fog on
    uint8_t auc_Pad[2];
    float f_Near;
    float f_Far;
    uint32_t ul_Colour;
    float f_Density;
};
static_assert(sizeof(DISP_tdst_Fog) == 20);

struct DISP_tdst_Viewport
{
    uint32_t ul_Flags;
    float f_PixelAspect;
    float f_AspectFactor;
    int32_t l_AspectMode;
};

struct DISP_tdst_LightList
{
    int32_t l_Capacity;
    uint32_t ul_Count;
    Ptr32<Ptr32<void>> dpst_Lights;
};

// The sets of lights the driver can light with, by index; what a set holds
// is the driver's.
struct DISP_tdst_LightSetTable
{
    uint32_t ul_Count;
    Ptr32<Ptr32<void>> dpst_Sets;
};

inline constexpr int32_t DISP_C_NoLightSet = -1;

// Texture settings: flags and the two texture budgets.
struct TEX_tdst_Settings
{
    uint32_t ul_Flags;
    uint32_t ul_Word1024;
    uint32_t ul_Budget;
    uint32_t ul_BudgetUsed;
    uint32_t ul_BudgetLeft;
    uint32_t ul_AltBudget;
    uint32_t ul_AltBudgetUsed;
    uint32_t ul_AltBudgetLeft;
};

inline constexpr uint32_t DISP_C_DefaultDrawMask = 0x0D22557F;
inline constexpr uint32_t DISP_C_WorkBufferSize = 782096;

// Display flags.
inline constexpr uint32_t DISP_C_LightsPass = 0x2;
inline constexpr uint32_t DISP_C_Type6Pass = 0x4;
inline constexpr uint32_t DISP_C_DefaultPass = 0x20;
inline constexpr uint32_t DISP_C_MatricesOnly = 0x80;
inline constexpr uint32_t DISP_C_SkipFlip = 0x200000;
inline constexpr uint32_t DISP_C_DepthClearOnly = 0x400000;
inline constexpr uint32_t DISP_C_DrawEffectList = 0x20000000;
inline constexpr uint32_t DISP_C_ObjectPassFlags = 0x100 | 0x20000;
inline constexpr uint32_t DISP_C_NoFixedList = 0x4000000;
inline constexpr float DISP_C_DefaultSizeFactor = 1.0f;
inline constexpr float DISP_C_DefaultLevelFactor = 255.0f;

struct DISP_tdst_DisplayData
{
    DISP_tdst_DriverTable st_Driver;
    void* h_Window;
    uint32_t ul_GlobalDrawMask;
    uint32_t ul_PassFlags;
    Ptr32<MATH_tdst_Vector> pst_CurrentPoints;
    uint32_t ul_CurrentDrawMask;
    float f_PixelScale;
    Ptr32<uint32_t> pul_CurrentColours;
    Ptr32<uint32_t> pul_SpriteColours;
    Ptr32<void> pst_CurrentMaterial;
    Ptr32<void> pst_CurrentGameObject;
    Ptr32<void> pst_LightOwner;
    Ptr32<void> pst_CurrentGeometry;
    Ptr32<void> pst_LastLodLevel;
    uint32_t ul_LightOwnerFlag;
    Ptr32<void> pst_SecondMaterial;
    int32_t l_Width;
    int32_t l_Height;
    DISP_tdst_Viewport st_Viewport;
    VIEW_tdst_Camera st_Camera;
    Ptr32<MATH_tdst_Matrix> pst_CurrentMatrix;
    uint8_t auc_ViewWork[256];
    DISP_tdst_LightList st_Lights;
    uint8_t auc_ElementWork[256];
    MSTK_tdst_MatrixStack st_MatrixStack;
    Ptr32<uint8_t> puc_WorkBuffer;
    DISP_tdst_Fog st_Fog;
    TEX_tdst_Settings st_TexSettings;
    int32_t al_TexturesUploaded[2];
    uint32_t ul_AddedColour;
    uint32_t ul_DisplayFlags;
    Ptr32<WOR_tdst_World> pst_World;
    Ptr32<void> pst_CameraWork;
    float f_CinemaBand;
    uint32_t ul_ProjectionPass;
    uint32_t ul_FrameCounter;
    // Display levels: projected size times the size factor, then times the level factor.
    float f_SizeFactor;
    float f_LevelFactor;
    // The drawn object's display word, and 1 while the display list is drawn.
    uint32_t ul_DisplayWord;
    uint32_t ul_Drawing;
    // The light set used when what is drawn names none of its own, and the
    // table of sets.
    int32_t l_DefaultLightSet;
    DISP_tdst_LightSetTable st_LightSets;
};

// The display every entry point of the library last worked on.
extern DISP_tdst_DisplayData* DISP_gpst_Current;
// Bytes of the textures loaded in the driver.
extern uint32_t DISP_gul_TextureMemory;

void DISP_InitModule();
void DISP_CloseModule();
DISP_tdst_DisplayData* DISP_CreateDisplay();
void DISP_DestroyDisplay(DISP_tdst_DisplayData* display);
int32_t DISP_SetupDriverTable(DISP_tdst_DisplayData* display);
int32_t DISP_AttachWindow(DISP_tdst_DisplayData* display, void* window);
int32_t DISP_DetachWindow(DISP_tdst_DisplayData* display);
int32_t DISP_ReattachWindow(DISP_tdst_DisplayData* display, void* window);
int32_t DISP_SetWorld(DISP_tdst_DisplayData* display, WOR_tdst_World* world);
int32_t DISP_DetachWorld(DISP_tdst_DisplayData* display);
void DISP_BeginFrame(DISP_tdst_DisplayData* display);
void DISP_EndFrame(DISP_tdst_DisplayData* display);
void TEX_LoadDisplayTextures(DISP_tdst_DisplayData* display, WOR_tdst_World* world);
// Hands set `index` of the display's light-set table to the driver; false,
// and nothing selected, for no set (-1) or an index the table does not hold.
bool DISP_b_SelectLightSet(DISP_tdst_DisplayData* display, int32_t index);
