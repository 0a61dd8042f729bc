// color_contrast.h - how readable a text colour is on a background: the WCAG 2 contrast ratio,
// and a text colour greyed no further than a ratio allows.
#pragma once

class QColor;

namespace bravik::ui {

// The ratio WCAG 2 asks of normal text (level AA).
inline constexpr double kReadableContrast = 4.5;

// (L1 + 0.05) / (L2 + 0.05), L1 the relative luminance of the lighter colour and L2 of the
// darker: 1 for equal colours, 21 for black on white. Alpha is ignored.
double contrastRatio(const QColor& a, const QColor& b);

// text moved toward background, in steps of 1/64 of the way, as far as its contrast with
// background stays at least minimumRatio: the most greyed text that is still readable. text
// itself when it has less contrast than that already.
QColor greyedWithin(const QColor& text, const QColor& background, double minimumRatio);

}  // namespace bravik::ui
