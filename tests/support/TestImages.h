#pragma once
// Image files made in memory for the download tests: what a server would send.
#include <cstdint>
#include <string>

// A PNG of `width` x `height` pixels of one colour (0xRRGGBBAA).
std::string pngBytes(int width, int height, std::uint32_t rgba = 0x3080e0ffu);
// The first bytes of a PNG that claims `width` x `height` pixels, and nothing after them.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height);
// The colour (0xRRGGBBAA) of pixel (x, y) of a PNG file; 0 when it cannot be read.
std::uint32_t pixelAt(const std::string& pngPath, int x, int y);
