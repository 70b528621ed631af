// Random bytes as a menu package's tagged text: parsed, then every element
// walked level by level with its name and text pulled, as the package reader
// does.
#include "MNU_XmlReader.h"

#include <cstdint>
#include <string>

namespace
{
void Walk(MNU_CXmlReader& reader, int depth)
{
    while (reader.FindNext(nullptr))
    {
        (void)reader.GetTagName();
        (void)reader.GetText();
        if (depth < 64 && reader.Enter())
        {
            Walk(reader, depth + 1);
            reader.Leave();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MNU_CXmlReader reader;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!reader.Parse(text.c_str()))
    {
        // A failed parse leaves nothing to walk.
        if (reader.FindNext(nullptr) || reader.Enter())
            __builtin_trap();
        return 0;
    }
    Walk(reader, 0);
    if (reader.EnterTop(nullptr))
    {
        (void)reader.FindNext("Page");
        (void)reader.FindNext("Pa", true);
    }
    return 0;
}
