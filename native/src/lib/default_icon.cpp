// The default window icon: a white classical bank building (pediment, four
// columns, base) on a blue rounded square, drawn pixel by pixel at 32×32.
#include "context.hpp"

namespace zuvo {
namespace {

constexpr int side = 32;
constexpr int radius = 6;

// Inside the rounded square: the corner pixels fall outside and stay transparent.
bool in_rounded_square(int x, int y) {
  const int cx = x < radius ? radius : (x >= side - radius ? side - radius - 1 : x);
  const int cy = y < radius ? radius : (y >= side - radius ? side - radius - 1 : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// The building, symmetric about x = 15.5.
bool in_building(int x, int y) {
  if (y >= 6 && y <= 12) {  // pediment: a triangle widening downwards
    const double half = 1.0 + (y - 6) * 7.5 / 6.0;
    return x + 0.5 >= 16.0 - half && x + 0.5 <= 16.0 + half;
  }
  if (y == 13) return x >= 7 && x <= 24;  // entablature
  if (y >= 14 && y <= 21) {               // four columns
    return x == 8 || x == 9 || x == 12 || x == 13 || x == 18 || x == 19 || x == 22 || x == 23;
  }
  if (y >= 22 && y <= 23) return x >= 7 && x <= 24;  // base
  if (y >= 24 && y <= 25) return x >= 5 && x <= 26;  // step
  return false;
}

}  // namespace

shell::Icon default_window_icon() {
  shell::Icon icon{side, side,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4, 0)};
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (!in_rounded_square(x, y)) continue;
      std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      const bool white = in_building(x, y);
      p[0] = white ? 0xff : 0x25;
      p[1] = white ? 0xff : 0x63;
      p[2] = white ? 0xff : 0xeb;
      p[3] = 0xff;
    }
  }
  return icon;
}

}  // namespace zuvo
