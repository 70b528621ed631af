// Writers of script files: models, variables (".ova", read by key with names
// and editor records, or out of a stream with name hashes), functions
// (".ofc"), translation tables (".ttt", text) and instances. Every word
// honours the byte-swap switch.
#pragma once

#include "DataForm.h"
#include "ScriptNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fix
{
struct ModelRecord
{
    uint32_t Key = 0;      // 0: the record is skipped
    std::string Extension; // ".ova", ".ofc", ".ttt" or anything else
};
std::vector<uint8_t> WriteModel(const std::vector<ModelRecord>& records, bool byteSwap = false);

struct VarFile
{
    std::string Name;   // up to 30 bytes
    int32_t Offset = 0; // in the buffers
    uint16_t Type = 33; // a type id
    uint16_t Flags = 0;
    std::vector<uint32_t> Dims; // dimension words; none for a plain variable
    uint32_t Elements = 1;
    // The values as 32-bit words: one per word of the elements (a vector
    // three, a message thirteen, a text reference or 64-bit value two).
    std::vector<uint32_t> Words;
    std::string Comment; // editor record only
};

struct VarsFile
{
    uint32_t Header = 0;
    std::vector<VarFile> Vars;
    // 0: the sum of what the variables take.
    uint32_t BufferSize = 0;
    uint32_t TrackKeys[5] = {0, 0, 0, 0, 0};
    bool WithCallbacks = false;
    std::vector<uint32_t> CallbackKeys;
};

// The count word of a variable: its elements and, when it has dimension
// words, their number in the top two bits.
uint32_t VarCountWord(const VarFile& var);
// The CRC-32 of the 30-byte name field (from 0xFFFFFFFF, no final inversion).
uint32_t VarNameHash(const std::string& name);
std::vector<uint8_t> WriteVars(const VarsFile& vars, DataForm form = DataForm::Direct, bool byteSwap = false);

struct FunctionFile
{
    uint32_t LocalFrameSize = 0;
    std::vector<NodeFile> Nodes;
    std::vector<uint8_t> LocalData;
    uint32_t SecondBlockRecords = 0; // skipped by the reader
    bool WithTrailer = false;        // a skipped block of 40-byte records
};
std::vector<uint8_t> WriteFunction(const FunctionFile& function, DataForm form = DataForm::Direct,
                                   bool byteSwap = false);

struct DynFunctionText
{
    uint32_t Id = 0;
    uint32_t Model = 0;
    uint32_t File = 0;
    uint32_t ReturnType = 0;
    std::vector<uint32_t> ParamTypes;
};
// "Version #1" and the records, each as its lines.
std::string WriteTranslationTable(const std::vector<DynFunctionText>& functions);

std::vector<uint8_t> WriteInstance(uint32_t modelKey, uint32_t varsKey, bool byteSwap = false);
} // namespace fix
