// Wave grids: cells of fine height fields over the quads of a mesh, stepped
// once a frame with an 8-neighbour Laplacian, their seams exchanged.
#include "MDFwavegrid.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ANImain.h"
#include "CVCRManager.h"
#include "DISdata.h"
#include "DRVservices.h"
#include "GameSettingsMgr.h"
#include "LOAcursor.h"
#include "MDFprivate.h"
#include "MDFvec.h"
#include "Math/MATHmatrix.h"
#include "OBJstruct.h"
#include "PCClock.h"
#include "VISstruct.h"
#include "WORfrustum.h"
#include "Win32.h"

namespace
{
using namespace mdfv;

// Head of a list linked through pst_Next. MDF_WaveGrid_Build adds a grid, even one whose mesh it
// then rejects, and MDF_WaveGrid_Destroy has to take it out before its memory is freed.
MDF_tdst_WaveGrid* g_pst_Grids = nullptr;
// Length of the current step in seconds. MDF_WaveGrid_Step sets it before it steps the cells, and
// all of them share it.
float g_f_Step = 0.0f;
// Scratch space for the cell being stepped; it holds nothing between cells. It needs room for the
// largest cell, MDF_C_WaveCellMaxVertices.
float g_af_Force[16384];
// Shared by the meshes of all cells. MDF_WaveGrid_DrawCells refills it right before it draws a
// cell, so the contents fit just the cell drawn last.
MATH_tdst_Vector g_ast_Normals[MDF_C_WaveCellMaxVertices];

MDF_tdst_WaveGrid* Grid(const MDF_tdst_Modifier* modifier)
{
    return static_cast<MDF_tdst_WaveGrid*>(modifier->p_Data);
}

// Gives null both outside the grid and for a hole, so callers handle the two alike.
MDF_tdst_WaveCell* CellAt(const MDF_tdst_WaveGrid* g, int32_t row, int32_t column)
{
    if (!g->dpst_Cells || row < 0 || column < 0 || row >= g->l_CellsDown || column >= g->l_CellsAcross)
        return nullptr;
    return g->dpst_Cells[row * g->l_CellsAcross + column];
}

bool Resting(const MDF_tdst_WaveCell* c)
{
    return (c->ul_Flags & MDF_C_WaveCell_Resting) != 0;
}
bool InView(const MDF_tdst_WaveCell* c)
{
    return !(c->ul_Flags & MDF_C_WaveCell_OutOfView);
}

// Clears the outer ring along with the inner vertices, so that a cell woken later starts from a
// flat surface.
void Rest(MDF_tdst_WaveCell* c)
{
    c->ul_Flags |= MDF_C_WaveCell_Resting;
    const size_t n = size_t(c->uc_NX) * c->uc_NY;
    std::memset(c->pf_Velocity, 0, n * sizeof(float));
    std::memset(c->pf_Height, 0, n * sizeof(float));
}

float& H(MDF_tdst_WaveCell* c, int32_t x, int32_t y)
{
    return c->pf_Height[y * c->uc_NX + x];
}

// The normals are not freed here because they point to the shared array, and the strips' points
// are one block owned by dst_AllPoints.
void FreeCell(MDF_tdst_WaveCell* c)
{
    for (void* p :
         {static_cast<void*>(c->pf_Velocity), static_cast<void*>(c->pf_Height),
          static_cast<void*>(c->st_Mesh.dst_Point.Get()), static_cast<void*>(c->st_Mesh.dst_UV.Get()),
          static_cast<void*>(c->st_Strips.dst_Strips.Get()), static_cast<void*>(c->st_Strips.dst_AllPoints.Get())})
        if (p)
            nok::Free(p);
    nok::Free(c);
}

void FreeCells(MDF_tdst_WaveGrid* g)
{
    if (!g->dpst_Cells)
        return;
    for (int32_t i = 0; i < g->l_CellsAcross * g->l_CellsDown; i++)
        if (g->dpst_Cells[i])
            FreeCell(g->dpst_Cells[i]);
    nok::Free(g->dpst_Cells);
    g->dpst_Cells = nullptr;
}

// Walking the links themselves lets the head be removed like any other entry. A grid that was not
// listed, such as one destroyed before it was built, changes nothing.
void Unlink(MDF_tdst_WaveGrid* g)
{
    for (MDF_tdst_WaveGrid** p = &g_pst_Grids; *p; p = &(*p)->pst_Next)
        if (*p == g)
        {
            *p = g->pst_Next;
            break;
        }
    g->pst_Next = nullptr;
}

// MDF_WaveGrid_Build can run again for a grid it could not build. This check keeps that grid from
// being linked twice, which would close the list into a ring.
bool Listed(const MDF_tdst_WaveGrid* g)
{
    for (const MDF_tdst_WaveGrid* p = g_pst_Grids; p; p = p->pst_Next)
        if (p == g)
            return true;
    return false;
}

// The inner points of the cell, their texture coordinates and the strips:
// one strip per pair of rows, each column's lower vertex then its upper one.
void MDF_WaveGrid_BuildCellMesh(MDF_tdst_WaveCell* c)
{
    // The outer ring of a cell holds ghost values for the seams and is not drawn. At least four
    // vertices a side leave two here, so the divisions by w - 1 and h - 1 below are valid.
    const int32_t w = c->uc_NX - 2, h = c->uc_NY - 2;
    GEO_tdst_Object& m = c->st_Mesh;
    m.l_NbPoints = w * h;
    m.l_NbUVs = w * h;
    m.dst_Point = static_cast<MATH_tdst_Vector*>(MDF_p_AllocZero(uint32_t(w * h) * sizeof(MATH_tdst_Vector)));
    m.dst_UV = static_cast<GEO_tdst_UV*>(MDF_p_AllocZero(uint32_t(w * h) * sizeof(GEO_tdst_UV)));
    m.dst_PointNormal = g_ast_Normals;
    for (int32_t r = 0; r < h; r++)
        for (int32_t col = 0; col < w; col++)
        {
            const float fx = float(col) / float(w - 1), fy = float(r) / float(h - 1);
            // z stays 0 until MDF_WaveGrid_DrawCells writes the real height.
            m.dst_Point[r * w + col] = {c->f_X0 + fx * (c->f_X1 - c->f_X0), c->f_Y0 + fy * (c->f_Y1 - c->f_Y0), 0.0f};
            m.dst_UV[r * w + col] = {fx, fy};
        }
    GEO_tdst_StripRecord& s = c->st_Strips;
    // Bit 0 says strips are present: the driver draws no strip without it.
    s.ul_Value = 1;
    s.l_NbStrips = h - 1;
    s.dst_Strips = static_cast<GEO_tdst_Strip*>(MDF_p_AllocZero(uint32_t(h - 1) * sizeof(GEO_tdst_Strip)));
    // One block holds the points of all strips. A mesh of 5 by 4 points has 3 strips of 10 points,
    // 30 in all.
    s.dst_AllPoints =
        static_cast<GEO_tdst_StripPoint*>(MDF_p_AllocZero(uint32_t((h - 1) * 2 * w) * sizeof(GEO_tdst_StripPoint)));
    for (int32_t r = 0; r < h - 1; r++)
    {
        GEO_tdst_StripPoint* p = s.dst_AllPoints.Get() + r * 2 * w;
        s.dst_Strips[r] = {2 * w, p};
        for (int32_t col = 0; col < w; col++)
        {
            // With w = 5 the first strip starts 5, 0, 6, 1. Each index is stored twice because
            // points and texture coordinates are numbered alike.
            const uint16_t lower = uint16_t((r + 1) * w + col), upper = uint16_t(r * w + col);
            p[2 * col] = {lower, lower};
            p[2 * col + 1] = {upper, upper};
        }
    }
    // The mesh points to the element and the strip record inside the same cell, so a cell must
    // stay at its address and cannot be copied as plain memory.
    c->st_Element.pst_Strips = &s;
    m.l_NbElements = 1;
    m.dst_Element = &c->st_Element;
    m.ul_ElementFlags = GEO_C_Strips;
}

// Density counts vertices per 100 scaled units, plus two for the ghost ring: density 300 over an
// extent of 10 gives 32. The lower limit of 4 leaves two inner vertices, the upper of 255 fits the
// byte that stores the count.
int32_t FineCount(const MDF_tdst_WaveGrid* g, float extent, float scale)
{
    const int32_t n = int32_t(std::fabs(float(g->l_Density) / 100.0f * extent * scale) + 2.0f);
    return n < 4 ? 4 : (n > 255 ? 255 : n);
}

// Pushes a block of 2 x 2 vertices, with x and y as its low corner; callers pass them through
// DropIndex so that the block stays inside. Raising f_Activity lets a single drop wake a resting
// cell.
void AddForce(MDF_tdst_WaveCell* c, int32_t x, int32_t y, float amount)
{
    const int32_t nx = c->uc_NX;
    for (int32_t k : {y * nx + x, y * nx + x + 1, (y + 1) * nx + x, (y + 1) * nx + x + 1})
        g_af_Force[k] += amount;
    c->f_Activity = std::fmax(c->f_Activity, std::fabs(amount));
}

// Drop cells lie on the inner vertices; the 2 x 2 block stays in the field.
int32_t DropIndex(float t, int32_t n)
{
    // For n = 10 the result runs from 1 to 7; a block at 7 covers 7 and 8, and 8 is the last inner
    // vertex.
    const int32_t i = int32_t(t);
    return i < 1 ? 1 : (i > n - 3 ? n - 3 : i);
}

// The seam rows and columns of two neighbour cells: `row` true for the
// cell above (its rows), false for the cell on the right (its columns).
struct Seam
{
    MDF_tdst_WaveCell* c;
    MDF_tdst_WaveCell* n;
    bool row;
    // Neighbours may differ in their fine counts; the smaller one keeps both inside their fields.
    int32_t Count() const { return row ? std::min(c->uc_NX, n->uc_NX) : std::min(c->uc_NY, n->uc_NY); }
    // Entry i of line k of a cell: a row for the cell above, else a column.
    float& At(MDF_tdst_WaveCell* x, int32_t k, int32_t i) const { return row ? H(x, i, k) : H(x, k, i); }
    // This cell's line toward the neighbour, counted from its border (0 the
    // border, 1 the first inner line), and the neighbour's from its own.
    int32_t Mine(int32_t fromBorder) const { return row ? fromBorder : c->uc_NX - 1 - fromBorder; }
    int32_t Theirs(int32_t fromBorder) const { return row ? n->uc_NY - 1 - fromBorder : fromBorder; }
};

// Makes the line that both cells draw at the same place agree, so that no gap opens between them.
// Expects at least one active cell.
void FirstExchange(const Seam& s)
{
    const int32_t count = s.Count();
    const bool mineActive = !Resting(s.c), theirsActive = !Resting(s.n);
    for (int32_t i = 1; i < count - 1; i++)
    {
        // Between two active cells c decides the shared height. Next to a resting cell, which is
        // flat, the active one is held at 0 along the seam.
        if (mineActive && theirsActive)
            s.At(s.n, s.Theirs(1), i) = s.At(s.c, s.Mine(1), i);
        else if (mineActive)
            s.At(s.c, s.Mine(1), i) = 0.0f;
        else
            s.At(s.n, s.Theirs(1), i) = 0.0f;
    }
}

// Copies the active side's line into the resting side's ghost line, waking
// it for any value above 0.001.
void WakeAcross(MDF_tdst_WaveCell* active, int32_t activeLine, MDF_tdst_WaveCell* resting, int32_t ghostLine,
                const Seam& s)
{
    for (int32_t i = 0; i < s.Count(); i++)
    {
        float& v = s.At(active, activeLine, i);
        float& ghost = s.At(resting, ghostLine, i);
        // Small values are cleared on both sides, the active cell's own line included, so a fading
        // ripple does not keep waking its neighbours.
        if (std::fabs(v) <= 0.001f)
            v = ghost = 0.0f;
        else
        {
            resting->ul_Flags &= ~MDF_C_WaveCell_Resting;
            ghost = v;
        }
    }
}

// Fills the ghost lines that the next step's neighbour sums read, so waves pass from cell to cell.
// Expects c to be in view.
void SecondExchange(const Seam& s)
{
    const int32_t count = s.Count();
    // A neighbour out of view has been put to rest and offers no wave to copy, so the ghost line
    // decays by a tenth per step instead of dropping at once.
    if (!InView(s.n) && !Resting(s.c))
    {
        for (int32_t i = 0; i < count; i++)
            s.At(s.c, s.Mine(0), i) *= 0.9f;
        return;
    }
    if (!InView(s.n))
        return;
    const bool mineActive = !Resting(s.c), theirsActive = !Resting(s.n);
    if (mineActive && theirsActive)
        for (int32_t i = 0; i < count; i++)
        {
            s.At(s.c, s.Mine(0), i) = s.At(s.n, s.Theirs(2), i);
            s.At(s.n, s.Theirs(0), i) = s.At(s.c, s.Mine(2), i);
        }
    else if (mineActive)
        WakeAcross(s.c, s.Mine(2), s.n, s.Theirs(0), s);
    else if (theirsActive)
        WakeAcross(s.n, s.Theirs(2), s.c, s.Mine(0), s);
}

void ZeroLine(MDF_tdst_WaveCell* c, bool row, int32_t k)
{
    const int32_t count = row ? c->uc_NX : c->uc_NY;
    for (int32_t i = 0; i < count; i++)
        (row ? H(c, i, k) : H(c, k, i)) = 0.0f;
}

// Visits each cell with the one above and the one on its right, which brings up each neighbouring
// pair once. Either pointer can be null, for a hole or beyond the edge, and fn has to check.
template <class Fn> void ForSeams(MDF_tdst_WaveGrid* g, Fn fn)
{
    for (int32_t row = g->l_CellsDown; row-- > 0;)
        for (int32_t col = 0; col < g->l_CellsAcross; col++)
        {
            MDF_tdst_WaveCell* c = CellAt(g, row, col);
            fn(c, CellAt(g, row - 1, col), true);
            fn(c, CellAt(g, row, col + 1), false);
        }
}

// Runs after all cells have been stepped, in three passes: shared lines are made equal, the outer
// edge of the grid is set to zero, and the ghost lines are filled for the next step.
void Seams(MDF_tdst_WaveGrid* g)
{
    ForSeams(g,
             [](MDF_tdst_WaveCell* c, MDF_tdst_WaveCell* n, bool row)
             {
                 if (c && n && InView(c) && InView(n) && !(Resting(c) && Resting(n)))
                     FirstExchange({c, n, row});
             });
    for (int32_t row = 0; row < g->l_CellsDown; row++)
        for (int32_t col = 0; col < g->l_CellsAcross; col++)
        {
            MDF_tdst_WaveCell* c = CellAt(g, row, col);
            if (!c || !InView(c) || Resting(c))
                continue;
            // The ghost line along the outside of the grid is held at height 0, as if the water
            // beyond it were still.
            if (row == 0)
                ZeroLine(c, true, 0);
            if (row == g->l_CellsDown - 1)
                ZeroLine(c, true, c->uc_NY - 1);
            if (col == 0)
                ZeroLine(c, false, 0);
            if (col == g->l_CellsAcross - 1)
                ZeroLine(c, false, c->uc_NX - 1);
        }
    ForSeams(g,
             [](MDF_tdst_WaveCell* c, MDF_tdst_WaveCell* n, bool row)
             {
                 if (!n)
                     return;
                 // With a hole or an unseen cell on this side there is nothing to mirror, so the
                 // neighbour's ghost line facing it is flattened.
                 if (!c || !InView(c))
                 {
                     if (InView(n) && !Resting(n))
                         ZeroLine(n, row, row ? n->uc_NY - 1 : 0);
                     return;
                 }
                 SecondExchange({c, n, row});
             });
}
} // namespace

float MDF_WaveGrid_f_Step()
{
    return g_f_Step;
}

void MDF_WaveGrid_Create(OBJ_tdst_GameObject* owner, MDF_tdst_Modifier* modifier, const void* source)
{
    MDF_tdst_WaveGrid defaults{};
    defaults.f_Damping = 0.975f;
    defaults.f_Stiffness = 5.0f;
    defaults.f_SourceDropScale = 1.0f;
    defaults.f_SourceValueScale = 0.8f;
    defaults.f_RandomAmplitude = -0.15f;
    defaults.f_NearDistance = 10.0f;
    defaults.f_FarDamping = 0.9f;
    defaults.ul_NoDropsWhenFar = 1;
    defaults.l_Density = 700;
    MTX_SetIdentity(&defaults.st_TextureMatrix);
    // Without a source the texture matrix is fixed at creation from the owner's placement,
    // combined with the view of that moment when there is a display.
    if (owner && !source)
    {
        if (DISP_gpst_Current)
            MATH_MulMatrix(&defaults.st_TextureMatrix, OBJ_pst_GetGlobalMatrix(owner),
                           &DISP_gpst_Current->st_Camera.st_ViewMatrix);
        else
            defaults.st_TextureMatrix = *OBJ_pst_GetGlobalMatrix(owner);
    }
    MDF_tdst_WaveGrid* g = MDF_NewData(source, defaults);
    // A source can bring along another grid's cells and list link. Clearing them makes this grid
    // build its own, so that two grids do not free the same memory.
    g->ul_Built = 0;
    g->dpst_Cells = nullptr;
    g->l_CellsAcross = g->l_CellsDown = 0;
    g->pst_Next = nullptr;
    g->pst_Owner = owner;
    modifier->p_Data = g;
}

// The grid leaves the list first, so nothing that walks the list can meet freed data.
void MDF_WaveGrid_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_tdst_WaveGrid* g = Grid(modifier);
    if (!g)
        return;
    Unlink(g);
    FreeCells(g);
    MDF_FreeDataAndClear(modifier);
}

// Returns the bytes consumed, or 0 if the record is too short. Several fields are read just to
// move the cursor on, since fixed values replace them at the end.
uint32_t MDF_WaveGrid_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    MDF_tdst_WaveGrid* g = Grid(modifier);
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    MATH_tdst_Matrix m{};
    // Read into a local first, so a failed read leaves the grid's matrix as it was.
    if (!LOA_Cursor_Matrix(cursor, &m))
        return 0;
    g->st_TextureMatrix = m;
    g->f_Damping = LOA_Cursor_Float(cursor);
    g->f_Stiffness = LOA_Cursor_Float(cursor);
    g->f_SourceDropScale = LOA_Cursor_Float(cursor);
    g->f_SourceValueScale = LOA_Cursor_Float(cursor);
    g->f_RandomAmplitude = LOA_Cursor_Float(cursor);
    g->l_RandomDrops = int32_t(LOA_Cursor_Long(cursor));
    g->l_Density = int32_t(LOA_Cursor_Long(cursor));
    g->f_NearDistance = LOA_Cursor_Float(cursor);
    g->f_FarDamping = LOA_Cursor_Float(cursor);
    g->ul_NoDropsWhenFar = LOA_Cursor_Long(cursor);
    g->f_FarDistance = LOA_Cursor_Float(cursor);
    if (version >= 4)
        g->ul_Spare = LOA_Cursor_Long(cursor);
    if (cursor->b_Short)
        return 0;
    // Older records get the distance handling switched off: with both distances at 0 StepCell
    // neither enters far mode nor puts a cell to rest for being far away.
    if (version < 3)
    {
        g->f_NearDistance = 0.0f;
        g->f_FarDamping = g->f_Damping;
        g->ul_NoDropsWhenFar = 0;
        g->f_FarDistance = 0.0f;
    }
    // From here on the loaded density, damping, stiffness and amplitudes are replaced by fixed
    // values. Of the random drop count just zero or not zero survives: 3 becomes 8, 0 stays 0.
    g->l_Density = 300;
    g->f_Damping = 0.97f;
    g->f_Stiffness = 3.5f;
    g->f_RandomAmplitude = -0.2f;
    g->f_SourceValueScale = g->l_RandomDrops ? 1.5f : 1.0f;
    if (g->l_RandomDrops)
        g->l_RandomDrops = 8;
    return before - LOA_Cursor_Left(cursor);
}

// The first call with a geometry builds the cells and later ones step them. MDF_WaveGrid_DrawCells
// wants a stepped grid, so drawing begins with the second call at the earliest.
void MDF_WaveGrid_Apply(MDF_tdst_Modifier* modifier, void* target)
{
    MDF_tdst_WaveGrid* g = Grid(modifier);
    if (!g)
        return;
    if (g->ul_Built)
        MDF_WaveGrid_Step(g);
    else if (target && GOBJ_ul_GetType(static_cast<GOBJ_tdst_Object*>(target)) == GOBJ_C_Type_Geometry)
        MDF_WaveGrid_Build(g, static_cast<GEO_tdst_Object*>(target));
}

// Reads the mesh as rows of points and makes one cell for each quad. If the layout does not fit,
// ul_Built stays 0 and the next MDF_WaveGrid_Apply tries again.
void MDF_WaveGrid_Build(MDF_tdst_WaveGrid* g, GEO_tdst_Object* geo)
{
    // From now on the geometry draw hands the owner to the driver's water pass.
    if (VIS_tdst_Visual* owner = g->pst_Owner ? OBJ_pst_GetVisual(g->pst_Owner) : nullptr)
        owner->uc_Flags |= VIS_C_Flags_Water;
    if (!Listed(g))
    {
        g->pst_Next = g_pst_Grids;
        g_pst_Grids = g;
    }
    const int32_t count = geo->l_NbPoints;
    const MATH_tdst_Vector* p = geo->dst_Point.Get();
    if (count < 2 || !p || p[1].x == p[0].x)
        return;
    // The first later point with the same x as point 0 begins the second row, which gives the row
    // length. With 12 points and a match at index 4 there are 3 cells across and 12 / 4 - 1 = 2
    // down. The comparison is exact.
    int32_t k = 2;
    while (k < count && p[k].x != p[0].x)
        k++;
    if (k >= count)
        return;
    const int32_t across = k - 1, rowLength = k;
    const int32_t down = count / rowLength - 1;
    if (down < 1)
        return;
    g->l_CellsAcross = across;
    g->l_CellsDown = down;
    // The table starts zeroed, so the quads skipped below remain null and act as holes.
    g->dpst_Cells = static_cast<MDF_tdst_WaveCell**>(
        MDF_p_AllocZero(uint32_t(across * down) * uint32_t(sizeof(MDF_tdst_WaveCell*))));
    g->ul_Built = 1;
    const VIS_tdst_Visual* visual = g->pst_Owner ? OBJ_pst_GetVisual(g->pst_Owner) : nullptr;
    // The first word is the number of colours; the colour of vertex a follows at index 1 + a.
    const uint32_t* colours = visual && visual->pul_InstanceColours ? visual->pul_InstanceColours.Get() : nullptr;
    const MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(g->pst_Owner);
    MATH_tdst_Vector scale;
    MATH_GetScale(&scale, global);
    for (int32_t i = 0; i < down; i++)
        for (int32_t j = 0; j < across; j++)
        {
            const int32_t a = i * rowLength + j;
            // A first vertex of zero alpha makes the quad a hole.
            if (colours && uint32_t(a) < colours[0] && (colours[1 + a] >> 24) == 0)
                continue;
            auto* c = static_cast<MDF_tdst_WaveCell*>(MDF_p_AllocZero(sizeof(MDF_tdst_WaveCell)));
            const MATH_tdst_Vector &p00 = p[a], &p10 = p[a + 1], &p01 = p[a + rowLength], &p11 = p[a + rowLength + 1];
            c->f_X0 = p00.x;
            c->f_X1 = p10.x;
            c->f_Y0 = p00.y;
            c->f_Y1 = p01.y;
            c->f_Z00 = p00.z;
            c->f_Z01 = p01.z;
            c->f_Z10 = p10.z;
            c->f_Z11 = p11.z;
            MATH_tdst_Vector w0, w1;
            // Two opposite corners, taken to world space once here; MDF_WaveGrid_AddDisturbances
            // compares points with them.
            const MATH_tdst_Vector l0{c->f_X0, c->f_Y0, c->f_Z00}, l1{c->f_X1, c->f_Y1, c->f_Z11};
            MATH_TransformPoint(&w0, global, &l0);
            MATH_TransformPoint(&w1, global, &l1);
            c->f_WorldX0 = w0.x;
            c->f_WorldY0 = w0.y;
            c->f_WorldX1 = w1.x;
            c->f_WorldY1 = w1.y;
            c->c_DropSign = 1;
            c->ul_Flags = MDF_C_WaveCell_Resting;
            const MDF_tdst_WaveCell* above = CellAt(g, i - 1, j);
            const MDF_tdst_WaveCell* left = CellAt(g, i, j - 1);
            // The column count comes from the cell above and the row count from the cell on the
            // left, so that seam vertices meet. Both exist by now because cells are made row by
            // row; next to a hole the count is worked out afresh.
            int32_t nx = above ? above->uc_NX : FineCount(g, c->f_X1 - c->f_X0, scale.x);
            int32_t ny = left ? left->uc_NY : FineCount(g, c->f_Y1 - c->f_Y0, scale.y);
            // Shrinks the cell until it fits the scratch arrays. In the first column ny gives way,
            // and in the very first cell nx as well; other cells give up nx and keep the ny they
            // share with the left.
            while (nx * ny > int32_t(MDF_C_WaveCellMaxVertices))
            {
                if (j == 0)
                {
                    ny = ny > 4 ? ny - 1 : 4;
                    if (i == 0)
                        nx = nx > 4 ? nx - 1 : 4;
                }
                else
                    nx = nx > 4 ? nx - 1 : 4;
            }
            c->uc_NX = uint8_t(nx);
            c->uc_NY = uint8_t(ny);
            // Zeroed fields match the resting flag set above.
            c->pf_Velocity = static_cast<float*>(MDF_p_AllocZero(uint32_t(nx * ny) * sizeof(float)));
            c->pf_Height = static_cast<float*>(MDF_p_AllocZero(uint32_t(nx * ny) * sizeof(float)));
            MDF_WaveGrid_BuildCellMesh(c);
            g->dpst_Cells[i * across + j] = c;
        }
}

// Sums the forces on each inner vertex, adds random and queued drops, then moves velocities and
// heights. A cell that is calm, out of view or too far away is put to rest instead.
void MDF_WaveGrid_StepCell(MDF_tdst_WaveGrid* g, MDF_tdst_WaveCell* c)
{
    // A resting cell without queued drops has nothing to do unless random drops could stir it. The
    // amplitude may be negative, hence the absolute value.
    if (Resting(c) && !c->uc_NumDrops && std::fabs(float(g->l_RandomDrops) * g->f_RandomAmplitude) < 0.0001f)
        return;
    bool farMode = false;
    float d = 0.0f;
    if (g->f_NearDistance > 0.0f || g->f_FarDistance > 0.0f)
    {
        const MATH_tdst_Vector centre{(c->f_X0 + c->f_X1) * 0.5f, (c->f_Y0 + c->f_Y1) * 0.5f,
                                      (c->f_Z00 + c->f_Z11) * 0.5f};
        MATH_tdst_Vector seen = centre;
        if (DISP_gpst_Current && DISP_gpst_Current->pst_CurrentMatrix)
            MATH_TransformPoint(&seen, DISP_gpst_Current->pst_CurrentMatrix.Get(), &centre);
        d = Length(seen);
        // A far distance of 0 switches this limit off.
        if (g->f_FarDistance > 0.0f && d > g->f_FarDistance)
        {
            Rest(c);
            return;
        }
        farMode = g->f_NearDistance > 0.0f && d > g->f_NearDistance;
    }
    // While the owner is not visible the cell is left as it is and resumes from there.
    if (!g->pst_Owner || !(g->pst_Owner->ul_StatusFlags & OBJ_C_StatusFlag_Visible))
        return;
    const int32_t nx = c->uc_NX, ny = c->uc_NY;
    std::memset(g_af_Force, 0, size_t(nx * ny) * sizeof(float));
    c->f_Activity = 0.0f;
    // Each force is the sum of the differences to the eight neighbours. A lone vertex of height 1
    // on flat water gets -8 and each neighbour gets 1. Forces go to a separate array because
    // heights changed on the way would distort the vertices still to come.
    for (int32_t y = 1; y <= ny - 2; y++)
        for (int32_t x = 1; x <= nx - 2; x++)
        {
            const float h = H(c, x, y);
            float f = 0.0f;
            for (int32_t k = -1; k <= 1; k++)
                for (int32_t i = -1; i <= 1; i++)
                    if (i || k)
                        f += H(c, x + i, y + k) - h;
            g_af_Force[y * nx + x] = f;
            c->f_Activity = std::fmax(c->f_Activity, std::fabs(f));
        }
    // Counts whole ticks and carries the rest over, so the rate of random drops does not depend on
    // the frame rate.
    c->f_DropTimer += g_f_Step;
    int32_t ticks = 0;
    while (c->f_DropTimer >= MDF_C_WaveGridTick)
    {
        c->f_DropTimer -= MDF_C_WaveGridTick;
        ticks++;
    }
    // The ticks were taken off the timer already, so far cells do not save up drops for later.
    // Otherwise 8 drops and two ticks make 16.
    const int32_t drops = farMode && g->ul_NoDropsWhenFar ? 0 : g->l_RandomDrops * ticks;
    for (int32_t i = 0; i < drops; i++)
    {
        const float r1 = float(host::Rand()) / 32767.0f, r2 = float(host::Rand()) / 32767.0f;
        AddForce(c, DropIndex(float(nx - 2) * r1 + 1.0f, nx), DropIndex(float(ny - 2) * r2 + 1.0f, ny),
                 float(c->c_DropSign) * g->f_RandomAmplitude);
        // Alternating the sign makes successive drops push up and down in turn, so they do not
        // shift the water level one way.
        c->c_DropSign = int8_t(-c->c_DropSign);
    }
    // While time is rewound the queued drops push the opposite way.
    const float sign = CVCRManager::IsRewinding() ? -1.0f : 1.0f;
    for (uint32_t i = c->uc_NumDrops; i-- > 0;)
    {
        const MDF_tdst_WaveDrop& drop = c->ast_Drops[i];
        if (drop.f_Value == 0.0f)
            continue;
        // Position within the cell as a fraction from 0 to 1, mapped to the inner vertices: with
        // nx = 10 it runs from 1 to 8, and DropIndex lowers 8 to 7.
        const float fx = (drop.f_X - c->f_X0) / (c->f_X1 - c->f_X0), fy = (drop.f_Y - c->f_Y0) / (c->f_Y1 - c->f_Y0);
        AddForce(c, DropIndex(fx * float(nx - 3) + 1.0f, nx), DropIndex(fy * float(ny - 3) + 1.0f, ny),
                 sign * drop.f_Value * g->f_SourceDropScale);
    }
    // The drops act for a single step; emptying the queue also makes room for new ones.
    c->uc_NumDrops = 0;

    const float step = g_f_Step * g->f_Stiffness;
    // In far mode damping grows stronger with distance: far damping 0.9 and near distance 10 give
    // 0.45 at distance 20.
    const float k = farMode && d > 0.0f ? g->f_FarDamping * g->f_NearDistance / d : g->f_Damping;
    // Extra factor on the heights that settles weak waves. Near cells keep theirs from activity
    // 0.001 up, use k below that, and under 0.0001 shrink in proportion: 0.00005 gives 0.5.
    float fade;
    if (farMode)
    {
        fade = c->f_Activity >= 0.001f ? 1.0f : k;
        // Falls from 1 at the near distance to 0.5 at the far one: with 10 and 30, distance 20
        // gives 0.75. The divisor is positive, since d lies above the near and not beyond the far
        // distance here.
        if (g->f_FarDistance > 0.0f)
            fade *= 1.0f - (d - g->f_NearDistance) / (g->f_FarDistance - g->f_NearDistance) * 0.5f;
    }
    else
        fade =
            c->f_Activity < 0.0001f ? 1.0f - (0.0001f - c->f_Activity) * 10000.0f : (c->f_Activity < 0.001f ? k : 1.0f);
    // Below this activity, or out of view, the cell is flattened and marked as resting.
    if (c->f_Activity > 1e-5f && InView(c))
    {
        for (int32_t y = 1; y <= ny - 2; y++)
            for (int32_t x = 1; x <= nx - 2; x++)
            {
                const int32_t i = y * nx + x;
                float& v = c->pf_Velocity[i];
                // The velocity is updated first and the height then moves with the new velocity.
                // The step already contains the stiffness and enters both lines, so the stiffness
                // acts squared on the height.
                v += step * g_af_Force[i];
                c->pf_Height[i] += step * v;
                v *= k;
                if (fade != 1.0f)
                    c->pf_Height[i] *= fade;
            }
        c->ul_Flags &= ~MDF_C_WaveCell_Resting;
    }
    else
        Rest(c);
}

// Steps all cells once and then joins their seams.
void MDF_WaveGrid_Step(MDF_tdst_WaveGrid* g)
{
    // The modifier may be applied several times in a frame; the water moves on once, until
    // MDF_WaveGrid_BeginFrame clears both flags.
    if (g->ul_Stepped || g->ul_Drawn)
        return;
    const float frame = float(double(g_PCClock.m_ll_FrameMicroseconds) * 1e-6);
    // A long frame is cut to the maximum, because this kind of integration can grow without bound
    // when the step gets too large.
    g_f_Step = frame < MDF_C_WaveGridMaxStep ? frame : MDF_C_WaveGridMaxStep;
    g->ul_Stepped = 1;
    const MATH_tdst_Matrix* global = OBJ_pst_GetGlobalMatrix(g->pst_Owner);
    for (int32_t i = 0; i < g->l_CellsAcross * g->l_CellsDown; i++)
    {
        MDF_tdst_WaveCell* c = g->dpst_Cells[i];
        if (!c)
            continue;
        const MATH_tdst_Vector lo{c->f_X0, c->f_Y0, std::fmin(c->f_Z00, c->f_Z11)};
        const MATH_tdst_Vector hi{c->f_X1, c->f_Y1, std::fmax(c->f_Z00, c->f_Z11)};
        const bool out = DISP_gpst_Current && OBJ_FrustumTestOBB(&hi, &lo, global, &DISP_gpst_Current->st_Camera);
        c->ul_Flags = out ? c->ul_Flags | MDF_C_WaveCell_OutOfView : c->ul_Flags & ~MDF_C_WaveCell_OutOfView;
        // An active cell that has left the view still goes through StepCell, which puts it to
        // rest; from then on it is skipped here.
        if (out && Resting(c))
            continue;
        MDF_WaveGrid_StepCell(g, c);
    }
    // Has to follow the loop, since the seams are joined from heights that all belong to the same
    // step.
    Seams(g);
}

// Opens the frame for all grids, so it has to run before they are applied and drawn. Until then
// MDF_WaveGrid_Step returns at once for a grid already stepped or drawn.
void MDF_WaveGrid_BeginFrame()
{
    for (MDF_tdst_WaveGrid* g = g_pst_Grids; g; g = g->pst_Next)
        g->ul_Stepped = g->ul_Drawn = 0;
    PCWaterRenderer::ClearList();
}

MDF_tdst_WaveGrid* MDF_WaveGrid_FindByObject(const OBJ_tdst_GameObject* object)
{
    for (MDF_tdst_WaveGrid* g = g_pst_Grids; g; g = g->pst_Next)
        if (g->pst_Owner == object)
            return g;
    return nullptr;
}

// Draws the grid that belongs to the object, at most once per frame and after it has been stepped.
// Heights and normals are written into the cell meshes here, just before their strips are drawn.
void MDF_WaveGrid_DrawCells(OBJ_tdst_GameObject* object)
{
    MDF_tdst_WaveGrid* g = MDF_WaveGrid_FindByObject(object);
    DISP_tdst_DisplayData* d = DISP_gpst_Current;
    if (!g || !d || !g->ul_Stepped || g->ul_Drawn)
        return;
    g->ul_Drawn = 1;
    const GameSettingsMgr& settings = GameSettingsMgr::Get();
    const bool flatQuads = settings.GetEffectSwitch(7) && (settings.GetHardwareCaps() & 0x3) == 0x3;
    for (int32_t i = 0; i < g->l_CellsAcross * g->l_CellsDown; i++)
    {
        MDF_tdst_WaveCell* c = g->dpst_Cells[i];
        if (!c || !InView(c))
            continue;
        // A resting cell has no waves, so the quad through its four corners can replace the fine
        // mesh.
        if (Resting(c) && flatQuads)
        {
            const float quad[8] = {c->f_X0, c->f_X1, c->f_Y0, c->f_Y1, c->f_Z00, c->f_Z01, c->f_Z10, c->f_Z11};
            DrawHeightQuad(quad);
            continue;
        }
        const int32_t w = c->uc_NX - 2, h = c->uc_NY - 2;
        MATH_tdst_Vector* points = c->st_Mesh.dst_Point.Get();
        d->pst_CurrentPoints = points;
        for (int32_t r = 0; r < h; r++)
            for (int32_t col = 0; col < w; col++)
            {
                const float fx = float(col) / float(w - 1), fy = float(r) / float(h - 1);
                // Blends the four corner heights of the quad: a corner gives its own height, the
                // middle the mean of all four. The wave height is added on top.
                const float base = c->f_Z00 * (1 - fx) * (1 - fy) + c->f_Z10 * fx * (1 - fy) +
                                   c->f_Z01 * (1 - fx) * fy + c->f_Z11 * fx * fy;
                // Shifted by one in both directions to step over the ghost ring.
                points[r * w + col].z = base + H(c, col + 1, r + 1);
                // Slopes taken across the two neighbours on either side; at the rim these are
                // ghost values, which lets the shading continue over a seam. Flat water gives 0,
                // 0, 1.
                g_ast_Normals[r * w + col] = {4.0f * (H(c, col + 1, r + 2) - H(c, col + 1, r)),
                                              4.0f * (H(c, col, r + 1) - H(c, col + 2, r + 1)), 1.0f};
            }
        PCVertexShaderState::SetUnlit();
        DrawStripRows(&c->st_Mesh, points);
    }
}

// Queues a drop in each cell that a world point falls into; the next StepCell turns the drops into
// forces. The values array is changed for the points that hit water.
void MDF_WaveGrid_AddDisturbances(OBJ_tdst_GameObject*, const MATH_tdst_Vector* points, float* values, int32_t count)
{
    // A grid that could not be built is passed over, not taken for the end
    // of the list: the grids after it are disturbed too.
    for (MDF_tdst_WaveGrid* g = g_pst_Grids; g; g = g->pst_Next)
    {
        if (!g->ul_Built)
            continue;
        MATH_tdst_Matrix inverse{};
        MATH_InvertMatrix(&inverse, OBJ_pst_GetGlobalMatrix(g->pst_Owner));
        for (int32_t j = 0; j < count; j++)
            for (int32_t row = g->l_CellsDown; row-- > 0;)
                for (int32_t col = 0; col < g->l_CellsAcross; col++)
                {
                    MDF_tdst_WaveCell* c = CellAt(g, row, col);
                    const MATH_tdst_Vector& p = points[j];
                    // The bounds are exclusive, so a point exactly on a cell's border does not hit
                    // that cell. A cell whose queue is full takes no more points in this frame.
                    if (!c || !(p.x > c->f_WorldX0 && p.x < c->f_WorldX1 && p.y > c->f_WorldY0 && p.y < c->f_WorldY1) ||
                        c->uc_NumDrops >= MDF_C_WaveCellMaxDrops)
                        continue;
                    MATH_tdst_Vector local;
                    MATH_TransformPoint(&local, &inverse, &p);
                    // A point above the surface, judged by the height of the first corner, does
                    // not touch the water.
                    if (local.z > c->f_Z00)
                        continue;
                    // Limited to -1 ... 1 before scaling: a value of 3 with scale 1.5 gives 1.5.
                    const float amount = std::fmax(-1.0f, std::fmin(1.0f, values[j])) * g->f_SourceValueScale;
                    // Marks the hit in the caller's array: 0.3 comes back as 1000.3.
                    values[j] += 1000.0f;
                    MDF_tdst_WaveDrop* same = nullptr;
                    // A point at exactly the same place adds to the drop already queued instead of
                    // using another slot. The sum is limited and scaled again: 0.6 and 0.6 at
                    // scale 1 give 1.
                    for (uint32_t k = 0; k < c->uc_NumDrops; k++)
                        if (c->ast_Drops[k].f_X == local.x && c->ast_Drops[k].f_Y == local.y)
                            same = &c->ast_Drops[k];
                    if (same)
                        same->f_Value =
                            std::fmax(-1.0f, std::fmin(1.0f, same->f_Value + amount)) * g->f_SourceValueScale;
                    else
                        c->ast_Drops[c->uc_NumDrops++] = {local.x, local.y, amount};
                    // Clears the resting flag and the view flag together; the next
                    // MDF_WaveGrid_Step works out the view anew.
                    c->ul_Flags = 0;
                }
    }
}
