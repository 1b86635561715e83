// The display-free interface of every picture operation of the workbench.
//
// Each family (tone filters, neighbourhood filters, arrangements, geometry, sorting
// demonstrations, cocktails) publishes a table of Operation entries; the registry
// (operation_registry.cpp) lists the tables. The window's dispatchers (`filter_exec`,
// `arrange_exec`, `process_exec`, `sort_exec`, `bat_exec`) look names up in their own
// family, and the batch mode runs any registered name. Operations never touch the
// display: they report progress through the context, which the window and the batch
// mode each fill in.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <vector>

// The menu dispatcher that runs an operation in the window.
enum class Dispatcher {
  Filter,    // filter_exec: in place on the work picture
  Arrange,   // arrange_exec: in place on the work picture
  Process,   // process_exec: returns a new picture of another size
  Sort,      // sort_exec: animates on the work picture and leaves it as it was
  Cocktail,  // bat_exec: a sequence of whole filter runs
  Textize,   // the Textize entries (character art)
};

// A rectangle of a picture, in picture pixels.
struct ImageArea {
  int x;
  int y;
  int width;
  int height;
};

// Passed to every operation. Any hook may be null; the helpers below check.
struct OperationContext {
  // Shows the progress of an operation: the window draws `picture` centred (when it is
  // not null), sets the meter to `fraction` (0.0 to 1.0) and runs pending events.
  // The batch mode does nothing.
  void (*progress)(OperationContext *ctx, GdkPixbuf *picture, double fraction) = nullptr;
  // Draws `picture` centred without touching the meter (animation frames).
  void (*redraw)(OperationContext *ctx, GdkPixbuf *picture) = nullptr;
  // Whether a progress report or animation frame at `fraction` would be shown now;
  // an operation skips the work of making a frame nobody would see. Null: always.
  bool (*frame_due)(OperationContext *ctx, double fraction) = nullptr;
  // The part of `picture` that drawing it now would put on the screen: a frame that
  // rewrites every pixel need only rewrite those. False when the whole picture may
  // show (or nobody can tell). Null: the whole picture.
  bool (*visible_part)(OperationContext *ctx, GdkPixbuf *picture, ImageArea *part) = nullptr;
  // The stop request (Escape in the window). Operations that honour it read it and
  // clear it when they stop because of it. Points to `break_execution` by default.
  int *break_request = nullptr;
  // Size of the screen the result should fit ("Screen Size"); the batch mode uses
  // a fixed 1280 x 1024.
  int screen_width = 1280;
  int screen_height = 1024;
  // Owner's data for the hooks.
  void *user_data = nullptr;
  // Set when a building block stopped at the request: the rest of the operation (the
  // other blocks of a recipe, the other filters of a cocktail) stops too, so that one
  // request ends the whole operation. The runner clears it before an operation.
  bool stopped = false;
};

// The global stop request set by `filter_break_execution`; a request made while no
// operation looks at it stays pending.
extern int break_execution;

inline void operation_progress(OperationContext *ctx, GdkPixbuf *picture, double fraction) {
  if (ctx && ctx->progress) ctx->progress(ctx, picture, fraction);
}
inline void operation_redraw(OperationContext *ctx, GdkPixbuf *picture) {
  if (ctx && ctx->redraw) ctx->redraw(ctx, picture);
}
inline bool operation_frame_due(OperationContext *ctx, double fraction) {
  return !ctx || !ctx->frame_due || ctx->frame_due(ctx, fraction);
}
// The part of `picture` a frame drawn now would show: the whole picture unless the
// context can tell a smaller one (possibly empty, when none of it is on the screen).
inline ImageArea operation_visible_part(OperationContext *ctx, GdkPixbuf *picture) {
  ImageArea part = {0, 0, gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture)};
  if (ctx && ctx->visible_part && !ctx->visible_part(ctx, picture, &part))
    part = {0, 0, gdk_pixbuf_get_width(picture), gdk_pixbuf_get_height(picture)};
  return part;
}
inline int *operation_break_flag(OperationContext *ctx) {
  return (ctx && ctx->break_request) ? ctx->break_request : &break_execution;
}
inline bool operation_break_requested(OperationContext *ctx) {
  return (ctx && ctx->stopped) || *operation_break_flag(ctx) != 0;
}
inline void operation_clear_break(OperationContext *ctx) { *operation_break_flag(ctx) = 0; }
// A building block stops because of the request: the request is used up and the
// operation is marked as stopped for the blocks after it.
inline void operation_stop_at_request(OperationContext *ctx) {
  operation_clear_break(ctx);
  if (ctx) ctx->stopped = true;
}

// Applies an operation to `work`: the whole picture, or an RGB copy (8 bits, no alpha)
// of the selected area. Returns `work` itself when the operation changed it in place,
// a new picture (the caller owns it) when the result has another size, or nullptr
// when the operation produced no result (the picture stays as it was).
using OperationApply = GdkPixbuf *(*)(GdkPixbuf *work, OperationContext *ctx);

// The parts of a width x height work picture that an operation may change, for an
// operation that leaves the rest of every picture as it was (the borders change only
// a band along the edges); parts may overlap. The window draws only these parts again.
using OperationChangedParts = std::vector<ImageArea> (*)(int width, int height);

struct Operation {
  const char *name;        // the operation name the menu entry passes
  Dispatcher dispatcher;   // which dispatcher runs it in the window
  OperationApply apply;
  // Null when the operation may change any pixel.
  OperationChangedParts changed_parts = nullptr;
};

// The four bands along the edges of a width x height picture, `rows` deep at the top
// and the bottom and `columns` deep at the left and the right, cut to the picture;
// no band of depth 0 or less.
std::vector<ImageArea> edge_band_parts(int width, int height, int rows, int columns);

struct OperationTable {
  const Operation *entries;
  size_t count;
};

// Writes a picture (or the area of it; `area` null means the whole picture) to a file
// format that is not an image format (character-art HTML, PostScript line art).
// `title_path` is the picture's file name, for the document's title. Returns false
// with a message in `error` when the file cannot be written.
using ExportWrite = bool (*)(GdkPixbuf *picture, const ImageArea *area, const char *file,
                             const char *title_path, OperationContext *ctx, std::string *error);

struct Exporter {
  const char *extension;  // lower case, without the dot: "html", "ps"
  ExportWrite write;
};

// Registry lookups (operation_registry.cpp). Names are compared as whole strings.
const Operation *operation_find(const char *name);
const Operation *operation_find(Dispatcher dispatcher, const char *name);
// Every registered operation, in registry order (family by family, table order).
std::vector<const Operation *> operation_list();
// The exporter for a file extension (compared without case), or nullptr.
const Exporter *exporter_find(const char *extension);

// Runs `op` on `picture`, or only on `area` of it when area is not null (the area
// must lie inside the picture): an in-place result is copied back at the area's
// position; a new result replaces the whole picture without an area, or is pasted
// with its top-left corner at the area's corner, clipped to the picture. Returns a new
// reference to the picture after the operation (`picture` itself when it was changed
// in place, otherwise the replacement); the caller releases it and keeps its own
// reference to `picture`. Returns nullptr when the operation produced no result or a
// work copy could not be made.
GdkPixbuf *operation_run(const Operation *op, GdkPixbuf *picture, const ImageArea *area,
                         OperationContext *ctx);
