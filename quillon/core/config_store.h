// The per-user configuration store: INI-style text files in ~/.gnome2/, one per
// application word, read and written through key paths "App/section/key".
//
// A read path may carry its default after an equals sign:
//   config_get_int("Quillon/defaults/tabsize=4")
// A key missing from the file (or holding a value that cannot be read as the
// requested type) yields that default. Integers are written in decimal, booleans
// as "true"/"false", strings as they are.
//
// Files are read once, on first use, into a cache; writes change the cache and
// reach the disk at the next config_sync(). The sync writes a temporary file beside
// the real one and renames it into place, so a crash or a full disk never leaves a
// half-written file; on failure it prints "ERROR: " and the reason on standard
// output and the old file stays as it was. A file that exists but cannot be read
// (another user's, say) is never written over. Sections, keys and comment lines that
// nobody asked for are kept and written back; lines that are neither a section
// header, a key=value pair, a comment nor blank are skipped.
#ifndef QUILLON_CONFIG_STORE_H
#define QUILLON_CONFIG_STORE_H

#include <glib.h>

#include <string>

// Reads. `was_default`, when given, is set to TRUE when the default was used.
gint config_get_int(const char *path, gboolean *was_default = nullptr);
// As config_get_int, but a stored value outside [min, max] counts as missing: the
// default of the path is returned instead.
gint config_get_int_in_range(const char *path, gint min, gint max, gboolean *was_default = nullptr);
gboolean config_get_bool(const char *path, gboolean *was_default = nullptr);
// Returns a fresh copy that the caller frees with g_free. A path without a default
// yields NULL for a missing key.
gchar *config_get_string(const char *path, gboolean *was_default = nullptr);
std::string config_get_std_string(const char *path, gboolean *was_default = nullptr);

// Writes to the cache; a "=default" part of the path is ignored. A string is stored
// on one line: line breaks in it become spaces.
void config_set_int(const char *path, gint value);
void config_set_bool(const char *path, gboolean value);
void config_set_string(const char *path, const char *value);

// Removes one key ("App/section/key") or a whole section ("App/section") from the
// cache; reaches the disk at the next sync.
void config_clean_key(const char *path);
void config_clean_section(const char *path);

// Writes every changed file to disk. Returns FALSE (after printing the reason) when
// a file could not be written; its changes stay in the cache for the next sync.
gboolean config_sync();

// Forgets the cache without writing it: the next read loads the files again.
void config_drop_all();

// The file that holds the settings of an application word: ~/.gnome2/<app>.
std::string config_file_path(const char *app);

#endif
