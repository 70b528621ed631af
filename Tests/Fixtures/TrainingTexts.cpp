#include "TrainingTexts.h"

#include "TextWriter.h"

namespace fix
{
void AddTrainingTexts(BigFileWriter& writer, WowFile& world)
{
    AddLocalisedTexts(writer,
                      {kTrainingTexts,
                       {"Training", "Hints show here while you stand in their zone", "The save point keeps your way"}});
    world.TextKey = kTrainingTexts;
}
} // namespace fix
