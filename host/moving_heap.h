// What a busy host does to memory while a plug-in runs: it allocates and frees in
// every callback, and it moves a handle's bytes whenever it may. The simulator
// does both on purpose, so that a plug-in that keeps a pointer into a handle, or
// uses heap memory it has freed, fails in every test instead of in a user's file.
#pragma once
#include <cstddef>
#include <vector>

namespace host {

// Fills the bytes a handle left behind when it moved.
const unsigned char kMovedPoison = 0xDB;
// Fills the part by which a handle grew: a host does not clear it.
const unsigned char kGrownFill = 0xCD;

// Allocates and frees a few blocks of assorted sizes filled with garbage, as a host
// does that builds texts and tables inside its callbacks.
void ChurnHeap();

// Blocks that handles have moved away from: poisoned and kept out of the heap until
// Release, so that a read through a stale pointer sees poison and a write through
// one is found. Large blocks are poisoned and freed at once (too costly to keep).
class MovedBlocks {
public:
    MovedBlocks() = default;
    ~MovedBlocks() { Release(); }
    MovedBlocks(const MovedBlocks&) = delete;
    MovedBlocks& operator=(const MovedBlocks&) = delete;

    // Takes a block allocated with new[] whose first `size` bytes a handle held.
    void Retire(char* data, size_t size);
    // Frees every kept block; false when any of them was written after it was retired.
    bool Release();

private:
    struct Kept {
        char* data;
        size_t size;
    };
    std::vector<Kept> kept_;
    size_t keptBytes_ = 0;
    bool intact_ = true;
};

}  // namespace host
