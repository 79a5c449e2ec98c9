// ScreenImage: a text-mode picture of R rows, row by row from the top, 80 cells a row, each
// cell its character (CP437) and then its attribute byte; shown by copying it unchanged into
// video memory from offset 0. Rows below R keep what was on the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kScreenImageRowBytes = 160;

template <std::size_t Rows>
using ScreenImage = std::array<std::uint8_t, Rows * kScreenImageRowBytes>;

void ShowScreenImageBytes(const std::uint8_t* bytes, std::size_t size);

template <std::size_t Bytes>
void ShowScreenImage(const std::array<std::uint8_t, Bytes>& image) {
  static_assert(Bytes % kScreenImageRowBytes == 0 && Bytes <= 25 * kScreenImageRowBytes,
                "a picture is whole rows and fits the 25 rows of the screen");
  ShowScreenImageBytes(image.data(), image.size());
}

// The menu's full-screen picture, compiled from info/content/menu_picture.art.
extern const ScreenImage<25> kMenuPicture;
// The application form's picture (rows 1 to 23), from info/content/form_picture.art.
extern const ScreenImage<23> kFormPicture;
