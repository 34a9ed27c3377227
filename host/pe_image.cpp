/*
 * Reads the machine, the DLL flag and the exported names out of a PE file's bytes without loading
 * it. Every little-endian read goes through Reader, which turns a read past the end into 0 and
 * clears ok, so ReadPeFacts checks ok after a group of reads. Relative addresses from the export
 * directory become file offsets through the section table and ToOffset.
 */
#include "pe_image.h"

namespace host {
namespace {

// Little-endian reads that fail instead of reading past the end.
struct Reader {
    const std::string& bytes;
    bool ok = true;
    uint32_t U32(uint64_t at) { return static_cast<uint32_t>(Bytes(at, 4)); }
    uint16_t U16(uint64_t at) { return static_cast<uint16_t>(Bytes(at, 2)); }
    // Once cleared, ok stays false. Bytes are assembled from the last one down, so 01 02 reads as
    // 0x0201.
    uint64_t Bytes(uint64_t at, int count) {
        if (at + count > bytes.size()) {
            ok = false;
            return 0;
        }
        uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        return value;
    }
};

struct Section {
    uint32_t address, size, fileOffset, fileSize;
};

// File offset of a relative virtual address, or false when no section holds it.
bool ToOffset(const std::vector<Section>& sections, uint32_t rva, uint64_t* offset) {
    for (const Section& s : sections) {
        // A section covers the larger of its memory and file sizes; an address past the file data
        // has no offset. Example: address 1000, size 400, fileSize 200: rva 1100 maps to
        // fileOffset+100, rva 1300 fails.
        const uint32_t span = s.size > s.fileSize ? s.size : s.fileSize;
        if (rva >= s.address && rva - s.address < span) {
            if (rva - s.address >= s.fileSize) return false;
            *offset = static_cast<uint64_t>(s.fileOffset) + (rva - s.address);
            return true;
        }
    }
    return false;
}

const size_t kMaxExports = 65536;
const size_t kMaxName = 4096;

}  // namespace

PeFacts ReadPeFacts(const std::string& image) {
    PeFacts facts;
    Reader r{image};
    if (image.size() < 64 || image.compare(0, 2, "MZ") != 0) {
        facts.error = "not a Windows program file (no MZ header)";
        return facts;
    }
    const uint64_t pe = r.U32(0x3C);
    if (!r.ok || r.Bytes(pe, 4) != 0x00004550) {
        facts.error = "no PE header";
        return facts;
    }
    facts.machine = r.U16(pe + 4);
    const uint16_t sectionCount = r.U16(pe + 6);
    const uint16_t optionalSize = r.U16(pe + 20);
    facts.dll = (r.U16(pe + 22) & 0x2000) != 0;
    const uint64_t optional = pe + 24;
    const uint16_t magic = r.U16(optional);
    if (!r.ok) {
        facts.error = "the PE header is cut short";
        return facts;
    }
    // From here on the headers count as read; a missing or damaged export table only leaves
    // exports short.
    facts.readable = true;
    // The export directory is data directory 0: at 96 (PE32) or 112 (PE32+).
    const uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
    if (directories + 8 > optional + optionalSize) return facts;
    const uint32_t exportRva = r.U32(directories);
    std::vector<Section> sections;
    const uint64_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount && r.ok; ++i) {
        const uint64_t at = table + 40ull * i;
        // Each 40-byte section header gives its virtual size at 8, address at 12, raw size at 16
        // and raw offset at 20.
        sections.push_back({r.U32(at + 12), r.U32(at + 8), r.U32(at + 20), r.U32(at + 16)});
    }
    uint64_t exports = 0;
    if (!r.ok || exportRva == 0 || !ToOffset(sections, exportRva, &exports)) return facts;
    const uint32_t nameCount = r.U32(exports + 24);
    const uint32_t namesRva = r.U32(exports + 32);
    uint64_t names = 0;
    // kMaxExports bounds the loop when the stored name count is garbage.
    if (!r.ok || nameCount > kMaxExports || !ToOffset(sections, namesRva, &names)) return facts;
    for (uint32_t i = 0; i < nameCount; ++i) {
        uint64_t name = 0;
        const uint32_t nameRva = r.U32(names + 4ull * i);
        // An unresolvable name entry stops the walk, keeping the names read so far.
        if (!r.ok || !ToOffset(sections, nameRva, &name)) break;
        std::string text;
        while (name < image.size() && image[name] != '\0' && text.size() < kMaxName) text += image[name++];
        facts.exports.push_back(text);
    }
    return facts;
}

}  // namespace host
