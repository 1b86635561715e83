// The batch mode's command line, checks, operation runs and output writing.
#include "batch.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image_info.h"
#include "image_load.h"
#include "textize.h"

namespace {

// Turns a command line into one picture run: the parser copies what it read into a BatchOptions,
// and the runner resolves operation names, picks a writer from the output's extension, loads the
// input, passes the picture through the operations in order and saves it. Status codes flow back
// instead of exits, and failures are reported on standard error. The parser has to run first, and
// the runner makes sense only when the parser returned -1. Area text is checked in two stages, for
// form while parsing and against the picture's size once that is loaded.
void error(const char *format, ...) G_GNUC_PRINTF(1, 2);
void error(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

// An exporter builds its whole text first and writes it in one durable step to the
// file (or to the file a symbolic link names), keeping the mode of the file it
// replaces; a failed or interrupted export leaves OUT as it was and no placeholder.
bool export_whole(const Exporter *exporter, GdkPixbuf *picture, const ImageArea *area, const std::string &file,
                  const std::string &title, OperationContext *ctx, std::string *message) {
  return exporter->write(picture, area, file.c_str(), title.c_str(), ctx, message);
}

}  // namespace

bool batch_parse_area(const char *text, ImageArea *area, std::string *why) {
  static const char *const names[] = {"X", "Y", "W", "H"};
  std::string reason;
  // Pointing at a local string lets each failure below write its reason without testing for null.
  if (!why) why = &reason;
  if (!text) return false;
  int v[4];
  const char *p = text;
  for (int i = 0; i < 4; i++) {
    char *end = nullptr;
    // strtoll sets errno on failure but never clears it, so a stale value would make a good number
    // look out of range.
    errno = 0;
    long long n = std::strtoll(p, &end, 10);
    // No digits were read. "10,,5,5" stops at the second comma and names Y, while "10," stops at
    // the end of the text and gets the general message.
    if (end == p) {
      *why = i == 0 || *p == '\0' ? "X,Y,W,H wants four whole numbers"
                                   : std::string(names[i]) + " is not a whole number";
      return false;
    }
    // The number is quoted from the text because strtoll clamps on overflow, so printing n could
    // show a value the user never typed.
    std::string value(p, static_cast<size_t>(end - p));
    // errno catches what overflows long long and the comparison what overflows int, so the cast to
    // int below keeps the value.
    if (errno || n < INT_MIN || n > INT_MAX) {
      *why = std::string(names[i]) + " = " + value + " is out of range (" + std::to_string(INT_MIN) + " to " +
             std::to_string(INT_MAX) + ")";
      return false;
    }
    // Only W and H must be positive here; a negative X or Y passes and is refused in batch_run.
    if (i >= 2 && n <= 0) {
      *why = std::string(names[i]) + " = " + value + " is not above 0";
      return false;
    }
    v[i] = static_cast<int>(n);
    p = end;
    if (i < 3) {
      // strtoll skips spaces before a number but not after it, so "1, 2, 3, 4" is accepted and "1
      // ,2,3,4" stops here.
      if (*p != ',') {
        *why = "X,Y,W,H wants four whole numbers separated by commas";
        return false;
      }
      p++;
    }
  }
  if (*p != '\0') {
    *why = "X,Y,W,H wants four whole numbers, and nothing after them";
    return false;
  }
  *area = {v[0], v[1], v[2], v[3]};
  return true;
}

int batch_parse_options(int *argc, char ***argv, BatchOptions *options, GOptionGroup *extra) {
  gchar **ops = nullptr;
  gchar *area = nullptr;
  gchar *output = nullptr;
  gboolean list_ops = FALSE, version = FALSE;
  const GOptionEntry entries[] = {
      {"op", 0, 0, G_OPTION_ARG_STRING_ARRAY, &ops, N_("Apply the operation NAME (repeat to chain them)"), N_("NAME")},
      {"area", 0, 0, G_OPTION_ARG_STRING, &area, N_("Apply the operations only to this area of the picture"),
       N_("X,Y,W,H")},
      {"output", 'o', 0, G_OPTION_ARG_FILENAME, &output,
       N_("Write the result to OUT, in the format its extension names"), N_("OUT")},
      {"list-ops", 0, 0, G_OPTION_ARG_NONE, &list_ops, N_("Print every operation name, one a line"), nullptr},
      {"version", 0, 0, G_OPTION_ARG_NONE, &version, N_("Print the version"), nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
  };
  GOptionContext *context = g_option_context_new(N_("[IMAGE]  |  --op NAME... [--area X,Y,W,H] -o OUT IN"));
  g_option_context_set_summary(context,
                               _("Without options, shows IMAGE in the workbench window. With --op, --area or -o, "
                                 "runs without a window:\nloads IN, applies each operation in turn and writes OUT "
                                 "(JPEG at quality 85)."));
  // Changing the limit stops the build here until the number written out in the description is
  // changed too.
  static_assert(TEXTIZE_MAX_LINES == 50000, "the description names the character art's limit");
  g_option_context_set_description(
      context, _("The random source is random(), never seeded, so a run with the same input and operations "
                 "is repeatable.\n\"Screen Size\" takes the screen as 1280 x 1024 when run without a window.\nExit status: 0 done, 1 the input, area or output failed, 2 a usage error or "
                 "an unknown operation.\nNothing is written on error; an existing OUT is replaced only by a "
                 "complete new file.\nOnly regular files are read. Pictures of more than 512000000 pixels "
                 "(width x height) are refused, in the window too;\nthe environment variable TINTO_MAX_PIXELS "
                 "sets another limit.\nThe character art (Textize, OUT.html) is refused beyond 50000 lines, "
                 "which only pictures about 1250 times as high as wide reach."));
  // The entries hold the addresses of the locals above, which parsing fills in.
  g_option_context_add_main_entries(context, entries, "tinto");
  g_option_context_set_translation_domain(context, "tinto");
  // The context takes ownership of the group and frees it along with itself.
  if (extra) g_option_context_add_group(context, extra);
  GError *err = nullptr;
  // -1 means that parsing goes on; any other value skips the copying into options.
  int status = -1;
  if (!g_option_context_parse(context, argc, argv, &err)) {
    error("tinto: %s", err->message);
    error("%s", _("tinto: try \"tinto --help\" for the options"));
    g_error_free(err);
    status = 2;
  } else if (version) {
    std::printf("tinto %s\n", TINTO_VERSION);
    status = 0;
  }
  g_option_context_free(context);
  if (status < 0) {
    for (gchar **o = ops; o && *o; o++) options->ops.push_back(*o);
    options->list_ops = list_ops;
    options->output = output ? output : "";
    // Any one of these selects the batch mode, so --area alone gets there too and batch_run then
    // asks for -o.
    options->batch = list_ops || ops || area || output;
    if (area) {
      options->has_area = true;
      std::string why;
      if (!batch_parse_area(area, &options->area, &why)) {
        error("tinto: --area \"%s\": %s", area, why.c_str());
        status = 2;
      }
    }
    // Parsing has removed the options it recognised from argv; index 0 is still the program name.
    for (int i = 1; i < *argc; i++) options->inputs.push_back((*argv)[i]);
  }
  // Reached on every path, errors included; both free functions accept null for options that were
  // not given.
  g_strfreev(ops);
  g_free(area);
  g_free(output);
  return status;
}

int batch_run(const BatchOptions &options) {
  if (options.list_ops) {
    for (const Operation *op : operation_list()) std::printf("%s\n", op->name);
    return 0;
  }
  // All names are resolved before the picture is loaded, so a misspelt last operation costs no
  // work.
  std::vector<const Operation *> ops;
  for (const std::string &name : options.ops) {
    const Operation *op = operation_find(name.c_str());
    if (!op) {
      error("tinto: unknown operation: %s (tinto --list-ops prints the names)", name.c_str());
      return 2;
    }
    ops.push_back(op);
  }
  if (options.output.empty()) {
    error("tinto: the batch mode needs -o OUT");
    return 2;
  }
  if (options.inputs.size() != 1) {
    error("tinto: the batch mode needs exactly one input picture");
    return 2;
  }
  const std::string &in = options.inputs[0];
  const std::string &out = options.output;

  std::string ext = file_extension_of(out.c_str());
  const Exporter *exporter = exporter_find(ext.c_str());
  // The format is looked up only when no exporter matches, so past the next check exactly one of
  // the two is set, which the choice of writer below relies on.
  GdkPixbufFormat *format = exporter ? nullptr : writable_format_for(ext.c_str());
  if (!exporter && !format) {
    error("tinto: can't write pictures of type \"%s\": %s", ext.c_str(), out.c_str());
    return 1;
  }

  LoadedImage loaded = image_load_checked(in.c_str());
  if (!loaded.pixbuf) {
    error("Can't load image: %s", in.c_str());
    error("%s", loaded.reason.c_str());
    return 1;
  }
  if (!loaded.warning.empty()) error("WARNING: %s: %s", in.c_str(), loaded.warning.c_str());
  GdkPixbuf *picture = loaded.pixbuf;
  int pw = gdk_pixbuf_get_width(picture), ph = gdk_pixbuf_get_height(picture);
  const ImageArea *area = options.has_area ? &options.area : nullptr;
  // Subtracting the size from the picture's side avoids the overflow that x + width could cause.
  // In a picture 100 wide, an area 20 wide may start at 80 at most, and 90 is refused.
  if (area && (area->x < 0 || area->y < 0 || area->x > pw - area->width || area->y > ph - area->height)) {
    error("tinto: the area %d,%d,%d,%d is outside the picture (%d x %d)", area->x, area->y, area->width,
          area->height, pw, ph);
    g_object_unref(picture);
    return 1;
  }

  OperationContext ctx;  // no progress display; the global stop request is never set
  for (const Operation *op : ops) {
    // The result is a reference owned here, and the input must stay alive until the call returns.
    // With no operations the loop is skipped and the picture is simply converted.
    GdkPixbuf *result = operation_run(op, picture, area, &ctx);
    if (!result) {
      error("tinto: %s: the operation produced no result", op->name);
      g_object_unref(picture);
      return 1;
    }
    // With an area the result is pasted back into the picture, which keeps its size,
    // so the area stays inside it for the next operation.
    g_object_unref(picture);
    picture = result;
  }

  std::string message;
  bool ok;
  if (exporter) {
    // The input path serves as the export's title.
    ok = export_whole(exporter, picture, area, out, in, &ctx, &message);
  } else {
    gchar *name = gdk_pixbuf_format_get_name(format);
    ok = image_save_whole(picture, out.c_str(), name, &message);
    g_free(name);
  }
  // Released before the outcome is tested, so success and failure share one release.
  g_object_unref(picture);
  if (!ok) {
    error("tinto: can't write %s: %s", out.c_str(), message.c_str());
    return 1;
  }
  return 0;
}
