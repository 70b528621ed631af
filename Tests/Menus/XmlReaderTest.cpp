/*
 * Checks how the XML reader walks a document, extracts text and reports malformed input. Parse
 * comes first; then FindNext moves forward among the elements of one level, Enter goes down into
 * the element found, and Leave comes back up to it. EnterTop starts again at the top element. The
 * text and the tag name are those of the element found last, so the order of the calls decides
 * what each check sees.
 */
#include "MNU_XmlReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Returns the text of the first element of that name below the top element, whose own name does
// not matter. It uses EXPECT and ADD_FAILURE because the ASSERT macros cannot be used in a
// function that returns a value.
std::string TextOf(const std::string& document, const char* name)
{
    MNU_CXmlReader reader;
    EXPECT_TRUE(reader.Parse(document)) << reader.GetError();
    EXPECT_TRUE(reader.EnterTop(nullptr));
    if (!reader.FindNext(name))
    {
        ADD_FAILURE() << "no " << name;
        return {};
    }
    return reader.GetText();
}

TEST(XmlReader, ContentKeepsWhiteSpaceAndReplacesTheFiveEntities)
{
    struct Case
    {
        const char* content;
        const char* text;
    };
    // An unknown entity, or one without its semicolon, stays as written. A CDATA section is taken
    // raw, and the blanks before it and the text after it are dropped. Text that follows a child
    // element is not returned.
    const Case cases[] = {
        {"<A/>", ""},
        {"<A></A>", ""},
        {"<A> x </A>", " x "},
        {"<A>a&lt;b&amp;c</A>", "a<b&c"},
        {"<A>&gt;&apos;&quot;</A>", ">'\""},
        {"<A>&nbsp; &amp</A>", "&nbsp; &amp"},
        {"<A> <![CDATA[<b>&lt;]]>tail</A>", "<b>&lt;"},
        {"<A><B/>text</A>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextOf(std::string("<R>") + c.content + "</R>", "A"), c.text) << c.content;
}

TEST(XmlReader, SkipsInstructionsCommentsAndDeclarationsAndIgnoresTrailingText)
{
    MNU_CXmlReader reader;
    // Reading stops at the end tag of the top element, so the unclosed tag after it is no error.
    // The comment holds a ">" that must not end it.
    ASSERT_TRUE(reader.Parse("<?xml version=\"1.0\"?>\n<!-- a > b -->\n<!DOCTYPE m>\n"
                             "<Menu><Page a=\"1\"><!-- c --><Name>Main</Name></Page><Page/></Menu> trailing <junk"));
    // After Parse the reader already stands inside the top element, so no EnterTop is needed.
    ASSERT_TRUE(reader.FindNext("Page"));
    EXPECT_EQ(reader.GetLevelTagName(), "Menu");
    ASSERT_TRUE(reader.Enter());
    ASSERT_TRUE(reader.FindNext("Name"));
    EXPECT_EQ(reader.GetText(), "Main");
    EXPECT_FALSE(reader.FindNext(nullptr));
    // Leave makes the element that was entered the current one again, so the next search goes on
    // behind it and finds the second Page.
    ASSERT_TRUE(reader.Leave());
    EXPECT_EQ(reader.GetTagName(), "Page");
    EXPECT_TRUE(reader.FindNext("Page"));
    // An empty element can be entered; it has nothing to find.
    ASSERT_TRUE(reader.Enter());
    EXPECT_EQ(reader.GetLevelTagName(), "Page");
    EXPECT_FALSE(reader.FindNext(nullptr));
    EXPECT_EQ(reader.GetTagName(), "");
    ASSERT_TRUE(reader.Leave());
    // The top element cannot be left: the call fails and the level stays as it was.
    EXPECT_FALSE(reader.Leave());
    EXPECT_EQ(reader.GetLevelTagName(), "Menu");
}

TEST(XmlReader, MalformedDocumentsFailWithTheirMessage)
{
    struct Case
    {
        const char* document;
        const char* error;
    };
    // A missing end tag at the end of the text is reported as a tag not found, because the reader
    // is still looking for the next one. End tags are compared with case, and an empty end tag
    // matches nothing.
    const Case cases[] = {
        {"", "Element tag not found"},
        {"just text", "Element tag not found"},
        {"<A><B/>", "Element tag not found"},
        {"<", "Abrupt end within tag"},
        {"<A><", "Abrupt end within tag"},
        {"<\"A\"></A>", "Tag starts with quote"},
        {"<!-- never closed", "End of tag not found"},
        {"<A x", "End of tag not found"},
        {"<A><B></A>", "End tag does not correspond to B"},
        {"<a></A>", "End tag does not correspond to a"},
        {"<A></>", "End tag does not correspond to A"},
        {"<A></", "Abrupt end within tag"},
    };
    for (const Case& c : cases)
    {
        MNU_CXmlReader reader;
        EXPECT_FALSE(reader.Parse(c.document)) << c.document;
        EXPECT_EQ(reader.GetError(), c.error) << c.document;
        // After a failed Parse there is nothing to walk: each call fails or returns an empty text.
        EXPECT_FALSE(reader.FindNext(nullptr));
        EXPECT_FALSE(reader.Enter());
        EXPECT_EQ(reader.GetText(), "");
    }
}

TEST(XmlReader, FindNextNeverGoesBackOnItsLevel)
{
    MNU_CXmlReader reader;
    ASSERT_TRUE(reader.Parse("<R><X>1</X><E/><X>2</X><Y/><X>3</X></R>"));
    ASSERT_TRUE(reader.FindNext("E"));
    // The search starts behind E, so the first X is passed over and the second is found.
    ASSERT_TRUE(reader.FindNext("X"));
    EXPECT_EQ(reader.GetText(), "2");
    ASSERT_TRUE(reader.FindNext("X"));
    EXPECT_EQ(reader.GetText(), "3");
    // A failed search does not move the reader, so the text is still that of the third X. Y
    // exists, but lies before it.
    EXPECT_FALSE(reader.FindNext("X"));
    EXPECT_FALSE(reader.FindNext("Y"));
    EXPECT_EQ(reader.GetText(), "3");
    // Names are case-sensitive; a name may go on after a separator.
    ASSERT_TRUE(reader.EnterTop("R"));
    EXPECT_FALSE(reader.FindNext("x"));
    EXPECT_TRUE(reader.FindNext("Y extra"));
    EXPECT_FALSE(reader.EnterTop("r"));
}

TEST(XmlReader, DeepNestingAndLongNamesFailCleanly)
{
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    MNU_CXmlReader reader;
    // None of the 5000 tags is closed, yet the depth is what gets reported: the limit is met
    // before the end of the text.
    EXPECT_FALSE(reader.Parse(deep));
    EXPECT_EQ(reader.GetError(), "Elements nested too deeply");

    const std::string name(5000, 'n');
    EXPECT_FALSE(reader.Parse("<" + name + "></other>"));
    // The message holds only the beginning of a long name, so its length stays bounded whatever
    // the document says.
    EXPECT_LT(reader.GetError().size(), 300u);
    EXPECT_EQ(reader.GetError().rfind("End tag does not correspond to nnn", 0), 0u);

    // A hundred levels below the top element must still pass, and the same reader can parse again
    // after a failure.
    std::string nested = "<r>";
    for (int i = 0; i < 100; ++i)
        nested += "<a>";
    for (int i = 0; i < 100; ++i)
        nested += "</a>";
    EXPECT_TRUE(reader.Parse(nested + "</r>"));
}
} // namespace
