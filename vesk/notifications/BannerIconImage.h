#pragma once

#include <QImage>

#include <functional>
#include <optional>
#include <vector>

// Cutting an application's icon out of the picture of a banner's left part, and cleaning a stored
// icon. Pixels are 8-bit RGBA, alpha last, premultiplied, row 0 at the top. Pure; any thread.
namespace vesk::BannerIconImage {

// The largest 4-connected set of pixels (index y × width + x) that satisfy `inside`; the first of
// equally large ones. All false when none does.
std::vector<bool> largestComponent(int width, int height, const std::function<bool(qsizetype)>& inside);
// The icon: the largest shape that stands out from the banner's material (taken from the right
// edge), when it is 16 to 72 points and roughly square at `scale` pixels per point, cut as a square
// two pixels wider than it, with a soft edge; nothing otherwise.
std::optional<QImage> isolateBannerIcon(const QImage& picture, double scale);
// The picture with everything cleared that is neither its largest opaque shape nor touches it.
std::optional<QImage> keepLargestOpaqueShape(const QImage& picture);

} // namespace vesk::BannerIconImage
