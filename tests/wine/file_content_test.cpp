// File_Read, File_Create, File_Create2, File_Append and File_Replace through the
// export, with the exact bytes they leave in files.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <utility>

#include "file_links.h"
#include "plugin_test.h"

namespace {

using kqtest::CallByName;
using kqtest::Exists;
using kqtest::ReadFileBytes;
using kqtest::WriteFileBytes;

class FileContent : public kqtest::FileFixture {};

// ---- File_Read ----

TEST_F(FileContent, ReadConvertsToTheHostDropsLineFeedsAndStopsAtZero) {
    struct Row {
        std::string bytes;
        std::string result;
    } rows[] = {
        {"a\r\nb", "a\rb"},
        {"\n\nx\n", "x"},
        {"caf\xE9 \xE4", "caf\x8E \x8A"},  // ANSI to Mac Roman
        {"ab\0cd", "ab"},
        {std::string("ab\0cd", 5), "ab"},
        {"a|b", "a|b"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(Path("r.txt"), row.bytes));
        EXPECT_EQ(row.result, Call("File_Read", Path("r.txt")));
    }
}

TEST_F(FileContent, ReadOfNothingLeavesTheResultEmptyAndFailuresGiveError2) {
    ASSERT_TRUE(WriteFileBytes(Path("empty.txt"), ""));
    ASSERT_TRUE(WriteFileBytes(Path("zero.txt"), std::string("\0abc", 4)));
    for (const char* name : {"empty.txt", "zero.txt"}) {
        host::CallOutcome outcome = Outcome("File_Read", Path(name));
        EXPECT_FALSE(outcome.written) << name;
        EXPECT_EQ(host::kUnwrittenSentinel, outcome.result);
    }
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    for (const std::string& path : {Path("missing.txt"), Path("sub"), Path("missing\\a.txt"), std::string(""),
                                    std::string("Q:\\nodrive.txt")})
        EXPECT_EQ("<<ERROR : 2>>", Call("File_Read", path)) << path;
}

// Large files of every kind of byte come back exactly as the one-byte files say
// each byte converts, through one resize of the result; a host that fails the
// resize gets nothing written past it.
TEST_F(FileContent, ReadOfLargeRandomFilesMatchesTheOneByteConversions) {
    std::string table(256, '\0');
    for (int b = 1; b < 256; ++b) {
        if (b == '\n') continue;
        ASSERT_TRUE(WriteFileBytes(Path("one.txt"), std::string(1, static_cast<char>(b))));
        const std::string one = Call("File_Read", Path("one.txt"));
        ASSERT_EQ(1u, one.size()) << b;
        table[b] = one[0];
    }
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int kind = 0; kind < 3; ++kind) {
        std::string bytes((3 << 20) + 5, '\0');
        for (char& c : bytes) {
            const unsigned r = next();
            c = kind == 0   ? (r % 60 == 0 ? '\n' : static_cast<char>(' ' + r % 95))  // lines of text
                : kind == 1 ? static_cast<char>(1 + r % 255)                        // any byte but zero
                            : static_cast<char>(r % 7 ? 'a' + r % 26 : 0xC0 + r % 64);  // accented text
        }
        if (kind == 1) bytes[bytes.size() - 100] = '\0';  // the text ends there
        std::string expected;
        for (unsigned char c : bytes) {
            if (c == '\n') continue;
            if (c == 0) break;
            expected.push_back(table[c]);
        }
        ASSERT_TRUE(WriteFileBytes(Path("big.txt"), bytes));
        const host::CallOutcome outcome = Outcome("File_Read", Path("big.txt"));
        // Sized once, and cut once more where the conversion left bytes out.
        EXPECT_EQ(expected.size() == bytes.size() ? 1 : 2, outcome.resizeCount) << "kind " << kind;
        EXPECT_TRUE(outcome.problems.empty());
        EXPECT_TRUE(expected == outcome.result) << "kind " << kind << ": " << expected.size() << " bytes expected, "
                                                << outcome.result.size() << " read";
    }
    host::CallOptions failing;
    failing.memoryError = true;
    const host::CallOutcome refused = Outcome("File_Read", Path("big.txt"), failing);
    EXPECT_EQ(1, refused.resizeCount);
    EXPECT_EQ(host::kUnwrittenSentinel, refused.result);
    EXPECT_TRUE(refused.problems.empty());
}

// What a large file's text is: LFs dropped, ended at the first zero byte.
std::string PlainText(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        if (c == '\0') break;
        if (c != '\n') text.push_back(c);
    }
    return text;
}

// Large files are read in pieces, the first one looked at apart: wherever a zero
// byte or a run of LFs falls against the pieces, the result is the whole file's
// text, and a text that turns out empty leaves the result as the host gave it.
TEST_F(FileContent, ReadOfLargeFilesKeepsTheTextAcrossEveryPieceBoundary) {
    const size_t kHead = 64 * 1024, kPiece = 256 * 1024;
    auto letters = [](size_t n) {
        std::string text(n, 'a');
        for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
        return text;
    };
    auto with = [&](size_t n, std::initializer_list<std::pair<size_t, char>> bytes) {
        std::string text = letters(n);
        for (const auto& b : bytes) text[b.first] = b.second;
        return text;
    };
    const size_t large = kHead + 2 * kPiece + 7;
    struct Row {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"text to the end", letters(large)},
        {"a zero ends the first piece", with(large, {{kHead - 1, '\0'}})},
        {"a zero starts the second piece", with(large, {{kHead, '\0'}})},
        {"a zero starts a later piece", with(large, {{kHead + kPiece, '\0'}})},
        {"a zero in the last byte", with(large, {{large - 1, '\0'}})},
        {"LFs around the piece boundaries", with(large, {{kHead - 1, '\n'}, {kHead, '\n'}, {kHead + kPiece, '\n'}})},
        {"only LFs in the first piece, then text", std::string(kHead, '\n') + letters(kPiece)},
        {"LFs in the first piece but its last byte", std::string(kHead - 1, '\n') + letters(kPiece)},
        {"only LFs in the first piece, then a zero", std::string(kHead, '\n') + '\0' + letters(kPiece)},
        {"a zero first", with(large, {{0, '\0'}})},
        {"only LFs", std::string(large, '\n')},
        {"one byte more than the first piece", letters(kHead + 1)},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(Path("large.txt"), row.bytes));
        const std::string expected = PlainText(row.bytes);
        const host::CallOutcome outcome = Outcome("File_Read", Path("large.txt"));
        EXPECT_TRUE(outcome.problems.empty()) << row.name;
        EXPECT_LE(outcome.resizeCount, 2) << row.name;
        if (expected.empty()) {
            EXPECT_FALSE(outcome.written) << row.name;
            EXPECT_EQ(host::kUnwrittenSentinel, outcome.result) << row.name;
        } else {
            EXPECT_TRUE(expected == outcome.result)
                << row.name << ": " << expected.size() << " bytes expected, " << outcome.result.size() << " read";
        }
        // A host without room leaves its result as it was, whichever way the file went.
        host::CallOptions failing;
        failing.memoryError = true;
        const host::CallOutcome refused = Outcome("File_Read", Path("large.txt"), failing);
        EXPECT_EQ(host::kUnwrittenSentinel, refused.result) << row.name;
        EXPECT_LE(refused.resizeCount, 1) << row.name;
        EXPECT_TRUE(refused.problems.empty()) << row.name;
    }
}

// A file larger than a 32-bit process can hold: an error token, no crash, and the
// function keeps working afterwards. The file is sparse and costs no disk.
TEST_F(FileContent, FilesTooLargeForMemoryGiveErrorTokens) {
    const std::string big = Path("big.bin");
    HANDLE file = CreateFileA(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    LARGE_INTEGER size;
    size.QuadPart = 3LL << 30;
    const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    ASSERT_TRUE(sized);
    EXPECT_EQ("<<ERROR : 2>>", Call("File_Read", big));
    EXPECT_EQ("<<ERROR : 1>>", Call("File_Replace", big + "|a|b"));
    EXPECT_EQ((std::set<std::string>{"big.bin"}), Listing());  // no temporary file
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(big.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(static_cast<ULONGLONG>(size.QuadPart),
              (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    DeleteFileA(big.c_str());
    ASSERT_TRUE(WriteFileBytes(Path("small.txt"), "ok"));
    EXPECT_EQ("ok", Call("File_Read", Path("small.txt")));
}

// ---- File_Create ----

TEST_F(FileContent, CreateWritesTheRestOfTheArgumentByteForByte) {
    struct Row {
        std::string argumentTail;  // after the path
        std::string bytes;
    } rows[] = {
        {"|x|y", "x|y"},          // "|" inside the content stays
        {"", ""},                 // only a path: an empty file
        {"|", ""},
        {"|a\rb\r", "a\rb\r"},    // no line-end change
        {"|\x8A\x8E", "\xE4\xE9"},  // host bytes arrive as ANSI
        {std::string("|a\0b", 4), std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(Path("c.txt"), "old content that must go"));
        EXPECT_EQ("<<OK>>", Call("File_Create", Path("c.txt") + row.argumentTail));
        EXPECT_EQ(row.bytes, ReadFileBytes(Path("c.txt")));
    }
    EXPECT_EQ("<<OK>>", Call("File_Create", Relative("rel.txt") + "|relative"));
    EXPECT_EQ("relative", ReadFileBytes(Path("rel.txt")));
}

TEST_F(FileContent, OpenFailuresGiveTheirCause) {
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    struct Row {
        const char* function;
        std::string path;
        const char* token;
    } rows[] = {
        {"File_Create", Path("missing\\a.txt"), "<<ERROR : 3>>"},
        {"File_Append", Path("missing\\a.txt"), "<<ERROR : 3>>"},
        {"File_Replace", Path("missing\\a.txt"), "<<ERROR : 3>>"},
        {"File_Replace", Path("missing.txt"), "<<ERROR : 2>>"},
        {"File_Create", Path("sub"), "<<ERROR : 5>>"},  // a folder
        {"File_Create", "Q:\\nodrive.txt", "<<ERROR : 3>>"},
        {"File_Create", "", "<<ERROR : 3>>"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.token, Call(row.function, row.path + "|x")) << row.function << " " << row.path;
    EXPECT_EQ((std::set<std::string>{"sub"}), Listing());  // nothing created
}

// The parameter holds at most 255 characters; relative to S:\work that reaches
// absolute paths of 259 (allowed) and 260 characters (refused with cause 3).
TEST_F(FileContent, AbsolutePathsOf260CharactersAreRefused) {
    const std::string base = Path("");
    const std::string name259(259 - base.size(), 'n');
    const std::string name260(260 - base.size(), 'm');
    ASSERT_LE(Relative(name260).size(), 255u);
    EXPECT_EQ("<<OK>>", Call("File_Create", Relative(name259) + "|abc"));
    EXPECT_EQ("abc", ReadFileBytes(base + name259));
    EXPECT_EQ("abc", Call("File_Read", Relative(name259)));
    EXPECT_EQ("<<OK>>", Call("File_Append", Relative(name259) + "|d"));
    EXPECT_EQ("abcd", ReadFileBytes(base + name259));
    for (const char* function : {"File_Create", "File_Append", "File_Replace"})
        EXPECT_EQ("<<ERROR : 3>>", Call(function, Relative(name260) + "|a")) << function;
    EXPECT_EQ("<<ERROR : 2>>", Call("File_Read", Relative(name260)));
    // Its temporary name would pass 260: the original stays as it was.
    EXPECT_EQ("<<ERROR : 3>>", Call("File_Replace", Relative(name259) + "|a|b"));
    EXPECT_EQ("abcd", ReadFileBytes(base + name259));
    EXPECT_EQ((std::set<std::string>{name259}), Listing());
}

// ---- File_Create2 ----

TEST_F(FileContent, Create2WritesUtf16WithMarkLineEndsAndTerminator) {
    struct Row {
        std::string content;
        std::string bytes;
    } rows[] = {
        {"", std::string("\xFF\xFE\0\0", 4)},
        {"AB", std::string("\xFF\xFE" "A\0B\0\0\0", 8)},
        {"a\nb", std::string("\xFF\xFE" "a\0\r\0\n\0b\0\0\0", 12)},
        {"a\rb", std::string("\xFF\xFE" "a\0\r\0b\0\0\0", 10)},
        {"x|y", std::string("\xFF\xFE" "x\0|\0y\0\0\0", 10)},
        {"\x8E", std::string("\xFF\xFE\xE9\0\0\0", 6)},  // host e-acute, U+00E9
        {"\x80", std::string("\xFF\xFE\xC4\0\0\0", 6)},  // host A-umlaut, U+00C4
        {std::string("ab\0cd", 5), std::string("\xFF\xFE" "a\0b\0\0\0", 8)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ("<<OK>>", Call("File_Create2", Path("u.txt") + "|" + row.content));
        EXPECT_EQ(row.bytes, ReadFileBytes(Path("u.txt")));
    }
    EXPECT_EQ("<<OK>>", Call("File_Create2", Path("only.txt")));
    EXPECT_EQ(std::string("\xFF\xFE\0\0", 4), ReadFileBytes(Path("only.txt")));
}

TEST_F(FileContent, Create2ThatCannotOpenLeavesTheResultEmpty) {
    for (const std::string& path : {Path("missing\\u.txt"), std::string("")}) {
        host::CallOutcome outcome = Outcome("File_Create2", path + "|AB");
        EXPECT_FALSE(outcome.written) << path;
        EXPECT_EQ(host::kUnwrittenSentinel, outcome.result);
    }
}

// ---- File_Append ----

TEST_F(FileContent, AppendTurnsEveryCrIntoCrLf) {
    EXPECT_EQ("<<OK>>", Call("File_Append", Path("a.txt") + "|a\rb"));
    EXPECT_EQ("a\r\nb", ReadFileBytes(Path("a.txt")));
    EXPECT_EQ("<<OK>>", Call("File_Append", Path("a.txt") + "|a\rb"));
    EXPECT_EQ("a\r\nba\r\nb", ReadFileBytes(Path("a.txt")));
    EXPECT_EQ("<<OK>>", Call("File_Append", Path("b.txt") + "|x\r\ny|z\r"));
    EXPECT_EQ("x\r\n\ny|z\r\n", ReadFileBytes(Path("b.txt")));  // CR LF becomes CR LF LF
    EXPECT_EQ("<<OK>>", Call("File_Append", Path("c.txt")));    // created empty
    EXPECT_EQ("", ReadFileBytes(Path("c.txt")));
    EXPECT_EQ("<<OK>>", Call("File_Append", Relative("c.txt") + "|\x8A"));
    EXPECT_EQ("\xE4", ReadFileBytes(Path("c.txt")));
}

// ---- File_Replace ----

TEST_F(FileContent, ReplaceCountsNonOverlappingByteExactMatches) {
    struct Row {
        std::string before;
        std::string find;
        std::string replacement;
        std::string count;
        std::string after;
    } rows[] = {
        {"abcb", "b", "xy", "2", "axycxy"},
        {"abcb", "", "xy", "0", "abcb"},      // an empty find replaces nothing
        {"aaaa", "aa", "b", "2", "bb"},       // no overlap
        {"aaa", "aa", "b", "1", "ba"},
        {"aaa", "a", "aa", "3", "aaaaaa"},    // inserted text is not searched again
        {"Abab", "ab", "", "1", "Ab"},        // case-sensitive; empty replacement
        {std::string("ab\0ab", 5), "ab", "c", "2", std::string("c\0c", 3)},
        {std::string("a\0b", 3), "ab", "X", "0", std::string("a\0b", 3)},  // a zero byte splits the search
        {"x\r\ny", "\r\n", "\r", "1", "x\ry"},
        {"no match", "zz", "y", "0", "no match"},
        {"", "a", "b", "0", ""},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(WriteFileBytes(Path("r.txt"), row.before));
        EXPECT_EQ(row.count, Call("File_Replace", Path("r.txt") + "|" + row.find + "|" + row.replacement))
            << row.find;
        EXPECT_EQ(row.after, ReadFileBytes(Path("r.txt"))) << row.find;
    }
    EXPECT_EQ((std::set<std::string>{"r.txt"}), Listing());  // no temporary file left
    // Host characters arrive as ANSI on both sides.
    ASSERT_TRUE(WriteFileBytes(Path("r.txt"), "gr\xFC\xDF"));
    EXPECT_EQ("1", Call("File_Replace", Relative("r.txt") + "|\x9F|ue"));
    EXPECT_EQ("grue\xDF", ReadFileBytes(Path("r.txt")));
}

TEST_F(FileContent, ReplaceNeverOverwritesAnExistingTmpFile) {
    ASSERT_TRUE(WriteFileBytes(Path("f.txt"), "one two one"));
    ASSERT_TRUE(WriteFileBytes(Path("f.txt.tmp"), "precious"));
    ASSERT_TRUE(WriteFileBytes(Path("f.txt.1.tmp"), "precious too"));
    EXPECT_EQ("2", Call("File_Replace", Path("f.txt") + "|one|1"));
    EXPECT_EQ("1 two 1", ReadFileBytes(Path("f.txt")));
    EXPECT_EQ("precious", ReadFileBytes(Path("f.txt.tmp")));
    EXPECT_EQ("precious too", ReadFileBytes(Path("f.txt.1.tmp")));
    EXPECT_EQ((std::set<std::string>{"f.txt", "f.txt.tmp", "f.txt.1.tmp"}), Listing());
}

TEST_F(FileContent, ReplaceThatCannotSwapKeepsTheOriginalAndNoTemporaryFile) {
    // A read-only original.
    ASSERT_TRUE(WriteFileBytes(Path("ro.txt"), "abc"));
    ASSERT_TRUE(SetFileAttributesA(Path("ro.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ("<<ERROR : 5>>", Call("File_Replace", Path("ro.txt") + "|b|x"));
    EXPECT_EQ("abc", ReadFileBytes(Path("ro.txt")));
    SetFileAttributesA(Path("ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ((std::set<std::string>{"ro.txt"}), Listing());

    // An original that another program holds open without delete sharing: the
    // temporary file is written, the rename fails, the temporary file goes.
    ASSERT_TRUE(WriteFileBytes(Path("held.txt"), "abc"));
    HANDLE held = CreateFileA(Path("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    const std::string result = Call("File_Replace", Path("held.txt") + "|b|x");
    CloseHandle(held);
    EXPECT_TRUE(result == "<<ERROR : 5>>" || result == "<<ERROR : 11>>") << result;
    EXPECT_EQ("abc", ReadFileBytes(Path("held.txt")));
    EXPECT_EQ((std::set<std::string>{"ro.txt", "held.txt"}), Listing());
}

// Writes that fail after a successful open, through a Unix link to /dev/full
// (Wine only): every byte written reports a full disk.
TEST_F(FileContent, AFullDiskGivesCause13) {
    if (!kqtest::OnWine()) GTEST_SKIP() << "needs a Unix link to /dev/full";
    const std::string full = Path("full.bin");
    ASSERT_TRUE(kqtest::MakeUnixLink("/dev/full", full));
    EXPECT_EQ("<<ERROR : 13>>", Call("File_Create", full + "|content"));
    EXPECT_EQ("<<ERROR : 13>>", Call("File_Append", full + "|content"));
    EXPECT_EQ("<<ERROR : 13>>", Call("File_Create2", full + "|content"));
    EXPECT_EQ("<<OK>>", Call("File_Create", full));  // nothing to write, nothing fails
    kqtest::RemoveLinkOnly(full);
}

}  // namespace
