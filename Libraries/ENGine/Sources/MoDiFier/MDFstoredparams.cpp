// Stored parameters: nine values of the object file kept as they are read.
#include "LOAcursor.h"
#include "MDFinstancer.h"
#include "MDFprivate.h"

namespace
{
constexpr uint32_t c_ul_Skipped = 256; // trailing bytes, none in a stream

// Floats go into the unsigned words by memcpy, so each word holds the bit pattern and not a
// rounded integer: 0.5f is stored as 0x3F000000.
MDF_tdst_StoredParams Defaults()
{
    MDF_tdst_StoredParams d{MDF_C_StoredParamsVersion, {}};
    const float f2 = 10.0f, f3 = 0.5f, f7 = 0.5f;
    d.aul_Values[1] = 1;
    std::memcpy(&d.aul_Values[2], &f2, 4);
    std::memcpy(&d.aul_Values[3], &f3, 4);
    d.aul_Values[5] = 300;
    d.aul_Values[6] = 50;
    std::memcpy(&d.aul_Values[7], &f7, 4);
    return d;
}

// Returns the bytes taken from the cursor, or 0 when it ran short. An unknown version takes only
// its own 4 bytes and leaves the values as they were.
uint32_t Read(MDF_tdst_StoredParams* d, LOA_tdst_Cursor* cursor)
{
    const uint32_t before = LOA_Cursor_Left(cursor);
    const uint32_t version = LOA_Cursor_Long(cursor);
    if (cursor->b_Short)
        return 0;
    d->ul_Version = version;
    if (version != MDF_C_StoredParamsVersion)
        return 4;
    // The values go through a local array so that a stream ending halfway leaves aul_Values
    // untouched.
    uint32_t values[9];
    for (uint32_t& v : values)
        v = LOA_Cursor_Long(cursor);
    LOA_Cursor_Skip(cursor, c_ul_Skipped, LOA_ReadFlag_EditorOnly);
    if (cursor->b_Short)
        return 0;
    std::memcpy(d->aul_Values, values, sizeof values);
    return before - LOA_Cursor_Left(cursor);
}
} // namespace

void MDF_StoredParams_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* d = MDF_NewData(nullptr, Defaults());
    modifier->p_Data = d;
    modifier->ul_Flags |= MDF_C_Flag_WorldBracket;
    if (!source)
        return;
    // A copy takes what a read of the source's block would: the values only
    // with the known version.
    const auto* s = static_cast<const MDF_tdst_StoredParams*>(source);
    d->ul_Version = s->ul_Version;
    if (s->ul_Version == MDF_C_StoredParamsVersion)
        std::memcpy(d->aul_Values, s->aul_Values, sizeof d->aul_Values);
    // Value 1 starts as 1 in fresh data and keeps what Load reads, but a copy and a Reinit both
    // set it to 0, whatever the source held.
    d->aul_Values[1] = 0;
}

void MDF_StoredParams_Destroy(MDF_tdst_Modifier* modifier)
{
    MDF_FreeDataAndClear(modifier);
    modifier->ul_Flags = MDF_C_Flag_Disabled;
}

uint32_t MDF_StoredParams_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    return Read(static_cast<MDF_tdst_StoredParams*>(modifier->p_Data), cursor);
}

void MDF_StoredParams_Reinit(MDF_tdst_Modifier* modifier)
{
    // A plain assignment, so flags set since Create, Disabled and Paused among them, are dropped
    // here.
    modifier->ul_Flags = MDF_C_Flag_WorldBracket;
    if (auto* d = static_cast<MDF_tdst_StoredParams*>(modifier->p_Data))
        d->aul_Values[1] = 0;
}
