// FileSplitter: cuts a file into numbered parts name.ext.001 to .999 of a given
// size in a destination folder. The file system and the window messages come in
// through SplitPlatform, so that the part arithmetic, the naming and the error
// handling run the same over the real platform and over a file system in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kqfile {

// Outcome codes of a failed split (see SplitMessage).
enum SplitError : int32_t {
    kGeneralError = 0,        // part size 0, the whole-file copy failed
    kSourceMissing = 1,       // the source cannot be opened for reading
    kTooManyParts = 2,        // more than 999 parts
    kCannotOpenInput = 3,     // the source cannot be opened for binary reading
    kCannotOpenOutput = 4,    // a part cannot be created, or its name is too long
    kReadFailed = 5,          // the source could not be read to its end
    kWriteFailed = 6,         // a part took fewer bytes than written
};

// The result text File_Split gives for a code.
const char* SplitMessage(int32_t code);

const uint32_t kBlockSize = 32768;
const uint32_t kMaxParts = 999;
// Longest path the platform's 8-bit file functions take (MAX_PATH less its zero).
const size_t kMaxPathLength = 259;
extern const char kProbeName[];  // "fs2482405282.tmp"

// The file being split, open for reading.
class SplitSource {
public:
    virtual ~SplitSource() = default;  // closes
    // Up to `size` bytes into buffer; 0 at the end of the file or on failure.
    virtual size_t Read(char* buffer, size_t size) = 0;
    // Whether a read failed (as opposed to reaching the end).
    virtual bool Failed() const = 0;
};

// One part file, open for writing. Closing keeps what was written: a part that
// failed stays on disk, as the splitter has always left it.
class SplitPart {
public:
    virtual ~SplitPart() = default;  // closes, never deletes
    // Writes the bytes; returns how many were stored.
    virtual size_t Write(const char* bytes, size_t size) = 0;
};

enum class Probe { kCreatedAndRemoved, kAlreadyThere, kCannotCreate };

class SplitPlatform {
public:
    virtual ~SplitPlatform() = default;
    virtual bool CanOpenForReading(const std::string& path) = 0;
    // Size in bytes; 0 when it cannot be read.
    virtual uint64_t FileSize(const std::string& path) = 0;
    // Copies a file, replacing the target.
    virtual bool CopyReplacing(const std::string& from, const std::string& to) = 0;
    virtual std::unique_ptr<SplitSource> OpenInput(const std::string& path) = 0;
    // Creates or replaces a file for writing; null on failure.
    virtual std::unique_ptr<SplitPart> CreateOutput(const std::string& path) = 0;
    // Creates `file` only as a new file and removes it again; an existing file of
    // that name is left alone.
    virtual Probe ProbeWithNewFile(const std::string& file) = 0;
    // Creates a folder; true when it was made or already is there.
    virtual bool CreateFolder(const std::string& folder) = 0;
    // Tells every top-level window about a failure (the split message).
    virtual void PostSplitMessage(int32_t code) = 0;
};

// The file name with its extension, without its folder.
std::string FileNameOf(const std::string& path);

// folder + name + ".NNN" (three digits at least).
std::string PartName(const std::string& folder, const std::string& name, uint32_t number);

// Number of parts of `size` bytes at `partSize` bytes each (partSize > 0).
uint64_t PartCount(uint64_t size, uint32_t partSize);

// The folders to make sure of, from the outermost: the destination up to each of
// its separators, without the root part (a drive root, "\" or \\server\share\),
// which cannot be created.
std::vector<std::string> FolderLevels(const std::string& destination);

class FileSplitter {
public:
    explicit FileSplitter(SplitPlatform& platform) : platform_(platform) {}

    // Stores the path when the file can be opened for reading; raises error 1
    // otherwise.
    bool SetSource(const std::string& path);
    // Stores the folder, with a "\" added unless it ends in "\" or "/".
    void SetDestination(const std::string& folder);
    void SetPartSize(uint32_t bytes) { partSize_ = bytes; }
    // Writes the parts (or copies a file that fits in one part whole).
    bool Split();

    int32_t errorCode() const { return errorCode_; }
    const std::string& destination() const { return destination_; }

private:
    void Raise(int32_t code);
    bool MakeDestinationFolder();
    bool WriteParts(std::unique_ptr<SplitSource> input, const std::string& name);

    SplitPlatform& platform_;
    std::string sourcePath_;
    std::string destination_;
    bool destinationGiven_ = false;
    uint32_t partSize_ = 0;
    int32_t errorCode_ = 0;
};

}  // namespace kqfile
