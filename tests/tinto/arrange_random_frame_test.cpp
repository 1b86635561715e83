// The random frames against a plain computation of their rule. The phases are drawn
// on the first use in the run, so this program seeds `random` before that first use
// and runs nothing else that draws a random frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "arrange.h"
#include "operations.h"
#include "paint_fixtures.h"

using namespace fixture;

namespace {

// The depth rule of the random edge, with phases and position of its own.
struct RefRandomEdge {
  double phase[10];
  uint32_t count = 0;
  RefRandomEdge() {
    for (double &p : phase) p = random() * 6.283185307179586 / 2147483647.0;
  }
  int operator()(int p) {
    double sum = 0.0;
    for (int i = 0; i < 10; i++) sum += std::fabs(2 * std::cos(static_cast<double>(count) / (p * (3 + i)) + phase[i]));
    count++;
    return static_cast<int>(sum - 8.0);
  }
};

// The frame of a negative period: margins of 2 pixels and bands of the drawn depth,
// along the top and bottom first, then along the sides.
std::vector<Rgb> ref_random_frame(GdkPixbuf *pb, RefRandomEdge &edge, int period, Rgb b) {
  const int W = gdk_pixbuf_get_width(pb), H = gdk_pixbuf_get_height(pb);
  std::vector<Rgb> g;
  for (int r = 0; r < H; r++)
    for (int c = 0; c < W; c++) g.push_back(rgb(pb, r, c));
  auto paint = [&](int r, int c) {
    if (r >= 0 && r < H && c >= 0 && c < W) g[static_cast<size_t>(r) * W + c] = b;
  };
  for (int k = 0; k < W - 4; k++) {
    for (int r = 0; r < 2; r++) paint(r, 2 + k), paint(H - 1 - r, 2 + k);
    const int d = edge(period);
    for (int r = 0; r < d; r++) paint(2 + r, 2 + k), paint(H - 3 - r, 2 + k);
  }
  for (int k = 0; k < H - 4; k++) {
    for (int c = 0; c < 2; c++) paint(2 + k, c), paint(2 + k, W - 1 - c);
    const int d = edge(period);
    for (int c = 0; c < d; c++) paint(2 + k, 2 + c), paint(2 + k, W - 3 - c);
  }
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 2; c++) paint(r, c), paint(r, W - 1 - c), paint(H - 1 - r, c), paint(H - 1 - r, W - 1 - c);
  return g;
}

TEST(ArrangeRandomFrame, FramesFollowTheRuleAndTheEdgeRunsOnAcrossFrames) {
  border_settings_init();
  get_border_property()->background = {12, 34, 56};
  srandom(2024);
  struct Case {
    const char *name;
    int period, w, h;
  } cases[] = {
      {"Border Random-1", 3, 40, 30},
      {"Border Random-2", 6, 31, 45},
      {"Border Random-1", 3, 17, 12},
  };
  std::optional<RefRandomEdge> edge;
  for (const Case &c : cases) {
    Picture pb = noisy(c.w, c.h, 3);
    Picture src = copy(pb.get());
    const Operation *op = operation_find(Dispatcher::Arrange, c.name);
    ASSERT_NE(op, nullptr) << c.name;
    op->apply(pb.get(), nullptr);
    // The first frame drew the phases from the start of the seeded sequence.
    if (!edge) {
      srandom(2024);
      edge.emplace();
    }
    const std::vector<Rgb> want = ref_random_frame(src.get(), *edge, c.period, {12, 34, 56});
    int wrong = 0;
    for (int r = 0; r < c.h; r++)
      for (int col = 0; col < c.w; col++)
        if (rgb(pb.get(), r, col) != want[static_cast<size_t>(r) * c.w + col]) wrong++;
    EXPECT_EQ(wrong, 0) << c.name << " " << c.w << "x" << c.h;
  }
  border_settings_init();
}

}  // namespace
