// The geometry resource reader. Every count is checked against the bytes
// left before anything is allocated for it.
#include "BIGread.h"
#include "GEOstruct.h"
#include "LOAcursor.h"
#include "LOAdefs.h"
#include "PCLog.h"
#include "TEXture/TEXprivate.h"

// Turns a resource of any handled version into a geometry record, or logs the reason, frees what
// was built and returns null. GEO_Load reads the header counts, allocates the arrays, then reads
// points, normals, colours, UVs, elements, strips, sprites and packed buffers in file order. The
// helpers share one cursor, so a field read or skipped wrongly shifts everything after it. Fields
// marked with this flag take no bytes when streaming, which GEO_Fits allows for. Partly read data
// is attached to the record at once so that GEO_Fail can release it.
static constexpr uint32_t GEO_Optional = LOA_ReadFlag_EditorOnly;

// Folds alternative bits into one and settles bits that exclude each other: 0x2000 gives 0x3000,
// 0x20 gives 0x24, 0x60 gives 0x70, and 0x280 gives 0x200.
uint32_t GEO_NormaliseFlags(uint32_t a)
{
    uint32_t r = a & ~(0x1000u | 0x8000u | 0x10u);
    // Bit 0x4000 vetoes 0x1000, even if the input had it set.
    if ((a & 0x3000) && !(a & 0x4000))
        r |= 0x1000;
    if (a & 0x18000)
        r |= 0x8000;
    if (a & 0x50)
        r |= 0x10;
    // Bit 0x4 follows from 0x4 or 0x20, but gives way when 0x10 or 0x40 was in the input.
    r = ((r & 0x24) && !(a & 0x50)) ? (r | 0x4) : (r & ~0x4u);
    if ((r & 0x80) && (r & 0x200))
        r &= ~0x80u;
    if ((r & 0x100) && (r & 0x400))
        r &= ~0x100u;
    return r;
}

static void GEO_Rejected(const char* what)
{
    PCLog_Printf("[Error] GEO_Load() - File 0x%08X %s\n", LOA_GetCurrentKey(), what);
}

// Bytes a record of `fixed` bytes and `optional` optional words takes, times n.
static bool GEO_Fits(LOA_tdst_Cursor* c, int64_t n, uint32_t fixed, uint32_t optional = 0)
{
    if (n < 0)
        return false;
    // The product is taken in 64 bits so that a huge count cannot wrap round and pass. Ten records
    // of 16 bytes and one optional word need 160 bytes when streaming and 200 otherwise.
    const uint64_t each = fixed + (BIG_IsStreaming() ? 0 : 4ull * optional);
    return static_cast<uint64_t>(n) * each <= LOA_Cursor_Left(c);
}

static uint16_t GEO_Clamp(uint16_t x, int32_t count)
{
    // With 10 entries, index 12 becomes 9; with none, any index becomes 0.
    return x < count ? x : static_cast<uint16_t>(count > 0 ? count - 1 : 0);
}

// Point indices past the geometry's points (and, for strips, UV indices past
// its UVs) are clamped to the last entry, as triangle indices are.
static void GEO_ReadPointPairs(LOA_tdst_Cursor* c, GEO_tdst_StripPoint* p, int32_t n, const GEO_tdst_Object* g,
                               bool uvs)
{
    for (int32_t i = 0; i < n; i++)
    {
        p[i].uw_Index = GEO_Clamp(LOA_Cursor_Short(c), g->l_NbPoints);
        p[i].uw_UV = LOA_Cursor_Short(c);
        // Sprites pass false here and keep the second value as read, as do strips of a geometry
        // without UVs.
        if (uvs && g->l_NbUVs > 0)
            p[i].uw_UV = GEO_Clamp(p[i].uw_UV, g->l_NbUVs);
    }
}

// Replaces the triangles of each element by strips. It reads the strip list twice, first to check
// and add up the sizes, then to fill one shared point buffer.
static bool GEO_ReadStrips(GEO_tdst_Object* g, LOA_tdst_Cursor* c)
{
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        GEO_tdst_Element* e = &g->dst_Element[i];
        nok::Free(e->dst_Triangles.Get());
        e->dst_Triangles = nullptr;
        e->l_NbTriangles = 0;
        auto* s = static_cast<GEO_tdst_StripRecord*>(TEX_p_AllocZero(sizeof(GEO_tdst_StripRecord)));
        // Attached before anything else is read, so that a failure below leaves it for
        // GEO_FreeData to release.
        e->pst_Strips = s;
        s->ul_Value = LOA_Cursor_Long(c);
        const int32_t n = static_cast<int32_t>(LOA_Cursor_Long(c));
        // Four bytes per strip is the least the list can take, one count word each.
        if (c->b_Short || !GEO_Fits(c, n, 4))
            return false;
        s->l_NbStrips = n;
        if (!n)
            continue;
        s->dst_Strips =
            static_cast<GEO_tdst_Strip*>(TEX_p_AllocZero(static_cast<uint32_t>(n) * sizeof(GEO_tdst_Strip)));
        // The points of every strip go into one buffer; first read them
        // strip by strip, remembering where each one starts in the file.
        const char* start = c->pc_Cur;
        uint64_t total = 0;
        for (int32_t k = 0; k < n; k++)
        {
            uint32_t count = LOA_Cursor_Long(c);
            // The top bit says that no optional words precede the points. 0x80000005 means five
            // points follow directly; 5 means five optional words come first, then five points.
            // Either way the count stays below 2^31 and fits the signed field.
            if (count & 0x80000000u)
                count &= 0x7FFFFFFFu;
            else
                LOA_Cursor_Skip(c, 4ull * count, GEO_Optional);
            if (c->b_Short || !GEO_Fits(c, count, 4))
                return false;
            s->dst_Strips[k].l_NbPoints = static_cast<int32_t>(count);
            c->pc_Cur += 4ull * count;
            total += count;
        }
        // At least one entry is requested, so that strips without points still get a buffer.
        s->dst_AllPoints = static_cast<GEO_tdst_StripPoint*>(
            TEX_p_AllocZero(static_cast<uint32_t>((total ? total : 1) * sizeof(GEO_tdst_StripPoint))));
        // Back to the first strip. The sizes were checked on the first pass, so the second needs
        // no further test.
        c->pc_Cur = const_cast<char*>(start);
        GEO_tdst_StripPoint* out = s->dst_AllPoints;
        for (int32_t k = 0; k < n; k++)
        {
            const uint32_t word = LOA_Cursor_Long(c);
            if (!(word & 0x80000000u))
                LOA_Cursor_Skip(c, 4ull * word, GEO_Optional);
            // Strips point into the shared buffer and don't own their points; only dst_AllPoints
            // may be freed.
            s->dst_Strips[k].dst_Points = out;
            GEO_ReadPointPairs(c, out, s->dst_Strips[k].l_NbPoints, g, true);
            out += s->dst_Strips[k].l_NbPoints;
        }
    }
    return true;
}

static bool GEO_ReadSprites(GEO_tdst_Object* g, LOA_tdst_Cursor* c)
{
    const int32_t n = static_cast<int32_t>(LOA_Cursor_Long(c));
    // A count outside the range means no sprites, not an error, and leaves the cursor right after
    // the count.
    if (n < 1 || n > GEO_C_MaxSprites)
        return true;
    LOA_Cursor_Long(c);
    if (!GEO_Fits(c, n, 16, 1))
        return false;
    g->l_NbSpritesElements = n;
    g->dst_SpritesElements = static_cast<GEO_tdst_SpriteElement*>(
        TEX_p_AllocZero(static_cast<uint32_t>(n) * sizeof(GEO_tdst_SpriteElement)));
    // Records fill the array from the end: with three sprites, the first in the file lands in slot
    // 2.
    for (int32_t i = n - 1; i >= 0; i--)
    {
        GEO_tdst_SpriteElement* s = &g->dst_SpritesElements[i];
        s->ul_Value4 = LOA_Cursor_Long(c);
        s->ul_Value3 = LOA_Cursor_Long(c);
        s->ul_Value1 = LOA_Cursor_Long(c);
        const int32_t points = static_cast<int32_t>(LOA_Cursor_Long(c));
        LOA_Cursor_Long(c, GEO_Optional);
        if (c->b_Short || !GEO_Fits(c, points, 4))
            return false;
        s->l_NbPoints = points;
        if (points)
        {
            s->dst_Points = static_cast<GEO_tdst_StripPoint*>(
                TEX_p_AllocZero(static_cast<uint32_t>(points) * sizeof(GEO_tdst_StripPoint)));
            GEO_ReadPointPairs(c, s->dst_Points, points, g, false);
        }
    }
    return true;
}

// The element heads come first in one run and the triangles of all elements follow, hence the two
// loops.
static bool GEO_ReadElements(GEO_tdst_Object* g, LOA_tdst_Cursor* c, uint32_t v)
{
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        GEO_tdst_Element* e = &g->dst_Element[i];
        const int32_t n = static_cast<int32_t>(LOA_Cursor_Long(c));
        e->l_SubMaterial = static_cast<int32_t>(LOA_Cursor_Long(c));
        if (v < 2)
            LOA_Cursor_Skip(c, 8);
        LOA_Cursor_Skip(c, 24, GEO_Optional);
        // The triangles are read later, but their count is checked here because the array is
        // allocated at once. One takes six shorts and a flag word, 16 bytes, plus an optional
        // word.
        if (c->b_Short || !GEO_Fits(c, n, 16, 1))
            return false;
        e->l_NbTriangles = n;
        GEO_AllocTriangles(e);
    }
    // An empty geometry gives -1 here, so each index compares as too large and becomes 0.
    const int32_t lastPoint = g->l_NbPoints - 1, lastUV = g->l_NbUVs - 1;
    for (int32_t i = 0; i < g->l_NbElements; i++)
    {
        GEO_tdst_Element* e = &g->dst_Element[i];
        for (int32_t k = 0; k < e->l_NbTriangles; k++)
        {
            GEO_tdst_Triangle* t = &e->dst_Triangles[k];
            for (uint16_t& x : t->auw_Index)
                x = LOA_Cursor_Short(c);
            for (uint16_t& x : t->auw_UV)
                x = LOA_Cursor_Short(c);
            t->ul_Flags = LOA_Cursor_Long(c);
            LOA_Cursor_Long(c, GEO_Optional);
            // Indices past the arrays are clamped to the last entry.
            for (uint16_t& x : t->auw_Index)
                if (x > lastPoint)
                    x = static_cast<uint16_t>(lastPoint < 0 ? 0 : lastPoint);
            if (g->l_NbUVs > 0)
                for (uint16_t& x : t->auw_UV)
                    if (x > lastUV)
                        x = static_cast<uint16_t>(lastUV);
        }
    }
    // Each triangle count was checked on its own, so several elements together may still run past
    // the end; the cursor's flag tells.
    return !c->b_Short;
}

static GOBJ_tdst_Object* GEO_Fail(GEO_tdst_Object* g, const char* what)
{
    GEO_Rejected(what);
    GEO_FreeData(g);
    nok::Free(g);
    return nullptr;
}

GOBJ_tdst_Object* GEO_Load(GOBJ_tdst_Object*, LOA_tdst_Cursor* c, WOR_tdst_World*, uint32_t v)
{
    auto* g = static_cast<GEO_tdst_Object*>(TEX_p_AllocZero(sizeof(GEO_tdst_Object)));
    GOBJ_Init(&g->st_Header, GOBJ_C_Type_Geometry);
    g->ul_ColorMode = 1;
    if (v >= 4)
        g->ul_Flags = GEO_NormaliseFlags(LOA_Cursor_Long(c));
    uint32_t extra = 0;
    if (v == 6)
    {
        LOA_Cursor_Skip(c, 20, GEO_Optional);
        LOA_Cursor_Long(c);
    }
    else if (v >= 7)
        extra = LOA_Cursor_Long(c);
    const int32_t points = static_cast<int32_t>(LOA_Cursor_Long(c));
    int32_t colors = static_cast<int32_t>(LOA_Cursor_Long(c));
    // The test order matters: versions below 3 have no such word and must not consume one. They
    // load without colours.
    const bool hasColors = v >= 3 && LOA_Cursor_Long(c) != 0;
    if (!hasColors)
        colors = 0;
    const int32_t uvs = static_cast<int32_t>(LOA_Cursor_Long(c));
    const int32_t elements = static_cast<int32_t>(LOA_Cursor_Long(c));
    LOA_Cursor_Long(c, GEO_Optional);
    if (v < 2)
        LOA_Cursor_Long(c);
    g->l_NbPoints = points; // the skin checks its weights against it
    if (LOA_Cursor_Long(c) == GEO_C_SkinTag && !GEO_ReadSkin(g, c))
        return GEO_Fail(g, "has a skin block that could not be read");
    // Versions 1 and 2 hold the word too, so it is read but has no effect.
    const bool normals = v >= 1 && LOA_Cursor_Long(c) != 0 && v > 2;
    if (c->b_Short)
        return GEO_Fail(g, "is too short for its counts");
    // Positions are always stored; the other arrays are checked as they come.
    if (points < 0 || uvs < 0 || elements < 0 || colors < 0 || !GEO_Fits(c, points, 12) || !GEO_Fits(c, uvs, 8) ||
        !GEO_Fits(c, elements, 8))
        return GEO_Fail(g, "has counts past its data");
    // The colour array is sized to the points, so that GEO_Colours accepts it. With 100 points and
    // 60 stored colours, 60 are read, the block's count is 100 and the last 40 stay zero.
    const int32_t stored = colors < points ? colors : points;
    if (colors)
        colors = points;
    g->l_NbPoints = points;
    g->l_NbUVs = uvs;
    g->l_NbElements = elements;
    // The counts above must be set first, since the arrays are sized from them.
    GEO_AllocArrays(g, colors, normals);

    for (int32_t i = 0; i < points; i++)
        LOA_Cursor_Vector(c, &g->dst_Point[i]);
    if (normals)
    {
        if (!GEO_Fits(c, points, 12))
            return GEO_Fail(g, "is too short for its normals");
        for (int32_t i = 0; i < points; i++)
            LOA_Cursor_Vector(c, &g->dst_PointNormal[i]);
    }
    else
        LOA_Cursor_Skip(c, 12ull * static_cast<uint32_t>(points), GEO_Optional);
    if (colors)
    {
        if (!GEO_Fits(c, stored, 4))
            return GEO_Fail(g, "is too short for its colours");
        // Entry 0 holds the count, so colours start at entry 1.
        for (int32_t i = 0; i < stored; i++)
            g->dul_Colors[i + 1] = LOA_Cursor_Long(c);
    }
    else
        LOA_Cursor_Skip(c, 4ull * static_cast<uint32_t>(points), GEO_Optional);
    if (!GEO_Fits(c, uvs, 8))
        return GEO_Fail(g, "is too short for its UVs");
    for (int32_t i = 0; i < uvs; i++)
    {
        g->dst_UV[i].fU = LOA_Cursor_Float(c);
        g->dst_UV[i].fV = LOA_Cursor_Float(c);
    }
    if (!GEO_ReadElements(g, c, v))
        return GEO_Fail(g, "has elements past its data");
    g->ul_ElementFlags = LOA_Cursor_Long(c);
    if ((g->ul_ElementFlags & GEO_C_Strips) && !GEO_ReadStrips(g, c))
        return GEO_Fail(g, "has strips past its data");
    if (!GEO_ReadSprites(g, c))
        return GEO_Fail(g, "has sprite elements past its data");
    uint32_t packed = 0xFFFFFFFFu;
    if (v >= 7)
    {
        LOA_Cursor_Skip(c, 8, GEO_Optional);
        packed = LOA_Cursor_Long(c);
        LOA_Cursor_Long(c, GEO_Optional);
    }
    if (c->b_Short)
        return GEO_Fail(g, "is cut short");
    // The extra word is nonzero only from version 7 on, so the packed word has been read whenever
    // this bit is set.
    if ((extra & 0x4) && !GEO_ReadPackedBuffers(g, c, packed))
        return GEO_Fail(g, "has packed buffers that could not be read");
    return &g->st_Header;
}
