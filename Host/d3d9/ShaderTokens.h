// Private: the token layout of vs_1_x and ps.1.x programs, shared by the
// assembler and the translation to GLSL.
#pragma once

#include <cstdint>

namespace d3d
{
enum Opcode : uint32_t
{
    // The values sit in the low 16 bits of an instruction token, where FindOp matches them.
    // OpComment and OpEnd have no row in OpTable, so a reader of the stream must handle both
    // before it looks an opcode up.
    OpNop = 0,
    OpMov = 1,
    OpAdd = 2,
    OpSub = 3,
    OpMad = 4,
    OpMul = 5,
    OpRcp = 6,
    OpRsq = 7,
    OpDp3 = 8,
    OpDp4 = 9,
    OpMin = 10,
    OpMax = 11,
    OpSlt = 12,
    OpSge = 13,
    OpExp = 14,
    OpLog = 15,
    OpLit = 16,
    OpDst = 17,
    OpLrp = 18,
    OpFrc = 19,
    OpM4x4 = 20,
    OpM4x3 = 21,
    OpM3x4 = 22,
    OpM3x3 = 23,
    OpM3x2 = 24,
    OpDcl = 31,
    OpTexcoord = 64,
    OpTexkill = 65,
    OpTex = 66,
    OpExpp = 78,
    OpLogp = 79,
    OpCnd = 80,
    OpDef = 81,
    OpCmp = 88,
    OpComment = 0xFFFE,
    OpEnd = 0xFFFF
};

enum RegisterType : uint32_t
{
    RegTemp = 0,
    RegInput = 1,
    RegConst = 2,
    RegAddrOrTexture = 3, // a0 in vertex programs, t# in pixel programs
    RegRastOut = 4,       // oPos, oFog, oPts
    RegAttrOut = 5,       // oD#
    RegTexCrdOut = 6      // oT#
};

// A source token carries one of these in bits 24 to 27, and the translator wraps the matching
// arithmetic around the register after its swizzle.
enum SourceModifier : uint32_t
{
    ModNone = 0,
    ModNeg = 1,
    ModBias = 2,
    ModBiasNeg = 3,
    ModSign = 4, // _bx2
    ModSignNeg = 5,
    ModComp = 6, // 1 - x
    ModX2 = 7,
    ModX2Neg = 8
};

// The co-issue bit belongs to an instruction token, the relative bit to a source register and the
// saturate bit to a destination.
constexpr uint32_t kCoIssue = 1u << 30;
constexpr uint32_t kParam = 1u << 31;
constexpr uint32_t kRelative = 1u << 13;
constexpr uint32_t kSaturate = 1u << 20;

inline uint32_t RegType(uint32_t token)
{
    // The type is split: its low three bits come from bits 28 to 30 and its upper two from bits 11
    // and 12. Token 0xA0000005 gives type 2, RegConst.
    return ((token >> 28) & 7) | ((token >> 8) & 0x18);
}

inline uint32_t RegNumber(uint32_t token)
{
    return token & 0x7FF;
}

inline uint32_t MakeRegister(uint32_t type, uint32_t number)
{
    // Undoes RegType and RegNumber: type 2 with number 5 gives 0xA0000005. Numbers above 0x7FF
    // lose their upper bits, and the swizzle, mask and modifier fields are left zero.
    return kParam | ((type & 7) << 28) | ((type & 0x18) << 8) | (number & 0x7FF);
}

struct OpInfo
{
    const char* name;
    uint32_t opcode;
    int dests;
    // Register operands after the destination. The rows for dcl and def hold 0 although more
    // tokens follow, as Run reads those itself.
    int sources;
    bool vertex, pixel;
};

// Every instruction the assembler knows, with its operands.
inline const OpInfo* OpTable()
{
    static const OpInfo table[] = {
        {"nop", OpNop, 0, 0, true, true},       {"mov", OpMov, 1, 1, true, true},
        {"add", OpAdd, 1, 2, true, true},       {"sub", OpSub, 1, 2, true, true},
        {"mad", OpMad, 1, 3, true, true},       {"mul", OpMul, 1, 2, true, true},
        {"rcp", OpRcp, 1, 1, true, false},      {"rsq", OpRsq, 1, 1, true, false},
        {"dp3", OpDp3, 1, 2, true, true},       {"dp4", OpDp4, 1, 2, true, true},
        {"min", OpMin, 1, 2, true, false},      {"max", OpMax, 1, 2, true, false},
        {"slt", OpSlt, 1, 2, true, false},      {"sge", OpSge, 1, 2, true, false},
        {"exp", OpExp, 1, 1, true, false},      {"log", OpLog, 1, 1, true, false},
        {"lit", OpLit, 1, 1, true, false},      {"dst", OpDst, 1, 2, true, false},
        {"lrp", OpLrp, 1, 3, false, true},      {"frc", OpFrc, 1, 1, true, false},
        {"m4x4", OpM4x4, 1, 2, true, false},    {"m4x3", OpM4x3, 1, 2, true, false},
        {"m3x4", OpM3x4, 1, 2, true, false},    {"m3x3", OpM3x3, 1, 2, true, false},
        {"m3x2", OpM3x2, 1, 2, true, false},    {"dcl", OpDcl, 1, 0, true, false},
        {"texcoord", OpTexcoord, 1, 0, false, true}, {"texkill", OpTexkill, 1, 0, false, true},
        {"tex", OpTex, 1, 0, false, true},      {"expp", OpExpp, 1, 1, true, false},
        {"logp", OpLogp, 1, 1, true, false},    {"cnd", OpCnd, 1, 3, false, true},
        {"def", OpDef, 1, 0, false, true},      {"cmp", OpCmp, 1, 3, false, true},
        {nullptr, 0, 0, 0, false, false}};
    return table;
}

inline const OpInfo* FindOp(uint32_t opcode)
{
    // The null name ends the table, so an opcode without a row yields null and callers must test
    // for it.
    for (const OpInfo* op = OpTable(); op->name != nullptr; ++op)
        if (op->opcode == opcode)
            return op;
    return nullptr;
}
} // namespace d3d
