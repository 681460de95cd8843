/*
 * Checks the event stream SaxReader hands to a delegate, for XML held in strings and in files.
 * Recorder flattens each callback into one line of text, so a test compares the whole parse, order
 * included, with a literal list. The file tests share a fixture that points the process-wide
 * FileUtils search roots at a temporary directory and puts the old roots back afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "assets/FileUtils.h"
#include "xml/SaxReader.h"

namespace {

using eng::SaxReader;

// Writes every event as one line so a whole parse compares as a list.
class Recorder : public eng::SaxDelegate {
public:
    // Values are joined without quotes, in the order the parser lists them: m="x y" becomes " m=x
    // y".
    void startElement(const std::string& name, const Attributes& attributes) override {
        std::string line = "start " + name;
        for (const auto& [k, v] : attributes) line += " " + k + "=" + v;
        events.push_back(line);
    }
    void endElement(const std::string& name) override { events.push_back("end " + name); }
    void textHandler(const std::string& text) override { events.push_back("text " + text); }

    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST(SaxReader, EventsInDocumentOrderWithAttributesInOrder) {
    Recorder r;
    std::string error;
    ASSERT_TRUE(SaxReader::parseString(
        R"(<?xml version="1.0" encoding="UTF-8"?><level z="3" a="1" m="x y"><obj type="2"/><obj type="7" name="star"></obj></level>)",
        r, &error))
        << error;
    // The names z, a, m are not in alphabetical order, so attributes that came back sorted would
    // fail here. Both obj forms, self-closed and with an end tag, give a start and an end.
    EXPECT_EQ(r.events, (Events{"start level z=3 a=1 m=x y", "start obj type=2", "end obj",
                                "start obj type=7 name=star", "end obj", "end level"}));
}

TEST(SaxReader, TextIsOneEventPerRunBetweenElements) {
    // Expat splits this text at the entity, the character reference, the CDATA section
    // and each line end; the delegate sees each run once.
    Recorder r;
    ASSERT_TRUE(SaxReader::parseString("<a>fish &amp; chips&#33;\nline two<![CDATA[ <raw> ]]>end<b/>after</a>", r));
    EXPECT_EQ(r.events, (Events{"start a", "text fish & chips!\nline two <raw> end", "start b", "end b",
                                "text after", "end a"}));
}

TEST(SaxReader, Utf8NamesAndValuesPassThrough) {
    Recorder r;
    ASSERT_TRUE(SaxReader::parseString("<ré nom=\"Zoë\">café</ré>", r));
    EXPECT_EQ(r.events, (Events{"start ré nom=Zoë", "text café", "end ré"}));
}

TEST(SaxReader, MalformedInputReportsLineAndKeepsEarlierEvents) {
    struct Case {
        std::string xml;
        std::string error;
        Events events;
    };
    // Text still pending when the parse fails is delivered too: in the second case the b tag never
    // starts, yet the two line ends before it arrive as one text event. Lines count from 1, even
    // for empty input.
    const std::vector<Case> cases = {
        {"<a>\n<b>\n</a>", "line 3: mismatched tag", {"start a", "text \n", "start b", "text \n"}},
        {"<a>\n\n<b x=1/></a>", "line 3: not well-formed (invalid token)", {"start a", "text \n\n"}},
        {"<a></a>\n<b/>", "line 2: junk after document element", {"start a", "end a"}},
        {"<a>\n<b/>", "line 2: no element found", {"start a", "text \n", "start b", "end b"}},
        {"", "line 1: no element found", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        Recorder r;
        std::string error;
        EXPECT_FALSE(SaxReader::parseString(c.xml, r, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(r.events, c.events);
    }
}

class SaxReaderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = eng::FileUtils::getInstance().searchRoots();
        eng::FileUtils::getInstance().setSearchRoots({root.path()});
    }
    // Runs before root is destroyed, so the shared FileUtils does not keep this test's directory
    // as a search root.
    void TearDown() override { eng::FileUtils::getInstance().setSearchRoots(m_saved); }
    test::TempDir root;

private:
    std::vector<std::string> m_saved;
};

TEST_F(SaxReaderFileTest, FileFoundByResourceNameOrPath) {
    const std::string path = root.write("levels/LevelData1.xml", "<level><obj type=\"1\"/></level>");
    const Events expected{"start level", "start obj type=1", "end obj", "end level"};
    // The same file twice: first relative to the search root, then by the path that write
    // returned.
    for (const std::string& name : {std::string("levels/LevelData1.xml"), path}) {
        SCOPED_TRACE(name);
        Recorder r;
        std::string error;
        EXPECT_TRUE(SaxReader::parseFile(name, r, &error)) << error;
        EXPECT_EQ(r.events, expected);
    }
}

TEST_F(SaxReaderFileTest, TextLongerThanOneReadIsStillOneEvent) {
    // Bigger than the reader's buffer, so expat sees the run in several calls.
    std::string text(200000, 'q');
    // A line end in the middle adds another split to those the buffer causes.
    text[100000] = '\n';
    root.write("big.xml", "<a x=\"1\">" + text + "</a>");
    Recorder r;
    std::string error;
    ASSERT_TRUE(SaxReader::parseFile("big.xml", r, &error)) << error;
    EXPECT_EQ(r.events, (Events{"start a x=1", "text " + text, "end a"}));
}

TEST_F(SaxReaderFileTest, MissingAndMalformedFiles) {
    Recorder r;
    std::string error;
    EXPECT_FALSE(SaxReader::parseFile("LevelData99.xml", r, &error));
    EXPECT_EQ(error, "file not found: LevelData99.xml");
    EXPECT_TRUE(r.events.empty());

    root.write("broken.xml", "<level>\n  <obj type=\"1\">\n</level>\n");
    // The same recorder is reused; the check above shows it is still empty, so the first event
    // below comes from this file.
    EXPECT_FALSE(SaxReader::parseFile("broken.xml", r, &error));
    EXPECT_EQ(error, "line 3: mismatched tag");
    EXPECT_EQ(r.events.front(), "start level");
}

} // namespace
