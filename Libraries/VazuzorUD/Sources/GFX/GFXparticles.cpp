// The particle systems: puff clouds, spark fountains, streak lists, particle
// emitters with the explosion preset, and debris sprays.
#include <cstring>

#include "GFXprivate.h"
#include "LIGht/CLRops.h"
#include "WORstruct.h"

namespace
{
// Length in seconds of the fixed step that puffs and sparks are moved with.
constexpr float GFX_C_Step60 = 1.0f / 60.0f;
constexpr float GFX_C_Slice = 0.02f;
// A height far below any real floor, so the test z <= f_Floor fails in practice and particles fall
// freely until a floor is set.
constexpr float GFX_C_NoFloor = -1e11f;

// Returns null for n <= 0, so callers keep their counts at 0 alongside a null array. The size is
// multiplied in 64 bits, so a large n cannot wrap to a small allocation. The elements start zeroed
// and no constructors run, so T must be usable as all zero bytes.
template <class T> T* GFX_NewArray(int32_t n)
{
    return n > 0 ? static_cast<T*>(GFX_p_AllocZero(uint64_t{sizeof(T)} * static_cast<uint32_t>(n))) : nullptr;
}

// t is not clamped, so a value outside 0 to 1 extrapolates past a or b.
float GFX_Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

void GFX_MulAxes(MATH_tdst_Vector* v, const MATH_tdst_Vector* k)
{
    v->x *= k->x;
    v->y *= k->y;
    v->z *= k->z;
}

// Runs step(x) over the frame time in slices of 0.02 s and a remainder.
template <class F> void GFX_Sliced(float dt, F step)
{
    // A dt of 0.05 calls step(0.02) twice and then step with the remaining 0.01 or so. Damping
    // inside the step functions is applied once per call and is not scaled by x, so changing the
    // slice length also changes how quickly particles slow down.
    while (dt > GFX_C_Slice)
    {
        step(GFX_C_Slice);
        dt -= GFX_C_Slice;
    }
    // A frame time of zero runs no step at all, so a halted clock applies no damping either.
    if (dt > 0.0f)
        step(dt);
}

// ---------------------------------------------------------------------------
// Puff cloud (type 6).

struct GFX_tdst_PuffItem
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    float f_Age;
};

// The block holds both the parameters, written by offset through the tables below, and the running
// state. The first l_Count of the l_Capacity slots are live and their order carries no meaning,
// because removal moves the last one into the gap.
struct GFX_tdst_Puff
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    float f_Life;
    float f_Damping;
    float f_StartSize;
    float f_EndSize;
    int32_t l_Capacity;
    uint32_t ul_StartColour;
    uint32_t ul_EndColour;
    int32_t l_Count;
    Ptr32<GFX_tdst_PuffItem> dst_Puff;
    float f_Carry;
};

void* GFX_CreatePuff(OBJ_tdst_GameObject*)
{
    // Only the defaults that differ from zero are written here. The counts, the carry and the
    // array pointer are read before anything else sets them, so the block has to start zeroed.
    auto* p = GFX_New<GFX_tdst_Puff>();
    p->f_Life = 2.0f;
    p->f_Damping = 0.9f;
    p->f_StartSize = 0.5f;
    p->f_EndSize = 2.0f;
    p->ul_StartColour = 0xFFFFFFFFu;
    return p;
}

void GFX_ReleasePuff(GFX_tdst_Effect* e)
{
    // Only the array is released here; the effect's data block itself is left to the caller.
    GFX_Free(static_cast<GFX_tdst_Puff*>(e->p_Data.Get())->dst_Puff.Get());
}

// Handles the two integer parameters that need more than a plain store: 6100 sets the capacity and
// 6103 adds a puff.
void GFX_SetPuffInt(void* data, int32_t param, int32_t value)
{
    auto* p = static_cast<GFX_tdst_Puff*>(data);
    if (param == 6100)
    {
        // Asking again for the current capacity keeps the living puffs. Any other value replaces
        // the array and drops them all.
        if (value > 0 && value == p->l_Capacity && p->dst_Puff)
            return;
        GFX_Free(p->dst_Puff.Get());
        p->dst_Puff = GFX_NewArray<GFX_tdst_PuffItem>(value);
        // A negative request is stored as 0, which keeps the capacity in step with the null array
        // and makes the count test below refuse new puffs.
        p->l_Capacity = value > 0 ? value : 0;
        p->l_Count = 0;
    }
    else if (param == 6103 && p->l_Count < p->l_Capacity)
    {
        // The value of 6103 is ignored. The puff copies the position and velocity stored in the
        // effect at this moment, so 6200 and 6201 must be set before it. When the array is full
        // the request is dropped without an error.
        GFX_tdst_PuffItem& it = p->dst_Puff[p->l_Count++];
        it.st_Position = p->st_Position;
        it.st_Velocity = p->st_Velocity;
        it.f_Age = 0.0f;
    }
}

int32_t GFX_DrawPuff(GFX_tdst_Effect* e)
{
    auto* p = static_cast<GFX_tdst_Puff*>(e->p_Data.Get());
    p->f_Carry += GFX_FrameTime();
    // Turns the frame time into whole steps of 1/60 s and keeps the rest for the next frame. A
    // carry of 0.04 gives 2.4, so n is 2 and about 0.0067 s stays in f_Carry. A short frame can
    // give n = 0, and then nothing moves or ages.
    const int32_t n = static_cast<int32_t>(p->f_Carry * 60.0f);
    p->f_Carry -= static_cast<float>(n) * GFX_C_Step60;
    for (int32_t i = 0; i < p->l_Count;)
    {
        GFX_tdst_PuffItem& it = p->dst_Puff[i];
        it.f_Age += static_cast<float>(n) * GFX_C_Step60;
        if (it.f_Age >= p->f_Life)
        {
            // The last puff fills the gap and i stays where it is, so the moved puff is aged and
            // moved in this same pass. Advancing i here would skip it for a frame.
            it = p->dst_Puff[--p->l_Count];
            continue;
        }
        for (int32_t k = 0; k < n; k++)
        {
            VEC_AddScaled(&it.st_Position, &it.st_Position, &it.st_Velocity, GFX_C_Step60);
            // The damping is a factor per 1/60 s step, not per second: at 0.9 a puff keeps 0.81 of
            // its velocity after two steps.
            VEC_MulInPlace(&it.st_Velocity, p->f_Damping);
        }
        i++;
    }
    // Tested after the simulation, so the puffs of a hidden owner go on ageing and moving and are
    // not frozen until it shows again.
    if (!GFX_OwnerDisplayed(e) || !p->l_Count)
        return 1;
    // Each puff takes four points and two triangles, while all of them share one set of four
    // texture coordinates starting at index 0.
    GFX_ReserveMesh(4 * p->l_Count, 4, 2 * p->l_Count, 1);
    GFX_SetQuadUVs(0);
    GFX_tdst_Billboard axes;
    GFX_BillboardAxes(&axes);
    for (int32_t i = 0; i < p->l_Count; i++)
    {
        const GFX_tdst_PuffItem& it = p->dst_Puff[i];
        // The loop above left only puffs younger than f_Life, so t stays below 1. It drives both
        // the size and the colour from their start to their end values.
        const float t = p->f_Life > 0.0f ? it.f_Age / p->f_Life : 1.0f;
        GFX_BillboardQuad(&axes, 4 * i, &it.st_Position, GFX_Lerp(p->f_StartSize, p->f_EndSize, t), 0,
                          CLR_Blend(p->ul_StartColour, p->ul_EndColour, t));
        GFX_SetQuadTriangles(0, 2 * i, 4 * i, 0);
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return 1;
}

// Entry i serves parameter 6000 + i. An entry is either the offset of the field to write or
// GFX_C_ParamSetter, which hands the parameter to the type's setter function. The order of the
// entries is therefore the numbering that callers use.
constexpr uint16_t kPuffFloat[4] = {GFX_FIELD(GFX_tdst_Puff, f_Life), GFX_FIELD(GFX_tdst_Puff, f_Damping),
                                    GFX_FIELD(GFX_tdst_Puff, f_StartSize), GFX_FIELD(GFX_tdst_Puff, f_EndSize)};
constexpr uint16_t kPuffInt[4] = {GFX_C_ParamSetter, GFX_FIELD(GFX_tdst_Puff, ul_StartColour),
                                  GFX_FIELD(GFX_tdst_Puff, ul_EndColour), GFX_C_ParamSetter};
constexpr uint16_t kPuffVector[2] = {GFX_FIELD(GFX_tdst_Puff, st_Position), GFX_FIELD(GFX_tdst_Puff, st_Velocity)};

// ---------------------------------------------------------------------------
// Spark fountain (type 9).

constexpr uint32_t GFX_C_SparkStretchMode = 0x3;
// Set by the drawing code once the array has filled up, but it shares the flags word with the
// caller's options, so writing ul_Flags through 9102 without this bit starts the emission again.
constexpr uint32_t GFX_C_SparkEmissionOver = 0x4;
constexpr uint32_t GFX_C_SparkStopWhenFull = 0x8;
// With this bit a spark whose life runs out gets a second, fading life with a length drawn from
// af_Fade.
constexpr uint32_t GFX_C_SparkFadePhase = 0x10;

struct GFX_tdst_Spark
{
    // The fading bit also makes sure that a spark is given only one fade.
    uint32_t ul_Flags; // bit 0: fading
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    float f_Life;
    float f_InvFade;
};
static_assert(sizeof(GFX_tdst_Spark) == 36);

// l_Max is what the caller asks for and l_Allocated is the size of the array. They can differ
// between a parameter change and the next draw, so bounds must be checked against l_Allocated.
// Pairs such as af_Speed and af_Life are the two ends of a random range.
struct GFX_tdst_Sparks
{
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Direction;
    MATH_tdst_Vector st_Acceleration;
    float f_Spread;
    float af_Speed[2];
    float f_Damping;
    float f_MaxWidth;
    float af_Life[2];
    float f_Stretch;
    float f_Interval;
    float af_Fade[2];
    int32_t l_Max;
    uint32_t ul_Colour;
    uint32_t ul_Flags;
    int32_t l_Allocated;
    int32_t l_Count;
    float f_Timer;
    Ptr32<GFX_tdst_Spark> dst_Spark;
};

void* GFX_CreateSparks(OBJ_tdst_GameObject*)
{
    auto* s = GFX_New<GFX_tdst_Sparks>();
    s->st_Direction = {0.0f, 0.0f, 1.0f};
    s->st_Acceleration = {0.0f, 0.0f, -2.0f};
    s->af_Speed[0] = 2.0f;
    s->af_Speed[1] = 4.0f;
    s->f_Damping = 0.9f;
    s->f_MaxWidth = 2.0f;
    s->af_Life[0] = 1.0f;
    s->af_Life[1] = 2.0f;
    s->f_Stretch = 1.0f;
    s->f_Interval = 0.1f;
    s->ul_Colour = 0xFFFFFFFFu;
    return s;
}

void GFX_ReleaseSparks(GFX_tdst_Effect* e)
{
    GFX_Free(static_cast<GFX_tdst_Sparks*>(e->p_Data.Get())->dst_Spark.Get());
}

// l_Max is written as a plain field, so no setter sees the change; this brings the array in line
// at the start of each draw.
void GFX_ResizeSparks(GFX_tdst_Sparks* s)
{
    const int32_t n = s->l_Max > 0 ? s->l_Max : 0;
    if (n == s->l_Allocated)
        return;
    GFX_tdst_Spark* a = GFX_NewArray<GFX_tdst_Spark>(n);
    // The count is cut before the copy, so the copy fits the new array. Shrinking from 100 to 50
    // slots with 80 sparks alive keeps the first 50. With n = 0 the count becomes 0 and the null
    // array is not touched.
    if (s->l_Count > n)
        s->l_Count = n;
    if (s->l_Count)
        std::memcpy(a, s->dst_Spark.Get(), sizeof(GFX_tdst_Spark) * static_cast<size_t>(s->l_Count));
    GFX_Free(s->dst_Spark.Get());
    s->dst_Spark = a;
    s->l_Allocated = n;
}

// Adds one spark with a random direction inside a cone around st_Direction. The caller must make
// sure that l_Count is below l_Allocated, as there is no check here.
void GFX_EmitSpark(GFX_tdst_Sparks* s)
{
    const VIEW_tdst_Camera* c = GFX_Camera();
    const MATH_tdst_Vector& d = s->st_Direction;
    MATH_tdst_Vector p, q;
    VEC_Cross(&p, &d, &c->st_Matrix.st_Z);
    // The cross product vanishes when the direction runs along the camera's z axis. The x axis
    // then gives a usable perpendicular, without which there would be nothing to normalise.
    if (VEC_IsNull(&p))
        VEC_Cross(&p, &d, &c->st_Matrix.st_X);
    VEC_Normalize(&p, &p);
    // p, q and the direction form a frame of three perpendicular axes. The angle a picks the side
    // around the direction and el the tilt away from it: el = 0 gives the direction itself, and a
    // larger el moves weight from it to p and q. The result has the length speed only if
    // st_Direction has length 1.
    VEC_Cross(&q, &p, &d);
    const float a = GFX_Rand01() * 2.0f * GFX_C_Pi;
    const float el = GFX_RandIn(-s->f_Spread, s->f_Spread);
    const float speed = GFX_RandIn(s->af_Speed[0], s->af_Speed[1]);
    const float se = MTH_FastSin(el);
    GFX_tdst_Spark& k = s->dst_Spark[s->l_Count++];
    k.ul_Flags = 0;
    k.st_Position = s->st_Position;
    VEC_Scale(&k.st_Velocity, &p, se * MTH_FastCos(a));
    VEC_AddScaled(&k.st_Velocity, &k.st_Velocity, &q, se * MTH_FastSin(a));
    VEC_AddScaled(&k.st_Velocity, &k.st_Velocity, &d, MTH_FastCos(el));
    VEC_MulInPlace(&k.st_Velocity, speed);
    k.f_Life = GFX_RandIn(s->af_Life[0], s->af_Life[1]);
    k.f_InvFade = 0.0f;
}

// The position moves with the old velocity first; then the acceleration and the damping prepare
// the next step. The damping is applied once per call whatever t is, so splitting a time into more
// calls slows the spark more.
void GFX_MoveSpark(GFX_tdst_Spark* k, const GFX_tdst_Sparks* s, float t)
{
    VEC_AddScaled(&k->st_Position, &k->st_Position, &k->st_Velocity, t);
    VEC_AddScaled(&k->st_Velocity, &k->st_Velocity, &s->st_Acceleration, t);
    VEC_MulInPlace(&k->st_Velocity, s->f_Damping);
}

// Ages spark i; false when it is removed (the last one took its place).
bool GFX_AgeSpark(GFX_tdst_Sparks* s, int32_t i, float dt)
{
    GFX_tdst_Spark& k = s->dst_Spark[i];
    k.f_Life -= dt;
    if (k.f_Life > 0.0f)
        return true;
    // The first expiry may start the fade; the second, with the bit set, removes the spark.
    if (!(k.ul_Flags & 1) && (s->ul_Flags & GFX_C_SparkFadePhase))
    {
        const float fade = GFX_RandIn(s->af_Fade[0], s->af_Fade[1]);
        if (fade > 0.0f)
        {
            // Adding rather than assigning takes off the time by which the spark overran its life.
            // A life of -0.01 with a fade of 0.5 leaves 0.49, and with f_InvFade = 2 the first
            // brightness is 0.98.
            k.f_Life += fade;
            k.f_InvFade = 1.0f / fade;
            k.ul_Flags |= 1;
            return true;
        }
    }
    // The spark that moves here has not been aged yet, so the caller must visit index i again.
    k = s->dst_Spark[--s->l_Count];
    return false;
}

// Builds quad i as a ribbon from tail to head, turned towards the eye. The ends are copied first,
// so stretching them does not change the spark's own position.
void GFX_SparkQuad(const GFX_tdst_Sparks* s, const GFX_tdst_Spark* k, int32_t i, const MATH_tdst_Vector* tail,
                   const MATH_tdst_Vector* head)
{
    MATH_tdst_Vector t = *tail, h = *head, l, toEye, side;
    VEC_Sub(&l, &h, &t);
    const float len2 = VEC_Dot(&l, &l);
    const float stretch = s->f_Stretch;
    // The mode picks which end gives way, while modes 0 to 2 all multiply the length by f_Stretch.
    // With a stretch of 2, mode 0 pushes the head forward by one length, mode 1 moves each end out
    // by half a length, and mode 2 pulls the tail back by one length. Mode 3 leaves both ends
    // alone.
    switch (s->ul_Flags & GFX_C_SparkStretchMode)
    {
    case 0:
        VEC_AddScaled(&h, &t, &l, stretch);
        break;
    case 1:
        VEC_AddScaled(&t, &t, &l, -(stretch - 1.0f) * 0.5f);
        VEC_AddScaled(&h, &h, &l, (stretch - 1.0f) * 0.5f);
        break;
    case 2:
        VEC_AddScaled(&t, &t, &l, -(stretch - 1.0f));
        break;
    default:
        break;
    }
    // Uses the length before stretching. A length of 0.1 with a stretch of 4 gives sqrt(0.01 * 4)
    // = 0.2, while mode 3 takes the squared length, 0.01. Either way faster sparks are wider, up
    // to f_MaxWidth.
    float w = (s->ul_Flags & GFX_C_SparkStretchMode) == 3 ? len2 : MTH_Sqrt(len2 * stretch);
    w = w > s->f_MaxWidth ? s->f_MaxWidth : w;
    const uint32_t colour = (k->ul_Flags & 1) ? CLR_Scale(s->ul_Colour, k->f_Life * k->f_InvFade) : s->ul_Colour;
    VEC_Sub(&toEye, &t, GFX_Eye());
    VEC_Sub(&l, &h, &t);
    // Perpendicular to both the ribbon and the view line to its tail, so the flat side faces the
    // eye. Half the width goes to each side.
    VEC_Cross(&side, &l, &toEye);
    VEC_SetLength(&side, &side, w * 0.5f);
    MATH_tdst_Vector* pt = GFX_Geo()->dst_Point.Get() + 4 * i;
    VEC_Add(&pt[0], &t, &side);
    VEC_Add(&pt[1], &h, &side);
    VEC_Sub(&pt[2], &h, &side);
    VEC_Sub(&pt[3], &t, &side);
    uint32_t* c = GFX_Colours() + 4 * i;
    c[0] = c[1] = c[2] = c[3] = colour;
    GFX_SetQuadTriangles(0, 2 * i, 4 * i, 0);
}

// Resizes, emits, then ages, moves and builds the quads in one pass, and submits them only if the
// owner is displayed. Returns 0 once emission is over and the last spark is gone, otherwise 1.
int32_t GFX_DrawSparks(GFX_tdst_Effect* e)
{
    auto* s = static_cast<GFX_tdst_Sparks*>(e->p_Data.Get());
    const float dt = GFX_FrameTime();
    GFX_ResizeSparks(s);
    if (!(s->ul_Flags & GFX_C_SparkEmissionOver))
    {
        s->f_Timer -= dt;
        // The timer counts down and each emission adds one interval. From 0, a frame of 1/60 s
        // leaves -0.017, which emits one spark and raises the timer to 0.083. While the array is
        // full the timer keeps falling, so freed slots are refilled at once until the debt is
        // paid. With an interval of 0 only the full array ends the loop.
        while (s->f_Timer < 0.0f && s->l_Count < s->l_Allocated)
        {
            s->f_Timer += s->f_Interval;
            GFX_EmitSpark(s);
        }
        // A maximum of 0 counts as full here, so together with this flag it ends the effect at its
        // first draw.
        if (s->l_Count >= s->l_Allocated && (s->ul_Flags & GFX_C_SparkStopWhenFull))
            s->ul_Flags |= GFX_C_SparkEmissionOver;
    }
    if (s->l_Count)
    {
        // Reserved for the count before ageing, which is the most that this pass can write.
        GFX_ReserveMesh(4 * s->l_Count, 4, 2 * s->l_Count, 1);
        GFX_SetQuadUVs(0);
    }
    for (int32_t i = 0; i < s->l_Count;)
    {
        // i stays unchanged after a removal, so quads are written only for survivors and fill the
        // mesh without gaps.
        if (!GFX_AgeSpark(s, i, dt))
            continue;
        GFX_tdst_Spark& k = s->dst_Spark[i];
        float rest = dt;
        // Long frames are moved in steps of 1/60 s until less than 1/30 s is left. A dt of 0.06
        // takes two steps and leaves about 0.027 s. The ribbon spans only that last move, so a
        // slow frame does not draw overlong sparks.
        while (rest >= 1.0f / 30.0f)
        {
            GFX_MoveSpark(&k, s, GFX_C_Step60);
            rest -= GFX_C_Step60;
        }
        const MATH_tdst_Vector tail = k.st_Position;
        GFX_MoveSpark(&k, s, rest);
        GFX_SparkQuad(s, &k, i, &tail, &k.st_Position);
        VEC_AddScaled(&k.st_Velocity, &k.st_Velocity, &s->st_Acceleration, dt);
        VEC_MulInPlace(&k.st_Velocity, s->f_Damping);
        i++;
    }
    if ((s->ul_Flags & GFX_C_SparkEmissionOver) && !s->l_Count)
        return 0;
    if (s->l_Count && GFX_OwnerDisplayed(e))
    {
        // Reserves again with the count of survivors, so quads of removed sparks are not drawn.
        // This depends on the points written above staying in place.
        GFX_ReserveMesh(4 * s->l_Count, 4, 2 * s->l_Count, 1);
        GFX_Geo()->dst_Element[0].l_SubMaterial = 0;
        GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    }
    return 1;
}

constexpr uint16_t kSparksFloat[11] = {GFX_FIELD(GFX_tdst_Sparks, f_Spread),    GFX_FIELD(GFX_tdst_Sparks, af_Speed[0]),
                                       GFX_FIELD(GFX_tdst_Sparks, af_Speed[1]), GFX_FIELD(GFX_tdst_Sparks, f_Damping),
                                       GFX_FIELD(GFX_tdst_Sparks, f_MaxWidth),  GFX_FIELD(GFX_tdst_Sparks, af_Life[0]),
                                       GFX_FIELD(GFX_tdst_Sparks, af_Life[1]),  GFX_FIELD(GFX_tdst_Sparks, f_Stretch),
                                       GFX_FIELD(GFX_tdst_Sparks, f_Interval),  GFX_FIELD(GFX_tdst_Sparks, af_Fade[0]),
                                       GFX_FIELD(GFX_tdst_Sparks, af_Fade[1])};
constexpr uint16_t kSparksInt[3] = {GFX_FIELD(GFX_tdst_Sparks, l_Max), GFX_FIELD(GFX_tdst_Sparks, ul_Colour),
                                    GFX_FIELD(GFX_tdst_Sparks, ul_Flags)};
constexpr uint16_t kSparksVector[3] = {GFX_FIELD(GFX_tdst_Sparks, st_Position),
                                       GFX_FIELD(GFX_tdst_Sparks, st_Direction),
                                       GFX_FIELD(GFX_tdst_Sparks, st_Acceleration)};

// ---------------------------------------------------------------------------
// Streak list (type 10).

struct GFX_tdst_Streak
{
    // Centre of the streak along its direction of motion, not one of its ends.
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    float f_Duration;
    float f_StartLength;
    float f_EndLength;
    // A factor on the current length rather than an absolute width.
    float f_Width;
    float f_Age;
    uint32_t ul_Colour;
};

// l_Max only takes effect when the array is created or when 10100 is set again. l_Allocated is the
// true size and the bound for l_Count.
struct GFX_tdst_Streaks
{
    int32_t l_Max;
    int32_t l_Material;
    int32_t l_Count;
    int32_t l_Allocated;
    Ptr32<GFX_tdst_Streak> dst_Streak;
};

void* GFX_CreateStreaks(OBJ_tdst_GameObject*)
{
    return GFX_New<GFX_tdst_Streaks>();
}

void GFX_ReleaseStreaks(GFX_tdst_Effect* e)
{
    GFX_Free(static_cast<GFX_tdst_Streaks*>(e->p_Data.Get())->dst_Streak.Get());
}

// The float, colour and vector parameters of this type all apply to the streak added last. Drawing
// may remove a streak and move the last one into its place, so a new streak should be filled in
// completely before the next draw.
GFX_tdst_Streak* GFX_LastStreak(void* data)
{
    auto* s = static_cast<GFX_tdst_Streaks*>(data);
    return s->l_Count ? &s->dst_Streak[s->l_Count - 1] : nullptr;
}

void GFX_SetStreaksFloat(void* data, int32_t param, float value)
{
    GFX_tdst_Streak* k = GFX_LastStreak(data);
    if (!k)
        return;
    float* f[4] = {&k->f_Duration, &k->f_StartLength, &k->f_EndLength, &k->f_Width};
    if (param >= 10000 && param <= 10003)
        *f[param - 10000] = value;
}

// 10100 sets the maximum, 10102 starts a new streak and 10103 sets the colour of the last one. The
// value passed with 10102 is ignored.
void GFX_SetStreaksInt(void* data, int32_t param, int32_t value)
{
    auto* s = static_cast<GFX_tdst_Streaks*>(data);
    if (param == 10100)
    {
        // The array is sized by the maximum at the first append; a later
        // change keeps the array and its streaks within the new size.
        s->l_Max = value;
        if (s->dst_Streak && value != s->l_Allocated)
        {
            const int32_t n = value > 0 ? value : 0;
            GFX_tdst_Streak* a = GFX_NewArray<GFX_tdst_Streak>(n);
            // Cut to the new size before the copy. Streaks beyond it are lost, and a size of 0
            // skips the copy into the null array.
            s->l_Count = s->l_Count < n ? s->l_Count : n;
            if (s->l_Count)
                std::memcpy(a, s->dst_Streak.Get(), sizeof(GFX_tdst_Streak) * static_cast<size_t>(s->l_Count));
            GFX_Free(s->dst_Streak.Get());
            s->dst_Streak = a;
            s->l_Allocated = n;
        }
    }
    else if (param == 10102)
    {
        if (!s->dst_Streak)
        {
            s->dst_Streak = GFX_NewArray<GFX_tdst_Streak>(s->l_Max);
            // Stays 0 when no array came back, and the test below then ends the call before any
            // slot is touched.
            s->l_Allocated = s->dst_Streak ? s->l_Max : 0;
        }
        if (!s->l_Allocated)
            return;
        // The slot may still hold a removed streak, so it is cleared before use. When the array is
        // full nothing is appended: the last streak only has its age reset, and the setters that
        // follow overwrite it.
        if (s->l_Count < s->l_Allocated)
            s->dst_Streak[s->l_Count++] = {};
        s->dst_Streak[s->l_Count - 1].f_Age = 0.0f;
    }
    else if (param == 10103)
    {
        if (GFX_tdst_Streak* k = GFX_LastStreak(data))
            k->ul_Colour = static_cast<uint32_t>(value);
    }
}

void GFX_SetStreaksVector(void* data, int32_t param, const MATH_tdst_Vector* value)
{
    if (GFX_tdst_Streak* k = GFX_LastStreak(data))
        (param == 10200 ? k->st_Position : k->st_Velocity) = *value;
}

// Draws each streak as one triangle, then ages it and removes it if its time is up. A new streak
// is therefore seen at age 0, and t does not pass 1.
int32_t GFX_DrawStreaks(GFX_tdst_Effect* e)
{
    auto* s = static_cast<GFX_tdst_Streaks*>(e->p_Data.Get());
    if (!s->l_Count)
        return 1;
    const float dt = GFX_FrameTime();
    GFX_ReserveMesh(3 * s->l_Count, 3, s->l_Count, 1);
    GEO_tdst_UV* uv = GFX_Geo()->dst_UV.Get();
    uv[0] = {0.0f, 0.0f};
    uv[1] = {1.0f, 0.0f};
    uv[2] = {1.0f, 1.0f};
    const MATH_tdst_Vector* sight = &GFX_Camera()->st_Matrix.st_Z;
    for (int32_t i = 0; i < s->l_Count;)
    {
        GFX_tdst_Streak& k = s->dst_Streak[i];
        const float t = k.f_Duration > 0.0f ? k.f_Age / k.f_Duration : 1.0f;
        // Blends towards colour 0, so the streak has faded out when its duration ends. A duration
        // of 0 or less gives t = 1 from the start.
        const uint32_t colour = CLR_Blend(k.ul_Colour, 0, t);
        // Only x and y advance, so a streak keeps its height; the z part of the velocity still
        // tilts it.
        k.st_Position.x += dt * k.st_Velocity.x;
        k.st_Position.y += dt * k.st_Velocity.y;
        MATH_tdst_Vector l, b, side;
        // The negative length makes l point backwards along the motion. Going back half of l from
        // the position puts b half a length ahead, so b to b + l is centred on the position. For a
        // length of 2, b lies 1 ahead and the rear end 1 behind.
        VEC_SetLength(&l, &k.st_Velocity, -GFX_Lerp(k.f_StartLength, k.f_EndLength, t));
        VEC_AddScaled(&b, &k.st_Position, &l, -0.5f);
        // The cross product grows with the length of l, so f_Width is a proportion: a length of 2
        // with f_Width 0.1 gives a side of 0.2 when the motion is square to a unit line of sight.
        VEC_Cross(&side, &l, sight);
        VEC_MulInPlace(&side, k.f_Width);
        MATH_tdst_Vector* pt = GFX_Geo()->dst_Point.Get() + 3 * i;
        VEC_Add(&pt[0], &b, &side);
        VEC_Add(&pt[1], &pt[0], &l);
        VEC_Add(&pt[2], &b, &l);
        uint32_t* c = GFX_Colours() + 3 * i;
        c[0] = c[1] = c[2] = colour;
        GFX_SetTriangle(0, i, 3 * i, 3 * i + 1, 3 * i + 2, 0, 1, 2);
        k.f_Age += dt;
        if (k.f_Age > k.f_Duration)
        {
            // Index i is used again by the streak moved here, and its triangle overwrites the one
            // just written. If it was the last streak, the smaller reservation below drops its
            // triangle.
            k = s->dst_Streak[--s->l_Count];
            continue;
        }
        i++;
    }
    if (!s->l_Count)
        return 1;
    GFX_ReserveMesh(3 * s->l_Count, 3, s->l_Count, 1);
    GFX_Geo()->dst_Element[0].l_SubMaterial = s->l_Material;
    GFX_DrawShared(0, GFX_C_MaskSet);
    return 1;
}

constexpr uint16_t kStreaksFloat[4] = {GFX_C_ParamSetter, GFX_C_ParamSetter, GFX_C_ParamSetter, GFX_C_ParamSetter};
constexpr uint16_t kStreaksInt[4] = {GFX_C_ParamSetter, GFX_FIELD(GFX_tdst_Streaks, l_Material), GFX_C_ParamSetter,
                                     GFX_C_ParamSetter};
// Entry 0 is the position and entry 1 the velocity; both go through the setter because they belong
// to a streak and not to the effect block.
constexpr uint16_t kStreaksVector[2] = {GFX_C_ParamSetter, GFX_C_ParamSetter};
} // namespace

// Each group gives the first parameter number, the number of entries and the table, for floats,
// integers and vectors in turn. A setter may be null only if its table has no GFX_C_ParamSetter
// entry, so turning a plain field into a setter entry also needs a function here.
const GFX_tdst_Type GFX_gst_PuffType = {
    GFX_CreatePuff,
    GFX_DrawPuff,
    GFX_ReleasePuff,
    nullptr,
    GFX_SetPuffInt,
    nullptr,
    {{6000, 4, kPuffFloat}, {6100, 4, kPuffInt}, {6200, 2, kPuffVector}, {}},
};

const GFX_tdst_Type GFX_gst_SparksType = {
    GFX_CreateSparks,
    GFX_DrawSparks,
    GFX_ReleaseSparks,
    nullptr,
    nullptr,
    nullptr,
    {{9000, 11, kSparksFloat}, {9100, 3, kSparksInt}, {9200, 3, kSparksVector}, {}},
};

const GFX_tdst_Type GFX_gst_StreaksType = {
    GFX_CreateStreaks,
    GFX_DrawStreaks,
    GFX_ReleaseStreaks,
    GFX_SetStreaksFloat,
    GFX_SetStreaksInt,
    GFX_SetStreaksVector,
    {{10000, 4, kStreaksFloat}, {10100, 4, kStreaksInt}, {10200, 2, kStreaksVector}, {}},
};

// ---------------------------------------------------------------------------
// Particle emitter (type 13) and debris spray (type 22).

float GFX_gaf_AgeJitter[256];

namespace
{
// f_Fall is a vertical speed kept apart from st_Velocity, so the velocity damping does not slow
// it. Unlike puffs and sparks, particles keep their slot for life, and uc_Dead marks the free
// ones.
struct GFX_tdst_Particle
{
    uint32_t ul_Colour;
    uint8_t uc_Rotation;
    uint8_t uc_Dead;
    uint16_t uw_Pad;
    float f_Size;
    float f_Growth;
    float f_Fall;
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    float f_Age;
};

struct GFX_tdst_Emitter
{
    float af_Growth[2];
    // Stored as the share kept per step, so a parameter of 0.1 becomes 0.9.
    float f_GrowthDamping; // 1 - value
    float f_Phase1;
    float f_Phase2;
    float af_Size[2];
    // Added to the fall speed, which is added to z: a positive value makes particles rise, a
    // negative one makes them drop.
    float f_FallAcceleration;
    float f_Interval;
    float af_Speed[2];
    float f_Floor;
    float f_AgeJitter;
    float f_InvPhase1;
    float f_InvPhase2;
    int32_t l_Count;
    int32_t l_Material;
    int32_t l_Stored;
    uint32_t ul_Start;
    uint32_t ul_Middle;
    uint32_t ul_End;
    // Particles still to be emitted. Emission stops at 0 or below, and DrawEmitter returns 0 only
    // when this is exactly 0 and no particle is left.
    int32_t l_Budget;
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector ast_Direction[2];
    MATH_tdst_Vector st_VelocityDamping; // 1 - value per axis
    MATH_tdst_Vector st_Wind;
    MATH_tdst_Vector st_EmitterVelocity;
    MATH_tdst_Vector st_EmitterDamping; // 1 - value per axis
    float f_Time;
    float f_NextEmission;
    Ptr32<GFX_tdst_Particle> dst_Particle;
};

void* GFX_CreateEmitter(OBJ_tdst_GameObject*)
{
    // The table is shared by all emitters and refilled by every creation, so a new emitter also
    // changes the ageing rates of those already running.
    for (float& j : GFX_gaf_AgeJitter)
        j = GFX_Rand01();
    auto* m = GFX_New<GFX_tdst_Emitter>();
    m->f_GrowthDamping = 1.0f;
    m->st_VelocityDamping = {1.0f, 1.0f, 1.0f};
    m->st_EmitterDamping = {1.0f, 1.0f, 1.0f};
    m->f_Floor = GFX_C_NoFloor;
    return m;
}

void GFX_ReleaseEmitter(GFX_tdst_Effect* e)
{
    GFX_Free(static_cast<GFX_tdst_Emitter*>(e->p_Data.Get())->dst_Particle.Get());
}

// Gives 0 for zero or negative lengths, which lets a phase be switched off without a division by
// zero.
float GFX_Reciprocal(float v)
{
    return v > 0.0f ? 1.0f / v : 0.0f;
}

// The phase lengths are stored with their reciprocals, so both must change together; writing
// f_Phase1 or f_Phase2 directly would leave the colour blend on the old length.
void GFX_SetEmitterFloat(void* data, int32_t param, float value)
{
    auto* m = static_cast<GFX_tdst_Emitter*>(data);
    if (param == 13002)
        m->f_GrowthDamping = 1.0f - value;
    else if (param == 13003)
    {
        m->f_Phase1 = value;
        m->f_InvPhase1 = GFX_Reciprocal(value);
    }
    else if (param == 13004)
    {
        m->f_Phase2 = value;
        m->f_InvPhase2 = GFX_Reciprocal(value);
    }
}

// Zeroed memory would read as living particles, so each slot is marked dead before the array is
// used.
template <class P> P* GFX_NewParticles(int32_t n)
{
    P* a = GFX_NewArray<P>(n);
    for (int32_t i = 0; i < n; i++)
        a[i].uc_Dead = 1;
    return a;
}

void GFX_SetEmitterInt(void* data, int32_t param, int32_t value)
{
    auto* m = static_cast<GFX_tdst_Emitter*>(data);
    if (param != 13100)
        return;
    // Setting the count discards all particles, even when the number is unchanged.
    GFX_Free(m->dst_Particle.Get());
    m->l_Count = value > 0 ? value : 0;
    m->dst_Particle = GFX_NewParticles<GFX_tdst_Particle>(m->l_Count);
    // The floor goes back to its default here, so a floor given through 13011 must be set after
    // the count.
    m->f_Floor = GFX_C_NoFloor;
}

// 13203 damps the particles and 13206 the emitter itself. Both arrive as the share lost per step
// and are stored as the share kept.
void GFX_SetEmitterVector(void* data, int32_t param, const MATH_tdst_Vector* v)
{
    auto* m = static_cast<GFX_tdst_Emitter*>(data);
    MATH_tdst_Vector* dst = param == 13203 ? &m->st_VelocityDamping : &m->st_EmitterDamping;
    *dst = {1.0f - v->x, 1.0f - v->y, 1.0f - v->z};
}

// The owner's position is added only when a particle is born, so particles already in the air do
// not follow a moving owner.
void GFX_EmitterBase(const GFX_tdst_Effect* e, const MATH_tdst_Vector* position, MATH_tdst_Vector* out)
{
    *out = *position;
    if (e->uw_Flags & GFX_C_OwnerRelative)
        if (const MATH_tdst_Vector* o = GFX_OwnerPosition(e))
            VEC_AddTo(out, o);
}

// Fills free slots in one pass while emissions are due. With an interval of 0.005 a first frame of
// 0.0167 s emits four particles, due at 0, 0.005, 0.010 and 0.015. If no slot is free the schedule
// falls behind, and later frames catch up as slots open.
void GFX_EmitParticles(const GFX_tdst_Effect* e, GFX_tdst_Emitter* m)
{
    m->f_Time += GFX_FrameTime();
    for (int32_t i = 0; i < m->l_Count; i++)
    {
        if (m->f_NextEmission > m->f_Time || m->l_Budget <= 0)
            return;
        GFX_tdst_Particle& p = m->dst_Particle[i];
        if (!p.uc_Dead)
            continue;
        GFX_EmitterBase(e, &m->st_Position, &p.st_Position);
        p.ul_Colour = m->ul_Start;
        p.f_Growth = GFX_RandIn(m->af_Growth[0], m->af_Growth[1]);
        MATH_tdst_Vector d = {GFX_RandIn(m->ast_Direction[0].x, m->ast_Direction[1].x),
                              GFX_RandIn(m->ast_Direction[0].y, m->ast_Direction[1].y),
                              GFX_RandIn(m->ast_Direction[0].z, m->ast_Direction[1].z)};
        VEC_AddTo(&d, &m->st_EmitterVelocity);
        // Setting the length afterwards means that the emitter's own velocity bends the direction
        // of the particle but adds nothing to its speed.
        VEC_SetLength(&p.st_Velocity, &d, GFX_RandIn(m->af_Speed[0], m->af_Speed[1]));
        p.uc_Rotation = static_cast<uint8_t>(GFX_Rand01() * 255.0f);
        p.f_Size = GFX_RandIn(m->af_Size[0], m->af_Size[1]);
        p.f_Age = 0.0f;
        p.f_Fall = 0.0f;
        p.uc_Dead = 0;
        m->l_Budget--;
        m->f_NextEmission += m->f_Interval;
    }
}

// Blends start to middle over phase 1 and middle to end over phase 2. With phases of 1 and 2, an
// age of 2 is halfway through the second blend. Past both phases it also marks the particle dead,
// so calling it has a side effect.
uint32_t GFX_PhaseColour(const GFX_tdst_Emitter* m, GFX_tdst_Particle* p)
{
    // With a phase 1 of 0, a particle of age 0 gets the middle colour directly.
    if (p->f_Age <= m->f_Phase1)
        return CLR_Blend(m->ul_Start, m->ul_Middle, m->f_Phase1 > 0.0f ? p->f_Age * m->f_InvPhase1 : 1.0f);
    if (p->f_Age > m->f_Phase1 + m->f_Phase2)
    {
        p->uc_Dead = 1;
        return 0;
    }
    // Reached only when phase 2 is longer than 0, since otherwise the age test above has already
    // ended the particle.
    return CLR_Blend(m->ul_Middle, m->ul_End, (p->f_Age - m->f_Phase1) * m->f_InvPhase2);
}

void GFX_StepEmitter(GFX_tdst_Emitter* m, float x)
{
    for (int32_t i = 0; i < m->l_Count; i++)
    {
        GFX_tdst_Particle& p = m->dst_Particle[i];
        if (p.uc_Dead)
            continue;
        p.ul_Colour = GFX_PhaseColour(m, &p);
        // The colour call may just have ended this particle. Its colour is then 0, which keeps it
        // out of the next draw.
        if (p.uc_Dead)
            continue;
        MATH_tdst_Vector v;
        // The wind moves the particle without entering its velocity, so it is neither damped nor
        // built up from step to step.
        VEC_Add(&v, &p.st_Velocity, &m->st_Wind);
        VEC_AddScaled(&p.st_Position, &p.st_Position, &v, x);
        p.st_Position.z += x * p.f_Fall;
        if (p.st_Position.z <= m->f_Floor)
        {
            // Puts the particle back on the floor, turns a tenth of the fall speed upwards and
            // halves the velocity. A fall of -2 becomes 0.2, and the velocity is halved again in
            // every step that ends on the floor.
            p.st_Position.z = m->f_Floor;
            p.f_Fall *= -0.1f;
            VEC_MulInPlace(&p.st_Velocity, 0.5f);
        }
        p.f_Size += x * p.f_Growth;
        GFX_MulAxes(&p.st_Velocity, &m->st_VelocityDamping);
        p.f_Fall += x * m->f_FallAcceleration;
        p.f_Growth *= m->f_GrowthDamping;
        // Each slot ages at its own rate. With a jitter of 2 and a table value of 0.5 the particle
        // ages twice as fast. The mask repeats the table for slots beyond 255.
        p.f_Age += x * (1.0f + GFX_gaf_AgeJitter[i & 255] * m->f_AgeJitter);
    }
    // Moves the emission point itself, once per step and after all particles.
    VEC_AddScaled(&m->st_Position, &m->st_Position, &m->st_EmitterVelocity, x);
    GFX_MulAxes(&m->st_EmitterVelocity, &m->st_EmitterDamping);
}

// The billboards of the particles that pass the test; false when none.
template <class P, class Keep, class Colour>
bool GFX_DrawParticles(const P* a, int32_t n, int32_t material, Keep keep, Colour colourOf)
{
    // Counted first so that the mesh is reserved for exactly the quads written below. The test
    // must give the same answer in both passes.
    int32_t live = 0;
    for (int32_t i = 0; i < n; i++)
        live += keep(a[i]);
    if (!live)
        return false;
    GFX_ReserveMesh(4 * live, 4, 2 * live, 1);
    GFX_SetQuadUVs(0);
    GFX_tdst_Billboard axes;
    GFX_BillboardAxes(&axes);
    // k numbers the quads without gaps while i walks over slots that may be empty.
    int32_t k = 0;
    for (int32_t i = 0; i < n; i++)
    {
        if (!keep(a[i]))
            continue;
        GFX_BillboardQuad(&axes, 4 * k, &a[i].st_Position, a[i].f_Size, a[i].uc_Rotation, colourOf(a[i]));
        GFX_SetQuadTriangles(0, 2 * k, 4 * k, 0);
        k++;
    }
    GFX_Geo()->dst_Element[0].l_SubMaterial = material;
    GFX_DrawShared(GFX_C_MaskClear, GFX_C_MaskSet);
    return true;
}

// Emits, draws, then steps, so a new particle is drawn once at its birthplace before it moves.
int32_t GFX_DrawEmitter(GFX_tdst_Effect* e)
{
    auto* m = static_cast<GFX_tdst_Emitter*>(e->p_Data.Get());
    GFX_EmitParticles(e, m);
    bool any = false;
    for (int32_t i = 0; i < m->l_Count && !any; i++)
        any = !m->dst_Particle[i].uc_Dead || m->dst_Particle[i].ul_Colour;
    if (any && GFX_OwnerDisplayed(e))
        GFX_DrawParticles(
            m->dst_Particle.Get(), m->l_Count, m->l_Material,
            [](const GFX_tdst_Particle& p) { return !p.uc_Dead || p.ul_Colour; },
            [](const GFX_tdst_Particle& p) { return p.ul_Colour; });
    // Only the moving and ageing wait for this test; emission and drawing above do not.
    if (GFX_EngineRuns())
        GFX_Sliced(GFX_FrameTime(), [m](float x) { GFX_StepEmitter(m, x); });
    // any was worked out before the step, so in the frame in which the last particle dies the
    // effect still reports itself alive, and it ends one draw later.
    return any || m->l_Budget != 0;
}

// The last seven entries, 13013 to 13019, lead to a setter that has no case for them, so setting
// them has no effect.
constexpr uint16_t kEmitterFloat[20] = {
    GFX_FIELD(GFX_tdst_Emitter, af_Growth[0]),
    GFX_FIELD(GFX_tdst_Emitter, af_Growth[1]),
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_FIELD(GFX_tdst_Emitter, af_Size[0]),
    GFX_FIELD(GFX_tdst_Emitter, af_Size[1]),
    GFX_FIELD(GFX_tdst_Emitter, f_FallAcceleration),
    GFX_FIELD(GFX_tdst_Emitter, f_Interval),
    GFX_FIELD(GFX_tdst_Emitter, af_Speed[0]),
    GFX_FIELD(GFX_tdst_Emitter, af_Speed[1]),
    GFX_FIELD(GFX_tdst_Emitter, f_Floor),
    GFX_FIELD(GFX_tdst_Emitter, f_AgeJitter),
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
    GFX_C_ParamSetter,
};
constexpr uint16_t kEmitterInt[7] = {
    GFX_C_ParamSetter,
    GFX_FIELD(GFX_tdst_Emitter, l_Material),
    GFX_FIELD(GFX_tdst_Emitter, l_Stored),
    GFX_FIELD(GFX_tdst_Emitter, ul_Start),
    GFX_FIELD(GFX_tdst_Emitter, ul_Middle),
    GFX_FIELD(GFX_tdst_Emitter, ul_End),
    GFX_FIELD(GFX_tdst_Emitter, l_Budget),
};
constexpr uint16_t kEmitterVector[7] = {
    GFX_FIELD(GFX_tdst_Emitter, st_Position),
    GFX_FIELD(GFX_tdst_Emitter, ast_Direction[0]),
    GFX_FIELD(GFX_tdst_Emitter, ast_Direction[1]),
    GFX_C_ParamSetter,
    GFX_FIELD(GFX_tdst_Emitter, st_Wind),
    GFX_FIELD(GFX_tdst_Emitter, st_EmitterVelocity),
    GFX_C_ParamSetter,
};

// Debris spray.
struct GFX_tdst_Debris
{
    uint8_t uc_Rotation;
    uint8_t uc_Dead;
    uint16_t uw_Pad;
    float f_Size;
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector st_Velocity;
    float f_Age;
    float f_Fall;
};

// Has no budget and no phases: dead slots are reused for as long as the effect exists. Each piece
// lives for f_Lifetime and then frees its slot.
struct GFX_tdst_Spray
{
    float af_Size[2];
    float f_FallAcceleration;
    float f_Interval;
    float f_Floor;
    float f_Lifetime;
    int32_t l_Count;
    int32_t l_Material;
    int32_t l_Stored;
    MATH_tdst_Vector st_Position;
    MATH_tdst_Vector ast_Velocity[2];
    Ptr32<GFX_tdst_Debris> dst_Particle;
    float f_NextEmission;
    float f_Time;
};

void* GFX_CreateSpray(OBJ_tdst_GameObject*)
{
    auto* s = GFX_New<GFX_tdst_Spray>();
    s->f_Floor = GFX_C_NoFloor;
    return s;
}

void GFX_ReleaseSpray(GFX_tdst_Effect* e)
{
    GFX_Free(static_cast<GFX_tdst_Spray*>(e->p_Data.Get())->dst_Particle.Get());
}

void GFX_SetSprayInt(void* data, int32_t param, int32_t value)
{
    auto* s = static_cast<GFX_tdst_Spray*>(data);
    if (param != 22100)
        return;
    // As with the emitter, the count clears the pieces and the floor, so 22100 must come before
    // 22004.
    GFX_Free(s->dst_Particle.Get());
    s->l_Count = value > 0 ? value : 0;
    s->dst_Particle = GFX_NewParticles<GFX_tdst_Debris>(s->l_Count);
    s->f_Floor = GFX_C_NoFloor;
}

void GFX_EmitDebris(const GFX_tdst_Effect* e, GFX_tdst_Spray* s)
{
    s->f_Time += GFX_FrameTime();
    // At most one piece per slot and frame. Emissions that find no free slot stay due and are made
    // up later.
    for (int32_t i = 0; i < s->l_Count && s->f_NextEmission <= s->f_Time; i++)
    {
        GFX_tdst_Debris& p = s->dst_Particle[i];
        if (!p.uc_Dead)
            continue;
        GFX_EmitterBase(e, &s->st_Position, &p.st_Position);
        // Each axis is drawn on its own between the two given velocities, and the result is used
        // as it is, with no separate speed.
        p.st_Velocity = {GFX_RandIn(s->ast_Velocity[0].x, s->ast_Velocity[1].x),
                         GFX_RandIn(s->ast_Velocity[0].y, s->ast_Velocity[1].y),
                         GFX_RandIn(s->ast_Velocity[0].z, s->ast_Velocity[1].z)};
        p.f_Size = GFX_RandIn(s->af_Size[0], s->af_Size[1]);
        p.f_Age = 0.0f;
        p.f_Fall = 0.0f;
        p.uc_Rotation = 0;
        p.uc_Dead = 0;
        s->f_NextEmission += s->f_Interval;
    }
}

void GFX_StepSpray(GFX_tdst_Spray* s, float x)
{
    for (int32_t i = 0; i < s->l_Count; i++)
    {
        GFX_tdst_Debris& p = s->dst_Particle[i];
        if (p.uc_Dead)
            continue;
        // Tested before the age grows, so a piece that passes its lifetime in one step is freed at
        // the start of the next.
        if (p.f_Age > s->f_Lifetime)
        {
            p.uc_Dead = 1;
            continue;
        }
        // Kept aside because this step still moves with the old fall speed. With x = 0.02, an
        // acceleration of -10 and a fall of -1, z drops by 0.02 and the fall becomes -1.2, or 0.12
        // upwards if the piece has reached the floor.
        const float fall = p.f_Fall + x * s->f_FallAcceleration;
        VEC_AddScaled(&p.st_Position, &p.st_Position, &p.st_Velocity, x);
        p.st_Position.z += x * p.f_Fall;
        p.f_Age += x;
        p.f_Fall = fall;
        if (p.st_Position.z <= s->f_Floor)
        {
            p.st_Position.z = s->f_Floor;
            p.f_Fall = fall * -0.1f;
            VEC_MulInPlace(&p.st_Velocity, 0.5f);
        }
    }
}

// Returns 1 in every case, so the spray does not end itself.
int32_t GFX_DrawSpray(GFX_tdst_Effect* e)
{
    auto* s = static_cast<GFX_tdst_Spray*>(e->p_Data.Get());
    GFX_EmitDebris(e, s);
    if (GFX_OwnerDisplayed(e))
        GFX_DrawParticles(
            s->dst_Particle.Get(), s->l_Count, s->l_Material, [](const GFX_tdst_Debris& p) { return !p.uc_Dead; },
            // The spray's material gives its look: its vertices are opaque white.
            [](const GFX_tdst_Debris&) { return 0xFFFFFFFFu; });
    if (GFX_EngineRuns())
        GFX_Sliced(GFX_FrameTime(), [s](float x) { GFX_StepSpray(s, x); });
    return 1;
}

constexpr uint16_t kSprayFloat[6] = {GFX_FIELD(GFX_tdst_Spray, af_Size[0]),
                                     GFX_FIELD(GFX_tdst_Spray, af_Size[1]),
                                     GFX_FIELD(GFX_tdst_Spray, f_FallAcceleration),
                                     GFX_FIELD(GFX_tdst_Spray, f_Interval),
                                     GFX_FIELD(GFX_tdst_Spray, f_Floor),
                                     GFX_FIELD(GFX_tdst_Spray, f_Lifetime)};
constexpr uint16_t kSprayInt[3] = {GFX_C_ParamSetter, GFX_FIELD(GFX_tdst_Spray, l_Material),
                                   GFX_FIELD(GFX_tdst_Spray, l_Stored)};
constexpr uint16_t kSprayVector[3] = {GFX_FIELD(GFX_tdst_Spray, st_Position),
                                      GFX_FIELD(GFX_tdst_Spray, ast_Velocity[0]),
                                      GFX_FIELD(GFX_tdst_Spray, ast_Velocity[1])};
} // namespace

const GFX_tdst_Type GFX_gst_EmitterType = {
    GFX_CreateEmitter,
    GFX_DrawEmitter,
    GFX_ReleaseEmitter,
    GFX_SetEmitterFloat,
    GFX_SetEmitterInt,
    GFX_SetEmitterVector,
    {{13000, 20, kEmitterFloat}, {13100, 7, kEmitterInt}, {13200, 7, kEmitterVector}, {}},
};

const GFX_tdst_Type GFX_gst_DebrisType = {
    GFX_CreateSpray,
    GFX_DrawSpray,
    GFX_ReleaseSpray,
    nullptr,
    GFX_SetSprayInt,
    nullptr,
    {{22000, 6, kSprayFloat}, {22100, 3, kSprayInt}, {22200, 3, kSprayVector}, {}},
};

// ---------------------------------------------------------------------------
// The explosion preset: flash, sparks, smoke and embers.

namespace
{
// Values for a = 1 and b = 1. Here a scales sizes and b scales times, so speeds go with a / b and
// accelerations of the fall with 1 / b^2. With a = 2 and b = 4, sizes double, phases last four
// times as long, speeds halve and the fall is a sixteenth.
struct GFX_tdst_ExplosionPart
{
    int32_t l_Count;
    int32_t l_Material;
    uint32_t aul_Colour[3];
    float af_Growth[2];    // times a / b
    float f_GrowthDamping; // times 1 / b
    float af_Phase[2];     // times b
    float af_Size[2];      // times a
    float f_Fall;          // times 1 / b^2
    float f_Interval;      // times b
    float af_Speed[2];     // times a / b
    int32_t l_FloorKind;   // 0 default, 1 the given z, 2 the given z - 0.4
    float f_AgeJitter;     // times 1 / b; 0 keeps the default
    MATH_tdst_Vector ast_Direction[2];
    MATH_tdst_Vector st_Damping; // times 1 / b
};

// Flash, sparks, smoke and embers in that order; GFX_SpawnBurst picks its parts by index, so the
// order must stay. The flash's interval is so short that at b = 1 its ten particles are all due
// within 0.00045 s, in practice in a single frame.
const GFX_tdst_ExplosionPart GFX_gast_Explosion[4] = {
    {10,
     1,
     {0, 0xFFFFFF, 0},
     {0.8f, 0.9f},
     0.1f,
     {0.03f, 0.03f},
     {0.04f, 0.04f},
     0.15f,
     0.00005f,
     {0.5f, 0.6f},
     1,
     0.0f,
     {{1, 1, 1}, {-1, -1, 0}},
     {0.1f, 0.1f, 0.5f}},
    {80,
     2,
     {0xFFFFFFFF, 0xFFFFFFFF, 0},
     {0.0f, 0.0f},
     0.1f,
     {2.0f, 2.0f},
     {0.002f, 0.005f},
     -2.5f,
     0.001f,
     {0.2f, 0.5f},
     2,
     0.0f,
     {{-1, -1, 0}, {1, 1, 2}},
     {0.01f, 0.01f, 0.0001f}},
    {30,
     1,
     {0, 0xFF000000, 0},
     {0.1f, 0.13f},
     0.02f,
     {0.3f, 1.4f},
     {0.05f, 0.06f},
     0.005f,
     0.005f,
     {0.3f, 0.6f},
     0,
     0.0f,
     {{1, 1, 0}, {-1, -1, 0}},
     {0.05f, 0.05f, 0.0f}},
    {50,
     0,
     {0xFFFFFF, 0xFF080808, 0},
     {0.15f, 0.2f},
     0.03f,
     {1.2f, 2.2f},
     {0.02f, 0.022f},
     0.02f,
     0.004f,
     {0.2f, 0.5f},
     0,
     2.0f,
     {{1, 1, 1.2f}, {-1, -1, 0}},
     {0.05f, 0.05f, 0.03f}},
};
} // namespace

// One emitter of the explosion preset at the raised position.
static void GFX_CreateExplosionPart(GFX_tdst_List* list, const GFX_tdst_ExplosionPart& p, float a, float b,
                                    const MATH_tdst_Vector* position, OBJ_tdst_GameObject* owner,
                                    GOBJ_tdst_Object* material)
{
    // Both factors divide by b, so callers must have ruled out 0.
    const float g = a / b, r = 1.0f / b;
    MATH_tdst_Vector raised = *position;
    // Starts the particles a little above the point, so that those with a floor at the given z do
    // not begin on it.
    raised.z += 0.1f;
    const int32_t id = GFX_CreateDynamic(list, GFX_C_Emitter, owner);
    // Without an emitter this part is left out, while the caller goes on with the remaining parts.
    if (id < 0)
        return;
    GFX_SetMaterial(list, id, material);
    // Has to come before the floor below, because setting the count resets the floor.
    GFX_SetIntParam(list, id, 13100, p.l_Count);
    // A budget equal to the slot count emits each particle once, after which the emitter runs out
    // and ends by itself.
    GFX_SetIntParam(list, id, 13106, p.l_Count);
    GFX_SetIntParam(list, id, 13101, p.l_Material);
    for (int32_t i = 0; i < 3; i++)
        GFX_SetIntParam(list, id, 13103 + i, static_cast<int32_t>(p.aul_Colour[i]));
    GFX_SetFloatParam(list, id, 13000, p.af_Growth[0] * g);
    GFX_SetFloatParam(list, id, 13001, p.af_Growth[1] * g);
    GFX_SetFloatParam(list, id, 13002, p.f_GrowthDamping * r);
    GFX_SetFloatParam(list, id, 13003, p.af_Phase[0] * b);
    GFX_SetFloatParam(list, id, 13004, p.af_Phase[1] * b);
    GFX_SetFloatParam(list, id, 13005, p.af_Size[0] * a);
    GFX_SetFloatParam(list, id, 13006, p.af_Size[1] * a);
    GFX_SetFloatParam(list, id, 13007, p.f_Fall * r * r);
    GFX_SetFloatParam(list, id, 13008, p.f_Interval * b);
    GFX_SetFloatParam(list, id, 13009, p.af_Speed[0] * g);
    GFX_SetFloatParam(list, id, 13010, p.af_Speed[1] * g);
    // Measured from the given point, not the raised one: kind 1 lies 0.1 below the start and kind
    // 2 lies 0.5 below it. Kind 0 writes nothing and leaves the emitter without a floor.
    if (p.l_FloorKind)
        GFX_SetFloatParam(list, id, 13011, position->z - (p.l_FloorKind == 2 ? 0.4f : 0.0f));
    if (p.f_AgeJitter != 0.0f)
        GFX_SetFloatParam(list, id, 13012, p.f_AgeJitter * r);
    GFX_SetVectorParam(list, id, 13200, &raised);
    GFX_SetVectorParam(list, id, 13201, &p.ast_Direction[0]);
    GFX_SetVectorParam(list, id, 13202, &p.ast_Direction[1]);
    MATH_tdst_Vector damping;
    // These are shares lost per step, which the emitter's setter turns into shares kept. A larger
    // b makes them smaller, so slower explosions also lose their speed more slowly.
    VEC_Scale(&damping, &p.st_Damping, r);
    GFX_SetVectorParam(list, id, 13203, &damping);
    GFX_SetFlagBit(list, id, 0, 1);
    GFX_SetFlagBit(list, id, 2, 1);
}

void GFX_CreateExplosion(float a, float b, const MATH_tdst_Vector* position, OBJ_tdst_GameObject* owner,
                         GOBJ_tdst_Object* material)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    // Every rate is divided by the size: a size of 0 has no explosion.
    if (!w || !position || b == 0.0f)
        return;
    // The four parts are independent emitters in the world's dynamic list, each with its own slots
    // and its own end.
    for (const GFX_tdst_ExplosionPart& p : GFX_gast_Explosion)
        GFX_CreateExplosionPart(&w->pst_GfxDynamicList, p, a, b, position, owner, material);
}

void GFX_SpawnBurst(float a, float b, const MATH_tdst_Vector* position, OBJ_tdst_GameObject* owner,
                    GOBJ_tdst_Object* material)
{
    WOR_tdst_World* w = WOR_gpst_CurrentWorld;
    // The same conditions as for the full explosion, needed because the part function divides by b
    // and reads the position unchecked.
    if (!w || !position || b == 0.0f)
        return;
    // The flash, the sparks and the embers, without the smoke.
    static const int32_t c_Parts[3] = {0, 1, 3};
    for (int32_t part : c_Parts)
        GFX_CreateExplosionPart(&w->pst_GfxDynamicList, GFX_gast_Explosion[part], a, b, position, owner, material);
}
