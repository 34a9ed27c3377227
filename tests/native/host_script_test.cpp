// fmxhost's script lines: what each line means, every escape, and the printed form
// read back to the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script.h"

namespace {

using host::ScriptLine;

// A tab splits function from argument, and a trailing CR is dropped. Escapes are decoded and UTF-8
// becomes Mac Roman. load accepts a tab or a space before its path. A # followed by a digit starts
// an indexed call; any other line starting with # is a comment.
TEST(ScriptLine, ReadsCallsLoadsCommentsAndBlankLines) {
    const struct {
        const char* line;
        ScriptLine::Kind kind;
        const char* function;
        std::string argument;
    } cases[] = {
        {"KQFile-Version", ScriptLine::kCall, "KQFile-Version", ""},
        {"KQFile-File_Exist\tC:\\\\a.txt\r", ScriptLine::kCall, "KQFile-File_Exist", "C:\\a.txt"},
        {"#5\ta|b", ScriptLine::kCall, "#5", "a|b"},
        {"#12", ScriptLine::kCall, "#12", ""},
        {"f\t", ScriptLine::kCall, "f", ""},
        {"f\t \xC3\xA4 ", ScriptLine::kCall, "f", " \x8A "},  // UTF-8 to Mac Roman, spaces kept
        {"f\t\\t\\n\\r\\\\\\x00\\xff\\x8A", ScriptLine::kCall, "f", std::string("\t\n\r\\\0\xFF\x8A", 7)},
        {"load\tP:\\\\KQ_URL.fmx", ScriptLine::kLoad, "", "P:\\KQ_URL.fmx"},
        {"load KQ_URL.fmx", ScriptLine::kLoad, "", "KQ_URL.fmx"},
        {"# a comment", ScriptLine::kSkip, "", ""},
        {"#", ScriptLine::kSkip, "", ""},
        {"#x1\tnot a call", ScriptLine::kSkip, "", ""},
        {"", ScriptLine::kSkip, "", ""},
        {" \t \r", ScriptLine::kSkip, "", ""},
    };
    for (const auto& c : cases) {
        ScriptLine line;
        std::string error;
        // Every row here must parse; a failure prints the line and the parser's message.
        ASSERT_TRUE(host::ParseScriptLine(c.line, &line, &error)) << c.line << ": " << error;
        EXPECT_EQ(c.kind, line.kind) << c.line;
        EXPECT_EQ(c.function, line.function) << c.line;
        EXPECT_EQ(c.argument, line.argument) << c.line;
    }
}

// Columns count from 1 at the line's start. In "f\ta\\q" the backslash is character 4, and in
// "f\ta\tb" the second tab is also character 4.
TEST(ScriptLine, SaysWhatIsWrongAndWhere) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"f\ta\\q", "unknown escape \\q at column 4"},
        {"f\t\\x4", "\\x needs two hex digits at column 3"},
        {"f\t\\xG0", "\\x needs two hex digits"},
        {"f\tab\\", "a lone \\ at the end of the line"},
        {"f\ta\tb", "a tab inside the argument at column 4 must be written \\t"},
        {"\tx", "no function before the tab"},
        {"#5a", "#N needs a function index"},
        {"#99999999999", "#N needs a function index"},
        {"f\t\xD0\x96", "(U+0416) has no Mac Roman form"},
        {"f\t\xC3", "invalid UTF-8"},
        {"load ", "load needs the path of a plug-in"},
    };
    // An index too large to read is refused like one with trailing letters.
    for (const auto& c : cases) {
        ScriptLine line;
        std::string error;
        EXPECT_FALSE(host::ParseScriptLine(c.line, &line, &error)) << c.line;
        EXPECT_NE(std::string::npos, error.find(c.error)) << c.line << ": " << error;
    }
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_FALSE(host::ParseScript("a\n\n# c\r\nb\t\\z\nc\n", &lines, &error));
    EXPECT_EQ(0u, error.find("line 4: unknown escape \\z")) << error;
}

TEST(ScriptLine, ScriptsKeepLineNumbersAndSkipWhatIsNotACall) {
    std::vector<ScriptLine> lines;
    std::string error;
    // The five lines are the comment, the call, an empty line, the load, and #3 with no final
    // newline. Only calls and loads are kept, each with its own line number.
    ASSERT_TRUE(host::ParseScript("# start\r\nf\tx\r\n\r\nload\tp.fmx\n#3", &lines, &error)) << error;
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ(2, lines[0].number);
    EXPECT_EQ("x", lines[0].argument);
    EXPECT_EQ(4, lines[1].number);
    EXPECT_EQ(ScriptLine::kLoad, lines[1].kind);
    EXPECT_EQ(5, lines[2].number);
    EXPECT_EQ("#3", lines[2].function);
}

// EscapeHostBytes must print every byte, in both modes, so that ParseScriptLine reads it back
// unchanged.
TEST(ScriptEscape, EveryByteReadsBackTheSameOnOneLine) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (bool raw : {false, true}) {
        const std::string printed = host::EscapeHostBytes(all, raw);
        // Neither mode may emit a tab, LF or CR, since those would end or split the line.
        EXPECT_EQ(std::string::npos, printed.find_first_of("\t\n\r")) << "one call is one line";
        ScriptLine line;
        std::string error;
        ASSERT_TRUE(host::ParseScriptLine("f\t" + printed, &line, &error)) << error;
        EXPECT_EQ(all, line.argument) << (raw ? "raw" : "converted");
    }
    // Not raw, a byte above 127 is written in UTF-8 form, which parsing converts back, while
    // control bytes and 0x7F become \xNN. Raw writes bytes above 127 as \xNN too.
    EXPECT_EQ("a\\tb\\nc\\rd\\\\\\x00\\x7F\xC3\xA4", host::EscapeHostBytes(std::string("a\tb\nc\rd\\\0\x7F\x8A", 11), false));
    EXPECT_EQ("\\x8A\\xFF", host::EscapeHostBytes("\x8A\xFF", true));
}

}  // namespace
