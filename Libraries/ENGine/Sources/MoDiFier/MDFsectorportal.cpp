// Sector portal: registers at the first world update after it is made.
#include "MDFsectorportal.h"

#include "LOAcursor.h"
#include "MDFprivate.h"
#include "WORsectors.h"

// Declares a game object to the sector system, as a sector or as a portal between two. The first
// Apply makes the registration and sets two flags: one keeps later updates from repeating it, the
// other lets Destroy undo it. Load replaces both flags, so it belongs before the first Apply.
void MDF_SectorPortal_Create(OBJ_tdst_GameObject*, MDF_tdst_Modifier* modifier, const void* source)
{
    auto* s = MDF_NewData(source, MDF_tdst_SectorPortal{});
    s->ul_Flags &= ~MDF_C_SectorPortal_Ours;
    modifier->p_Data = s;
    modifier->ul_Flags |= MDF_C_Flag_WorldBracket;
}

void MDF_SectorPortal_Destroy(MDF_tdst_Modifier* modifier)
{
    const auto* s = static_cast<const MDF_tdst_SectorPortal*>(modifier->p_Data);
    if (!s)
        return;
    // Only the instance that registered takes the sector or portal out: a
    // copy, or one that never ran, would remove another's registration.
    if (s->ul_Flags & MDF_C_SectorPortal_Ours)
    {
        if (s->ul_Mode == MDF_C_SectorPortal_Sector)
            SECT_RemoveSector(s->ul_SectorA);
        else if (s->ul_Mode == MDF_C_SectorPortal_Portal)
            SECT_RemovePortal(s->ul_SectorA, s->ul_SectorB);
    }
    MDF_FreeDataAndClear(modifier);
}

void MDF_SectorPortal_Apply(MDF_tdst_Modifier* modifier, void*)
{
    auto* s = static_cast<MDF_tdst_SectorPortal*>(modifier->p_Data);
    // A registered flag that came with the data also ends it here, with nothing declared.
    if (!s || (s->ul_Flags & MDF_C_SectorPortal_Registered))
        return;
    if (s->ul_Mode == MDF_C_SectorPortal_Sector)
        SECT_AddSector(s->ul_SectorA, modifier->pst_Owner);
    else if (s->ul_Mode == MDF_C_SectorPortal_Portal)
        SECT_AddPortal(s->ul_SectorA, s->ul_SectorB, modifier->pst_Owner);
    // A mode that is neither sector nor portal gets both flags too, so it is tried once and
    // Destroy finds nothing to remove for it.
    s->ul_Flags |= MDF_C_SectorPortal_Registered | MDF_C_SectorPortal_Ours;
}

uint32_t MDF_SectorPortal_Load(MDF_tdst_Modifier* modifier, LOA_tdst_Cursor* cursor)
{
    auto* s = static_cast<MDF_tdst_SectorPortal*>(modifier->p_Data);
    const uint32_t present = LOA_Cursor_Long(cursor);
    if (cursor->b_Short)
        return 0;
    if (!present)
        return 4;
    // Read into a local record first, so that a short block leaves the modifier's data as it was.
    MDF_tdst_SectorPortal r{};
    r.ul_Mode = LOA_Cursor_Long(cursor);
    r.ul_SectorA = LOA_Cursor_Long(cursor);
    r.ul_SectorB = LOA_Cursor_Long(cursor);
    r.ul_Flags = LOA_Cursor_Long(cursor) & ~MDF_C_SectorPortal_Ours;
    if (cursor->b_Short)
        return 0;
    *s = r;
    // Five words of four bytes, the presence word included: 5 * 4 = 20. An absent block is that
    // first word alone, hence the 4 above.
    return 20;
}
