// color_contrast.cpp - WCAG 2 contrast of colours.
#include "ui/color_contrast.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace bravik::ui {
namespace {

constexpr int kGreyingSteps = 64;

// WCAG 2 relative luminance: each sRGB channel made linear, then weighted.
double relativeLuminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor greyedWithin(const QColor& text, const QColor& background, double minimumRatio) {
    // The luminance of a mix need not fall steadily along the way when the channels move in
    // different directions, so the steps go from the text outwards and stop at the first one
    // that is too faint.
    QColor greyed = text.toRgb();
    for (int step = 1; step < kGreyingSteps; ++step) {
        const QColor next = mixed(text, background, static_cast<double>(step) / kGreyingSteps);
        if (contrastRatio(next, background) < minimumRatio) {
            break;
        }
        greyed = next;
    }
    return greyed;
}

}  // namespace bravik::ui
