/*
 * Turns a tree of tags into the indented text of a menu package. The Mgm functions build the tree
 * from the bottom up, fixing the order of the tags inside each kind of node, and WriteMenuPackage
 * then walks it depth first into one string. Since order carries meaning to the reader, a new tag
 * has to be put in at its reading position and not simply added at the end.
 */
#include "MenuPackageWriter.h"

#include <utility>

namespace fix
{
namespace
{
// Works in a single pass over the source characters, so the '&' of an entity just written is not
// escaped again: "a<b&c" becomes "a&lt;b&amp;c". Tag names do not pass through here and must be
// valid as they are.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

void Write(const MgmTag& tag, int depth, std::string& out)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    // Container decides the form, not whether Children is empty: an empty container still gets its
    // opening and closing lines, while a leaf stays on one line and any children it has are
    // ignored.
    if (!tag.Container)
    {
        out += indent + "<" + tag.Name + ">" + Escaped(tag.Text) + "</" + tag.Name + ">\r\n";
        return;
    }
    out += indent + "<" + tag.Name + ">\r\n";
    for (const MgmTag& child : tag.Children)
        Write(child, depth + 1, out);
    out += indent + "</" + tag.Name + ">\r\n";
}

// Takes the list by value so that callers can move theirs in; the tags are then moved on, subtrees
// included, behind those already present.
void Append(std::vector<MgmTag>& to, std::vector<MgmTag> more)
{
    for (MgmTag& tag : more)
        to.push_back(std::move(tag));
}
} // namespace

MgmTag MgmLeaf(std::string name, std::string text)
{
    return {std::move(name), std::move(text), {}, false};
}

MgmTag MgmNode(std::string name, std::vector<MgmTag> children)
{
    return {std::move(name), {}, std::move(children), true};
}

std::string WriteMenuPackage(const MgmTag& top)
{
    std::string out;
    Write(top, 0, out);
    return out;
}

MgmTag MgmKeyframe(int frame, int x, int y, const std::string& interpolation)
{
    return MgmNode("KEYFRAME", {MgmLeaf("IDX", std::to_string(frame)), MgmLeaf("INTERPOLATION", interpolation),
                                MgmLeaf("POSITION", std::to_string(x) + " " + std::to_string(y))});
}

MgmTag MgmRectKeyframe(int frame, int x0, int x1, int y0, int y1, bool text)
{
    std::vector<MgmTag> tags{MgmLeaf("IDX", std::to_string(frame)), MgmLeaf("INTERPOLATION", "None")};
    // The colours must go in between INTERPOLATION and LEFT, which is why the list is built in
    // steps.
    if (text)
        Append(tags, {MgmLeaf("COLOR", "255 255 255 255"), MgmLeaf("SHADOWCOLOR", "0 0 0 255")});
    // Both horizontal edges come before the vertical ones, matching the parameter order x0, x1,
    // y0, y1.
    Append(tags, {MgmLeaf("LEFT", std::to_string(x0)), MgmLeaf("RIGHT", std::to_string(x1)),
                  MgmLeaf("TOP", std::to_string(y0)), MgmLeaf("BOTTOM", std::to_string(y1))});
    return MgmNode("KEYFRAME", std::move(tags));
}

MgmTag MgmLink(const std::string& tag, const std::string& package, const std::string& area)
{
    return MgmNode(tag, {MgmLeaf("PACKAGE", package), MgmLeaf("AREA", area)});
}

MgmTag MgmNeighbors(const std::string& up, const std::string& down, const std::string& left, const std::string& right)
{
    return MgmNode("NEIGHBORS",
                   {MgmLeaf("UP", up), MgmLeaf("DOWN", down), MgmLeaf("LEFT", left), MgmLeaf("RIGHT", right)});
}

MgmTag MgmElement(const std::string& type, const std::string& name, std::vector<MgmTag> keyframes,
                  std::vector<MgmTag> widgetTags, std::vector<MgmTag> after)
{
    std::vector<MgmTag> tags{MgmLeaf("NAME", name), MgmNode("KEYFRAMES", std::move(keyframes))};
    Append(tags, std::move(widgetTags));
    Append(tags, std::move(after));
    return MgmNode(type, std::move(tags));
}

MgmTag MgmArea(const std::string& kind, const std::string& name, std::vector<MgmTag> elements,
               std::vector<MgmTag> after, int frameRate)
{
    std::vector<MgmTag> tags{MgmLeaf("NAME", name), MgmLeaf("FRAMERATE", std::to_string(frameRate)),
                             MgmLeaf("CURRENTFRAME", "0"), MgmNode("CHILDREN", std::move(elements))};
    Append(tags, std::move(after));
    return MgmNode(kind, std::move(tags));
}

MgmTag MgmPackage(const std::string& name, const std::string& version, std::vector<MgmTag> materials,
                  std::vector<MgmTag> areas, std::vector<MgmTag> fonts, std::vector<MgmTag> tail,
                  const std::string& pageSize)
{
    std::vector<MgmTag> tags{MgmLeaf("NAME", name), MgmLeaf("VERSION", version)};
    // An empty page size leaves the tag out altogether, where an empty leaf would still write a
    // PAGESIZE line.
    if (!pageSize.empty())
        tags.push_back(MgmLeaf("PAGESIZE", pageSize));
    tags.push_back(MgmNode("MATERIALS", std::move(materials)));
    // The font tags go in directly, without a container of their own, and have to stand between
    // MATERIALS and CHILDREN.
    Append(tags, std::move(fonts));
    tags.push_back(MgmNode("CHILDREN", std::move(areas)));
    Append(tags, std::move(tail));
    return MgmNode("PACKAGE", std::move(tags));
}
} // namespace fix
