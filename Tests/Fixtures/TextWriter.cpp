/*
 * Each writer builds one text file in memory and hands back its bytes. AddLocalisedTexts chains
 * them under consecutive keys, in the direct form and without byte swap: list to group, group to
 * entries and data, with the entries' words being the offsets of the strings in the data.
 */
#include "TextWriter.h"

namespace fix
{
std::vector<uint8_t> WriteTextList(const std::vector<TextListRecord>& records, bool byteSwap)
{
    ByteWriter out(byteSwap);
    for (const TextListRecord& r : records)
    {
        out.U32(r.GroupKey);
        out.Bytes(r.Tag, 4);
    }
    return out.TakeBuffer();
}

// entriesLength is written once after the last record, and only for a stream; in the direct form
// the argument is ignored.
std::vector<uint8_t> WriteTextGroup(const std::vector<TextGroupRecord>& records, DataForm form, uint32_t entriesLength,
                                    bool byteSwap)
{
    ByteWriter out(byteSwap);
    for (const TextGroupRecord& r : records)
    {
        out.U32(r.EntriesKey);
        out.U32(0);
        out.U32(r.DataKey);
        out.U32(0);
    }
    if (form == DataForm::Stream)
        out.U32(entriesLength);
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteTextEntries(const std::vector<uint32_t>& words, DataForm form, bool byteSwap)
{
    ByteWriter out(byteSwap);
    for (const uint32_t w : words)
    {
        out.U32(w);
        WriteEditorZeros(out, form, 64);
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteTextData(const std::vector<std::string>& texts, std::vector<uint32_t>* offsets)
{
    ByteWriter out;
    for (const std::string& t : texts)
    {
        const size_t at = out.CString(t);
        // Offsets are appended without clearing the vector first; "Hi" then "Yes" gives 0 and 3,
        // as the closing zero counts.
        if (offsets)
            offsets->push_back(static_cast<uint32_t>(at));
    }
    return out.TakeBuffer();
}

std::vector<uint8_t> WriteTextObject(uint32_t letterCount, bool byteSwap)
{
    ByteWriter out(byteSwap);
    out.U32(10);
    out.U32(0);
    out.U32(letterCount);
    return out.TakeBuffer();
}

void AddLocalisedTexts(BigFileWriter& writer, const LocalisedTexts& texts)
{
    const uint32_t group = texts.ListKey + 1, entries = texts.ListKey + 2, data = texts.ListKey + 3;
    writer.AddFile(texts.ListKey, WriteTextList({{group, ".txg"}}));
    writer.AddFile(group, WriteTextGroup({{entries, data}}));
    std::vector<uint32_t> offsets;
    // The data is built before the entries because this call fills the offsets they store.
    const std::vector<uint8_t> bytes = WriteTextData(texts.English, &offsets);
    writer.AddFile(entries, WriteTextEntries(offsets));
    writer.AddFile(data, bytes);
}

uint32_t TextStreamKey(uint32_t textKey, uint32_t language)
{
    // The low 16 bits of the text key stay, its bits 24-27 move to 16-19, and the others are
    // dropped: key 0x12345678 in language 0 gives 0xFD125678.
    return 0xFD000000u | ((language + 1) << 20) | ((textKey >> 8) & 0xF0000u) | (textKey & 0xFFFFu);
}
} // namespace fix
