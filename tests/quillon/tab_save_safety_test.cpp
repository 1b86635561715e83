// What saving and opening must never do to a user's files or keys: end the editor
// at the file-size limit, replace changes made outside the editor without asking,
// open one file in two tabs, send typed keys to a hidden tab, rewrite an 8-bit file
// as UTF-8 unasked, refuse long names, or rewrite a file in place without a backup.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "editor_test_fixture.h"
#include "save_backup.h"

namespace {

using namespace editor_test;

using SaveSafety = EditorFolderTest;

// Moves a file's modification time away from what a tab saw, as a write by another
// program a moment later would.
void touch_later(const std::string &path, const std::string &bytes) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  write_file(path, bytes);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  times[1].tv_sec += 5;
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Saves the current tab with the process's file-size limit at `bytes` and waits
// for the save to end; false when it did not.
bool save_with_file_size_limit(rlim_t bytes) {
  struct rlimit old_limit {};
  if (getrlimit(RLIMIT_FSIZE, &old_limit) != 0) return false;
  struct rlimit limit = old_limit;
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  on_save1_activate(nullptr, nullptr);
  const bool settled = settle();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  return settled;
}

// Past the file-size limit the write fails with an error box instead of the
// signal ending the process; the old file stays whole, no temporary file stays
// behind and both tabs keep their unsaved text. (The signal is left as the
// editor sets it: before it ignored SIGXFSZ this test died of it.)
TEST_F(SaveSafety, WriteBeyondTheFileSizeLimitFailsAndLeavesNothingBehind) {
  const std::string big(540 * 1024, 'o');
  write_file(path("s.txt"), "small");
  write_file(path("t.txt"), big);
  Editor *s = open(path("s.txt"));
  Editor *t = open(path("t.txt"));
  set_text(s, "small, edited");
  set_text(t, big + "edited");
  ASSERT_TRUE(save_with_file_size_limit(200 * 1024));

  EXPECT_TRUE(read_file(path("t.txt")) == big);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"s.txt", "t.txt"}));
  EXPECT_EQ(count_asked(DialogKind::Error), 1u);
  EXPECT_EQ(s->saved, 0);
  EXPECT_EQ(t->saved, 0);
  EXPECT_EQ(text_of(s), "small, edited");
}

// Save All leaves tabs without changes alone: their files may have been changed by
// others since.
TEST_F(SaveSafety, SaveAllWritesOnlyTabsWithChanges) {
  write_file(path("edited.txt"), "old");
  write_file(path("untouched.txt"), "as loaded");
  Editor *edited = open(path("edited.txt"));
  open(path("untouched.txt"));
  set_text(edited, "new");
  write_file(path("untouched.txt"), "written by another program");
  on_saveall1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("edited.txt")), "new");
  EXPECT_EQ(read_file(path("untouched.txt")), "written by another program");
  EXPECT_EQ(edited->saved, 1);
}

// A file already open under another name is brought forward, not opened twice.
TEST_F(SaveSafety, TheSameFileUnderAnotherNameBringsItsTabForward) {
  ASSERT_EQ(g_mkdir(path("sub").c_str(), 0700), 0);
  write_file(path("f.txt"), "one file");
  ASSERT_EQ(symlink("f.txt", path("symbolic.txt").c_str()), 0);
  ASSERT_EQ(link(path("f.txt").c_str(), path("hard.txt").c_str()), 0);
  Editor *first = open(path("f.txt"));
  open(path("other.txt"));  // a second tab, so that bringing forward is seen
  ASSERT_EQ(tab_count(), 1u);  // declined: "other.txt" does not exist
  write_file(path("other.txt"), "other");
  open(path("other.txt"));
  ASSERT_EQ(tab_count(), 2u);
  for (const char *name : {"symbolic.txt", "sub/../f.txt", "hard.txt", "./f.txt"}) {
    SCOPED_TRACE(name);
    open(path(name));
    EXPECT_EQ(tab_count(), 2u);
    EXPECT_EQ(main_window.current_editor, first);
    set_active_tab(1);
  }
}

// Save and Save All ask before replacing a file that changed on disk since the tab
// loaded or saved it; No keeps the other program's contents and the tab unsaved.
TEST_F(SaveSafety, SaveAsksBeforeReplacingAFileChangedOnDisk) {
  write_file(path("f.txt"), "loaded");
  Editor *editor = open(path("f.txt"));
  set_text(editor, "mine");
  touch_later(path("f.txt"), "theirs");

  answer(DIALOG_NO);
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(count_asked(DialogKind::Question), 1u);
  EXPECT_NE(asked.back().text.find("changed on disk"), std::string::npos) << asked.back().text;
  EXPECT_EQ(read_file(path("f.txt")), "theirs");
  EXPECT_EQ(editor->saved, 0);

  answer(DIALOG_NO);
  on_saveall1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(count_asked(DialogKind::Question), 2u);
  EXPECT_EQ(read_file(path("f.txt")), "theirs");

  answer(DIALOG_YES);
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("f.txt")), "mine");
  EXPECT_EQ(editor->saved, 1);

  // The tab's own save is no change on disk.
  set_text(editor, "mine again");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(count_asked(DialogKind::Question), 3u);
  EXPECT_EQ(read_file(path("f.txt")), "mine again");
}

// A tab made for a file that did not exist yet asks too when another program has
// made the file meanwhile: saving would replace it unseen.
TEST_F(SaveSafety, SaveAsksBeforeReplacingAFileMadeMeanwhile) {
  answer(DIALOG_YES);  // create it as an empty document
  Editor *editor = open(path("new.txt"));
  ASSERT_EQ(count_asked(DialogKind::Question), 1u);
  set_text(editor, "mine");
  write_file(path("new.txt"), "theirs");

  answer(DIALOG_NO);
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(count_asked(DialogKind::Question), 2u);
  EXPECT_NE(asked.back().text.find("changed on disk"), std::string::npos) << asked.back().text;
  EXPECT_EQ(read_file(path("new.txt")), "theirs");
  EXPECT_EQ(editor->saved, 0);

  // Nobody else's file: the first save of a new name asks nothing.
  answer(DIALOG_YES);
  Editor *fresh = open(path("fresh.txt"));
  set_text(fresh, "first");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(count_asked(DialogKind::Question), 3u);
  EXPECT_EQ(read_file(path("fresh.txt")), "first");
}

// A tab becoming current offers Reload when its file changed, once per change.
TEST_F(SaveSafety, BecomingCurrentOffersReloadOfAFileChangedOnDisk) {
  write_file(path("a.txt"), "a as loaded");
  write_file(path("b.txt"), "b");
  Editor *a = open(path("a.txt"));
  open(path("b.txt"));
  touch_later(path("a.txt"), "a changed");

  answer(DIALOG_NO);
  set_active_tab(0);
  ASSERT_TRUE(suite_test::iterate_until([&] { return count_asked(DialogKind::Question) == 1; }));
  EXPECT_NE(asked.back().text.find("Reload"), std::string::npos) << asked.back().text;
  EXPECT_EQ(text_of(a), "a as loaded");
  set_active_tab(1);
  set_active_tab(0);
  suite_test::drain_events();
  EXPECT_EQ(count_asked(DialogKind::Question), 1u);  // declined: not asked again

  touch_later(path("a.txt"), "a changed twice");
  set_active_tab(1);
  answer(DIALOG_YES);
  set_active_tab(0);
  ASSERT_TRUE(suite_test::iterate_until([&] { return count_asked(DialogKind::Question) == 2; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(text_of(a), "a changed twice");
  EXPECT_EQ(a->saved, 1);
}

// Loads that end after another tab was made current leave the keyboard focus there.
TEST_F(SaveSafety, AnEndingLoadGivesTheFocusOnlyToTheCurrentTab) {
  for (const char *name : {"f1", "f2", "f3", "f4"}) {
    write_file(path(name), std::string(200000, 'x'));
    switch_to_file_or_open(path(name).c_str(), 0);
  }
  set_active_tab(0);
  Editor *shown = main_window.current_editor;
  ASSERT_TRUE(settle());
  suite_test::drain_events();
  GtkWidget *focus = gtk_window_get_focus(GTK_WINDOW(main_window.window));
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(focus == shown->scintilla || gtk_widget_is_ancestor(focus, shown->scintilla));
}

// While a file loads, its tab and the title show it unchanged; the line-number
// margin grows with the number of lines, so that six-digit numbers are not cut.
TEST_F(SaveSafety, LoadingShowsNoChangeAndTheMarginFitsTheLineNumbers) {
  std::string many;
  for (int line = 1; line <= 120000; ++line) many += "line\n";
  write_file(path("many.txt"), many);
  // Every title set, also one replaced before the main loop runs again: the window
  // system may show it meanwhile (while a large file is inserted).
  std::vector<std::string> titles;
  auto record = +[](GObject *window, GParamSpec *, gpointer seen) {
    static_cast<std::vector<std::string> *>(seen)->push_back(gtk_window_get_title(GTK_WINDOW(window)));
  };
  const gulong watch =
      g_signal_connect(main_window.window, "notify::title", G_CALLBACK(record), &titles);
  switch_to_file_or_open(path("many.txt").c_str(), 0);
  Editor *editor = main_window.current_editor;
  ASSERT_TRUE(suite_test::iterate_until([&] { return editor->io_pending == 0; }));
  g_signal_handler_disconnect(main_window.window, watch);
  ASSERT_FALSE(titles.empty());
  for (const std::string &seen : titles) EXPECT_EQ(seen.find("amended"), std::string::npos) << seen;
  EXPECT_EQ(title().find("amended"), std::string::npos);

  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  const gint six_digits = gtk_scintilla_text_width(sci, 33, "_999999");
  EXPECT_GE(gtk_scintilla_get_margin_width_n(sci, 0), six_digits);
  // Back to few lines, back to the usual width.
  set_text(editor, "short\n");
  EXPECT_EQ(gtk_scintilla_get_margin_width_n(sci, 0), gtk_scintilla_text_width(sci, 33, "_99999"));
}

// A file read from the locale's 8-bit encoding is not rewritten as UTF-8 without a
// question; Cancel keeps the file and the tab unsaved.
TEST_F(SaveSafety, SavingATextTheFileEncodingCannotHoldAsksFirst) {
  std::string previous = setlocale(LC_ALL, nullptr);
  ASSERT_NE(setlocale(LC_ALL, "de_DE.ISO-8859-1"), nullptr) << "locale missing";
  const std::string latin1 = "caf\xe9\n";
  write_file(path("menu.txt"), latin1);
  Editor *editor = open(path("menu.txt"));
  ASSERT_EQ(editor->converted_to_utf, 1);
  set_text(editor, "caf\xc3\xa9 \xe2\x82\xac" "3\n");  // "€" has no ISO-8859-1 byte

  answer(DIALOG_NO);
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(count_asked(DialogKind::Question), 1u);
  EXPECT_NE(asked.back().text.find("UTF-8"), std::string::npos) << asked.back().text;
  EXPECT_EQ(read_file(path("menu.txt")), latin1);
  EXPECT_EQ(editor->saved, 0);

  answer(DIALOG_YES);
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("menu.txt")), "caf\xc3\xa9 \xe2\x82\xac" "3\n");
  EXPECT_EQ(editor->saved, 1);

  // Text the encoding can hold is still written back in it, without a question.
  set_text(editor, "caf\xc3\xa9\n");
  editor->converted_to_utf = 1;
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("menu.txt")), latin1);
  EXPECT_EQ(count_asked(DialogKind::Question), 2u);
  setlocale(LC_ALL, previous.c_str());
}

// Names of 2048 bytes and more open the file, given in full or relative.
TEST_F(SaveSafety, LongNamesOpenTheFile) {
  std::string folder = dir;
  const std::string part(200, 'd');
  std::string relative;
  while (folder.size() < 2300) {
    folder += "/" + part;
    relative += (relative.empty() ? "" : "/") + part;
    ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
  }
  write_file(folder + "/long.txt", "far away");
  for (const std::string &name : {folder + "/long.txt", relative + "/long.txt"}) {
    SCOPED_TRACE(name.size());
    close_all_tabs();
    Editor *editor = open(name);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(text_of(editor), "far away");
    EXPECT_EQ(editor->file_fullname->str, full(folder + "/long.txt"));
  }
  EXPECT_EQ(count_asked(DialogKind::Question), 0u);
}

// A file rewritten in place (hard-linked) is backed up first; a finished save
// leaves neither the backup nor its note.
TEST_F(SaveSafety, InPlaceRewriteLeavesNoBackupOnceDone) {
  write_file(path("twin.txt"), "old text");
  ASSERT_EQ(link(path("twin.txt").c_str(), path("hard.txt").c_str()), 0);
  Editor *editor = open(path("hard.txt"));
  set_text(editor, "new text");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("twin.txt")), "new text");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"hard.txt", "twin.txt"}));
  EXPECT_TRUE(save_backup_leftovers().empty());
}

// An in-place rewrite that fails half-way (here at the file-size limit) puts the
// old contents back and then drops its backup: nothing is left beside the file or
// among the notes, and the tab stays unsaved.
TEST_F(SaveSafety, FailedInPlaceRewriteRestoresTheFileAndLeavesNoBackup) {
  write_file(path("twin.txt"), "old text");
  ASSERT_EQ(link(path("twin.txt").c_str(), path("hard.txt").c_str()), 0);
  Editor *editor = open(path("hard.txt"));
  set_text(editor, std::string(300 * 1024, 'n'));
  ASSERT_TRUE(save_with_file_size_limit(200 * 1024));
  EXPECT_EQ(read_file(path("twin.txt")), "old text");
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"hard.txt", "twin.txt"}));
  EXPECT_TRUE(save_backup_leftovers().empty());
  EXPECT_EQ(count_asked(DialogKind::Error), 1u);
  EXPECT_EQ(editor->saved, 0);
}

}  // namespace

// The backups themselves, without a window.
namespace {

class Backups : public editor_test::EditorFolderTest {};

TEST_F(Backups, ABackupHoldsTheOldBytesPrivatelyUntilTheSaveFinishes) {
  write_file(path("f.txt"), "new contents");
  SaveBackup backup;
  std::string error;
  ASSERT_TRUE(save_backup_create(path("f.txt"), std::string("old\0bytes", 9), &backup, &error)) << error;
  g_autofree gchar *folder = g_path_get_dirname(backup.backup.c_str());
  EXPECT_EQ(folder, dir);
  EXPECT_EQ(read_file(backup.backup), std::string("old\0bytes", 9));
  struct stat st {};
  ASSERT_EQ(stat(backup.backup.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second backup of the same file while the first is kept gets a name of its own.
  SaveBackup second;
  ASSERT_TRUE(save_backup_create(path("f.txt"), "older", &second, &error)) << error;
  EXPECT_NE(second.backup, backup.backup);
  EXPECT_EQ(read_file(backup.backup), std::string("old\0bytes", 9));

  std::vector<SaveBackup> left = save_backup_leftovers();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].original, path("f.txt"));

  EXPECT_TRUE(save_backup_finish(backup));
  save_backup_discard(second);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"f.txt"});
  EXPECT_TRUE(save_backup_leftovers().empty());
}

// A file whose folder takes no new file is backed up in the cache folder, under a
// name that still tells the file, and found there as a leftover.
TEST_F(Backups, AFolderWithoutRoomSendsTheBackupToTheCacheFolder) {
  const std::string original = path("gone/f.txt");  // no such folder: nothing can be made in it
  SaveBackup backup;
  std::string error;
  ASSERT_TRUE(save_backup_create(original, "old", &backup, &error)) << error;
  g_autofree gchar *folder = g_path_get_dirname(backup.backup.c_str());
  EXPECT_EQ(folder, save_backup_folder());
  g_autofree gchar *base = g_path_get_basename(backup.backup.c_str());
  EXPECT_NE(std::string(base).find("f.txt"), std::string::npos) << base;
  EXPECT_EQ(read_file(backup.backup), "old");
  std::vector<SaveBackup> left = save_backup_leftovers();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].original, original);
  EXPECT_EQ(left[0].backup, backup.backup);
  save_backup_discard(backup);
  EXPECT_TRUE(save_backup_leftovers().empty());
}

TEST_F(Backups, LeftoversAreNamedAtStartAndStaleNotesGo) {
  write_file(path("f.txt"), "torn");
  SaveBackup kept, gone;
  std::string error;
  ASSERT_TRUE(save_backup_create(path("f.txt"), "whole", &kept, &error)) << error;
  ASSERT_TRUE(save_backup_create(path("f.txt"), "whole", &gone, &error)) << error;
  ASSERT_EQ(g_unlink(gone.backup.c_str()), 0);  // removed by the user
  // A note cut short by a crash names nothing.
  write_file(save_backup_folder() + "/note-cut", path("f.txt"));

  tab_report_leftover_backups();
  ASSERT_EQ(count_asked(DialogKind::Error), 1u);
  EXPECT_NE(asked.back().text.find(kept.backup), std::string::npos) << asked.back().text;
  EXPECT_NE(asked.back().text.find(path("f.txt")), std::string::npos) << asked.back().text;
  EXPECT_FALSE(file_exists(gone.note));
  EXPECT_FALSE(file_exists(save_backup_folder() + "/note-cut"));
  save_backup_discard(kept);
}

}  // namespace
