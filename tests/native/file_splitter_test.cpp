// FileSplitter over a file system in memory: part arithmetic, names, the folder
// walk and every error path.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "file_splitter.h"

namespace {

// Folders are kept with their trailing "\"; files by full path.
class MemoryPlatform : public kqfile::SplitPlatform {
public:
    // Every file's full path mapped to its contents; parts written by the splitter land here too.
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    // Message codes the splitter posts, in order; some failures post none, one or two.
    std::vector<int32_t> posted;
    std::vector<std::string> probes;        // every probe asked for
    std::vector<std::string> createdFolders;
    std::set<std::string> unreadable;       // CanOpenForReading fails
    std::set<std::string> noBinaryRead;     // OpenInput fails
    // Budget shared by all outputs together: once this many bytes are written, every later write
    // is short.
    size_t failWriteAfter = SIZE_MAX;       // bytes all parts together take
    // Reads that start at or after this position fail; the check comes before reading, so one read
    // may cross the limit.
    size_t failReadAfter = SIZE_MAX;        // bytes the source gives before a failing read
    bool copyFails = false;
    // Counts successful CreateOutput calls only, so refused parts are not counted.
    size_t partsOpened = 0;
    // Largest size any Read asked for; it is never reset, so it is a maximum over the fixture's
    // whole life.
    size_t maxRead = 0;
    size_t written = 0;

    // The parent is the text up to and including the last backslash; with none, npos + 1 gives an
    // empty parent, which is never a folder.
    bool InFolder(const std::string& path) const {
        return folders.count(path.substr(0, path.find_last_of('\\') + 1)) > 0;
    }
    bool CanOpenForReading(const std::string& path) override {
        return files.count(path) && !unreadable.count(path);
    }
    uint64_t FileSize(const std::string& path) override {
        auto it = files.find(path);
        return it == files.end() ? 0 : it->second.size();
    }
    // Used for the single-part case: fails on request, when the source is missing, or when the
    // target's folder does not exist.
    bool CopyReplacing(const std::string& from, const std::string& to) override {
        if (copyFails || !files.count(from) || !InFolder(to)) return false;
        files[to] = files[from];
        return true;
    }
    class Input : public kqfile::SplitSource {
    public:
        Input(MemoryPlatform& p, std::string bytes) : p_(p), bytes_(std::move(bytes)) {}
        size_t Read(char* buffer, size_t size) override {
            p_.maxRead = std::max(p_.maxRead, size);
            // Once failed, the input keeps reporting Failed(), so the splitter can tell an end of
            // data from a read error.
            if (at_ >= p_.failReadAfter) {
                failed_ = true;
                return 0;
            }
            const size_t n = std::min(size, bytes_.size() - at_);
            std::copy(bytes_.begin() + at_, bytes_.begin() + at_ + n, buffer);
            at_ += n;
            return n;
        }
        bool Failed() const override { return failed_; }

    private:
        MemoryPlatform& p_;
        std::string bytes_;
        size_t at_ = 0;
        bool failed_ = false;
    };
    class Output : public kqfile::SplitPart {
    public:
        Output(MemoryPlatform& p, std::string path) : p_(p), path_(std::move(path)) {}
        size_t Write(const char* bytes, size_t size) override {
            // The room left under the budget is clamped at zero to avoid unsigned wrap; with a
            // 60000 budget, part 1 takes 50000 and part 2 stops at 10000.
            const size_t room = p_.failWriteAfter - std::min(p_.failWriteAfter, p_.written);
            const size_t n = std::min(size, room);
            p_.files[path_].append(bytes, n);
            p_.written += n;
            return n;
        }

    private:
        MemoryPlatform& p_;
        std::string path_;
    };
    std::unique_ptr<kqfile::SplitSource> OpenInput(const std::string& path) override {
        if (!files.count(path) || noBinaryRead.count(path)) return nullptr;
        return std::unique_ptr<kqfile::SplitSource>(new Input(*this, files[path]));
    }
    std::unique_ptr<kqfile::SplitPart> CreateOutput(const std::string& path) override {
        if (!InFolder(path)) return nullptr;
        ++partsOpened;
        // Reopening a path empties it, so a part rewritten by a later run never keeps old bytes.
        files[path].clear();
        return std::unique_ptr<kqfile::SplitPart>(new Output(*this, path));
    }
    kqfile::Probe ProbeWithNewFile(const std::string& file) override {
        probes.push_back(file);
        // An existing file with the probe's name counts as proof that the folder exists and is
        // left untouched.
        if (files.count(file)) return kqfile::Probe::kAlreadyThere;
        return InFolder(file) ? kqfile::Probe::kCreatedAndRemoved : kqfile::Probe::kCannotCreate;
    }
    bool CreateFolder(const std::string& folder) override {
        // Searching from size() - 2 skips the trailing backslash: "E:\parts\x\" gives the parent
        // "E:\parts\". Creation fails unless the parent exists, so levels must be made top down.
        const std::string parent = folder.substr(0, folder.find_last_of('\\', folder.size() - 2) + 1);
        if (!folders.count(parent)) return false;
        createdFolders.push_back(folder);
        folders.insert(folder);
        return true;
    }
    void PostSplitMessage(int32_t code) override { posted.push_back(code); }
};

// A position-dependent byte pattern, so parts joined in the wrong order or with moved blocks no
// longer match the source.
std::string Bytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    return bytes;
}

struct SplitRun {
    bool done;
    int32_t code;
};

class SplitterTest : public ::testing::Test {
protected:
    MemoryPlatform fs;
    void SetUp() override {
        fs.folders = {"D:\\", "D:\\data\\", "E:\\", "E:\\parts\\"};
    }
    // A fresh splitter per run over the shared platform; source, destination and part size are set
    // before Split, and the error code is read after it.
    SplitRun Run(const std::string& source, uint32_t partSize, const std::string& destination) {
        kqfile::FileSplitter splitter(fs);
        splitter.SetSource(source);
        splitter.SetDestination(destination);
        splitter.SetPartSize(partSize);
        const bool done = splitter.Split();
        return {done, splitter.errorCode()};
    }
    // The map keeps paths sorted, and zero-padded suffixes make ".001", ".002" sort in part order.
    std::vector<std::string> FilesUnder(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& f : fs.files)
            if (f.first.compare(0, folder.size(), folder) == 0) names.push_back(f.first);
        return names;
    }
};

TEST_F(SplitterTest, PartCountsAndSizes) {
    const struct {
        size_t size;
        uint32_t partSize;
        std::vector<size_t> parts;
    } rows[] = {
        {100000, 50000, {50000, 50000}},          // no third, empty part
        {100001, 50000, {50000, 50000, 1}},
        {100000, 32768, {32768, 32768, 32768, 1696}},
        {100000, 40000, {40000, 40000, 20000}},   // parts cut inside blocks
        {65537, 65536, {65536, 1}},
    };
    for (const auto& row : rows) {
        // Only the files are cleared between rows; posted messages and maxRead carry over, so the
        // checks below hold across all rows.
        fs.files.clear();
        const std::string source = Bytes(row.size);
        fs.files["D:\\data\\movie.avi"] = source;
        const SplitRun run = Run("D:\\data\\movie.avi", row.partSize, "E:\\parts");
        ASSERT_TRUE(run.done) << row.size << "/" << row.partSize;
        std::string joined;
        std::vector<std::string> expectedNames;
        // 100000 at 32768 gives three full parts (98304 bytes) and 1696 left; an exact multiple
        // gives no empty trailing part.
        for (size_t i = 0; i < row.parts.size(); ++i) {
            const std::string name = kqfile::PartName("E:\\parts\\", "movie.avi", static_cast<uint32_t>(i + 1));
            expectedNames.push_back(name);
            EXPECT_EQ(row.parts[i], fs.files[name].size()) << name;
            joined += fs.files[name];
        }
        EXPECT_EQ(expectedNames, FilesUnder("E:\\parts\\"));
        EXPECT_EQ(source, joined);
        EXPECT_TRUE(fs.posted.empty());
        EXPECT_EQ(kqfile::kBlockSize, fs.maxRead);
    }
}

TEST_F(SplitterTest, PartNames) {
    EXPECT_EQ("E:\\parts\\movie.avi.001", kqfile::PartName("E:\\parts\\", "movie.avi", 1));
    EXPECT_EQ("E:\\parts\\movie.avi.042", kqfile::PartName("E:\\parts\\", "movie.avi", 42));
    EXPECT_EQ("E:\\parts\\movie.avi.999", kqfile::PartName("E:\\parts\\", "movie.avi", 999));
    EXPECT_EQ("movie.avi", kqfile::FileNameOf("D:\\data\\movie.avi"));
    EXPECT_EQ("movie.avi", kqfile::FileNameOf("D:/data/movie.avi"));
    EXPECT_EQ("movie.avi", kqfile::FileNameOf("D:movie.avi"));
    EXPECT_EQ("movie.avi", kqfile::FileNameOf("movie.avi"));
}

// A source no larger than the part size is copied under its own name, with no numbered suffix.
TEST_F(SplitterTest, FileThatFitsOnePartIsCopiedWhole) {
    fs.files["D:\\data\\a.bin"] = Bytes(50000);
    const SplitRun run = Run("D:\\data\\a.bin", 50000, "E:\\parts\\");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(std::vector<std::string>{"E:\\parts\\a.bin"}, FilesUnder("E:\\parts\\"));
    EXPECT_EQ(Bytes(50000), fs.files["E:\\parts\\a.bin"]);
}

// Unlike size zero, which posts code 0, a failed whole copy returns code 0 and posts nothing.
TEST_F(SplitterTest, WholeCopyThatCannotBeMadeIsCodeZeroWithoutMessage) {
    fs.files["D:\\data\\a.bin"] = Bytes(10);
    fs.copyFails = true;
    const SplitRun run = Run("D:\\data\\a.bin", 50000, "E:\\parts\\");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(0, run.code);
    EXPECT_STREQ("An error has occurred.", kqfile::SplitMessage(run.code));
    EXPECT_TRUE(fs.posted.empty());
}

// 999 one-byte parts are allowed; 1000 is refused before any part is opened, with code 2 posted
// once. The 999 parts from the first run stay in place.
TEST_F(SplitterTest, Limit999PartsAllowed1000Refused) {
    fs.files["D:\\data\\a.bin"] = Bytes(999);
    EXPECT_TRUE(Run("D:\\data\\a.bin", 1, "E:\\parts").done);
    EXPECT_EQ(999u, FilesUnder("E:\\parts\\").size());
    EXPECT_EQ(1u, fs.files.count("E:\\parts\\a.bin.999"));

    fs.files["D:\\data\\b.bin"] = Bytes(1000);
    const SplitRun run = Run("D:\\data\\b.bin", 1, "E:\\parts");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kTooManyParts, run.code);
    EXPECT_STREQ("Splitlimit of 999 Files is reached.", kqfile::SplitMessage(run.code));
    EXPECT_EQ(0u, fs.files.count("E:\\parts\\b.bin.001"));
    EXPECT_EQ(std::vector<int32_t>{2}, fs.posted);
}

TEST_F(SplitterTest, SizeZeroIsAnError) {
    fs.files["D:\\data\\a.bin"] = Bytes(10);
    const SplitRun run = Run("D:\\data\\a.bin", 0, "E:\\parts");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(0, run.code);
    EXPECT_EQ(std::vector<int32_t>{0}, fs.posted);
    EXPECT_TRUE(FilesUnder("E:\\parts\\").empty());
}

// A missing source posts code 1 twice, not once.
TEST_F(SplitterTest, MissingSourcePostsTwice) {
    const SplitRun run = Run("D:\\data\\gone.bin", 10, "E:\\parts");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kSourceMissing, run.code);
    EXPECT_STREQ("The file to split no longer exists.", kqfile::SplitMessage(run.code));
    EXPECT_EQ((std::vector<int32_t>{1, 1}), fs.posted);
}

TEST_F(SplitterTest, InputThatCannotBeOpenedBinary) {
    fs.files["D:\\data\\a.bin"] = Bytes(100);
    fs.noBinaryRead.insert("D:\\data\\a.bin");
    const SplitRun run = Run("D:\\data\\a.bin", 10, "E:\\parts");
    EXPECT_EQ(kqfile::kCannotOpenInput, run.code);
    EXPECT_STREQ("Unable to open input file.", kqfile::SplitMessage(run.code));
}

// Part 1 fills completely; part 2 runs out of budget at 10000 bytes and stays on disk with what
// was written.
TEST_F(SplitterTest, ShortWriteStopsWithCode6) {
    fs.files["D:\\data\\a.bin"] = Bytes(100000);
    fs.failWriteAfter = 60000;
    const SplitRun run = Run("D:\\data\\a.bin", 50000, "E:\\parts");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kWriteFailed, run.code);
    EXPECT_STREQ("Writing operation failed during splitting.", kqfile::SplitMessage(run.code));
    EXPECT_EQ(std::vector<int32_t>{6}, fs.posted);
    EXPECT_EQ(50000u, fs.files["E:\\parts\\a.bin.001"].size());
    EXPECT_EQ(10000u, fs.files["E:\\parts\\a.bin.002"].size());  // what was written stays
}

// The read fails after the first 65536 bytes; the run fails with a code whose message is the
// generic one.
TEST_F(SplitterTest, ReadFailureIsNoSuccess) {
    fs.files["D:\\data\\a.bin"] = Bytes(200000);
    fs.failReadAfter = 65536;
    const SplitRun run = Run("D:\\data\\a.bin", 50000, "E:\\parts");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kReadFailed, run.code);
    EXPECT_STREQ("An error has occurred.", kqfile::SplitMessage(run.code));
}

// The destination has no trailing separator; each missing level is created parent first, and the
// parts then land in the deepest one.
TEST_F(SplitterTest, MissingDestinationIsCreatedLevelByLevel) {
    fs.files["D:\\data\\a.bin"] = Bytes(100);
    const SplitRun run = Run("D:\\data\\a.bin", 60, "E:\\parts\\x\\y");
    EXPECT_TRUE(run.done);
    EXPECT_EQ((std::vector<std::string>{"E:\\parts\\x\\", "E:\\parts\\x\\y\\"}), fs.createdFolders);
    EXPECT_EQ(60u, fs.files["E:\\parts\\x\\y\\a.bin.001"].size());
    EXPECT_EQ(40u, fs.files["E:\\parts\\x\\y\\a.bin.002"].size());
}

// The folder check is satisfied by a file that already has the probe's name, which keeps its
// contents; only the missing "new" level is created.
TEST_F(SplitterTest, ExistingProbeFileMeansTheFolderIsThere) {
    fs.files["D:\\data\\a.bin"] = Bytes(100);
    fs.files["E:\\parts\\fs2482405282.tmp"] = "user data";
    EXPECT_TRUE(Run("D:\\data\\a.bin", 60, "E:\\parts\\new").done);
    EXPECT_EQ("user data", fs.files["E:\\parts\\fs2482405282.tmp"]);
    EXPECT_EQ(std::vector<std::string>{"E:\\parts\\new\\"}, fs.createdFolders);
}

// "Q:\" is not a known folder, so not even the first level can be made and no folder is recorded.
TEST_F(SplitterTest, FolderThatCannotBeMadeIsCode4) {
    fs.files["D:\\data\\a.bin"] = Bytes(100);
    const SplitRun run = Run("D:\\data\\a.bin", 60, "Q:\\nowhere\\x");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kCannotOpenOutput, run.code);
    EXPECT_STREQ("Unable to open output file for writing.", kqfile::SplitMessage(run.code));
    EXPECT_TRUE(fs.createdFolders.empty());
}

// 9 + 240 + 1 + 5 + 4 = 259 characters fits kMaxPathLength; "ab.bin" makes the name 260, which is
// refused before any output or probe, so partsOpened stays at the two parts of a.bin (100 bytes at
// 60).
TEST_F(SplitterTest, PartNameLongerThanThePathLimitIsRefusedBeforeWriting) {
    const std::string folder = "E:\\parts\\" + std::string(240, 'f');
    fs.folders.insert(folder + "\\");
    fs.files["D:\\data\\a.bin"] = Bytes(100);
    // folder + "\" + "a.bin" + ".001" = 259 characters: still allowed.
    ASSERT_EQ(kqfile::kMaxPathLength, kqfile::PartName(folder + "\\", "a.bin", 1).size());
    EXPECT_TRUE(Run("D:\\data\\a.bin", 60, folder).done);
    fs.files["D:\\data\\ab.bin"] = Bytes(100);
    const SplitRun run = Run("D:\\data\\ab.bin", 60, folder);
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kCannotOpenOutput, run.code);
    EXPECT_EQ(2u, fs.partsOpened);  // only the two parts of a.bin
    EXPECT_TRUE(fs.probes.empty());
}

// An empty destination must fail without opening any output, rather than writing to the root.
TEST_F(SplitterTest, EmptyDestinationIsRefusedNotTheDriveRoot) {
    fs.files["D:\\data\\a.bin"] = Bytes(100);
    const SplitRun run = Run("D:\\data\\a.bin", 60, "");
    EXPECT_FALSE(run.done);
    EXPECT_EQ(kqfile::kCannotOpenOutput, run.code);
    EXPECT_EQ(0u, fs.partsOpened);
    EXPECT_TRUE(FilesUnder("\\").empty());
}

// A backslash is added only when the destination lacks a trailing separator; a trailing forward
// slash is kept as it is.
TEST_F(SplitterTest, DestinationGetsItsSeparator) {
    kqfile::FileSplitter splitter(fs);
    for (const auto& row : std::vector<std::pair<std::string, std::string>>{
             {"E:\\parts", "E:\\parts\\"}, {"E:\\parts\\", "E:\\parts\\"}, {"E:/parts/", "E:/parts/"}}) {
        splitter.SetDestination(row.first);
        EXPECT_EQ(row.second, splitter.destination());
    }
}

// Lists each folder level below the root: drive roots, "\\srv\share" and a leading "\" are
// skipped, both separators split levels, and a doubled separator adds no level.
TEST(FolderLevels, SkipsRootsAndCountsBothSeparators) {
    using V = std::vector<std::string>;
    EXPECT_EQ((V{"E:\\a\\", "E:\\a\\b\\"}), kqfile::FolderLevels("E:\\a\\b\\"));
    EXPECT_EQ((V{"E:/a/", "E:/a/b\\"}), kqfile::FolderLevels("E:/a/b\\"));
    EXPECT_EQ((V{"\\\\srv\\share\\a\\"}), kqfile::FolderLevels("\\\\srv\\share\\a\\"));
    EXPECT_EQ((V{"\\a\\"}), kqfile::FolderLevels("\\a\\"));
    EXPECT_EQ((V{"a\\", "a\\b\\"}), kqfile::FolderLevels("a\\b\\"));
    EXPECT_EQ((V{"C:a\\"}), kqfile::FolderLevels("C:a\\"));
    EXPECT_EQ((V{"E:\\a\\"}), kqfile::FolderLevels("E:\\a\\\\"));
    EXPECT_EQ(V{}, kqfile::FolderLevels("E:\\"));
    EXPECT_EQ(V{}, kqfile::FolderLevels("\\"));
}

}  // namespace
