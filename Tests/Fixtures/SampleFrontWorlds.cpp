/*
 * Turns one FrontWorld description into bigfile files plus a world and a world list for the
 * universe. One key counter starts at KeyBase and is passed by reference through the helpers, so
 * each file written takes the next free key and the order of the calls decides who gets which. The
 * world is filled in completely, its text key last, and only then copied into the universe with
 * its list.
 */
#include "SampleFrontWorlds.h"

#include "GaoWriter.h"
#include "SampleGraphicsParts.h"
#include "ScriptWriter.h"
#include "TextWriter.h"
#include "TextureWriter.h"


namespace fix
{
namespace
{
constexpr uint32_t kTextLetters = 4096;
constexpr uint32_t kLetterColourSource = 3;
constexpr uint32_t kLetterBlendAlpha = 1u << 16;
constexpr uint8_t kTgaKind = 1;
constexpr uint16_t kFontTexture = 0x40;

// The letters' material: a plain white font texture whose glyphs all take
// the whole of it, tinted by the letters' own colours (the sample has no
// typeface for script texts, so each letter shows as a block of its colour).
uint32_t AddLetterMaterial(BigFileWriter& writer, uint32_t& next)
{
    // The three keys are taken before any file is written, because the texture's header names the
    // glyphs and the material names the texture.
    const uint32_t texture = next++, glyphs = next++, material = next++;
    std::vector<Glyph> all;
    // Codes 33 to 126 are the visible ASCII characters, 94 glyphs; the space gets none.
    for (uint32_t code = 33; code < 127; code++)
        all.push_back({code, 0.0f, 0.0f, 1.0f, 1.0f});
    writer.AddFile(glyphs, FontDesc(all));
    TexHeader header;
    header.kind = kTgaKind;
    header.flags = kFontTexture;
    header.extra = glyphs;
    writer.AddFile(texture, TextureResource(TgaImage(8, 8, 32, Bytes(8 * 8 * 4, 0xFF), false), header));
    writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kLetterColourSource, kLetterBlendAlpha));
    return material;
}

// A small box far below the shared level, with a text object of its own.
UniverseObject TextOwner(BigFileWriter& writer, uint32_t key, uint32_t material, uint32_t& next)
{
    const uint32_t text = next++;
    writer.AddFile(text, WriteTextObject(kTextLetters));
    UniverseObject o{key, {}};
    o.Object.IdentityFlags = kGaoIdBaseBlocks | kGaoIdVisual;
    o.Object.ObjectMatrix = Matrix::Translated(0.0f, 20.0f, -30.0f);
    o.Object.BoxMin = {-0.1f, -0.1f, -0.1f};
    o.Object.BoxMax = {0.1f, 0.1f, 0.1f};
    o.Object.Visual.GraphicObjectKey = text;
    o.Object.Visual.MaterialKey = material;
    // Without the draw mask's geometry bit the letters' quads are built
    // but never drawn.
    o.Object.Visual.DrawMask = kSampleDrawMask;
    return o;
}

void AddTexts(BigFileWriter& writer, const FrontWorld& front, UniverseWorld& world, uint32_t& next)
{
    // Without banks no key is used up and the world's TextKey keeps its default.
    if (front.TextBanks.empty())
        return;
    std::vector<TextListRecord> list;
    for (const auto& [bank, texts] : front.TextBanks)
    {
        list.push_back({bank, ".txg"});
        // A bank takes its own key and the two after it, so the keys of two banks must lie at
        // least three apart and clear of the range counted from KeyBase.
        writer.AddFile(bank, WriteTextGroup({{bank + 1, bank + 2}}));
        std::vector<uint32_t> offsets;
        // This call fills the offsets that the entries file needs, so it has to come first.
        const std::vector<uint8_t> data = WriteTextData(texts, &offsets);
        writer.AddFile(bank + 1, WriteTextEntries(offsets));
        writer.AddFile(bank + 2, data);
    }
    const uint32_t key = next++;
    writer.AddFile(key, WriteTextList(list));
    world.World.TextKey = key;
}
} // namespace

void AddFrontWorld(BigFileWriter& writer, UniverseFiles& universe, const FrontWorld& front)
{
    UniverseWorld world;
    world.Key = front.WorldKey;
    world.World.Name = front.Name;
    world.World.BackgroundColour = front.BackgroundColour;
    uint32_t next = front.KeyBase;
    world.World.ObjectListKey = next++;
    // Written even when LetterMaterial replaces it, so the keys that follow are the same either
    // way: the object list at KeyBase, these three files, then the first text object at KeyBase +
    // 4.
    const uint32_t blocks = AddLetterMaterial(writer, next);
    const uint32_t material = front.LetterMaterial ? front.LetterMaterial : blocks;
    for (const FrontPlainObject& plain : front.Plain)
        world.Objects.push_back(TextOwner(writer, plain.Key, material, next));
    for (const TrainingScript& script : front.Scripts)
    {
        UniverseObject o = TextOwner(writer, script.ObjectKey, material, next);
        o.Object.StatusFlags = script.StatusFlags;
        const uint32_t model = next++, vars = next++, instance = next++;
        std::vector<ModelRecord> records = {{vars, ".ova"}};
        // The functions are named by key only, in the order given and after the variables; their
        // files are not written here.
        for (uint32_t f : script.FunctionKeys)
            records.push_back({f, ".ofc"});
        writer.AddFile(model, WriteModel(records));
        writer.AddFile(vars, WriteVars(script.Vars));
        writer.AddFile(instance, WriteInstance(model, kNoKey));
        // Added to the flags TextOwner set, so the object keeps its visual and its texts.
        o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdScript;
        o.Object.Extended.ScriptInstanceKey = instance;
        world.Objects.push_back(o);
    }
    AddTexts(writer, front, world, next);
    universe.LaterWorlds.push_back(world);
    std::vector<WolEntry> entries;
    for (const uint32_t shared : front.SharedWorlds)
        entries.push_back(WolEntry::World(shared));
    entries.push_back(WolEntry::World(front.WorldKey));
    universe.LaterLists.push_back({front.ListKey, entries});
    universe.IndexedLaterLists.push_back(front.ListKey);
}
} // namespace fix
