// Token streams of vs_1_x and ps.1.x programs checked and turned into GLSL
// statements (the frames around them are in FixedFunction.cpp).
#include "Internal.h"
#include "ShaderTokens.h"

#include <cstdio>
#include <cstring>

namespace d3d
{
namespace
{
// Run compares its position with this before each instruction and gives up with an error once it
// is reached.
constexpr size_t kMaxTokens = 1u << 16;

// Serves one program: the position, text and masks build up during Run and are not reset, so each
// translation needs a fresh object. The results are to be taken only when Run returns true.
struct Translator
{
    Translator(bool isVertex, const DWORD* program) : vertex(isVertex), tokens(program) {}
    bool vertex;
    const DWORD* tokens;
    // Starts past the version word, which the callers check first. After a successful Run it
    // stands just past the end token, so it is also the program's length in tokens.
    size_t pos = 1;
    std::string out, error;
    uint32_t defined = 0; // pixel constants given by def
    // Bit n is set once a tex instruction samples into t#n.
    uint32_t samplers = 0;
    ShaderInputs inputs;

    // Returns false so that a caller can record the reason and leave in one statement.
    bool Fail(const char* what)
    {
        error = what;
        return false;
    }

    // Gives the GLSL name and, for a vertex input that is read, also marks it in the input mask.
    // An input therefore counts as used even if no dcl names it. Numbers are expected to have
    // passed ValidRegister, which keeps the shifts below in range.
    std::string RegisterName(uint32_t token, bool source)
    {
        const uint32_t type = RegType(token), n = RegNumber(token);
        char name[64];
        switch (type)
        {
        case RegTemp:
            std::snprintf(name, sizeof name, "r%u", n);
            break;
        case RegInput:
            std::snprintf(name, sizeof name, "v%u", n);
            if (vertex && source)
                inputs.used |= 1u << n;
            break;
        case RegConst:
            // A pixel constant reads the local k# once a def has given it, otherwise the pc array.
            // A relative vertex constant adds the rounded a0.x and is clamped to the array: with
            // a0.x at 4 and number 10 it reads c[14], and a sum of 200 reads c[191].
            if (!vertex)
                std::snprintf(name, sizeof name, (defined & (1u << n)) != 0 ? "k%u" : "pc[%u]", n);
            else if ((token & kRelative) != 0)
                std::snprintf(name, sizeof name, "c[clamp(int(floor(a0.x + 0.5)) + %u, 0, 191)]", n);
            else
                std::snprintf(name, sizeof name, "c[%u]", n);
            break;
        case RegAddrOrTexture:
            std::snprintf(name, sizeof name, vertex ? "a0" : "t%u", n);
            break;
        case RegRastOut:
            std::snprintf(name, sizeof name, "%s", n == 0 ? "oPos" : n == 1 ? "oFog" : "oPts");
            break;
        case RegAttrOut:
            std::snprintf(name, sizeof name, "oD%u", n);
            break;
        default:
            std::snprintf(name, sizeof name, "oT%u", n);
            break;
        }
        return name;
    }

    // Guards the ranges that the names, bit masks and GLSL arrays rely on. With dest set, inputs
    // and constants are refused as they cannot be written; without it, the vertex output registers
    // are refused as they cannot be read.
    bool ValidRegister(uint32_t token, bool dest)
    {
        const uint32_t type = RegType(token), n = RegNumber(token);
        if (vertex)
            switch (type)
            {
            case RegTemp:
                return n < 12;
            case RegInput:
                return n < 16 && !dest;
            case RegConst:
                return n < 192 && !dest;
            case RegAddrOrTexture:
                return n == 0;
            case RegRastOut:
                return n < 3 && dest;
            case RegAttrOut:
                return n < 2 && dest;
            case RegTexCrdOut:
                return n < 8 && dest;
            default:
                return false;
            }
        // Pixel programs are limited to r0 to r1, v0 to v1, c0 to c7 and t0 to t3. The output
        // register types of vertex programs fall to the default and are refused.
        switch (type)
        {
        case RegTemp:
            return n < 2;
        case RegInput:
            return n < 2 && !dest;
        case RegConst:
            return n < 8 && !dest;
        case RegAddrOrTexture:
            return n < 4;
        default:
            return false;
        }
    }

    std::string Source(uint32_t token)
    {
        static const char comp[] = "xyzw";
        const uint32_t sw = (token >> 16) & 0xFF;
        std::string v = RegisterName(token, true);
        // Two bits per component, lowest for x, so 0xE4 (3, 2, 1, 0 from the top) is the identity
        // and needs no suffix. 0xFF would give .wwww and 0x00 .xxxx.
        if (sw != 0xE4)
        {
            v += '.';
            for (int i = 0; i < 4; ++i)
                v += comp[(sw >> (2 * i)) & 3];
        }
        // The modifier works on the swizzled value, and each form is parenthesised so that it
        // stays whole inside a larger expression. With ModSign 0.75 becomes 0.5, and with ModBias
        // it becomes 0.25.
        switch ((token >> 24) & 0xF)
        {
        case ModNeg:
            return "(-" + v + ")";
        case ModBias:
            return "(" + v + " - vec4(0.5))";
        case ModBiasNeg:
            return "(vec4(0.5) - " + v + ")";
        case ModSign:
            return "(2.0 * (" + v + " - vec4(0.5)))";
        case ModSignNeg:
            return "(-2.0 * (" + v + " - vec4(0.5)))";
        case ModComp:
            return "(vec4(1.0) - " + v + ")";
        case ModX2:
            return "(2.0 * " + v + ")";
        case ModX2Neg:
            return "(-2.0 * " + v + ")";
        default:
            return v;
        }
    }

    // The value of one instruction as a vec4 expression.
    bool Expression(uint32_t opcode, uint32_t dest, const std::vector<uint32_t>& src, std::string& e)
    {
        // Run has collected as many sources as the table row states, so the indices used in each
        // case below exist.
        std::vector<std::string> s;
        for (uint32_t t : src)
            s.push_back(Source(t));
        // Builds one dot product per row, taking the rows from consecutive registers after the
        // second source. A three-row form starting at c8 reads c8, c9 and c10 and puts 0.0 in w.
        // The text reaches e only if each row was accepted.
        auto matrix = [&](int rows, bool four) {
            const char* dot = four ? "dot(%s, %s)" : "dot((%s).xyz, (%s).xyz)";
            std::string r = "vec4(";
            for (int i = 0; i < 4; ++i)
            {
                if (i > 0)
                    r += ", ";
                if (i >= rows)
                {
                    r += "0.0";
                    continue;
                }
                // Only the number bits are replaced, so each row keeps the swizzle, modifier and
                // relative flag of the first.
                uint32_t row = src[1];
                row = (row & ~0x7FFu) | ((RegNumber(row) + static_cast<uint32_t>(i)) & 0x7FF);
                // ValidRegister saw only the first row. A four-row matrix at c190 would reach
                // c192, past the last constant, so it is refused here.
                if (RegType(row) == RegConst && RegNumber(row) >= 192)
                    return false;
                char buffer[512];
                std::snprintf(buffer, sizeof buffer, dot, s[0].c_str(), Source(row).c_str());
                r += buffer;
            }
            e = r + ")";
            return true;
        };
        switch (opcode)
        {
        case OpMov:
            // mov to a0 rounds to the nearest integer, as the address register holds one.
            e = (vertex && RegType(dest) == RegAddrOrTexture) ? "floor(" + s[0] + " + vec4(0.5))" : s[0];
            return true;
        case OpAdd:
            e = s[0] + " + " + s[1];
            return true;
        case OpSub:
            e = s[0] + " - " + s[1];
            return true;
        case OpMul:
            e = s[0] + " * " + s[1];
            return true;
        case OpMad:
            e = s[0] + " * " + s[1] + " + " + s[2];
            return true;
        // The scalar instructions read w of the swizzled source. A source swizzled to .xxxx
        // therefore supplies its x, as all four components are then alike.
        case OpRcp:
            e = "vec4(Rcp((" + s[0] + ").w))";
            return true;
        case OpRsq:
            e = "vec4(Rsq((" + s[0] + ").w))";
            return true;
        case OpDp3:
            e = "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))";
            return true;
        case OpDp4:
            e = "vec4(dot(" + s[0] + ", " + s[1] + "))";
            return true;
        case OpMin:
            e = "min(" + s[0] + ", " + s[1] + ")";
            return true;
        case OpMax:
            e = "max(" + s[0] + ", " + s[1] + ")";
            return true;
        // GLSL turns the boolean vector into 1.0 for true and 0.0 for false, one result per
        // component.
        case OpSlt:
            e = "vec4(lessThan(" + s[0] + ", " + s[1] + "))";
            return true;
        case OpSge:
            e = "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))";
            return true;
        case OpExp:
            e = "vec4(exp2((" + s[0] + ").w))";
            return true;
        // Expp is not wrapped in a vec4 constructor, unlike exp2 above, so the GLSL function must
        // itself return a vec4; the same holds for Lit.
        case OpExpp:
            e = "Expp((" + s[0] + ").w)";
            return true;
        case OpLog:
        case OpLogp:
            e = "vec4(Log((" + s[0] + ").w))";
            return true;
        case OpLit:
            e = "Lit(" + s[0] + ")";
            return true;
        case OpDst:
            e = "vec4(1.0, (" + s[0] + ").y * (" + s[1] + ").y, (" + s[0] + ").z, (" + s[1] + ").w)";
            return true;
        // GLSL's mix takes the weight last, so the order of the sources is reversed. A weight of
        // 0.25 between 8 (second source) and 4 (third) gives 5.
        case OpLrp:
            e = "mix(" + s[2] + ", " + s[1] + ", " + s[0] + ")";
            return true;
        case OpFrc:
            e = "fract(" + s[0] + ")";
            return true;
        case OpM4x4:
            return matrix(4, true);
        case OpM4x3:
            return matrix(3, true);
        case OpM3x4:
            return matrix(4, false);
        case OpM3x3:
            return matrix(3, false);
        case OpM3x2:
            return matrix(2, false);
        // Chosen per component, with weights that are exactly 0 or 1. A first source above 0.5
        // picks the second source, and exactly 0.5 picks the third.
        case OpCnd:
            e = "mix(" + s[2] + ", " + s[1] + ", vec4(greaterThan(" + s[0] + ", vec4(0.5))))";
            return true;
        // Zero counts as passing here: a first source of 0 or more picks the second source, and a
        // negative one the third.
        case OpCmp:
            e = "mix(" + s[2] + ", " + s[1] + ", vec4(greaterThanEqual(" + s[0] + ", vec4(0.0))))";
            return true;
        default:
            return false;
        }
    }

    std::string Store(uint32_t dest, const std::string& value)
    {
        static const char comp[] = "xyzw";
        // Bit 0 stands for x and bit 3 for w. A mask of 5 gives the components xz on both sides of
        // the assignment, so each component of the value lands in its own place.
        const uint32_t mask = (dest >> 16) & 0xF;
        std::string v = value;
        const uint32_t shift = (dest >> 24) & 0xF;
        if (shift == 1)
            v = "(2.0 * " + v + ")";
        else if (shift == 2)
            v = "(4.0 * " + v + ")";
        else if (shift == 3)
            v = "(8.0 * " + v + ")";
        else if (shift == 15)
            v = "(0.5 * " + v + ")";
        else if (shift == 14)
            v = "(0.25 * " + v + ")";
        if ((dest & kSaturate) != 0)
            v = "clamp(" + v + ", 0.0, 1.0)";
        const std::string name = RegisterName(dest, false);
        if (mask == 0xF)
            return "    " + name + " = " + v + ";\n";
        std::string m;
        for (int i = 0; i < 4; ++i)
            if ((mask & (1u << i)) != 0)
                m += comp[i];
        // The value may be a bare sum, so it is parenthesised before the component selection,
        // which would otherwise bind to its last operand alone.
        return "    " + name + "." + m + " = (" + v + ")." + m + ";\n";
    }

    // Walks the stream once, turning each instruction into an expression that waits in the group
    // until flush writes it out. On failure the error is set and the text gathered so far is
    // unfinished.
    bool Run()
    {
        struct Pending
        {
            uint32_t dest;
            std::string value;
        };
        std::vector<Pending> group; // co-issued instructions read before they write
        auto flush = [&] {
            if (group.size() == 1)
                out += Store(group[0].dest, group[0].value);
            else if (!group.empty())
            {
                // Each value goes into its own temporary before the first store, so a pair that
                // swaps data between r0 and r1 reads the old contents of both. The braces let a
                // later group use the names co0 and co1 again.
                out += "    {\n";
                for (size_t i = 0; i < group.size(); ++i)
                    out += "    vec4 co" + std::to_string(i) + " = " + group[i].value + ";\n";
                for (size_t i = 0; i < group.size(); ++i)
                    out += Store(group[i].dest, "co" + std::to_string(i));
                out += "    }\n";
            }
            group.clear();
        };
        while (true)
        {
            if (pos >= kMaxTokens)
                return Fail("no end token");
            const uint32_t token = tokens[pos++];
            const uint32_t opcode = token & 0xFFFF;
            if (opcode == OpEnd)
                break;
            if (opcode == OpComment)
            {
                // The comment's length in tokens is in bits 16 to 30: 0x0003FFFE skips three
                // tokens.
                pos += (token >> 16) & 0x7FFF;
                continue;
            }
            const OpInfo* op = FindOp(opcode);
            // The null test comes first because the table row is read right after it.
            if (op == nullptr || !(vertex ? op->vertex : op->pixel))
                return Fail("unknown instruction");
            // An instruction without the co-issue bit ends the group before it. A nop does so too,
            // as the flush comes ahead of the nop test.
            if ((token & kCoIssue) == 0)
                flush();
            if (opcode == OpNop)
                continue;
            if (opcode == OpDcl)
            {
                // Usage is in the low five bits and its index in bits 16 to 19, so 0x80010005
                // declares usage 5, index 1. The register is marked used even if no later
                // instruction reads it, and no GLSL is written.
                const uint32_t usage = tokens[pos++];
                const uint32_t reg = tokens[pos++];
                if ((usage & kParam) == 0 || RegType(reg) != RegInput || RegNumber(reg) >= 16)
                    return Fail("bad declaration");
                inputs.usage[RegNumber(reg)] = static_cast<int>(usage & 0x1F);
                inputs.usageIndex[RegNumber(reg)] = static_cast<int>((usage >> 16) & 0xF);
                inputs.used |= 1u << RegNumber(reg);
                continue;
            }
            const uint32_t dest = tokens[pos++];
            // A def names a constant as its target, which ValidRegister refuses as a destination,
            // so def is checked by the rule for sources.
            if ((dest & kParam) == 0 || !ValidRegister(dest, opcode != OpDef))
                return Fail("bad destination register");
            if (opcode == OpDef)
            {
                float f[4];
                // The four tokens after def are raw float bits, not register tokens, so they are
                // copied without a kParam test.
                std::memcpy(f, tokens + pos, 16);
                pos += 4;
                // From here on RegisterName answers k# for this constant; an instruction
                // translated earlier has already been given the pc form.
                defined |= 1u << RegNumber(dest);
                char line[256];
                // Nine significant digits are enough to bring back the same float.
                std::snprintf(line, sizeof line, "    vec4 k%u = vec4(%.9g, %.9g, %.9g, %.9g);\n", RegNumber(dest),
                              static_cast<double>(f[0]), static_cast<double>(f[1]), static_cast<double>(f[2]),
                              static_cast<double>(f[3]));
                // Put ahead of the text so far, so the declaration stands before the statements
                // that use it.
                out = line + out;
                continue;
            }
            if (opcode == OpTex || opcode == OpTexcoord || opcode == OpTexkill)
            {
                const uint32_t n = RegNumber(dest);
                if (RegType(dest) != RegAddrOrTexture)
                    return Fail("texture instruction without a texture register");
                // These instructions write their line directly, so waiting stores must come out
                // first to keep program order, even when the co-issue bit is set.
                flush();
                char line[160];
                if (opcode == OpTex)
                {
                    samplers |= 1u << n;
                    std::snprintf(line, sizeof line, "    t%u = Tex%u();\n", n, n);
                }
                else if (opcode == OpTexcoord)
                    std::snprintf(line, sizeof line, "    t%u = vec4(clamp(v_tex%u.xyz, 0.0, 1.0), 1.0);\n", n, n);
                else
                    std::snprintf(line, sizeof line, "    if (any(lessThan(v_tex%u.xyz, vec3(0.0))))\n        discard;\n", n);
                out += line;
                continue;
            }
            std::vector<uint32_t> src;
            for (int i = 0; i < op->sources; ++i)
            {
                const uint32_t s = tokens[pos++];
                // Output registers are refused here, which keeps a vertex program from reading
                // back oPos or oD0.
                if ((s & kParam) == 0 || !ValidRegister(s, false))
                    return Fail("bad source register");
                src.push_back(s);
            }
            std::string value;
            if (!Expression(opcode, dest, src, value))
                return Fail("bad instruction");
            // The matrix forms write only the components they compute.
            uint32_t writes = dest;
            // The unused rows hold 0.0 placeholders. A full mask of 0xF becomes 0x7 for three rows
            // and 0x3 for two, so those zeros do not overwrite the register.
            if (opcode == OpM4x3 || opcode == OpM3x3)
                writes &= ~(0x8u << 16);
            else if (opcode == OpM3x2)
                writes &= ~(0xCu << 16);
            group.push_back({writes, value});
        }
        // The end token leaves the loop before the flush at its top, so the last group is still
        // waiting.
        flush();
        return true;
    }
};

} // namespace

bool TranslateVertexShader(const DWORD* tokens, VertexShader& vs, std::string& error)
{
    // The high word marks a vertex program and the low word is major and minor version: 0xFFFE0101
    // passes and 0xFFFE0200 is refused.
    if ((tokens[0] & 0xFFFF0000u) != 0xFFFE0000u || (tokens[0] & 0xFFFF) > 0x0101)
    {
        error = "not a vs_1_x program";
        return false;
    }
    Translator t(true, tokens);
    if (!t.Run())
    {
        error = t.error;
        return false;
    }
    // The copy runs from the version word through the end token. It is made only after success, so
    // a refused program leaves vs as it was.
    vs.m_tokens.assign(tokens, tokens + t.pos);
    vs.m_glsl = t.out;
    vs.m_inputs = t.inputs;
    return true;
}

bool TranslatePixelShader(const DWORD* tokens, PixelShader& ps, std::string& error)
{
    // Versions 0x0100 to 0x0103 pass. 0xFFFF0104 is refused.
    if ((tokens[0] & 0xFFFF0000u) != 0xFFFF0000u || (tokens[0] & 0xFFFF) > 0x0103 || (tokens[0] & 0xFFFF) < 0x0100)
    {
        error = "not a ps.1.x program";
        return false;
    }
    Translator t(false, tokens);
    if (!t.Run())
    {
        error = t.error;
        return false;
    }
    ps.m_tokens.assign(tokens, tokens + t.pos);
    ps.m_glsl = t.out;
    ps.m_samplers = t.samplers;
    return true;
}
} // namespace d3d
