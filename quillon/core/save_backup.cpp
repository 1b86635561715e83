// Backups of files rewritten in place (see the header).
#include "save_backup.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Writes all of `bytes` to the new file `path` (which must not exist), with
// `mode`, and flushes it. The file is removed again when that fails.
bool write_new_flushed(const std::string &path, const std::string &bytes, int mode,
                       std::string *error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    *error = path + ": " + g_strerror(errno);
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (ok && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += size_t(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  if (!ok) *error = path + ": " + g_strerror(errno);
  if (close(fd) != 0 && ok) {
    ok = false;
    *error = path + ": " + g_strerror(errno);
  }
  if (!ok) g_unlink(path.c_str());
  return ok;
}

// Flushes a folder's entries (the names made or removed in it).
void flush_folder(const std::string &folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A name in `folder` beginning with `stem` that no file has yet.
std::string unused_name(const std::string &folder, const std::string &stem) {
  for (unsigned n = 0;; ++n) {
    std::string name = folder + "/" + stem + (n ? "." + std::to_string(n) : std::string()) + "~";
    if (!g_file_test(name.c_str(), G_FILE_TEST_EXISTS) && !g_file_test(name.c_str(), G_FILE_TEST_IS_SYMLINK))
      return name;
  }
}

}  // namespace

std::string save_backup_folder() {
  g_autofree gchar *folder = g_build_filename(g_get_user_cache_dir(), "quillon", "backups", nullptr);
  return folder;
}

bool save_backup_create(const std::string &original, const std::string &old_bytes,
                        SaveBackup *made, std::string *error) {
  const std::string notes = save_backup_folder();
  if (g_mkdir_with_parents(notes.c_str(), 0700) != 0) {
    *error = notes + ": " + g_strerror(errno);
    return false;
  }
  g_autofree gchar *folder = g_path_get_dirname(original.c_str());
  g_autofree gchar *base = g_path_get_basename(original.c_str());
  const std::string stem = std::string(".") + base + ".quillon-backup";
  // Beside the file when its folder takes a new file, else in the cache folder
  // (under a name that also says which folder the file is in).
  SaveBackup backup;
  backup.original = original;
  // The backup holds another user's data as well: only its owner may read it.
  if (access(folder, W_OK) == 0) {
    backup.backup = unused_name(folder, stem);
    if (!write_new_flushed(backup.backup, old_bytes, 0600, error)) backup.backup.clear();
  }
  if (backup.backup.empty()) {
    g_autofree gchar *hash = g_compute_checksum_for_string(G_CHECKSUM_SHA1, folder, -1);
    backup.backup = unused_name(notes, std::string(hash).substr(0, 12) + "-" + base + ".quillon-backup");
    if (!write_new_flushed(backup.backup, old_bytes, 0600, error)) return false;
  }
  g_autofree gchar *backup_folder = g_path_get_dirname(backup.backup.c_str());
  flush_folder(backup_folder);

  backup.note = unused_name(notes, "note-" + std::to_string(getpid()));
  if (!write_new_flushed(backup.note, backup.original + "\n" + backup.backup + "\n", 0600, error)) {
    g_unlink(backup.backup.c_str());
    return false;
  }
  flush_folder(notes);
  *made = backup;
  return true;
}

bool save_backup_finish(const SaveBackup &backup) {
  int fd = open(backup.original.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool flushed = fsync(fd) == 0;
  close(fd);
  if (!flushed) return false;
  save_backup_discard(backup);
  return true;
}

void save_backup_discard(const SaveBackup &backup) {
  g_unlink(backup.backup.c_str());
  g_unlink(backup.note.c_str());
}

std::vector<SaveBackup> save_backup_leftovers() {
  std::vector<SaveBackup> found;
  const std::string notes = save_backup_folder();
  g_autoptr(GDir) dir = g_dir_open(notes.c_str(), 0, nullptr);
  if (!dir) return found;
  while (const gchar *name = g_dir_read_name(dir)) {
    if (strncmp(name, "note-", 5) != 0) continue;
    std::string note = notes + "/" + name;
    gchar *text = nullptr;
    if (!g_file_get_contents(note.c_str(), &text, nullptr, nullptr)) continue;
    g_auto(GStrv) lines = g_strsplit(text, "\n", 3);
    g_free(text);
    // A note cut short by a crash names no complete backup.
    if (!lines[0] || !lines[1] || !lines[2]) {
      g_unlink(note.c_str());
      continue;
    }
    SaveBackup backup{lines[0], lines[1], note};
    if (!g_file_test(backup.backup.c_str(), G_FILE_TEST_IS_REGULAR)) {
      g_unlink(note.c_str());
      continue;
    }
    found.push_back(backup);
  }
  return found;
}
