/*
 * Makes the world's SornMan visible: it writes a box, a one-colour texture and a material under
 * three consecutive keys, then points the object's visual at the box and the material, which
 * itself names the texture. The object must already be in the world, or nothing is written. The
 * file count is worked out from the scripts alone, so it has to change with the files written.
 */
#include "TrainingSornMan.h"

#include "GaoWriter.h"
#include "GeometryWriter.h"
#include "TextureWriter.h"
#include "SampleGraphicsParts.h"

namespace fix
{
namespace
{
constexpr uint32_t kSornManFiles = 0x0E01E010;
constexpr uint32_t kSornManHalfGrey = 4;
constexpr float kSornManHalf = 0.3f;
constexpr float kSornManHeight = 1.7f;
} // namespace

void AddTrainingSornMan(BigFileWriter& writer, UniverseWorld& world)
{
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key != kTrainingSornMan)
            continue;
        const uint32_t geometry = kSornManFiles, texture = kSornManFiles + 1, material = kSornManFiles + 2;
        writer.AddFile(geometry, GraphicObject(1, kSampleGeometryVersion,
                                               GeometryData(BoxShape(kSornManHalf, 0.0f, kSornManHeight),
                                                            kSampleGeometryVersion)));
        Bytes pixels;
        // Sixteen pixels fill the 4 x 4 image; TGA stores blue first, so 70 10 A0 goes in as A0 10
        // 70.
        for (int i = 0; i < 16; i++)
            pixels.insert(pixels.end(),
                          {kTrainingSornManColour[2], kTrainingSornManColour[1], kTrainingSornManColour[0]});
        writer.AddFile(texture, TgaTexture(4, 4, 24, pixels));
        writer.AddFile(material, TexturedMaterial(texture, 0xFFFFFFFFu, kSornManHalfGrey));
        o.Object.IdentityFlags |= kGaoIdVisual;
        o.Object.Visual.GraphicObjectKey = geometry;
        o.Object.Visual.MaterialKey = material;
        o.Object.Visual.DrawMask = kSampleDrawMask;
        // The drawn box's own extents, with the origin at the feet.
        o.Object.BoxMin = {-kSornManHalf, -kSornManHalf, 0.0f};
        o.Object.BoxMax = {kSornManHalf, kSornManHalf, kSornManHeight};
    }
}

size_t TrainingSornManFileCount(const std::vector<TrainingScript>& scripts)
{
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingSornMan && s.Volume)
            return 3;
    return 0;
}
} // namespace fix
