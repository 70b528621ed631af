// Screen effects: grids, flashes, frames, radial wipes, panels and fades,
// placed in fractions of the viewport.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "GFXprivate.h"
#include "LIGht/CLRops.h"
#include "MATerial/MATstruct.h"
#include "OBJstruct.h"
#include "VISstruct.h"

namespace
{
// Pixel x, y at a depth into the shared geometry's vertex v.
void GFX_ScreenPoint(int32_t v, float x, float y, float depth, const VIEW_tdst_Camera* camera)
{
    // The caller passes the camera so that a panel can hand in its altered copy. Vertex v must lie
    // within the mesh reserved beforehand.
    const MATH_tdst_Vector s = {x, y, depth};
    VIEW_ScreenToWorld(camera, &GFX_Geo()->dst_Point[v], &s);
}

// An axis-aligned pixel quad at vertex v: corners (x0,y0), (x1,y0), (x1,y1), (x0,y1).
void GFX_ScreenQuad(int32_t v, float x0, float y0, float x1, float y1, float depth, uint32_t colour)
{
    const VIEW_tdst_Camera* c = GFX_Camera();
    GFX_ScreenPoint(v, x0, y0, depth, c);
    GFX_ScreenPoint(v + 1, x1, y0, depth, c);
    GFX_ScreenPoint(v + 2, x1, y1, depth, c);
    GFX_ScreenPoint(v + 3, x0, y1, depth, c);
    for (int32_t i = 0; i < 4; i++)
        GFX_Colours()[v + i] = colour;
}

// The phase of an envelope of n phase lengths at time t: the factor f, or
// false once past the last phase. Phases of length 0 are passed at once.
bool GFX_Envelope(const float* phase, int32_t n, float t, float* f)
{
    // Takes whole phases off t until the rest falls inside one. With lengths {1, 2, 3, 1} and t =
    // 2, phase 0 is used up, t becomes 1 inside phase 1, and the factor is 1 / 2 = 0.5. The >=
    // steps over a phase of length 0, so the divisions below don't meet a zero length.
    int32_t i = 0;
    while (i < n && t >= phase[i])
        t -= phase[i++];
    switch (i)
    {
    case 1:
        *f = t / phase[1];
        return true;
    case 2:
        *f = 1.0f;
        return true;
    case 3:
        *f = 1.0f - t / phase[3];
        return true;
    default:
        *f = 0.0f;
        // Phase 0 (delay) and phase 4 (tail) give factor 0 but still count as running; only i == n
        // ends the effect. With n = 4 there is no tail, so the effect ends with phase 3.
        return i < n;
    }
}

// ---------------------------------------------------------------------------
// Screen grid (type 7).

struct GFX_tdst_Grid
{
    // Cells hold an index into the eight colours. They are stored eight to a row whatever
    // uc_Columns says, so changing the column count does not shift them. Row heights, column
    // widths and the position's x and y are fractions of the viewport; the position's z is used
    // directly as the depth.
    uint16_t uw_Stored;
    uint8_t uc_Rows;
    uint8_t uc_Columns;
    uint32_t aul_Colour[8];
    MATH_tdst_Vector st_Position;
    float af_RowHeight[8];
    float af_ColumnWidth[8];
    uint8_t auc_Cell[64];
};

void* GFX_CreateGrid(OBJ_tdst_GameObject*)
{
    // The block is zeroed, so the position starts at the viewport origin and each cell selects
    // colour 0. With eight rows and columns of 0.1, an untouched grid is white and spans 0.8 of
    // the viewport each way.
    auto* g = GFX_New<GFX_tdst_Grid>();
    g->uc_Rows = 8;
    g->uc_Columns = 8;
    for (int32_t i = 0; i < 8; i++)
    {
        g->aul_Colour[i] = 0xFFFFFFFFu;
        g->af_RowHeight[i] = 0.1f;
        g->af_ColumnWidth[i] = 0.1f;
    }
    return g;
}

void GFX_SetGridVector(void* data, int32_t param, const MATH_tdst_Vector* v)
{
    auto* g = static_cast<GFX_tdst_Grid*>(data);
    // The vector serves as a small command: x and y are cut to whole numbers and used as indices,
    // while the remaining component carries the value. Indices outside the arrays are ignored.
    const int32_t a = static_cast<int32_t>(v->x), b = static_cast<int32_t>(v->y);
    if (param == 7203)
    {
        // x is the row, y the column and z the colour index: (2, 5, 3) stores 3 in cell 2 * 8 + 5
        // = 21. The mask keeps the index within the eight colours.
        if (a >= 0 && a < 8 && b >= 0 && b < 8)
            g->auc_Cell[a * 8 + b] = static_cast<uint8_t>(static_cast<int32_t>(v->z) & 7);
        return;
    }
    float* sizes = param == 7201 ? g->af_RowHeight : g->af_ColumnWidth;
    // Index -1 sets all eight sizes to y; an index from 0 to 7 sets just that one.
    if (a == -1)
        for (int32_t i = 0; i < 8; i++)
            sizes[i] = v->y;
    else if (a >= 0 && a < 8)
        sizes[a] = v->y;
}

int32_t GFX_DrawGrid(GFX_tdst_Effect* e)
{
    auto* g = static_cast<GFX_tdst_Grid*>(e->p_Data.Get());
    // The row and column bytes count at most the eight rows and columns kept.
    const int32_t rows = g->uc_Rows > 8 ? 8 : g->uc_Rows, cols = g->uc_Columns > 8 ? 8 : g->uc_Columns;
    // An empty grid draws nothing but returns 1, so it stays alive and shows up once rows and
    // columns are set.
    if (!rows || !cols)
        return 1;
    float ox, oy, w, h;
    GFX_Viewport(&ox, &oy, &w, &h);
    const float gx = ox + g->st_Position.x * w, gy = oy + g->st_Position.y * h;
    // Each cell has its own four vertices and two triangles, since neighbours may differ in
    // colour, while all cells share one set of four UVs. A grid of 3 by 2 reserves 24 vertices and
    // 12 triangles.
    GFX_ReserveMesh(4 * rows * cols, 4, 2 * rows * cols, 1);
    GFX_SetQuadUVs(0);
    // q numbers the drawn cells without gaps and places their vertices and triangles; the colour
    // lookup uses the fixed stride of eight instead.
    int32_t q = 0;
    float y = gy;
    for (int32_t i = 0; i < rows; i++)
    {
        float x = gx;
        const float rh = h * g->af_RowHeight[i];
        for (int32_t j = 0; j < cols; j++, q++)
        {
            const float cw = w * g->af_ColumnWidth[j];
            GFX_ScreenQuad(4 * q, x, y, x + cw, y + rh, g->st_Position.z, g->aul_Colour[g->auc_Cell[i * 8 + j] & 7]);
            GFX_SetQuadTriangles(0, 2 * q, 4 * q, 0);
            x += cw;
        }
        y += rh;
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// The order fixes the parameter numbers, counted from the 7100 in the type record: entry 3 is
// 7103, the first colour. The byte and word bits mark the fields narrower than 32 bits, and a
// field's offset must fit in the low 12 bits.
constexpr uint16_t kGridInt[11] = {static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Grid, uw_Stored) | GFX_C_ParamWord),
                                   static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Grid, uc_Rows) | GFX_C_ParamByte),
                                   static_cast<uint16_t>(GFX_FIELD(GFX_tdst_Grid, uc_Columns) | GFX_C_ParamByte),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[0]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[1]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[2]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[3]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[4]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[5]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[6]),
                                   GFX_FIELD(GFX_tdst_Grid, aul_Colour[7])};
// Only 7200 is a plain field. 7201 to 7203 carry the setter bit and no offset, because
// GFX_SetGridVector has to work out which element they address.
constexpr uint16_t kGridVector[4] = {GFX_FIELD(GFX_tdst_Grid, st_Position), GFX_C_ParamSetter, GFX_C_ParamSetter,
                                     GFX_C_ParamSetter};

// ---------------------------------------------------------------------------
// Screen flash (type 11) and screen fade (type 25): full-viewport rectangles.

struct GFX_tdst_Flash
{
    // Phase lengths are in seconds, as f_Time grows by the frame time. The envelope's factor is
    // the weight between the two colours.
    float af_Phase[5]; // delay, fade in, hold, fade out, tail
    float f_Stored;
    uint32_t ul_ColourA;
    uint32_t ul_ColourB;
    float f_Time;
};

void* GFX_CreateFlash(OBJ_tdst_GameObject*)
{
    // The phase lengths start at 0, and five empty phases are passed at once, so a flash left
    // untouched finishes on its first draw.
    auto* f = GFX_New<GFX_tdst_Flash>();
    f->f_Stored = 0.055f;
    return f;
}

int32_t GFX_DrawFlash(GFX_tdst_Effect* e)
{
    auto* f = static_cast<GFX_tdst_Flash*>(e->p_Data.Get());
    float k;
    // During the delay and the tail the factor is 0, but the rectangle is still drawn with that
    // blend. Once all phases are over, the 0 returned here lets the render pass mark the effect
    // finished.
    if (!GFX_Envelope(f->af_Phase, 5, f->f_Time, &k))
        return 0;
    DISP_gpst_Current->st_Driver.pfnl_DrawRectangle(0.0f, 0.0f, 1.0f, 1.0f, CLR_Blend(f->ul_ColourA, f->ul_ColourB, k),
                                                    0);
    // Time advances after the draw, so the first frame shows the envelope at time 0.
    f->f_Time += GFX_FrameTime();
    return 1;
}

constexpr uint16_t kFlashFloat[6] = {GFX_FIELD(GFX_tdst_Flash, af_Phase[0]), GFX_FIELD(GFX_tdst_Flash, af_Phase[1]),
                                     GFX_FIELD(GFX_tdst_Flash, af_Phase[2]), GFX_FIELD(GFX_tdst_Flash, af_Phase[3]),
                                     GFX_FIELD(GFX_tdst_Flash, af_Phase[4]), GFX_FIELD(GFX_tdst_Flash, f_Stored)};
constexpr uint16_t kFlashInt[2] = {GFX_FIELD(GFX_tdst_Flash, ul_ColourA), GFX_FIELD(GFX_tdst_Flash, ul_ColourB)};

struct GFX_tdst_Fade
{
    // Lengths in seconds of the rise, the full phase and the fall. Unlike the flash there is no
    // delay or tail, so the rectangle starts at alpha 0 and ends on reaching it again.
    float f_In;
    float f_Hold;
    float f_Out;
    uint32_t ul_Colour;
    float f_Time;
};

void* GFX_CreateFade(OBJ_tdst_GameObject*)
{
    return GFX_New<GFX_tdst_Fade>();
}

int32_t GFX_DrawFade(GFX_tdst_Effect* e)
{
    auto* f = static_cast<GFX_tdst_Fade*>(e->p_Data.Get());
    const float t = f->f_Time;
    float a;
    // With 1 s in, 2 s hold and 1 s out, t = 3.5 is halfway through the fall: (1 - 0.5) * 255 =
    // 127.5, stored as alpha 127. The strict comparisons skip a phase of length 0, which also
    // avoids dividing by it.
    if (t < f->f_In)
        a = t / f->f_In * 255.0f;
    else if (t < f->f_In + f->f_Hold)
        a = 255.0f;
    else if (t < f->f_In + f->f_Hold + f->f_Out)
        a = (1.0f - (t - f->f_In - f->f_Hold) / f->f_Out) * 255.0f;
    else
        return 0;
    // Only the top byte is replaced, so the colour parameter supplies red, green and blue while
    // any alpha set in it is overwritten on each draw.
    f->ul_Colour = (f->ul_Colour & 0x00FFFFFFu) | (static_cast<uint32_t>(a) << 24);
    DISP_gpst_Current->st_Driver.pfnl_DrawRectangle(0.0f, 0.0f, 1.0f, 1.0f, f->ul_Colour, 1);
    f->f_Time += GFX_FrameTime();
    return 1;
}

constexpr uint16_t kFadeFloat[3] = {GFX_FIELD(GFX_tdst_Fade, f_In), GFX_FIELD(GFX_tdst_Fade, f_Hold),
                                    GFX_FIELD(GFX_tdst_Fade, f_Out)};
constexpr uint16_t kFadeInt[1] = {GFX_FIELD(GFX_tdst_Fade, ul_Colour)};

// ---------------------------------------------------------------------------
// Screen frame (type 14).

enum GFX_FrameFlags : uint32_t
{
    // Centred and Relative are one-time requests which the first draw carries out and clears.
    // Opening clears itself when its time is up; Closing stays set until the effect finishes.
    GFX_C_FrameCentred = 0x1,
    GFX_C_FrameRelative = 0x2,
    GFX_C_FrameBorder = 0x10,
    GFX_C_FrameOpening = 0x100,
    GFX_C_FrameClosing = 0x200,
};

struct GFX_tdst_Frame
{
    // Pixel edges once the first draw has resolved the flags. With Centred set, f_Left and f_Top
    // hold the width and height until then.
    float f_Left, f_Top, f_Right, f_Bottom;
    float f_Delay;
    float f_Opening;
    float f_Closing;
    float af_Border[5];
    uint32_t ul_Flags;
    uint32_t ul_Colour;
    uint32_t ul_BorderColour;
    float f_Time;
};

void* GFX_CreateFrame(OBJ_tdst_GameObject*)
{
    return GFX_New<GFX_tdst_Frame>();
}

// Two strips along one side of the rectangle, 6 vertices from v: three lines
// (two vertices each) at the offsets o inward from the edge (dir +1 or -1).
void GFX_BorderBand(int32_t v, bool vertical, float edge, float dir, const float* o, float from, float to,
                    uint32_t colour)
{
    // In each pair the even vertex lies at "from" and the odd one at "to"; the strip triangles in
    // GFX_DrawFrame depend on that order. A vertical band swaps the roles of x and y.
    const VIEW_tdst_Camera* c = GFX_Camera();
    for (int32_t i = 0; i < 3; i++)
    {
        const float at = edge + dir * o[i];
        GFX_ScreenPoint(v + 2 * i, vertical ? at : from, vertical ? from : at, 0.1f, c);
        GFX_ScreenPoint(v + 2 * i + 1, vertical ? at : to, vertical ? to : at, 0.1f, c);
        GFX_Colours()[v + 2 * i] = GFX_Colours()[v + 2 * i + 1] = colour;
    }
}

int32_t GFX_DrawFrame(GFX_tdst_Effect* e)
{
    auto* f = static_cast<GFX_tdst_Frame*>(e->p_Data.Get());
    float ox, oy, w, h;
    GFX_Viewport(&ox, &oy, &w, &h);
    // Fractions become pixels in place. The flag must be cleared, or the next frame would scale
    // the pixel values again. In a viewport 640 wide starting at 0, a left of 0.25 becomes 160.
    // Later viewport changes do not move the frame.
    if (f->ul_Flags & GFX_C_FrameRelative)
    {
        f->f_Left = ox + w * f->f_Left;
        f->f_Right = ox + w * f->f_Right;
        f->f_Top = oy + h * f->f_Top;
        f->f_Bottom = oy + h * f->f_Bottom;
        f->ul_Flags &= ~GFX_C_FrameRelative;
    }
    if (f->ul_Flags & GFX_C_FrameCentred)
    {
        // A width of 200 and a height of 100 in a 640 by 480 viewport at the origin give left 220,
        // right 420, top 190 and bottom 290.
        const float cx = ox + w * 0.5f, cy = oy + h * 0.5f, hw = f->f_Left * 0.5f, hh = f->f_Top * 0.5f;
        f->f_Left = cx - hw;
        f->f_Right = cx + hw;
        f->f_Top = cy - hh;
        f->f_Bottom = cy + hh;
        f->ul_Flags &= ~GFX_C_FrameCentred;
    }
    // d says how far the rectangle has moved in: 0 puts its sides on the viewport's edges, 1 puts
    // them at their own place.
    float d = 1.0f;
    // Tested before Opening, so closing wins when both flags are set.
    if (f->ul_Flags & GFX_C_FrameClosing)
    {
        f->f_Time += GFX_FrameTime();
        // The >= also catches a closing time of 0 before the division below.
        if (f->f_Time >= f->f_Closing)
            return 0;
        d = 1.0f - f->f_Time / f->f_Closing;
    }
    else if (f->ul_Flags & GFX_C_FrameOpening)
    {
        f->f_Time += GFX_FrameTime();
        // Nothing is drawn during the delay, yet the 1 keeps the effect alive.
        if (f->f_Time < f->f_Delay)
            return 1;
        // With a delay of 1 s and an opening of 2 s, time 2 gives d = (2 - 1) / 2 = 0.5.
        if (f->f_Time - f->f_Delay < f->f_Opening)
            d = (f->f_Time - f->f_Delay) / f->f_Opening;
        else
        {
            f->ul_Flags &= ~GFX_C_FrameOpening;
            // Opening and closing share f_Time. Resetting it here, and on every frame with neither
            // flag, lets a later closing count from 0.
            f->f_Time = 0.0f;
        }
    }
    else
        f->f_Time = 0.0f;

    const float vl = ox, vt = oy, vr = ox + w, vb = oy + h;
    // Each side moves from the viewport's edge to its target. With edges 0 and 640, targets 220
    // and 420 and d = 0.5, left is 110 and right is 530.
    const float l = vl + (f->f_Left - vl) * d, r = vr + (f->f_Right - vr) * d;
    const float t = vt + (f->f_Top - vt) * d, b = vb + (f->f_Bottom - vb) * d;
    const bool border = (f->ul_Flags & GFX_C_FrameBorder) != 0;
    // The surround takes 12 vertices and 8 triangles. The border adds four bands of 6 vertices and
    // 4 triangles each, giving 36 and 24.
    GFX_ReserveMesh(border ? 36 : 12, 4, border ? 24 : 8, 1);
    GFX_SetQuadUVs(0);
    const VIEW_tdst_Camera* c = GFX_Camera();
    // The viewport corners, the rectangle's corners, and its sides carried to the viewport's edges.
    const float xy[12][2] = {{vl, vt}, {vr, vt}, {vr, vb}, {vl, vb}, {l, t},  {r, t},
                             {r, b},   {l, b},   {l, vt},  {r, vt},  {l, vb}, {r, vb}};
    for (int32_t i = 0; i < 12; i++)
    {
        GFX_ScreenPoint(i, xy[i][0], xy[i][1], 0.1f, c);
        GFX_Colours()[i] = f->ul_Colour;
    }
    // Left and right columns over the full height, then the pieces above and below the rectangle.
    // The rectangle itself stays uncovered, so the colour fills everything around it.
    const int32_t quads[4][4] = {{0, 8, 10, 3}, {9, 1, 2, 11}, {8, 9, 5, 4}, {7, 6, 11, 10}};
    for (int32_t q = 0; q < 4; q++)
    {
        GFX_SetTriangle(0, 2 * q, quads[q][0], quads[q][1], quads[q][2], 0, 1, 2);
        GFX_SetTriangle(0, 2 * q + 1, quads[q][0], quads[q][2], quads[q][3], 0, 2, 3);
    }
    if (border)
    {
        // Left and right bands: spacing 14007, strips 14009 and 14011; top
        // and bottom: spacing 14008, strips 14010 and 14011.
        const float* s = f->af_Border;
        const float side[3] = {s[0], s[0] + s[2], s[0] + s[2] + s[4]};
        const float topBottom[3] = {s[1], s[1] + s[3], s[1] + s[3] + s[4]};
        const struct
        {
            bool vertical;
            float edge, dir;
            const float* o;
        } bands[4] = {
            {true, l, 1.0f, side}, {true, r, -1.0f, side}, {false, t, 1.0f, topBottom}, {false, b, -1.0f, topBottom}};
        for (int32_t k = 0; k < 4; k++)
        {
            // Band vertices follow the 12 of the surround and band triangles follow its 8. The
            // last band ends at vertex 35 and triangle 23, exactly filling the reserved mesh.
            const int32_t v = 12 + 6 * k;
            GFX_BorderBand(v, bands[k].vertical, bands[k].edge, bands[k].dir, bands[k].o, bands[k].vertical ? t : l,
                           bands[k].vertical ? b : r, f->ul_BorderColour);
            for (int32_t j = 0; j < 2; j++)
            {
                // The two strips share the middle line's vertices: strip 0 uses v to v+3, strip 1
                // uses v+2 to v+5.
                const int32_t a = v + 2 * j;
                GFX_SetTriangle(0, 8 + 4 * k + 2 * j, a, a + 1, a + 3, 0, 1, 2);
                GFX_SetTriangle(0, 8 + 4 * k + 2 * j + 1, a, a + 3, a + 2, 0, 2, 3);
            }
        }
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// Entry order gives the parameter numbers from 14000 up, so af_Border[0] at entry 7 is 14007.
// Moving an entry would change what existing numbers set.
constexpr uint16_t kFrameFloat[12] = {GFX_FIELD(GFX_tdst_Frame, f_Left),       GFX_FIELD(GFX_tdst_Frame, f_Top),
                                      GFX_FIELD(GFX_tdst_Frame, f_Right),      GFX_FIELD(GFX_tdst_Frame, f_Bottom),
                                      GFX_FIELD(GFX_tdst_Frame, f_Delay),      GFX_FIELD(GFX_tdst_Frame, f_Opening),
                                      GFX_FIELD(GFX_tdst_Frame, f_Closing),    GFX_FIELD(GFX_tdst_Frame, af_Border[0]),
                                      GFX_FIELD(GFX_tdst_Frame, af_Border[1]), GFX_FIELD(GFX_tdst_Frame, af_Border[2]),
                                      GFX_FIELD(GFX_tdst_Frame, af_Border[3]), GFX_FIELD(GFX_tdst_Frame, af_Border[4])};
constexpr uint16_t kFrameInt[3] = {GFX_FIELD(GFX_tdst_Frame, ul_Flags), GFX_FIELD(GFX_tdst_Frame, ul_Colour),
                                   GFX_FIELD(GFX_tdst_Frame, ul_BorderColour)};

// ---------------------------------------------------------------------------
// Radial wipe (type 15).

struct GFX_tdst_Wipe
{
    // Seconds per phase. With no tail phase, the wipe finishes as soon as "out" has run.
    float af_Phase[4]; // delay, in, hold, out
    uint32_t ul_Colour;
    float f_Time;
};

void* GFX_CreateWipe(OBJ_tdst_GameObject*)
{
    return GFX_New<GFX_tdst_Wipe>();
}

int32_t GFX_DrawWipe(GFX_tdst_Effect* e)
{
    auto* wp = static_cast<GFX_tdst_Wipe*>(e->p_Data.Get());
    float f;
    if (!GFX_Envelope(wp->af_Phase, 4, wp->f_Time, &f))
        return 0;
    float ox, oy, w, h;
    GFX_Viewport(&ox, &oy, &w, &h);
    // Half the viewport's diagonal: a circle of this radius around the centre passes through the
    // viewport's corners, so whatever lies outside it is off screen.
    const float mx = ox + w * 0.5f, my = oy + h * 0.5f, half = MTH_FastSqrt(w * w + h * h) * 0.5f;
    GFX_ReserveMesh(32, 4, 16, 1);
    GFX_SetQuadUVs(0);
    const VIEW_tdst_Camera* c = GFX_Camera();
    for (int32_t j = 0; j < 8; j++)
    {
        // Eight squares of side "half" are hinged on that circle, 45 degrees apart, and f turns
        // each by up to 90 degrees. At f = 0 a square points outward and stays off screen. At f =
        // 1 it has swung inward and one corner meets the centre, so the eight together cover the
        // viewport. For j = 0, f = 1 and half = 400, a is (400, 0) and b is (0, -400), which puts
        // the fourth corner at (mx, my).
        const float a = static_cast<float>(j) * GFX_C_Pi / 4.0f, cc = a - f * GFX_C_Pi / 2.0f;
        const float ax = half * MTH_FastCos(a), ay = half * MTH_FastSin(a);
        const float bx = half * MTH_FastCos(cc), by = half * MTH_FastSin(cc);
        // (ax, ay) is the hinge, (bx, by) one side, and (by, -bx) the same side turned by a right
        // angle, so the shape stays square at any f.
        const float xy[4][2] = {{mx + ax, my + ay},
                                {mx + ax + bx, my + ay + by},
                                {mx + ax + bx + by, my + ay + by - bx},
                                {mx + ax + by, my + ay - bx}};
        for (int32_t k = 0; k < 4; k++)
        {
            GFX_ScreenPoint(4 * j + k, xy[k][0], xy[k][1], 0.055f, c);
            GFX_Colours()[4 * j + k] = wp->ul_Colour;
        }
        GFX_SetQuadTriangles(0, 2 * j, 4 * j, 0);
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    wp->f_Time += GFX_FrameTime();
    return 1;
}

constexpr uint16_t kWipeFloat[4] = {GFX_FIELD(GFX_tdst_Wipe, af_Phase[0]), GFX_FIELD(GFX_tdst_Wipe, af_Phase[1]),
                                    GFX_FIELD(GFX_tdst_Wipe, af_Phase[2]), GFX_FIELD(GFX_tdst_Wipe, af_Phase[3])};
constexpr uint16_t kWipeInt[1] = {GFX_FIELD(GFX_tdst_Wipe, ul_Colour)};
// ---------------------------------------------------------------------------
// Screen panel (type 23).

struct GFX_tdst_Panel
{
    // Position, size and fill are fractions. l_Material and l_Shape choose the layout: if one is
    // -1, the other alone draws a bar or a plain panel. With both set, a shape of 0 or more is the
    // gauge fill's sub-material, -2 is a shaded band, and other negative values are bordered
    // panels.
    float f_X, f_Y;
    float f_Width, f_Height;
    float f_Fill;
    float f_Alpha;
    int32_t l_Material;
    int32_t l_Shape;
    Ptr32<OBJ_tdst_GameObject> pst_Owner;
};

void* GFX_CreatePanel(OBJ_tdst_GameObject* owner)
{
    auto* p = GFX_New<GFX_tdst_Panel>();
    // Both indices start at -1, which GFX_DrawPanel takes as nothing to draw, so a new panel stays
    // invisible but alive until one of them is set.
    p->f_Alpha = 1.0f;
    p->l_Material = -1;
    p->l_Shape = -1;
    p->pst_Owner = owner;
    return p;
}

// The panel's pixel vertices go through a copy of the camera without its
// perspective bit.
struct GFX_tdst_PanelBuilder
{
    VIEW_tdst_Camera st_Camera;
    int32_t l_Vertex;
    void Point(float x, float y, uint32_t colour, float u, float v)
    {
        // Vertex, colour and UV share one running index. That is why the panel triangles pass the
        // same numbers for vertices and UVs.
        GFX_ScreenPoint(l_Vertex, x, y, 1.0f, &st_Camera);
        GFX_Colours()[l_Vertex] = colour;
        GFX_Geo()->dst_UV[l_Vertex] = {u, v};
        l_Vertex++;
    }
};

// Quad of vertices a (bottom left), a+1 (top left), a+2 (bottom right), a+3 (top right).
void GFX_PanelQuad(int32_t e, int32_t t, int32_t a)
{
    GFX_SetTriangle(e, t, a, a + 1, a + 2, a, a + 1, a + 2);
    GFX_SetTriangle(e, t + 1, a + 2, a + 1, a + 3, a + 2, a + 1, a + 3);
}

// The 4 by 4 grid of a bordered panel: 16 vertices, 18 triangles.
void GFX_PanelBordered(GFX_tdst_PanelBuilder* b, float cx, float cy, float w, float h, float bx, float by,
                       uint32_t colour)
{
    // cx and cy are the centre. The border keeps its thickness bx, by at any panel size, and only
    // the middle row and column stretch.
    const float xs[4] = {cx - w * 0.5f, cx - w * 0.5f + bx, cx + w * 0.5f - bx, cx + w * 0.5f};
    const float ys[4] = {cy - h * 0.5f, cy - h * 0.5f + by, cy + h * 0.5f - by, cy + h * 0.5f};
    static constexpr float kU[4] = {0, 1, 0, 1}, kV[4] = {1, 1, 0, 0};
    for (int32_t r = 0; r < 4; r++)
        for (int32_t c = 0; c < 4; c++)
        {
            // The low bits of column and row pick the UV corner, so U runs 0, 1, 0, 1 and V runs
            // 1, 0, 1, 0. Each cell shows the whole texture, mirrored against its neighbours.
            const int32_t k = (c & 1) | ((r & 1) << 1);
            b->Point(xs[c], ys[r], colour, kU[k], kV[k]);
        }
    int32_t t = 0;
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++)
        {
            // a is the cell's first corner, a+1 its neighbour in the row, and a+4 and a+5 the same
            // two in the next row.
            const int32_t a = 4 * r + c;
            GFX_SetTriangle(0, t++, a, a + 1, a + 5, a, a + 1, a + 5);
            GFX_SetTriangle(0, t++, a, a + 5, a + 4, a, a + 5, a + 4);
        }
}

// Layers whose colour source is 2 and that have the transparency flag carry
// a 5-bit alpha at the top of their 16-bit word; it is scaled for the draw.
struct GFX_tdst_LayerAlpha
{
    // One changed layer and its word from before the change, kept until GFX_DrawPanel writes it
    // back after the draw.
    MTL_tdst_Layer* pst_Layer;
    uint16_t uw_Saved;
};

void GFX_ScaleLayers(MTL_tdst_Material* m, float alpha, std::vector<GFX_tdst_LayerAlpha>* saved)
{
    // A null material simply gives no layers.
    for (MTL_tdst_Layer* l = m ? m->pst_FirstLayer.Get() : nullptr; l; l = l->pst_Next)
    {
        if (MTL_ul_ColorSource(l->ul_Flags) != 2 || !(l->ul_Flags & MTL_C_Layer_Transparency))
            continue;
        saved->push_back({l, l->uw_GenParams});
        // Only the top five bits change. For the word 0xA123 and alpha 0.5, the value 20 becomes
        // 10 and the word 0x5123.
        const uint32_t a = static_cast<uint32_t>(static_cast<float>(l->uw_GenParams >> 11) * alpha) & 31u;
        l->uw_GenParams = static_cast<uint16_t>((l->uw_GenParams & 0x07FFu) | (a << 11));
    }
}

void GFX_ScalePanelAlpha(const GFX_tdst_Panel* p, GOBJ_tdst_Object* material, std::vector<GFX_tdst_LayerAlpha>* saved)
{
    // At full alpha the layers are left alone and nothing needs restoring.
    if (!material || p->f_Alpha >= 1.0f)
        return;
    if (GOBJ_ul_GetType(material) == GOBJ_C_Type_Material)
    {
        GFX_ScaleLayers(reinterpret_cast<MTL_tdst_Material*>(material), p->f_Alpha, saved);
        return;
    }
    if (GOBJ_ul_GetType(material) != GOBJ_C_Type_MultiMaterial)
        return;
    auto* mm = reinterpret_cast<MTL_tdst_MultiMaterial*>(material);
    if (mm->l_NbMaterials <= 0)
        return;
    int32_t first = -1;
    // Only the sub-materials the panel's two indices refer to are scaled. Indices of 0 and below
    // are passed over, which also drops the special negative shapes.
    for (int32_t index : {p->l_Material, p->l_Shape})
    {
        if (index <= 0)
            continue;
        // The index wraps around the material count: 5 of 3 materials is 2. If both indices land
        // on the same material, it is scaled once; a second pass would square the alpha and save a
        // word that was already scaled.
        const int32_t k = index % mm->l_NbMaterials;
        if (k == first)
            continue;
        GFX_ScaleLayers(mm->dpst_Material[k], p->f_Alpha, saved);
        first = k;
    }
}

int32_t GFX_DrawPanel(GFX_tdst_Effect* e)
{
    auto* p = static_cast<GFX_tdst_Panel*>(e->p_Data.Get());
    if (p->l_Material == -1 && p->l_Shape == -1)
        return 1;
    float ox, oy, w, h;
    GFX_Viewport(&ox, &oy, &w, &h);
    const float left = ox + w * p->f_X, top = oy + h * p->f_Y, pw = w * p->f_Width, ph = h * p->f_Height;
    float a = p->f_Alpha * 255.0f;
    // Clamped first, because converting a float outside the unsigned range is undefined and a
    // value above 255 would not fit the top byte.
    a = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
    const uint32_t alpha = static_cast<uint32_t>(a) << 24;
    const uint32_t grey = 0x808080u | alpha;
    // The builder works on its own copy of the camera, so clearing the perspective bit does not
    // touch the display's camera.
    GFX_tdst_PanelBuilder b{GFX_Camera()[0], 0};
    b.st_Camera.ul_Flags &= ~VIEW_C_Perspective;
    const float right = left + pw, bottom = top + ph;
    GEO_tdst_Object* g;
    if (p->l_Material == -1 || p->l_Shape == -1)
    {
        // A bar filled from the left (no material index), or the plain panel.
        const bool bar = p->l_Material == -1;
        // The bar's U ends at the fill as well, so the texture is cut off rather than squeezed. A
        // fill of 0.25 on a bar 200 pixels wide draws 50 pixels with U up to 0.25.
        const float fill = bar ? p->f_Fill : 1.0f;
        GFX_ReserveMesh(4, 4, 2, 1);
        b.Point(left, bottom, grey, 0, 1);
        b.Point(left, top, grey, 0, 0);
        b.Point(left + pw * fill, bottom, grey, fill, 1);
        b.Point(left + pw * fill, top, grey, fill, 0);
        GFX_PanelQuad(0, 0, 0);
        GFX_Geo()->dst_Element[0].l_SubMaterial = bar ? p->l_Shape : p->l_Material;
    }
    else if (p->l_Shape >= 0)
    {
        // A vertical gauge: the panel, and over it the fill from the bottom up
        // whose top tenth fades out.
        GFX_ReserveSharedGeometry(10, 10, 2, 2, 1);
        // Element 0 is the panel with two triangles; element 1 is the fill and needs four, for its
        // solid part and its fading top.
        GFX_ReserveElementTriangles(1, 4);
        b.Point(left, bottom, grey, 0, 1);
        b.Point(left, top, grey, 0, 0);
        b.Point(right, bottom, grey, 1, 1);
        b.Point(right, top, grey, 1, 0);
        GFX_PanelQuad(0, 0, 0);
        // Pixel y grows downwards, so a larger fill gives a smaller y. With top 100, height 200
        // and fill 0.6, the line is at 180 and the fade starts at 200, a tenth of the height below
        // it.
        const float fill = p->f_Fill, soft = top + ph * (1.0f - fill + 0.1f), line = top + ph * (1.0f - fill);
        b.Point(left, bottom, grey, 0, 0);
        b.Point(right, bottom, grey, 0, 1);
        b.Point(left, soft, grey, fill - 0.1f, 0);
        b.Point(right, soft, grey, fill - 0.1f, 1);
        // These two vertices have alpha 0 while the pair below has the panel's alpha, so the fill
        // fades out between them.
        b.Point(left, line, 0x808080u, fill, 0);
        b.Point(right, line, 0x808080u, fill, 1);
        for (int32_t k = 0; k < 2; k++)
        {
            // The fill's vertices start at 4, after the panel's, as left and right pairs going up.
            // Each step of 2 joins one pair to the next.
            const int32_t v = 4 + 2 * k;
            GFX_SetTriangle(1, 2 * k, v, v + 1, v + 3, v, v + 1, v + 3);
            GFX_SetTriangle(1, 2 * k + 1, v, v + 3, v + 2, v, v + 3, v + 2);
        }
        GFX_Geo()->dst_Element[0].l_SubMaterial = p->l_Material;
        GFX_Geo()->dst_Element[1].l_SubMaterial = p->l_Shape;
    }
    else if (p->l_Shape == -2)
    {
        // Six rows shade the band from black at the edges to white in the middle. On a height of
        // 100 they lie at 0, 5, 30, 70, 95 and 100. All rows share the same alpha; only the colour
        // varies.
        static constexpr float kRow[6] = {0.0f, 0.05f, 0.3f, 0.7f, 0.95f, 1.0f};
        static constexpr uint32_t kColour[6] = {0, 0x3E3E3E, 0xFFFFFF, 0xFFFFFF, 0x3E3E3E, 0};
        static constexpr float kV[6] = {0.8f, 0.77f, 0.62f, 0.38f, 0.23f, 0.2f};
        GFX_ReserveMesh(12, 12, 10, 1);
        for (int32_t r = 0; r < 6; r++)
        {
            const float y = top + ph * kRow[r];
            b.Point(left, y, kColour[r] | alpha, 0.2f, kV[r]);
            b.Point(right, y, kColour[r] | alpha, 0.8f, kV[r]);
        }
        for (int32_t r = 0; r < 5; r++)
        {
            const int32_t v = 2 * r;
            GFX_SetTriangle(0, 2 * r, v, v + 1, v + 3, v, v + 1, v + 3);
            GFX_SetTriangle(0, 2 * r + 1, v, v + 3, v + 2, v, v + 3, v + 2);
        }
        GFX_Geo()->dst_Element[0].l_SubMaterial = p->l_Material;
    }
    else
    {
        GFX_ReserveMesh(16, 16, 18, 1);
        // Shape -5 uses the panel's own position as the centre and a thin border. The other
        // negative shapes sit in the middle of the viewport, ignore the position and have a
        // thicker border.
        if (p->l_Shape == -5)
            GFX_PanelBordered(&b, left, top, pw, ph, 0.015f * w, 0.03f * h, grey);
        else
            GFX_PanelBordered(&b, ox + w * 0.5f, oy + h * 0.5f, pw, ph, 0.05f * w, 0.0667f * h, grey);
        GFX_Geo()->dst_Element[0].l_SubMaterial = p->l_Material;
    }
    g = GFX_Geo();

    VIS_tdst_Visual* shared = OBJ_pst_GetVisual(GFX_gpst_SharedObject);
    const VIS_tdst_Visual* owner = p->pst_Owner ? OBJ_pst_GetVisual(p->pst_Owner) : nullptr;
    // The render pass has put the effect's material here. It is kept so that the owner's can stand
    // in for this draw, and it also serves when there is no owner visual.
    Ptr32<GOBJ_tdst_Object> effectMaterial = shared->pst_Material;
    if (owner)
        shared->pst_Material = owner->pst_Material;
    std::vector<GFX_tdst_LayerAlpha> saved;
    GFX_ScalePanelAlpha(p, shared->pst_Material, &saved);
    // The shared visual borrows the geometry's colours for this draw only; the pointer is cleared
    // again below, so later effects don't inherit it.
    shared->pul_InstanceColours = g->dul_Colors;
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    const uint32_t pass = d->ul_PassFlags;
    d->ul_PassFlags |= 8 | 4;
    GFX_DrawShared(0x20 | 0x100 | 0x4000 | 0x1000000, GFX_C_MaskSet);
    d->ul_PassFlags = pass;
    shared->pul_InstanceColours = nullptr;
    // Must come after the draw. The layers can belong to the material the owner itself uses, so a
    // scaled value left behind would show elsewhere and shrink again on the next frame.
    for (const GFX_tdst_LayerAlpha& s : saved)
        s.pst_Layer->uw_GenParams = s.uw_Saved;
    shared->pst_Material = effectMaterial;
    return 1;
}

constexpr uint16_t kPanelFloat[6] = {GFX_FIELD(GFX_tdst_Panel, f_X),     GFX_FIELD(GFX_tdst_Panel, f_Y),
                                     GFX_FIELD(GFX_tdst_Panel, f_Width), GFX_FIELD(GFX_tdst_Panel, f_Height),
                                     GFX_FIELD(GFX_tdst_Panel, f_Fill),  GFX_FIELD(GFX_tdst_Panel, f_Alpha)};
constexpr uint16_t kPanelInt[2] = {GFX_FIELD(GFX_tdst_Panel, l_Material), GFX_FIELD(GFX_tdst_Panel, l_Shape)};
} // namespace

// The parameter numbers are the type number times 1000, plus 100 for each kind: type 23 has floats
// from 23000 and integers from 23100. Kinds with no parameters stay empty.
const GFX_tdst_Type GFX_gst_PanelType = {
    GFX_CreatePanel,
    GFX_DrawPanel,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{23000, 6, kPanelFloat}, {23100, 2, kPanelInt}, {}, {}},
};

// The only record here with a setter, needed because three entries of kGridVector carry the setter
// bit.
const GFX_tdst_Type GFX_gst_GridType = {
    GFX_CreateGrid,
    GFX_DrawGrid,
    nullptr,
    nullptr,
    nullptr,
    GFX_SetGridVector,
    {{}, {7100, 11, kGridInt}, {7200, 4, kGridVector}, {}},
};

const GFX_tdst_Type GFX_gst_FlashType = {
    GFX_CreateFlash,
    GFX_DrawFlash,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{11000, 6, kFlashFloat}, {11100, 2, kFlashInt}, {}, {}},
};

const GFX_tdst_Type GFX_gst_FadeType = {
    GFX_CreateFade,
    GFX_DrawFade,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{25000, 3, kFadeFloat}, {25100, 1, kFadeInt}, {}, {}},
};

const GFX_tdst_Type GFX_gst_FrameType = {
    GFX_CreateFrame,
    GFX_DrawFrame,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{14000, 12, kFrameFloat}, {14100, 3, kFrameInt}, {}, {}},
};

const GFX_tdst_Type GFX_gst_WipeType = {
    GFX_CreateWipe,
    GFX_DrawWipe,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    {{15000, 4, kWipeFloat}, {15100, 1, kWipeInt}, {}, {}},
};
