// Random bytes as texts given to a text object: the escapes, letter counts
// and builds, edits and layout of its strings, and the numbers it formats.
// Layout of an input: a byte of string number, a byte of position, a byte of
// decimals, then the text (a 0 byte splits it into a second text).
#include "FuzzFatal.h"

#include "GOBJtypes.h"
#include "OBJgameobject.h"
#include "OBJstruct.h"
#include "TXOedit.h"
#include "TXOstruct.h"
#include "TXOvars.h"
#include "VISstruct.h"
#include "base/memory/Allocator.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static OBJ_tdst_GameObject* object = []
    {
        GOBJ_InitTypeTable();
        GOBJ_RegisterTypes();
        OBJ_tdst_GameObject* o = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
        TXO_tdst_TextObject* t = TXO_Create();
        t->ul_NbLetters = 96;
        t->dst_Letters = static_cast<TXO_tdst_Letter*>(Allocator::MallocOrThrow(nok::GetMainAllocator(), 96 * 16));
        OBJ_pst_GetVisual(o)->pst_Object = GOBJ_AddRef(&t->st_Header);
        return o;
    }();
    TXO_tdst_TextObject* t = TXO_GetTextObject(object);
    std::memset(t->dst_Letters.Get(), 0, 96 * sizeof(TXO_tdst_Letter));
    TXO_ClearStrings(t);
    const std::string all(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::string first = all.substr(0, all.find('\0'));
    const std::string second = all.size() > first.size() ? all.substr(first.size() + 1) : std::string();
    const int32_t n = data[0] % 4, position = static_cast<int8_t>(data[1]);
    TXO_SetTextVariable(data[2] & 7, second.c_str());
    TXO_CountLetters(first.c_str());
    TXO_SetString(object, n, first.c_str());
    TXO_InsertString(object, (n + 1) % 4, position, second.c_str());
    TXO_SetStringFloat(object, 3, static_cast<float>(position) * 1.5f, static_cast<int8_t>(data[2]));
    TXO_ShowWords(object, n, position % 4, 2);
    TXO_ShowLines(object, n, position % 3, 1);
    TXO_DeleteLetters(object, n, position, 3);
    TXO_LayoutString(t, n, 0, 0);
    char letters[128];
    TXO_GetLetters(object, n, 0, -1, letters);
    return 0;
}
