// Link tables are read and used by a later issue; until then a table holds
// no links and only the record itself is freed.
#include "OBJgameobject.h"

#include "base/memory/Allocator.h"

void OBJ_FreeLinkTable(OBJ_tdst_LinkTable* table)
{
    nok::Free(table);
}
