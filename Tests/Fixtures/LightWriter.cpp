// Light resources of every version, with the editor-only words present.
#include "LightWriter.h"

#include "ByteWriter.h"

namespace fix
{
Bytes LightData(const Light& l, uint32_t version, bool byteSwap)
{
    ByteWriter w(byteSwap);
    w.U32(l.flags);
    w.U32(l.colour);
    // The zero words are version bound: this one starts at version 5, while the one after the
    // factors stops before version 6. Version 5 therefore holds both and takes 36 bytes up to
    // there, against 32 for version 6.
    if (version >= 5)
        w.U32(0);
    w.F32(l.nearDistance);
    w.F32(l.farDistance);
    w.F32(l.factors[0]);
    w.F32(l.factors[1]);
    if (version >= 1)
        w.F32(l.factors[2]);
    if (version < 6)
        w.U32(0);
    // The low four bits of the flags hold the kind; for other kinds the data ends here, even at
    // version 9.
    if ((l.flags & 0x0Fu) != 3)
        return w.TakeBuffer();
    if (version >= 8)
    {
        // A negative count means the list's own size. An override changes just this word, as the
        // loop still writes the objects held.
        w.U32(static_cast<uint32_t>(l.objectCount >= 0 ? l.objectCount : static_cast<int64_t>(l.objects.size())));
        for (const LightListObject& o : l.objects)
        {
            w.U32(o.key);
            for (float f : o.v)
                w.F32(f);
            w.U32(0);
        }
    }
    if (version >= 9)
    {
        w.U32(static_cast<uint32_t>(l.matrixCount >= 0 ? l.matrixCount : static_cast<int64_t>(l.matrices.size())));
        for (const LightListMatrix& m : l.matrices)
        {
            for (float f : m.a)
                w.F32(f);
            for (float f : m.b)
                w.F32(f);
            for (float f : m.m)
                w.F32(f);
            w.U32(0); // matrix type
        }
    }
    return w.TakeBuffer();
}
} // namespace fix
