// Writers of the localised text files: text lists, text groups, entries and
// text data, and the speed-mode text stream that holds them for one text key
// and language. Every word honours the byte-swap switch.
#pragma once

#include "BigFileWriter.h"
#include "BigStreamWriter.h"
#include "DataForm.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fix
{
struct TextListRecord
{
    uint32_t GroupKey = kNoKey;
    char Tag[5] = ".txg";
};
// 8 bytes a record: the group key and the tag as stored.
std::vector<uint8_t> WriteTextList(const std::vector<TextListRecord>& records, bool byteSwap = false);

struct TextGroupRecord
{
    uint32_t EntriesKey = kNoKey;
    uint32_t DataKey = kNoKey;
};
// One 16-byte record a language {entries key, 0, data key, 0}; a stream adds
// the length of the entries file as read by key.
std::vector<uint8_t> WriteTextGroup(const std::vector<TextGroupRecord>& records, DataForm form = DataForm::Direct,
                                    uint32_t entriesLength = 0, bool byteSwap = false);

// One record a text: its word, then a 64-character editor name (left out of
// a stream).
std::vector<uint8_t> WriteTextEntries(const std::vector<uint32_t>& words, DataForm form = DataForm::Direct,
                                      bool byteSwap = false);

// The texts back to back, each closed by 0; `offsets` receives where each
// starts (the words of an entries file).
std::vector<uint8_t> WriteTextData(const std::vector<std::string>& texts, std::vector<uint32_t>* offsets);

// The key of the stream holding the texts of a text key in a language.
uint32_t TextStreamKey(uint32_t textKey, uint32_t language);

// A text-object resource (graphic-object type 10): the 8-byte header, then
// the letter count.
std::vector<uint8_t> WriteTextObject(uint32_t letterCount, bool byteSwap = false);

// The files of one text list by key: the list names one group whose
// English record has the entries and data of the texts. The keys are the
// list's and the three that follow it.
struct LocalisedTexts
{
    uint32_t ListKey = kNoKey;
    std::vector<std::string> English;
};
void AddLocalisedTexts(BigFileWriter& writer, const LocalisedTexts& texts);
} // namespace fix
