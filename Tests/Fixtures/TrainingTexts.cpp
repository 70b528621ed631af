#include "TrainingTexts.h"

#include "TextWriter.h"

namespace fix
{
void AddTrainingTexts(BigFileWriter& writer, WowFile& world)
{
    AddLocalisedTexts(writer, {kTrainingTexts, {"Training"}});
    world.TextKey = kTrainingTexts;
}
} // namespace fix
