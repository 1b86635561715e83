// Name and path functions of the editor that need no display: resolving relative
// paths, turning names into the editor's full names, folders, extensions.
//
// Full names of local files are "file://" followed by the absolute path as it is
// (not percent-escaped); other locations keep the URI they were given.
#ifndef QUILLON_PATHS_H
#define QUILLON_PATHS_H

#include <glib.h>
#include <gio/gio.h>

#include <cstddef>

// Resolves `path` against the absolute directory `base` into `result` (of `size`
// bytes). Returns `result`, or NULL with errno EINVAL (base not absolute, size 0)
// or ERANGE (the result with its terminating null does not fit).
char *g_rel2abs(const char *path, const char *base, char *result, size_t size);

// `path` made absolute against the absolute directory `base`, newly allocated, as
// long as it comes out; NULL only when `base` is not absolute.
gchar *rel2abs_new(const char *path, const char *base);

// The full name of `name`: unchanged when it contains "://", otherwise "file://"
// followed by the name made absolute against `cwd` (NULL when `cwd` is not
// absolute). convert_to_full uses the current directory.
gchar *convert_to_full_in(const gchar *name, const gchar *cwd);
gchar *convert_to_full(const gchar *name);

// A new string: the part of `name` before its last "/" followed by "/", or `cwd`
// followed by "/" when the name has no "/".
GString *get_folder_in(const gchar *name, const gchar *cwd);
GString *get_folder(const gchar *name);

// A new string with the part of `name` before its last "/", or NULL without "/".
gchar *get_gnome_vfs_dirname(const gchar *name);

// Replaces every byte `from` of `string` by `to`, in place.
void str_replace(gchar *string, gchar from, gchar to);

// The last path component of a full name (after the last "/"), newly allocated.
gchar *name_last_component(const gchar *name);

// True when `name` begins with "file://" (case-insensitively over the first
// min(7, length) characters) or with "/".
gboolean name_is_local(const gchar *name);
// The local path of a local full name (without "file://"), or NULL.
gchar *name_to_local_path(const gchar *name);

// The GFile a full name refers to: "file://" names and absolute paths are local
// paths taken literally, anything else is parsed as a URI.
GFile *name_to_gfile(const gchar *name);
// True when the file layer finds something under the full name.
gboolean name_exists(const gchar *name);
// The editor's full name for a URI given by GIO or a file chooser: local URIs
// become "file://" + the unescaped path, others stay as they are.
gchar *name_from_uri(const gchar *uri);

// True when the text after the last "." of `name` equals one of the
// comma-separated entries of `list` exactly (entries are not trimmed).
gboolean file_extension_in_list(const gchar *name, const gchar *list);

#endif
