// The editor's name and path functions: resolving relative names, full names,
// folders, local paths and extension lists. None of them needs a display.
#include "paths.h"

#include <cerrno>
#include <cstring>

char *g_rel2abs(const char *path, const char *base, char *result, size_t size) {
  // The base is checked first, so a relative base is refused even when `path` is absolute.
  if (*base != '/' || size == 0) {
    errno = EINVAL;
    return nullptr;
  }
  if (*path == '/') {
    if (strlen(path) >= size) goto erange;
    strcpy(result, path);
    return result;
  }
  if (size == 1) goto erange;

  if (strcmp(path, ".") == 0 || strcmp(path, "./") == 0) {
    // The base without one trailing "/"; the root folder keeps its "/", since an
    // empty name is no folder.
    size_t length = strlen(base);
    if (length > 1 && base[length - 1] == '/') --length;
    // With base "/a/b/", "." gives "/a/b" and "./" gives "/a/b/"; base "/" gives "/" for both.
    bool add_slash = path[1] == '/' && base[length - 1] != '/';
    if (length + (add_slash ? 1 : 0) >= size) goto erange;
    memcpy(result, base, length);
    if (add_slash) result[length++] = '/';
    result[length] = '\0';
    return result;
  }

  {
    // The end of the kept part of base, stepping back over one trailing "/".
    const char *end = base + strlen(base);
    if (end > base && end[-1] == '/') --end;
    const char *rest = path;
    bool consumed_slash = false;
    // Only leading "./" and "../" parts are resolved; once a name is reached the remainder is
    // copied as it stands, so "x/../y" keeps its "..".
    while (*rest == '.') {
      if (strncmp(rest, "../", 3) == 0) {
        rest += 3;
        // The decrement comes before the test, so `end` stops on the "/" and leaves it out of the
        // kept part: "../c.php" from "/a/b" keeps "/a" and gives "/a/c.php". At the root `end`
        // stays at `base`, so surplus "../" parts are dropped.
        while (end > base && *--end != '/') {
        }
        consumed_slash = true;
      } else if (strncmp(rest, "./", 2) == 0) {
        rest += 2;
        consumed_slash = true;
      } else if (strcmp(rest, "..") == 0) {
        rest += 2;
        while (end > base && *--end != '/') {
        }
        consumed_slash = false;
      } else {
        break;  // a name beginning with ".", such as a hidden file
      }
    }
    size_t length = static_cast<size_t>(end - base);
    if (length >= size) goto erange;
    memcpy(result, base, length);
    // A "/" goes before a remaining name and after a path that ended in one: from "/a/b", "../"
    // gives "/a/" but ".." gives "/a". When nothing is kept it is added too, so the root comes out
    // as "/" and not as an empty name.
    if (*rest || consumed_slash || length == 0) result[length++] = '/';
    size_t rest_length = strlen(rest);
    if (length + rest_length > size - 1) goto erange;
    memcpy(result + length, rest, rest_length + 1);
    return result;
  }

// The blocks above confine their variables, because C++ does not allow a goto to jump past an
// initialisation into the variable's scope.
erange:
  errno = ERANGE;
  return nullptr;
}

gchar *rel2abs_new(const char *path, const char *base) {
  // The result is never longer than base, "/" and path together.
  size_t size = strlen(base) + strlen(path) + 2;
  gchar *result = static_cast<gchar *>(g_malloc(size));
  if (!g_rel2abs(path, base, result, size)) {
    g_free(result);
    return nullptr;
  }
  return result;
}

gchar *convert_to_full_in(const gchar *name, const gchar *cwd) {
  if (strstr(name, "://")) return g_strdup(name);
  g_autofree gchar *absolute = rel2abs_new(name, cwd);
  if (!absolute) return nullptr;
  return g_strconcat("file://", absolute, nullptr);
}

gchar *convert_to_full(const gchar *name) {
  g_autofree gchar *cwd = g_get_current_dir();
  return convert_to_full_in(name, cwd);
}

GString *get_folder_in(const gchar *name, const gchar *cwd) {
  const gchar *slash = strrchr(name, '/');
  if (!slash) {
    GString *folder = g_string_new(cwd);
    g_string_append_c(folder, '/');
    return folder;
  }
  GString *folder = g_string_new_len(name, slash - name);
  g_string_append_c(folder, '/');
  return folder;
}

GString *get_folder(const gchar *name) {
  g_autofree gchar *cwd = g_get_current_dir();
  return get_folder_in(name, cwd);
}

gchar *get_gnome_vfs_dirname(const gchar *name) {
  const gchar *slash = strrchr(name, '/');
  if (!slash) return nullptr;
  // For "/x" this is an empty string, not NULL.
  return g_strndup(name, slash - name);
}

void str_replace(gchar *string, gchar from, gchar to) {
  for (gchar *p = string; *p; ++p)
    if (*p == from) *p = to;
}

gchar *name_last_component(const gchar *name) {
  const gchar *slash = strrchr(name, '/');
  return g_strdup(slash ? slash + 1 : name);
}

gboolean name_is_local(const gchar *name) {
  size_t length = strlen(name);
  if (g_ascii_strncasecmp(name, "file://", MIN(length, size_t{7})) == 0) return TRUE;
  return name[0] == '/';
}

gchar *name_to_local_path(const gchar *name) {
  if (!name_is_local(name)) return nullptr;
  // Comparing all seven characters keeps name + 7 inside the string; a shorter name that
  // name_is_local accepted is copied whole.
  if (g_ascii_strncasecmp(name, "file://", 7) == 0) return g_strdup(name + 7);
  return g_strdup(name);
}

GFile *name_to_gfile(const gchar *name) {
  if (g_ascii_strncasecmp(name, "file://", 7) == 0) return g_file_new_for_path(name + 7);
  if (name[0] == '/') return g_file_new_for_path(name);
  return g_file_new_for_uri(name);
}

gboolean name_exists(const gchar *name) {
  g_autoptr(GFile) file = name_to_gfile(name);
  return g_file_query_exists(file, nullptr);
}

gchar *name_from_uri(const gchar *uri) {
  g_autoptr(GFile) file = g_file_new_for_uri(uri);
  g_autofree gchar *path = g_file_get_path(file);
  if (path && g_ascii_strncasecmp(uri, "file:", 5) == 0) return g_strconcat("file://", path, nullptr);
  return g_strdup(uri);
}

gboolean file_extension_in_list(const gchar *name, const gchar *list) {
  // The last "." counts, so "a.tar.gz" is looked up as "gz". A name ending in "." has an empty
  // extension, which matches only an empty entry, as in "php,,inc".
  const gchar *dot = strrchr(name, '.');
  if (!dot || !list) return FALSE;
  const gchar *extension = dot + 1;
  g_auto(GStrv) entries = g_strsplit(list, ",", -1);
  for (gchar **entry = entries; *entry; ++entry)
    if (strcmp(*entry, extension) == 0) return TRUE;
  return FALSE;
}
