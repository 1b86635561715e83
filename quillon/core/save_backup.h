// Backups of files that a save rewrites in place. Where a save cannot replace a
// file by a new one (a hard-linked file, a folder the user cannot write, a file of
// another owner) the file is emptied and written anew, so a crash in between would
// tear it. Its old contents are therefore first copied to a backup, flushed to
// disk, and the backup goes only once the new contents are complete and flushed.
//
// Each backup has a note in the user's cache folder (quillon/backups/) naming the
// file and the backup, so that a backup left by an interrupted save is found at
// the next start wherever it lies.
#ifndef QUILLON_SAVE_BACKUP_H
#define QUILLON_SAVE_BACKUP_H

#include <string>
#include <vector>

struct SaveBackup {
  std::string original;  // the file that is rewritten (a local path)
  std::string backup;    // where its old contents are kept
  std::string note;      // the note in the cache folder
};

// The folder of the notes, and of backups whose file's folder is not writable.
std::string save_backup_folder();

// Copies `old_bytes` (the contents of `original`) to a new backup beside the file,
// or in the cache folder when the file's folder is not writable, flushes it and
// writes its note. False (with `error` set) when no backup could be made.
bool save_backup_create(const std::string &original, const std::string &old_bytes,
                        SaveBackup *made, std::string *error);

// Flushes the rewritten file to disk and then removes the backup and its note.
// False (keeping both) when the file could not be flushed.
bool save_backup_finish(const SaveBackup &backup);

// Removes the backup and its note without flushing anything.
void save_backup_discard(const SaveBackup &backup);

// Backups left by saves that did not finish, in no particular order. Notes whose
// backup is gone are removed.
std::vector<SaveBackup> save_backup_leftovers();

#endif
