// color_contrast_test.cpp - the WCAG 2 contrast ratio against known pairs, and greying a text
// colour within a ratio.
#include "ui/color_contrast.h"

#include <gtest/gtest.h>

#include <QColor>

namespace bravik::ui {
namespace {

TEST(ColorContrastTest, RatioOfKnownPairs) {
    const struct {
        const char* first;
        const char* second;
        double ratio;
    } kCases[] = {
        {"#000000", "#FFFFFF", 21.0},
        {"#FFFFFF", "#000000", 21.0},
        {"#808080", "#808080", 1.0},
        // The lightest grey that passes 4.5:1 on white, and the one just past it.
        {"#767676", "#FFFFFF", 4.54},
        {"#777777", "#FFFFFF", 4.48},
        // Pure primaries on black weigh as WCAG's coefficients say.
        {"#FF0000", "#000000", 5.25},
        {"#0000FF", "#000000", 2.44},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.first) + " on " + c.second);
        EXPECT_NEAR(contrastRatio(QColor(c.first), QColor(c.second)), c.ratio, 0.005);
    }
}

TEST(ColorContrastTest, GreyedTextStaysReadableAndNeverGetsLessReadableThanTheText) {
    const struct {
        const char* name;
        const char* text;
        const char* background;
        bool greyed;
    } kCases[] = {
        {"white on a mid blue", "#FFFFFF", "#2F6DB5", true},
        {"black on yellow", "#000000", "#FFE600", true},
        {"light text on dark blue", "#E6EDF3", "#1A2330", true},
        {"already below the ratio: unchanged", "#FFFFFF", "#308CC6", false},
        {"on its own colour: unchanged", "#336699", "#336699", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const QColor text(c.text);
        const QColor background(c.background);
        const QColor greyed = greyedWithin(text, background, kReadableContrast);
        if (c.greyed) {
            EXPECT_NE(greyed, text);
            EXPECT_GE(contrastRatio(greyed, background), kReadableContrast);
            EXPECT_LT(contrastRatio(greyed, background), contrastRatio(text, background));
            // Nearly as far as allowed: within a step's worth of the ratio.
            EXPECT_LT(contrastRatio(greyed, background), kReadableContrast * 1.25);
        } else {
            EXPECT_EQ(greyed, text);
        }
    }
}

}  // namespace
}  // namespace bravik::ui
