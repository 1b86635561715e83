// render-icon IN.svg SIZE OUT.png: draws the scalable icon at SIZE x SIZE pixels,
// for the hicolor theme's fixed-size folders.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Usage: render-icon IN.svg SIZE OUT.png\n");
    return 2;
  }
  const int size = std::atoi(argv[2]);
  GError *error = nullptr;
  GdkPixbuf *pixbuf = size > 0 ? gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error) : nullptr;
  if (!pixbuf || !gdk_pixbuf_save(pixbuf, argv[3], "png", &error, nullptr)) {
    std::fprintf(stderr, "render-icon: %s: %s\n", argv[1], error ? error->message : "bad size");
    return 1;
  }
  g_object_unref(pixbuf);
  return 0;
}
