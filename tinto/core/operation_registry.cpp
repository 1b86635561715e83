// The registry of every operation family: lookups by name for the dispatchers and
// the batch mode, and the exporters of the batch mode's non-image output files.
#include "operations.h"

#include <glib.h>

#include <cstring>

#include "tone.h"
#include "utils.h"

// ---- Tables of the families. Each family declares its table in its own header. ----
// Other families (neighbourhood and painting filters, arrangements, geometry, sorting
// demonstrations, cocktails, textize): include their headers here and list their
// tables in operation_families below.
#include "arrange.h"
#include "geometry.h"
#include "paint_recipes.h"
#include "sort.h"
#include "textize.h"
// ---- end of the family headers ----

namespace {

const OperationTable *const operation_families[] = {
    &tone_operation_table,
    // ---- other families' tables ----
    &paint_operation_table,
    &arrange_operation_table,
    &geometry_operation_table,
    &sort_operation_table,
    &cocktail_operation_table,
    &textize_operation_table,
    // ---- end of the other families' tables ----
};

// Exporters of the batch mode, ended by an entry without extension.
const Exporter exporters[] = {
    // ---- exporters (character-art HTML, PostScript line art) ----
    {"html", textize_export_html},
    {"ps", textize_export_ps},
    // ---- end of the exporters ----
    {nullptr, nullptr},
};

}  // namespace

int break_execution = 0;

const Operation *operation_find(const char *name) {
  if (!name) return nullptr;
  for (const OperationTable *table : operation_families)
    for (size_t i = 0; i < table->count; i++)
      if (std::strcmp(table->entries[i].name, name) == 0) return &table->entries[i];
  return nullptr;
}

const Operation *operation_find(Dispatcher dispatcher, const char *name) {
  if (!name) return nullptr;
  for (const OperationTable *table : operation_families)
    for (size_t i = 0; i < table->count; i++)
      if (table->entries[i].dispatcher == dispatcher && std::strcmp(table->entries[i].name, name) == 0)
        return &table->entries[i];
  return nullptr;
}

std::vector<const Operation *> operation_list() {
  std::vector<const Operation *> list;
  for (const OperationTable *table : operation_families)
    for (size_t i = 0; i < table->count; i++) list.push_back(&table->entries[i]);
  return list;
}

std::vector<ImageArea> edge_band_parts(int width, int height, int rows, int columns) {
  std::vector<ImageArea> parts;
  if (width <= 0 || height <= 0) return parts;
  rows = MIN(rows, height);
  columns = MIN(columns, width);
  if (rows > 0) {
    parts.push_back({0, 0, width, rows});
    parts.push_back({0, height - rows, width, rows});
  }
  if (columns > 0) {
    parts.push_back({0, 0, columns, height});
    parts.push_back({width - columns, 0, columns, height});
  }
  return parts;
}

const Exporter *exporter_find(const char *extension) {
  if (!extension) return nullptr;
  for (const Exporter *e = exporters; e->extension; e++)
    if (g_ascii_strcasecmp(e->extension, extension) == 0) return e;
  return nullptr;
}

// Copies `part` into `picture` with its top-left corner at (x, y), clipped to the
// picture.
static void paste_clipped(GdkPixbuf *part, GdkPixbuf *picture, int x, int y) {
  int w = MIN(gdk_pixbuf_get_width(part), gdk_pixbuf_get_width(picture) - x);
  int h = MIN(gdk_pixbuf_get_height(part), gdk_pixbuf_get_height(picture) - y);
  if (w > 0 && h > 0) copy_rgb_into(part, 0, 0, w, h, picture, x, y);
}

GdkPixbuf *operation_run(const Operation *op, GdkPixbuf *picture, const ImageArea *area,
                         OperationContext *ctx) {
  if (!op || !picture) return nullptr;
  if (!area) {
    GdkPixbuf *result = op->apply(picture, ctx);
    if (!result) return nullptr;
    return result == picture ? GDK_PIXBUF(g_object_ref(picture)) : result;
  }
  GdkPixbuf *work = copy_area_rgb(picture, area->x, area->y, area->width, area->height);
  if (!work) return nullptr;
  GdkPixbuf *result = op->apply(work, ctx);
  if (result) paste_clipped(result, picture, area->x, area->y);
  if (result && result != work) g_object_unref(result);
  g_object_unref(work);
  return result ? GDK_PIXBUF(g_object_ref(picture)) : nullptr;
}
