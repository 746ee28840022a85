#pragma once
// Sizes and positions given in twips (1/1440 inch) become pixels at 96 dpi: 15 twips a pixel.

constexpr int kTwipsPerPixel = 15;

constexpr int Twips(int value) {
    return value / kTwipsPerPixel;
}
