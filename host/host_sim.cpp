/*
 * Simulates the host's side of a 32-bit plug-in entry. Plugin::Load opens the DLL and finds its
 * entry, the string readers fetch its name, options and function names, and Startup, CallKind and
 * Call each build a 72-byte record whose callback slots point at the __stdcall functions here.
 * Call creates the argument and result handles and points the file-level globals at its options
 * and problem list. It then enters the plug-in, checks lock counts, guards, the argument and
 * whether the result was written, disposes both handles and resets the globals, so the callbacks
 * serve one call at a time. With a busy heap, every callback churns the heap and unlocked handles
 * move, their old bytes retired to g_movedBlocks for a final check.
 */
#include "host_sim.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "moving_heap.h"

namespace host {
namespace {

// A handle points at a Block's data field, so dereferencing it gives the current bytes even after
// the host has moved them.
typedef char** Handle;

#pragma pack(push, 1)
// The record the host hands to FMExternCallProc (72 bytes, 32-bit).
struct Record {
    int16_t extensionVersion;
    uint8_t reserved2[7];
    // callKind sits at byte 9: the version takes bytes 0 and 1 and the reserved bytes take 2 to 8.
    // functionIndex follows at byte 12.
    uint8_t callKind;
    uint8_t idleParameter;
    uint8_t reserved11;
    uint32_t functionIndex;
    // With 4-byte pointers, the argument, instance and reply fields fall at offsets 16, 20 and 24.
    Handle argument;
    HINSTANCE instance;
    int32_t reply;  // start-up reply, or the result handle of an external call
    uint8_t reserved28[4];
    void* slots[10];  // 32 .. 68
};
#pragma pack(pop)
// This holds only with 4-byte pointers: 32 bytes of fields plus ten 4-byte slots. A 64-bit build
// stops here.
static_assert(sizeof(Record) == 72, "record layout");

// One host handle: `data` must stay the first member, since the handle points at it.
struct Block {
    char* data;
    size_t size;
    size_t capacity;  // bytes allocated before the guard
    // Raised by LockHandle and lowered by UnlockHandle. It must be back at 0 when Call ends, and a
    // handle moves only while it is 0.
    int locks;
    // Only resizes of the result handle are counted in g_resizeCount.
    bool result;
    const char* role;  // "argument" or "result", for the trace
};

// Every allocation carries kGuard extra bytes of kGuardByte just past size. Any change to them
// shows a write past the handle's end.
const size_t kGuard = 16;
const char kGuardByte = '\xA5';

// Only handles made by NewHandle are in this map, so a callback can recognise a pointer it never
// handed out.
std::map<Handle, Block*> g_blocks;
// Non-null only during Call; outside a call, Problem drops its text.
std::vector<std::string>* g_problems = nullptr;
bool g_memoryErrorMode = false;
// The status that MemError returns. It is set by resizes and size queries.
int16_t g_memError = 0;
int g_resizeCount = 0;
// Points into the CallOptions of the running Call and is null between calls.
const TraceSink* g_trace = nullptr;
bool g_busyHeap = false;
MovedBlocks g_movedBlocks;

void Problem(const std::string& text) {
    if (g_problems) g_problems->push_back(text);
}

// Both the pointer and the function it holds must be set, since an empty TraceSink means no
// tracing.
bool Tracing() { return g_trace && *g_trace; }

// Only when tracing: a host callback otherwise allocates nothing.
void Trace(const std::string& text) {
    (*g_trace)(text);
}

std::string Describe(Handle handle) {
    auto it = g_blocks.find(handle);
    if (it != g_blocks.end()) return it->second->role;
    char text[48];
    std::snprintf(text, sizeof text, "%p (not a host handle)", static_cast<void*>(handle));
    return text;
}

// An unknown handle is recorded as a problem naming the operation. Every caller must cope with the
// null it then gets.
Block* Find(Handle handle, const char* operation) {
    auto it = g_blocks.find(handle);
    if (it == g_blocks.end()) {
        Problem(std::string(operation) + " on a handle the host does not know");
        return nullptr;
    }
    return it->second;
}

// Only the guard is initialised. A size of 0 gives a block that holds just the 16 guard bytes.
char* Allocate(size_t size) {
    char* data = new char[size + kGuard];
    std::memset(data + size, kGuardByte, kGuard);
    return data;
}

// A new handle starts unlocked, with a capacity equal to its size. For an empty argument the
// allocation is 16 guard bytes and the copy is skipped.
Handle NewHandle(const std::string& bytes, bool result) {
    Block* block = new Block{Allocate(bytes.size()), bytes.size(), bytes.size(), 0, result,
                             result ? "result" : "argument"};
    if (!bytes.empty()) std::memcpy(block->data, bytes.data(), bytes.size());
    Handle handle = &block->data;
    g_blocks[handle] = block;
    return handle;
}

// Reads the kGuard bytes from data[size] on, so data must be non-null and the guard must have been
// written at the current size.
bool GuardIntact(const Block* block) {
    for (size_t i = 0; i < kGuard; ++i)
        if (block->data[block->size + i] != kGuardByte) return false;
    return true;
}

// The old bytes go to the moved blocks (busy heap) or straight back to the heap.
void Retire(char* data, size_t size) {
    if (g_busyHeap)
        g_movedBlocks.Retire(data, size);
    else
        delete[] data;
}

// Moves an unlocked handle's bytes elsewhere, as the host may whenever it is not locked.
void MoveIfUnlocked(Block* block) {
    const size_t kMoveAtMost = size_t(1) << 20;  // larger handles move only when resized
    if (!g_busyHeap || !block || block->locks != 0 || block->size > kMoveAtMost) return;
    if (!GuardIntact(block)) Problem("bytes written past the end of a handle");
    char* data = Allocate(block->size);
    std::memcpy(data, block->data, block->size);
    Retire(block->data, block->size);
    block->data = data;
    block->capacity = block->size;
}

// Every callback starts here: a busy host allocates while it serves the plug-in.
void HostAtWork() {
    if (g_busyHeap) ChurnHeap();
}

// Looks the handle up with operator[], so it is meant only for the two handles that Call created.
// After takeResult, data is null, and delete[] on null does nothing.
void DisposeHandle(Handle handle) {
    Block* block = g_blocks[handle];
    g_blocks.erase(handle);
    delete[] block->data;
    delete block;
}

// The resize counter rises before the checks, so refused resizes count as well. For example, in
// memory-error mode a request for 6 bytes counts 1, sets a nonzero error and leaves the size as it
// was. The guard is checked before any move, since the reallocation copies only size bytes.
void __stdcall SetHandleSize(Handle handle, int32_t size) {
    HostAtWork();
    Block* block = Find(handle, "set handle size");
    if (!block) {
        if (Tracing()) Trace("set size " + Describe(handle) + " to " + std::to_string(size));
        return;
    }
    if (Tracing()) Trace("set size " + Describe(handle) + " " + std::to_string(block->size) + " -> " + std::to_string(size) +
          (size < 0 || g_memoryErrorMode ? " (refused)" : ""));
    if (block->result) ++g_resizeCount;
    if (size < 0) {
        Problem("set handle size to a negative size");
        g_memError = -50;
        return;
    }
    if (g_memoryErrorMode) {  // the host could not grow it: size stays as it was
        g_memError = -108;
        return;
    }
    if (!GuardIntact(block)) Problem("bytes written past the end of a handle");
    const size_t newSize = static_cast<size_t>(size);
    // For example, a quiet host shrinking the 15-byte sentinel handle to 6 puts the guard at bytes
    // 6 to 21. Growing it back to 10 stays in place, so bytes 6 to 9 then hold the guard fill
    // rather than zeros.
    if (!g_busyHeap && newSize <= block->capacity) {
        // A quiet host shrinks (or grows back) in place: the guard moves to the new end.
        std::memset(block->data + newSize, kGuardByte, kGuard);
    } else {
        char* data = Allocate(newSize);
        std::memcpy(data, block->data, block->size < newSize ? block->size : newSize);
        // The grown part holds whatever the heap held; a busy host shows it as garbage,
        // so that a plug-in counting on zeros there fails.
        if (g_busyHeap && block->size < newSize) std::memset(data + block->size, kGrownFill, newSize - block->size);
        Retire(block->data, block->size);
        block->data = data;
        block->capacity = newSize;
    }
    // The size changes only after the bytes are in place, and a successful resize clears the
    // error.
    block->size = newSize;
    g_memError = 0;
}

// An unknown handle reports size 0 and sets a nonzero error for MemError.
int32_t __stdcall GetHandleSize(Handle handle) {
    HostAtWork();
    Block* block = Find(handle, "get handle size");
    g_memError = block ? 0 : -109;
    const int32_t size = block ? static_cast<int32_t>(block->size) : 0;
    if (Tracing()) Trace("get size " + Describe(handle) + " -> " + std::to_string(size));
    return size;
}

// The host may move an unlocked handle just before it is locked. With a busy heap this happens on
// every such call, so a pointer taken before the lock goes stale.
void __stdcall BeforeLock(Handle handle) {
    HostAtWork();
    if (Tracing()) Trace("before lock " + Describe(handle));
    MoveIfUnlocked(Find(handle, "move before lock"));
}

// Locks nest: two locks need two unlocks before the handle can move again. Locking never moves the
// bytes.
void __stdcall LockHandle(Handle handle) {
    HostAtWork();
    Block* block = Find(handle, "lock");
    if (block) ++block->locks;
    if (Tracing()) Trace("lock " + Describe(handle) + (block ? " (locked " + std::to_string(block->locks) + ")" : ""));
}

// An unlock at count 0 is a problem and leaves the count at 0. Only the unlock that brings the
// count to 0 lets the handle move.
void __stdcall UnlockHandle(Handle handle) {
    HostAtWork();
    Block* block = Find(handle, "unlock");
    if (!block) {
        if (Tracing()) Trace("unlock " + Describe(handle));
        return;
    }
    if (block->locks == 0) {
        Problem("unlock of a handle that is not locked");
    } else {
        --block->locks;
        MoveIfUnlocked(block);
    }
    if (Tracing()) Trace("unlock " + Describe(handle) + " (locked " + std::to_string(block->locks) + ")");
}

int16_t __stdcall MemError() {
    HostAtWork();
    if (Tracing()) Trace("memory error -> " + std::to_string(g_memError));
    return g_memError;
}

// Stands in every slot that FillRecord does not set, so any such call from the plug-in is
// reported.
void __stdcall HostOnly() {
    HostAtWork();
    if (Tracing()) Trace("a host-only callback");
    Problem("the plug-in called a host-only callback");
}

// Calls the entry as the host does (cdecl: the caller removes the argument) and
// returns how far the call moved the stack pointer. An entry that pops its own
// argument (stdcall) leaves it 4 bytes higher; the stack is put back either way.
int CallEntry(FARPROC entry, void* record) {
#if defined(__i386__)
    // Saves esp in esi, pushes the record, calls the entry and pops 4 bytes as a cdecl caller
    // does. It then takes esp minus the saved value and restores esp. A cdecl entry gives 0; an
    // entry that pops its own argument ends 4 bytes higher, giving 4.
    int shift;
    __asm__ __volatile__(
        "movl %%esp, %%esi\n\t"
        "pushl %2\n\t"
        "call *%1\n\t"
        "addl $4, %%esp\n\t"
        "movl %%esp, %0\n\t"
        "subl %%esi, %0\n\t"
        "movl %%esi, %%esp\n\t"
        : "=&a"(shift)
        : "r"(entry), "r"(record)
        : "esi", "ecx", "edx", "memory", "cc");
    return shift;
#else
    // Other builds make a plain cdecl call and cannot measure the shift, so they report 0.
    reinterpret_cast<void(__cdecl*)(void*)>(reinterpret_cast<void*>(entry))(record);
    return 0;
#endif
}

// Every slot first gets HostOnly, then six are set by byte offset, where slot = (offset - 32) / 4.
// For example, 36 gives slot 1 and 68 gives slot 9, which leaves slots 0, 3, 7 and 8 as host-only.
void FillRecord(Record* record, HMODULE module) {
    std::memset(record, 0, sizeof *record);
    record->instance = module;
    void* hostOnly = reinterpret_cast<void*>(&HostOnly);
    for (void*& slot : record->slots) slot = hostOnly;
    record->slots[(36 - 32) / 4] = reinterpret_cast<void*>(&SetHandleSize);
    record->slots[(40 - 32) / 4] = reinterpret_cast<void*>(&GetHandleSize);
    record->slots[(48 - 32) / 4] = reinterpret_cast<void*>(&BeforeLock);
    record->slots[(52 - 32) / 4] = reinterpret_cast<void*>(&LockHandle);
    record->slots[(56 - 32) / 4] = reinterpret_cast<void*>(&UnlockHandle);
    record->slots[(68 - 32) / 4] = reinterpret_cast<void*>(&MemError);
}

}  // namespace

// The explicit length of 15 keeps the embedded zero bytes; without it, the string would stop at
// the first one.
const std::string kUnwrittenSentinel("\xFF\x00\x01unwritten\x01\x00\xFF", 15);

// The file's existence is checked first, so a missing file and a DLL that fails to load give
// different messages. A DLL without the entry is freed before returning.
std::unique_ptr<Plugin> Plugin::Load(const std::string& path, std::string* error) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        *error = "no such file: " + path;
        return nullptr;
    }
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        *error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    FARPROC entry = GetProcAddress(module, "FMExternCallProc");
    if (!entry) {
        FreeLibrary(module);
        *error = path + " does not export FMExternCallProc";
        return nullptr;
    }
    return std::unique_ptr<Plugin>(new Plugin(module, entry));
}

// Unloads the DLL, so no call or callback may run through this Plugin after it is destroyed.
Plugin::~Plugin() { FreeLibrary(module_); }

bool Plugin::ReadString(UINT id, std::string* text) const {
    // The string's length first, without copying: LoadStringA with a zero-sized
    // buffer is not reliable, so look the resource up through the wide call.
    const wchar_t* raw = nullptr;
    // With a buffer size of 0, LoadStringW stores a read-only pointer to the resource and returns
    // its length in characters.
    const int length = LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&raw), 0);
    if (length <= 0) return false;
    // Two bytes per character plus two leaves room for a multi-byte conversion and the terminator:
    // 10 characters give 22 bytes. A failed copy still returns true, with empty text.
    std::vector<char> buffer(static_cast<size_t>(length) * 2 + 2);
    const int copied = LoadStringA(module_, id, buffer.data(), static_cast<int>(buffer.size()));
    text->assign(buffer.data(), copied > 0 ? copied : 0);
    return true;
}

std::string Plugin::Name() const {
    std::string text;
    // A missing string gives an empty name rather than an error.
    ReadString(128, &text);
    return text;
}

std::string Plugin::Options() const {
    std::string text;
    ReadString(131, &text);
    return text;
}

std::vector<std::pair<uint32_t, std::string>> Plugin::Functions() const {
    std::vector<std::pair<uint32_t, std::string>> names;
    std::string text;
    // The index is the id minus 144, and the first missing id ends the list. With strings 144, 145
    // and 147, only indexes 0 and 1 are listed. Every call reads the resources again.
    for (UINT id = 144; ReadString(id, &text); ++id) names.emplace_back(id - 144, text);
    return names;
}

// Rereads the whole list and returns the first index whose name matches exactly.
int Plugin::FindFunction(const std::string& name) const {
    for (const auto& entry : Functions())
        if (entry.second == name) return static_cast<int>(entry.first);
    return -1;
}

int32_t Plugin::Startup(int16_t hostVersion) {
    Record record;
    FillRecord(&record, module_);
    record.extensionVersion = hostVersion;
    record.callKind = 0;
    // The reply is preset to a fixed pattern, so a plug-in that writes no reply returns that
    // pattern.
    record.reply = 0x5A5A5A5A;
    Enter(&record);
    return record.reply;
}

// Sends version 50 with no handles, so a callback from the plug-in here finds no host handles.
void Plugin::CallKind(uint8_t kind) {
    Record record;
    FillRecord(&record, module_);
    record.extensionVersion = 50;
    record.callKind = kind;
    Enter(&record);
}

void Plugin::Enter(void* record) { lastStackShift_ = CallEntry(entry_, record); }

CallOutcome Plugin::Call(uint32_t index, const std::string& argument, const CallOptions& options) {
    CallOutcome outcome;
    // The globals are set before the handles exist, so every callback during the call reports into
    // this outcome.
    g_problems = &outcome.problems;
    g_memoryErrorMode = options.memoryError;
    g_trace = &options.trace;
    g_busyHeap = options.busyHeap;
    g_memError = 0;
    g_resizeCount = 0;

    Handle argumentHandle = NewHandle(argument, false);
    Handle resultHandle = NewHandle(kUnwrittenSentinel, true);
    Record record;
    FillRecord(&record, module_);
    record.extensionVersion = 50;
    record.callKind = 3;
    record.functionIndex = index;
    record.argument = argumentHandle;
    // The result handle travels in the 32-bit reply field as an integer.
    record.reply = static_cast<int32_t>(reinterpret_cast<intptr_t>(resultHandle));
    Enter(&record);
    if (lastStackShift_ != 0)
        Problem("the entry moved the stack pointer by " + std::to_string(lastStackShift_) +
                " bytes (the host calls it as cdecl)");

    Block* argumentBlock = g_blocks[argumentHandle];
    Block* resultBlock = g_blocks[resultHandle];
    if (argumentBlock->locks != 0)
        Problem("argument handle left locked " + std::to_string(argumentBlock->locks) + " time(s)");
    if (resultBlock->locks != 0)
        Problem("result handle left locked " + std::to_string(resultBlock->locks) + " time(s)");
    if (argumentBlock->size != argument.size() ||
        (!argument.empty() && std::memcmp(argumentBlock->data, argument.data(), argument.size()) != 0))
        Problem("the argument text was changed");
    if (!GuardIntact(argumentBlock) || !GuardIntact(resultBlock))
        Problem("bytes written past the end of a handle");
    // Written means the size or the bytes differ from the sentinel. A plug-in that leaves exactly
    // those 15 bytes counts as not having written.
    outcome.written = resultBlock->size != kUnwrittenSentinel.size() ||
                      std::memcmp(resultBlock->data, kUnwrittenSentinel.data(), kUnwrittenSentinel.size()) != 0;
    if (options.takeResult) {  // the handle's bytes change hands: no copy of a large result
        outcome.resultBytes.reset(resultBlock->data, std::default_delete<char[]>());
        outcome.resultSize = resultBlock->size;
        // Clearing data keeps DisposeHandle from freeing bytes that resultBytes now owns.
        resultBlock->data = nullptr;
    } else {
        outcome.result.assign(resultBlock->data, resultBlock->size);
    }
    outcome.resizeCount = g_resizeCount;
    if (options.memoryError && outcome.written)
        Problem("the result was written although the host refused to resize it");
    // Runs after every check on the handles. A false return means a retired block was changed
    // after its move.
    if (!g_movedBlocks.Release())
        Problem("bytes written through a pointer into a handle after the host moved it");
    DisposeHandle(argumentHandle);
    DisposeHandle(resultHandle);
    // Resetting the globals makes later callbacks, such as those during shut-down, neither churn
    // nor move, trace or record problems.
    g_busyHeap = false;
    g_problems = nullptr;
    g_trace = nullptr;
    g_memoryErrorMode = false;
    return outcome;
}

}  // namespace host
