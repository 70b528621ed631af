// Writer of menu packages (".MGM"): 8-bit tagged text, one tag a line with
// two spaces of indent a level and CR LF line ends. Tags are written in the
// order given, which is the order the reader asks for them; texts have their
// '&', '<' and '>' written as entities.
#pragma once

#include <string>
#include <vector>

namespace fix
{
struct MgmTag
{
    std::string Name;
    std::string Text;             // for a leaf
    std::vector<MgmTag> Children; // for a container (written even when empty)
    bool Container = false;
};

MgmTag MgmLeaf(std::string name, std::string text);
MgmTag MgmNode(std::string name, std::vector<MgmTag> children);

std::string WriteMenuPackage(const MgmTag& top);

// Pieces of a package, with the tags in reading order.
// A keyframe of a positioned widget: IDX, INTERPOLATION, POSITION.
MgmTag MgmKeyframe(int frame, int x, int y, const std::string& interpolation = "None");
// A keyframe of a rectangle widget (TEXT adds its colours in front).
MgmTag MgmRectKeyframe(int frame, int x0, int x1, int y0, int y1, bool text = false);
MgmTag MgmLink(const std::string& tag, const std::string& package, const std::string& area);
MgmTag MgmNeighbors(const std::string& up = "", const std::string& down = "", const std::string& left = "",
                    const std::string& right = "");
// An element: NAME, KEYFRAMES, the widget's tags, then NEIGHBORS for the
// focusable types (given non-empty).
MgmTag MgmElement(const std::string& type, const std::string& name, std::vector<MgmTag> keyframes,
                  std::vector<MgmTag> widgetTags, std::vector<MgmTag> after = {});
// An area of any kind: NAME, FRAMERATE, CURRENTFRAME, CHILDREN, then `after`.
MgmTag MgmArea(const std::string& kind, const std::string& name, std::vector<MgmTag> elements,
               std::vector<MgmTag> after = {}, int frameRate = 10);
// A package: NAME, VERSION, PAGESIZE when given, MATERIALS, `fonts`
// (FONTSUBST, FONTS), CHILDREN, then `tail` (LASTACTIVEAREA, DEFAULTMATERIAL).
MgmTag MgmPackage(const std::string& name, const std::string& version, std::vector<MgmTag> materials,
                  std::vector<MgmTag> areas, std::vector<MgmTag> fonts = {}, std::vector<MgmTag> tail = {},
                  const std::string& pageSize = "");
} // namespace fix
