#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>

namespace vesk {

// Memory for images drawn anew on every frame of an animation: a blur, or the island's material and
// shadow at each size an opening passes through. Fresh memory from the system costs a page fault for
// every few kilobytes touched, on every frame; these images take theirs from a few recycled buffers
// instead, each given back when the last copy of its image goes. At most idleLimit bytes wait for
// reuse; images larger than largestRecycled get memory of their own. Any thread.
class RecycledImages final {
public:
    RecycledImages() = delete;

    static constexpr std::size_t idleLimit = std::size_t(4) << 20;
    static constexpr std::size_t largestRecycled = std::size_t(4) << 20;

    // A premultiplied ARGB image of `pixels` at `dpr`, its pixels not yet set.
    static QImage make(const QSize& pixels, double dpr = 1);
    // The same, cleared to transparent.
    static QImage transparent(const QSize& pixels, double dpr = 1);

    // Bytes held for reuse.
    static std::size_t idleBytes();
};

} // namespace vesk
