#include "file_splitter.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kqfile {

const char kProbeName[] = "fs2482405282.tmp";

const char* SplitMessage(int32_t code) {
    switch (code) {
        case kSourceMissing: return "The file to split no longer exists.";
        case kTooManyParts: return "Splitlimit of 999 Files is reached.";
        case kCannotOpenInput: return "Unable to open input file.";
        case kCannotOpenOutput: return "Unable to open output file for writing.";
        case kWriteFailed: return "Writing operation failed during splitting.";
        default: return "An error has occurred.";
    }
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Length of the part of a path that names a root: "C:\", "C:", "\",
// "\\server\share\" (and "\\?\C:\"); 0 for a relative path.
size_t RootLength(const std::string& path) {
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        size_t separators = 0;
        for (size_t i = 2; i < path.size(); ++i) {
            if (IsSeparator(path[i]) && ++separators == 2) return i + 1;
        }
        return path.size();
    }
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
    if (!path.empty() && IsSeparator(path[0])) return 1;
    return 0;
}

}  // namespace

std::string FileNameOf(const std::string& path) {
    const std::string::size_type cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string PartName(const std::string& folder, const std::string& name, uint32_t number) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%03u", static_cast<unsigned>(number));
    return folder + name + suffix;
}

uint64_t PartCount(uint64_t size, uint32_t partSize) {
    return size / partSize + (size % partSize ? 1 : 0);
}

std::vector<std::string> FolderLevels(const std::string& destination) {
    std::vector<std::string> levels;
    for (size_t i = RootLength(destination); i < destination.size(); ++i) {
        if (IsSeparator(destination[i]) && i > 0 && !IsSeparator(destination[i - 1]))
            levels.push_back(destination.substr(0, i + 1));
    }
    return levels;
}

bool FileSplitter::SetSource(const std::string& path) {
    if (!platform_.CanOpenForReading(path)) {
        Raise(kSourceMissing);
        return false;
    }
    sourcePath_ = path;
    return true;
}

void FileSplitter::SetDestination(const std::string& folder) {
    destinationGiven_ = !folder.empty();
    destination_ = folder;
    if (destination_.empty() || !IsSeparator(destination_.back())) destination_ += '\\';
}

void FileSplitter::Raise(int32_t code) {
    errorCode_ = code;
    platform_.PostSplitMessage(code);
}

bool FileSplitter::MakeDestinationFolder() {
    for (const std::string& level : FolderLevels(destination_)) {
        // A file that can be made there (or a probe already there) shows the folder.
        if (platform_.ProbeWithNewFile(level + kProbeName) != Probe::kCannotCreate) continue;
        if (!platform_.CreateFolder(level)) return false;
    }
    return true;
}

bool FileSplitter::Split() {
    if (!platform_.CanOpenForReading(sourcePath_)) {
        Raise(kSourceMissing);
        return false;
    }
    const std::string name = FileNameOf(sourcePath_);
    const uint64_t size = platform_.FileSize(sourcePath_);
    if (partSize_ == 0) {
        Raise(kGeneralError);
        return false;
    }
    // No destination at all is no folder to write into (not the drive's root).
    if (!destinationGiven_) {
        Raise(kCannotOpenOutput);
        return false;
    }
    if (size <= partSize_) {
        // Fits in one part: a plain copy under its own name, nothing posted on failure.
        if (platform_.CopyReplacing(sourcePath_, destination_ + name)) return true;
        errorCode_ = kGeneralError;
        return false;
    }
    if (PartCount(size, partSize_) > kMaxParts) {
        Raise(kTooManyParts);
        return false;
    }
    // Every part name has the same length: refuse before anything is written.
    if (PartName(destination_, name, 1).size() > kMaxPathLength) {
        Raise(kCannotOpenOutput);
        return false;
    }
    std::unique_ptr<SplitSource> input = platform_.OpenInput(sourcePath_);
    if (!input) {
        Raise(kCannotOpenInput);
        return false;
    }
    return WriteParts(std::move(input), name);
}

bool FileSplitter::WriteParts(std::unique_ptr<SplitSource> input, const std::string& name) {
    std::vector<char> block(kBlockSize);
    std::unique_ptr<SplitPart> part;
    uint32_t number = 0;
    uint64_t inPart = 0;
    // Closes what is open, then reports.
    auto fail = [&](int32_t code) {
        part.reset();
        input.reset();
        Raise(code);
        return false;
    };
    for (;;) {
        const size_t got = input->Read(block.data(), block.size());
        if (got == 0) break;
        for (size_t at = 0; at < got;) {
            if (!part) {
                // A source that grew while it was read must not pass the limit.
                if (number == kMaxParts) return fail(kTooManyParts);
                const std::string path = PartName(destination_, name, ++number);
                part = platform_.CreateOutput(path);
                if (!part && MakeDestinationFolder()) part = platform_.CreateOutput(path);
                if (!part) return fail(kCannotOpenOutput);
                inPart = 0;
            }
            const size_t take = static_cast<size_t>(std::min<uint64_t>(got - at, partSize_ - inPart));
            if (part->Write(block.data() + at, take) != take) return fail(kWriteFailed);
            at += take;
            inPart += take;
            if (inPart == partSize_) part.reset();
        }
    }
    // Parts that end early because the source could not be read are no success.
    if (input->Failed()) return fail(kReadFailed);
    return true;
}

}  // namespace kqfile
