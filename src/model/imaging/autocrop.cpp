/*
 * Fits the trim frame around the content of a picture by sampling it at preview resolution.
 * TSampler maps each preview offset to a picture pixel once, and `differs` compares that pixel
 * with the picture's top-left pixel. The column test and row test count differing positions along
 * a line. The four edges are then searched in a fixed order (right, left, bottom, top), and the
 * row searches use the columns found first.
 */
#include "model/imaging/autocrop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Samples the picture at preview offsets: one row pointer per preview row and
// one picture column per preview column, worked out once.
class TSampler {
public:
    // Each preview offset d maps to picture pixel trunc(d*scale+0.5), clamped into the picture.
    // Example: scale 2.5 and d 3 give 8.
    TSampler(const QImage& image, int width, int height, double scale)
    {
        auto pos = [scale](int d, int limit) {
            return std::clamp(int(std::trunc(d * scale + 0.5)), 0, limit - 1);
        };
        FCols.resize(width);
        for (int dx = 0; dx < width; ++dx) FCols[dx] = pos(dx, image.width());
        FRows.resize(height);
        // The scan lines can be read as QRgb arrays because the caller passes a Format_RGB32
        // image.
        for (int dy = 0; dy < height; ++dy)
            FRows[dy] = reinterpret_cast<const QRgb*>(image.constScanLine(pos(dy, image.height())));
    }
    // No bounds check: dx must be below the preview width and dy below its height.
    QRgb At(int dx, int dy) const { return FRows[dy][FCols[dx]]; }

private:
    std::vector<int> FCols;
    std::vector<const QRgb*> FRows;
};

} // namespace

TTrimRect AutoCropFrame(const QImage& picture, const TTrimRect& preview, const TTrimRect& frame, double scale,
                        const TAutoCropSettings& settings)
{
    const int W = preview.Width(), H = preview.Height();
    if (picture.isNull() || W <= 0 || H <= 0) return frame;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const TSampler sample(image, W, H, scale);
    // The reference is the picture's own top-left pixel, not a sampled one.
    const QRgb ref = image.pixel(0, 0);
    // Squared distance against squared tolerance avoids a square root. Tolerance 32 gives 1024, so
    // a difference of (20,20,20), squared 1200, counts.
    const int c2 = settings.ColorTolerance * settings.ColorTolerance;
    auto differs = [&](int dx, int dy) {
        const QRgb p = sample.At(dx, dy);
        const int r = qRed(p) - qRed(ref), g = qGreen(p) - qGreen(ref), b = qBlue(p) - qBlue(ref);
        return r * r + g * g + b * b >= c2;
    };
    // A line is content when more than `limit` of its positions differ.
    auto column = [&](int dx, int limit) {
        int count = 0;
        for (int dy = 0; dy < H; ++dy)
            if (differs(dx, dy) && count++ >= limit) return true;
        return false;
    };
    auto row = [&](int dy, int fromDx, int toDx, int limit) {
        int count = 0;
        for (int dx = fromDx; dx < toDx; ++dx)
            if (differs(dx, dy) && count++ >= limit) return true;
        return false;
    };

    TTrimRect r = frame;
    // Integer percentage of the preview height: H 100 and ratio 32 give 32, so 33 differing pixels
    // are needed.
    const int n1 = H * settings.LineRatio / 100;
    // Column 0 is never a right edge; a match at dx puts Right one past it.
    if (W >= 2)
        for (int dx = W - 1; dx >= 1; --dx)
            if (column(dx, n1)) {
                r.Right = preview.Left + dx + 1;
                break;
            }
    // The left search stops at the right edge just found, and is skipped when that edge lies at or
    // before the preview's left.
    if (r.Right > preview.Left)
        for (int dx = 0; dx < std::min(r.Right - preview.Left, W); ++dx)
            if (column(dx, n1)) {
                r.Left = preview.Left + dx;
                break;
            }
    // The threshold follows the new frame's width, not the preview's.
    const int n2 = (r.Right - r.Left) * settings.LineRatio / 100;
    // The frame may reach past the preview, so the columns searched are clamped into it.
    const int fromDx = std::clamp(r.Left - preview.Left, 0, W), toDx = std::clamp(r.Right - preview.Left, 0, W);
    if (H >= 2)
        for (int dy = H - 1; dy >= 1; --dy)
            if (row(dy, fromDx, toDx, n2)) {
                r.Bottom = preview.Top + dy + 1;
                break;
            }
    if (r.Bottom > preview.Top)
        for (int dy = 0; dy < std::min(r.Bottom - preview.Top, H); ++dy)
            if (row(dy, fromDx, toDx, n2)) {
                r.Top = preview.Top + dy;
                break;
            }
    return r;
}
