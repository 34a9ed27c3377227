#include "moving_heap.h"

#include <cstring>

namespace host {
namespace {

const size_t kKeepAtMost = size_t(1) << 20;      // one block larger than this is freed at once
const size_t kKeepInAll = size_t(16) << 20;      // beyond this, the oldest kept block is freed

bool StillPoisoned(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(data[i]) != kMovedPoison) return false;
    return true;
}

}  // namespace

void ChurnHeap() {
    // Sizes step through the small size classes on every call, so that a block the
    // plug-in freed a moment ago is soon handed out again and overwritten.
    static unsigned counter = 0;
    char* blocks[4];
    for (int i = 0; i < 4; ++i) {
        const size_t size = 8 + (++counter * 52u + static_cast<unsigned>(i) * 97u) % 600u;
        blocks[i] = new char[size];
        std::memset(blocks[i], 0xCD, size);
    }
    for (int i = 3; i >= 0; --i) delete[] blocks[i];
}

void MovedBlocks::Retire(char* data, size_t size) {
    std::memset(data, kMovedPoison, size);
    if (size > kKeepAtMost) {
        delete[] data;
        return;
    }
    kept_.push_back(Kept{data, size});
    keptBytes_ += size;
    while (keptBytes_ > kKeepInAll && kept_.size() > 1) {
        const Kept oldest = kept_.front();
        kept_.erase(kept_.begin());
        keptBytes_ -= oldest.size;
        if (!StillPoisoned(oldest.data, oldest.size)) intact_ = false;
        delete[] oldest.data;
    }
}

bool MovedBlocks::Release() {
    bool intact = intact_;
    for (const Kept& block : kept_) {
        if (!StillPoisoned(block.data, block.size)) intact = false;
        delete[] block.data;
    }
    kept_.clear();
    keptBytes_ = 0;
    intact_ = true;
    return intact;
}

}  // namespace host
