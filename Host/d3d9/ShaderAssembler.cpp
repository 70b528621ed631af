// The assembler of vs_1_1 and ps.1.x texts: instructions, registers,
// swizzles, write masks and modifiers into the token stream; a text it
// rejects gives back its messages.
#include "Internal.h"
#include "ShaderTokens.h"
#include "d3dx9.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace d3d
{
// Turns the text of a vertex or pixel program into a vector of 32-bit tokens and hands it out in a
// buffer the caller receives. An Assembler reads the text line by line: the first non-empty line
// fixes the kind of program, and later ones are split into an instruction word and operands, whose
// checked registers are appended as tokens. Its methods share the token vector, the current line
// number and the error text, so version, instruction and operand tokens must be pushed in stream
// order. Failures are collected as messages, and the outer functions turn the result into a return
// code and buffers.
class Buffer final : public Counted<ID3DXBuffer>
{
  public:
    // Copies the bytes into the vector, so the source may be destroyed as soon as the constructor
    // returns. The assembler's token vector and error string are locals of the calling function
    // and depend on this.
    explicit Buffer(const void* data, size_t size) : m_bytes(static_cast<const uint8_t*>(data),
                                                            static_cast<const uint8_t*>(data) + size)
    {
    }
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

  private:
    std::vector<uint8_t> m_bytes;
};

// Gives back a newly allocated object that nothing here keeps hold of, so the caller owns it.
ID3DXBuffer* MakeBuffer(const void* data, size_t size)
{
    return new Buffer(data, size);
}

namespace
{
std::string Lower(std::string s)
{
    // The cast to unsigned char matters: std::tolower has undefined behaviour for negative values,
    // which a plain char can hold for bytes above 127.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Removes whitespace at both ends, including the carriage return left over from a CR LF line
// ending. A text of nothing but whitespace gives an empty string.
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Holds the state of one run. Run appends to tokens and errors without clearing them, so each
// program needs a fresh object.
struct Assembler
{
    // Set from the version line before any instruction is read. It selects the register limits,
    // the instruction table entries and the modifiers that are accepted.
    bool vertex = true;
    // One-based number of the source line being assembled; Error puts it into each message, so Run
    // must update it before calling Line.
    int line = 0;
    std::string errors;
    std::vector<uint32_t> tokens;

    void Error(const std::string& what)
    {
        errors += "memory(" + std::to_string(line) + "): error: " + what + "\n";
    }

    // Limits of the registers by type for this kind of program.
    bool Valid(uint32_t type, uint32_t number)
    {
        // Every case of this inner switch returns, the default included, so a vertex program never
        // reaches the pixel limits below.
        if (vertex)
            switch (type)
            {
            case RegTemp:
                return number < 12;
            case RegInput:
                return number < 16;
            case RegConst:
                return number < 192;
            // This one register type means the address register in a vertex program, where only a0
            // exists, and t0 to t3 in a pixel program.
            case RegAddrOrTexture:
                return number == 0;
            case RegRastOut:
                return number < 3;
            case RegAttrOut:
                return number < 2;
            case RegTexCrdOut:
                return number < 8;
            default:
                return false;
            }
        switch (type)
        {
        case RegTemp:
            return number < 2;
        case RegInput:
            return number < 2;
        case RegConst:
            return number < 8;
        case RegAddrOrTexture:
            return number < 4;
        default:
            return false;
        }
    }

    // "r0", "c12", "c[a0.x + 42]", "oPos", "oT0", "a0", "t1"; fills type, number and relative.
    bool Register(const std::string& text, uint32_t& type, uint32_t& number, bool& relative)
    {
        const std::string t = Lower(text);
        relative = false;
        // Reads the register number from the given position to the end of the name. It needs at
        // least one digit, nothing but digits and no more than four of them, so "r", "r1x" and
        // "c00001" are refused. The range for the register type is left to Valid.
        auto digits = [&](size_t from, uint32_t& out) {
            if (from >= t.size())
                return false;
            for (size_t i = from; i < t.size(); ++i)
                if (!std::isdigit(static_cast<unsigned char>(t[i])))
                    return false;
            out = static_cast<uint32_t>(std::strtoul(t.c_str() + from, nullptr, 10));
            return t.size() - from <= 4;
        };
        // These three outputs share one register type and differ only by number: oPos is 0, oFog 1
        // and oPts 2. They are refused in a pixel program by the returned flag.
        if (t == "opos" || t == "ofog" || t == "opts")
        {
            type = RegRastOut;
            number = t == "opos" ? 0 : t == "ofog" ? 1 : 2;
            return vertex;
        }
        if (t.rfind("od", 0) == 0 || t.rfind("ot", 0) == 0)
        {
            type = t[1] == 'd' ? RegAttrOut : RegTexCrdOut;
            return vertex && digits(2, number);
        }
        // The bracket form must end at its first closing bracket; a swizzle behind it has to be
        // cut off by the caller beforehand.
        if (t.size() >= 2 && t[0] == 'c' && t[1] == '[')
        {
            const size_t close = t.find(']');
            if (close == std::string::npos || close + 1 != t.size())
                return false;
            std::string inside = t.substr(2, close - 2);
            int offset = 0;
            size_t pos = 0;
            // Adds up the terms between the brackets, skipping spaces and plus signs. For "c[a0.x
            // + 42]" the first term sets relative and the second makes the offset 42; "c[3 + 4]"
            // is simply c7. A second a0.x, a minus sign or any other character is refused.
            while (pos < inside.size())
            {
                while (pos < inside.size() && (std::isspace(static_cast<unsigned char>(inside[pos])) || inside[pos] == '+'))
                    ++pos;
                if (pos >= inside.size())
                    break;
                if (inside.compare(pos, 4, "a0.x") == 0)
                {
                    if (!vertex || relative)
                        return false;
                    relative = true;
                    pos += 4;
                }
                else if (std::isdigit(static_cast<unsigned char>(inside[pos])))
                {
                    char* end = nullptr;
                    offset += static_cast<int>(std::strtol(inside.c_str() + pos, &end, 10));
                    pos = static_cast<size_t>(end - inside.c_str());
                }
                else
                    return false;
            }
            type = RegConst;
            // With relative addressing this is only the constant part of the index, so a later
            // Valid call checks that part and not the sum with a0.x.
            number = static_cast<uint32_t>(offset);
            return true;
        }
        const char kind = t.empty() ? '\0' : t[0];
        switch (kind)
        {
        case 'r':
            type = RegTemp;
            break;
        case 'v':
            type = RegInput;
            break;
        case 'c':
            type = RegConst;
            break;
        // The letter a names the address register in vertex programs and t names texture registers
        // in pixel programs. Both yield the same type, so each must be refused in the other kind
        // of program.
        case 'a':
            if (!vertex)
                return false;
            type = RegAddrOrTexture;
            break;
        case 't':
            if (vertex)
                return false;
            type = RegAddrOrTexture;
            break;
        default:
            return false;
        }
        return digits(1, number);
    }

    // ".xyz", ".rgb", ".a" as a write mask.
    bool Mask(const std::string& text, uint32_t& mask)
    {
        mask = 0;
        int last = -1;
        // Components must come in rising order without repeats, which last enforces: "xz" gives
        // bits 0 and 2, so 5, while "zx" and "xx" fail.
        for (char c : Lower(text))
        {
            const char* set = "xyzw";
            const char* alt = "rgba";
            const char* p = std::strchr(set, c);
            const char* q = std::strchr(alt, c);
            // strchr also finds the terminating zero of the set, so a zero character is excluded
            // explicitly; otherwise it would count as a fifth component.
            const int i = p != nullptr && c != '\0' ? static_cast<int>(p - set) : q != nullptr && c != '\0' ? static_cast<int>(q - alt) : -1;
            if (i < 0 || i <= last)
                return false;
            mask |= 1u << i;
            last = i;
        }
        return mask != 0;
    }

    // ".xxyy", ".w", ".a": four components, the last one repeated.
    bool Swizzle(const std::string& text, uint32_t& swizzle)
    {
        const std::string s = Lower(text);
        if (s.empty() || s.size() > 4)
            return false;
        int comp[4];
        for (size_t i = 0; i < 4; ++i)
        {
            // Past the end of a short swizzle the index stays on its last letter, so "w" reads as
            // wwww and "xy" as xyyy.
            const char c = s[std::min(i, s.size() - 1)];
            const char* p = std::strchr("xyzw", c);
            const char* q = std::strchr("rgba", c);
            if (c == '\0' || (p == nullptr && q == nullptr))
                return false;
            comp[i] = p != nullptr ? static_cast<int>(p - "xyzw") : static_cast<int>(q - "rgba");
        }
        // Packs two bits per component, the first one lowest. For "xy" the components 0, 1, 1, 1
        // give 0 + 4 + 16 + 64 = 0x54.
        swizzle = static_cast<uint32_t>(comp[0] | (comp[1] << 2) | (comp[2] << 4) | (comp[3] << 6));
        return true;
    }

    // Parses, checks and appends one destination token. The dcl flag lifts the ban on writing
    // input registers in a vertex program, since a declaration names one without writing to it.
    bool Destination(const std::string& operand, uint32_t modifiers, uint32_t shift, bool dcl)
    {
        std::string reg = operand, mask;
        const size_t dot = operand.find('.');
        if (dot != std::string::npos)
        {
            reg = operand.substr(0, dot);
            mask = operand.substr(dot + 1);
        }
        // With no mask given, all four components are written, hence the start value 0xF.
        uint32_t type = 0, number = 0, m = 0xF;
        bool relative = false;
        // The order of the tests matters: Register fills in type and number, and the later tests
        // read them. A relative destination is refused outright.
        if (!Register(Trim(reg), type, number, relative) || relative || !Valid(type, number) ||
            (vertex && !dcl && type == RegInput) || (vertex && type == RegConst))
        {
            Error("invalid destination register '" + operand + "'");
            return false;
        }
        if (!mask.empty() && !Mask(mask, m))
        {
            Error("invalid write mask '" + mask + "'");
            return false;
        }
        // The mask starts at bit 16 and the result shift at bit 24; modifiers arrive already in
        // position.
        tokens.push_back(MakeRegister(type, number) | (m << 16) | modifiers | (shift << 24));
        return true;
    }

    // Parses one source operand from the outside in: the prefix, then the modifier suffix, then
    // the swizzle and last the register name. Exactly one token is appended on success and none on
    // failure.
    bool Source(std::string operand)
    {
        operand = Trim(operand);
        uint32_t modifier = ModNone;
        bool negate = false;
        if (operand.rfind("1-", 0) == 0)
        {
            modifier = ModComp;
            operand = Trim(operand.substr(2));
        }
        else if (!operand.empty() && operand[0] == '-')
        {
            negate = true;
            operand = Trim(operand.substr(1));
        }
        std::string lower = Lower(operand);
        // Cuts the suffix from both the lowercase copy and the operand, so the two keep the same
        // length for the next test. It matches only if something is left in front: "-r0_bx2" has
        // already lost its minus, matches "_bx2" and leaves "r0" with ModSignNeg.
        auto suffix = [&](const char* s) {
            const size_t n = std::strlen(s);
            if (lower.size() > n && lower.compare(lower.size() - n, n, s) == 0)
            {
                lower.resize(lower.size() - n);
                operand.resize(operand.size() - n);
                return true;
            }
            return false;
        };
        if (suffix("_bx2"))
            modifier = negate ? ModSignNeg : ModSign;
        else if (suffix("_bias"))
            modifier = negate ? ModBiasNeg : ModBias;
        else if (suffix("_x2"))
            modifier = negate ? ModX2Neg : ModX2;
        else if (negate)
            modifier = ModNeg;
        if ((modifier == ModSign || modifier == ModBias || modifier == ModX2 || modifier == ModComp) && vertex)
        {
            Error("source modifier not allowed in a vertex program: '" + operand + "'");
            return false;
        }
        std::string reg = operand, swizzle;
        const size_t close = operand.find(']');
        // The search starts at the closing bracket if there is one. In "c[a0.x + 4].xyz" the dot
        // inside the brackets would otherwise be taken for the start of the swizzle, leaving
        // "c[a0" as the register.
        const size_t dot = operand.find('.', close == std::string::npos ? 0 : close);
        if (dot != std::string::npos)
        {
            reg = operand.substr(0, dot);
            swizzle = operand.substr(dot + 1);
        }
        // 0xE4 is the swizzle xyzw in the packing used by Swizzle: 0 + 4 + 32 + 192. It applies
        // when the operand has none.
        uint32_t type = 0, number = 0, sw = 0xE4;
        bool relative = false;
        // Output registers pass Valid in a vertex program, so they are ruled out here by type:
        // they can be written but not read.
        if (!Register(Trim(reg), type, number, relative) || !Valid(type, number) || type == RegRastOut ||
            type == RegAttrOut || type == RegTexCrdOut)
        {
            Error("invalid source register '" + operand + "'");
            return false;
        }
        if (!swizzle.empty() && !Swizzle(swizzle, sw))
        {
            Error("invalid swizzle '" + swizzle + "'");
            return false;
        }
        tokens.push_back(MakeRegister(type, number) | (relative ? kRelative : 0) | (sw << 16) | (modifier << 24));
        return true;
    }

    // Splits operands at commas outside square brackets and trims each piece. An empty text gives
    // no operands, but a comma always promises another one: "r0," yields "r0" and an empty string,
    // which then counts as an operand.
    static std::vector<std::string> Split(const std::string& s)
    {
        std::vector<std::string> parts;
        std::string cur;
        int depth = 0;
        for (char c : s)
        {
            if (c == '[')
                ++depth;
            else if (c == ']')
                --depth;
            if (c == ',' && depth == 0)
            {
                parts.push_back(Trim(cur));
                cur.clear();
            }
            else
                cur += c;
        }
        if (!Trim(cur).empty() || !parts.empty())
            parts.push_back(Trim(cur));
        return parts;
    }

    // Appends the two tokens that follow a dcl opcode: first the usage, then the register.
    bool Declaration(const std::string& usageName, const std::string& operand)
    {
        // The position in this table is the usage code written to the token, so entries must keep
        // their order, and the loop bound below must match their number.
        static const char* const usages[] = {"position", "blendweight", "blendindices", "normal",  "psize",
                                             "texcoord", "tangent",     "binormal",     "tessfactor", "positiont",
                                             "color",    "fog",         "depth",        "sample"};
        std::string name = Lower(usageName);
        uint32_t index = 0;
        size_t digitsAt = name.size();
        // Walks back over trailing digits to separate the index from the name: "texcoord3" becomes
        // "texcoord" with index 3, and "normal" keeps index 0.
        while (digitsAt > 0 && std::isdigit(static_cast<unsigned char>(name[digitsAt - 1])))
            --digitsAt;
        if (digitsAt < name.size())
        {
            index = static_cast<uint32_t>(std::strtoul(name.c_str() + digitsAt, nullptr, 10));
            name.resize(digitsAt);
        }
        int usage = -1;
        for (int i = 0; i < 14; ++i)
            if (name == usages[i])
                usage = i;
        if (usage < 0 || index > 15)
        {
            Error("unknown declaration usage '" + usageName + "'");
            return false;
        }
        // The usage sits in the low bits and the index starts at bit 16, so texcoord3 stores 5 and
        // 3 << 16 beside kParam.
        tokens.push_back(kParam | static_cast<uint32_t>(usage) | (index << 16));
        uint32_t type = 0, number = 0;
        bool relative = false;
        // Destination would also accept a temporary register, so the register is parsed once here
        // to insist on an input register. The part from the dot on is left out because Register
        // takes no mask; the full operand goes to Destination.
        if (!Register(Trim(operand.substr(0, operand.find('.'))), type, number, relative) || type != RegInput ||
            !Valid(type, number))
        {
            Error("dcl needs an input register: '" + operand + "'");
            return false;
        }
        return Destination(operand, 0, 0, true);
    }

    // Assembles one instruction. Empty lines succeed without adding tokens. After a failure,
    // tokens already pushed stay in the vector, which does no harm because Run then reports
    // failure and the stream is not handed out.
    bool Line(std::string text)
    {
        text = Trim(text);
        if (text.empty())
            return true;
        bool coIssue = false;
        // A leading plus marks an instruction paired with the one before it; it becomes a flag in
        // the opcode token. The trim allows "+ mul" as well as "+mul".
        if (text[0] == '+')
        {
            coIssue = true;
            text = Trim(text.substr(1));
        }
        size_t space = 0;
        while (space < text.size() && !std::isspace(static_cast<unsigned char>(text[space])))
            ++space;
        const std::string word = Lower(text.substr(0, space));
        const std::vector<std::string> operands = Split(Trim(text.substr(space)));
        // The name and its modifiers: "mul_x2_sat", "dcl_texcoord0".
        std::vector<std::string> parts;
        size_t start = 0;
        // Runs one step past the end so the last piece is flushed too. There is thus always a
        // parts[0], even for an empty word.
        for (size_t i = 0; i <= word.size(); ++i)
            if (i == word.size() || word[i] == '_')
            {
                parts.push_back(word.substr(start, i - start));
                start = i + 1;
            }
        const OpInfo* op = nullptr;
        // The table ends at an entry with a null name. An entry counts only if it is marked for
        // the current kind of program, so a name known just to the other kind is reported as
        // unknown.
        for (const OpInfo* o = OpTable(); o->name != nullptr; ++o)
            if (parts[0] == o->name && (vertex ? o->vertex : o->pixel))
                op = o;
        if (op == nullptr)
        {
            Error("unknown instruction '" + word + "'");
            return false;
        }
        // Remembers where the opcode token lies, since its length field can be filled in only
        // after the operands have been appended. An index stays usable when the vector
        // reallocates; a pointer would not.
        const size_t instruction = tokens.size();
        tokens.push_back(op->opcode | (coIssue ? kCoIssue : 0));
        if (op->opcode == OpDcl)
        {
            if (parts.size() != 2 || operands.size() != 1)
            {
                Error("dcl needs a usage and one register");
                return false;
            }
            if (!Declaration(parts[1], operands[0]))
                return false;
        }
        else
        {
            uint32_t modifiers = 0, shift = 0;
            for (size_t i = 1; i < parts.size(); ++i)
            {
                if (parts[i] == "sat")
                    modifiers |= kSaturate;
                else if (parts[i] == "x2" && !vertex)
                    shift = 1;
                else if (parts[i] == "x4" && !vertex)
                    shift = 2;
                else if (parts[i] == "d2" && !vertex)
                    shift = 15;
                else
                {
                    Error("unknown instruction modifier '_" + parts[i] + "'");
                    return false;
                }
            }
            // The operand count must match exactly before operands are indexed below. For def the
            // four literal numbers are added to the counts in the table.
            const size_t expected = static_cast<size_t>(op->dests + op->sources) + (op->opcode == OpDef ? 4 : 0);
            if (operands.size() != expected)
            {
                Error("'" + word + "' takes " + std::to_string(expected) + " operands");
                return false;
            }
            if (op->dests == 1 && !Destination(operands[0], modifiers, shift, false))
                return false;
            // Reads the type back from the token Destination has just pushed, so nothing may be
            // appended between the two.
            const uint32_t destType = op->dests == 1 ? RegType(tokens.back()) : 0;
            // In a pixel program Destination lets constants and inputs through, because def has to
            // name a constant. Every other instruction is stopped here from writing to them.
            if (op->dests == 1 && op->opcode != OpDef && (destType == RegConst || (!vertex && destType == RegInput)))
            {
                Error("invalid destination register '" + operands[0] + "'");
                return false;
            }
            if (op->opcode == OpDef)
            {
                if (destType != RegConst)
                {
                    Error("def needs a constant register");
                    return false;
                }
                for (size_t i = 1; i < 5; ++i)
                {
                    char* end = nullptr;
                    const float f = std::strtof(operands[i].c_str(), &end);
                    // The whole operand must be consumed as a number: "0.5" passes, but "1.0f"
                    // stops at the f and is refused, as is an empty operand.
                    if (end == operands[i].c_str() || *end != '\0')
                    {
                        Error("def needs four numbers");
                        return false;
                    }
                    uint32_t bits;
                    // Stores the bit pattern of the float, not a converted integer: 1.0 becomes
                    // 0x3F800000. The copy avoids the aliasing trouble of a pointer cast.
                    std::memcpy(&bits, &f, 4);
                    tokens.push_back(bits);
                }
            }
            else if ((op->opcode == OpTex || op->opcode == OpTexcoord || op->opcode == OpTexkill) &&
                     destType != RegAddrOrTexture)
            {
                Error("'" + word + "' needs a texture register");
                return false;
            }
            for (int i = 0; i < op->sources; ++i)
                if (!Source(operands[static_cast<size_t>(op->dests + i)]))
                    return false;
        }
        // Writes the number of tokens after the opcode into bits 24 to 27. A mul with one
        // destination and two sources stores 3; def, with its register and four numbers, stores 5.
        tokens[instruction] |= static_cast<uint32_t>((tokens.size() - instruction - 1) & 0xF) << 24;
        return true;
    }

    // Returns true only if a version line was found and every line assembled. The tokens are meant
    // for use only in that case.
    bool Run(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        // Going one step past the end also takes in a last line without a newline.
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == '\n')
            {
                std::string l = text.substr(start, i - start);
                // Both kinds of comment end the line, and the earlier one wins. A failed find
                // gives npos, the largest value, so the minimum is npos only if neither is
                // present.
                const size_t comment = std::min(l.find(';'), l.find("//"));
                if (comment != std::string::npos)
                    l.resize(comment);
                // Lines that are empty or hold only a comment are kept as well, so the index still
                // gives the right line number for messages.
                lines.push_back(l);
                start = i + 1;
            }
        bool versionSeen = false, ok = true;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            line = static_cast<int>(i + 1);
            const std::string l = Lower(Trim(lines[i]));
            if (l.empty())
                continue;
            if (!versionSeen)
            {
                versionSeen = true;
                std::string v = l;
                // Dots become underscores, so "ps.1.1" and "ps_1_1" are recognised alike.
                for (char& c : v)
                    if (c == '.')
                        c = '_';
                if (v == "vs_1_0" || v == "vs_1_1")
                {
                    vertex = true;
                    // Both accepted vertex versions give the same 1.1 version token.
                    tokens.push_back(0xFFFE0101u);
                }
                else if (v == "ps_1_0" || v == "ps_1_1" || v == "ps_1_2" || v == "ps_1_3")
                {
                    vertex = false;
                    // The last character of the name is the minor version: "ps_1_3" gives
                    // 0xFFFF0103.
                    tokens.push_back(0xFFFF0100u | static_cast<uint32_t>(v[5] - '0'));
                }
                else
                {
                    Error("unknown or unsupported shader version '" + Trim(lines[i]) + "'");
                    return false;
                }
                continue;
            }
            // Line stands first so that it still runs after an earlier failure. With the operands
            // swapped, the short circuit would skip the remaining lines and only the first error
            // would be reported.
            ok = Line(lines[i]) && ok;
        }
        if (!versionSeen)
        {
            Error("no shader version");
            return false;
        }
        tokens.push_back(OpEnd);
        return ok;
    }
};
} // namespace
} // namespace d3d

HRESULT D3DXAssembleShader(LPCSTR pSrcData, UINT SrcDataLen, const D3DXMACRO*, ID3DXInclude*, DWORD,
                           LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    // Both outputs are cleared before any check, so the caller sees null in whichever of them this
    // call does not fill.
    if (ppShader != nullptr)
        *ppShader = nullptr;
    if (ppErrorMsgs != nullptr)
        *ppErrorMsgs = nullptr;
    if (pSrcData == nullptr || ppShader == nullptr)
        return D3DERR_INVALIDCALL;
    // The length may count a terminating zero; the text ends there.
    const std::string text(pSrcData, strnlen(pSrcData, SrcDataLen));
    d3d::Assembler a;
    if (!a.Run(text))
    {
        // The extra byte is the terminating zero, which lets the caller read the messages as a C
        // string. Without an output for messages, the return code alone reports the failure.
        if (ppErrorMsgs != nullptr)
            *ppErrorMsgs = d3d::MakeBuffer(a.errors.c_str(), a.errors.size() + 1);
        return D3DXERR_INVALIDDATA;
    }
    *ppShader = d3d::MakeBuffer(a.tokens.data(), a.tokens.size() * 4);
    return D3D_OK;
}

HRESULT D3DXAssembleShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, ID3DXInclude* pInclude, DWORD Flags,
                                    LPD3DXBUFFER* ppShader, LPD3DXBUFFER* ppErrorMsgs)
{
    if (pSrcFile == nullptr)
        return D3DERR_INVALIDCALL;
    FILE* f = std::fopen(pSrcFile, "rb");
    if (f == nullptr)
    {
        // This return comes before the call to D3DXAssembleShader, which otherwise clears the
        // outputs, so they are cleared here too.
        if (ppShader != nullptr)
            *ppShader = nullptr;
        if (ppErrorMsgs != nullptr)
            *ppErrorMsgs = nullptr;
        return D3DERR_NOTFOUND;
    }
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < (1u << 20))
        text.append(chunk, n);
    std::fclose(f);
    return D3DXAssembleShader(text.c_str(), static_cast<UINT>(text.size()), pDefines, pInclude, Flags, ppShader,
                              ppErrorMsgs);
}
