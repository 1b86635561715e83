// The File commands driven in-process under the virtual X server, where they can
// lose data or act on the wrong tab: Save As and Rename onto existing files and
// into places that cannot be written, Save All with a failing write, Quit with
// its answers, Open's starting folder, and help tabs, which every editing command
// leaves alone and which always count as saved.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config_store.h"
#include "editor_test_fixture.h"
#include "file_size_limit.h"

namespace {

using namespace editor_test;

// A manual-page tab as the help browser makes one: no editing widget, a page of
// its own in the notebook, and a saved flag nobody keeps up to date.
Editor *add_help_tab(const char *topic) {
  Editor *help = tab_new_editor();
  help->kind = KIND_HELP;
  help->file_fullname = g_string_new(topic);
  help->file_shortname = const_cast<gchar *>(topic);  // help tabs do not own it
  help->help_scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
  help->label = gtk_label_new(topic);
  gtk_widget_show(help->help_scrolled_window);
  gtk_widget_show(help->label);
  help->saved = 0;
  gtk_notebook_append_page(GTK_NOTEBOOK(main_window.notebook), help->help_scrolled_window,
                           help->label);
  set_active_tab(g_slist_index(editors, help));
  return help;
}

using FileCommands = EditorFolderTest;

// Save As detects the language again, but only PHP and CSS, and after an
// overwrite question only PHP. The file the tab came from is never touched.
TEST_F(FileCommands, SaveAsRenamesTheTabAndLeavesItsOldFileAlone) {
  struct Case {
    const char *target;
    bool exists_already;
    gint kind_after;
  } cases[] = {
      {"new.php", false, KIND_PHP},   {"new.css", false, KIND_CSS},
      {"new.sql", false, KIND_PLAIN}, {"old.php", true, KIND_PHP},
      {"old.css", true, KIND_PLAIN},
  };
  for (const Case &c : cases) {
    close_all_tabs();
    asked.clear();
    write_file(path("notes.txt"), "original");
    if (c.exists_already) write_file(path(c.target), "overwritten");
    Editor *editor = open(path("notes.txt"));
    set_text(editor, "edited");
    answer(1, {full(path(c.target))});
    if (c.exists_already) answer(DIALOG_YES);
    on_save_as1_activate(nullptr, nullptr);
    ASSERT_TRUE(settle()) << c.target;
    EXPECT_EQ(asked.size(), c.exists_already ? 2u : 1u) << c.target;
    EXPECT_EQ(asked[0].title, "Please type the filename to save as...") << c.target;
    EXPECT_EQ(read_file(path(c.target)), "edited") << c.target;
    EXPECT_EQ(read_file(path("notes.txt")), "original") << c.target;
    EXPECT_EQ(editor->file_fullname->str, full(path(c.target))) << c.target;
    EXPECT_STREQ(editor->file_shortname, c.target);
    EXPECT_EQ(editor->kind, c.kind_after) << c.target;
    EXPECT_EQ(editor->saved, 1) << c.target;
    // The title shortens only plain tabs' names.
    const std::string shown = c.kind_after == KIND_PLAIN ? c.target : editor->file_fullname->str;
    EXPECT_EQ(title(), shown + " - Quillon") << c.target;
  }
}

// An untitled tab remembers the folder of the tab current when it was made; it is
// forgotten once the tab has a name of its own.
TEST_F(FileCommands, SaveAsOfAnUntitledTabForgetsWhereItWasOpenedFrom) {
  g_mkdir(path("src").c_str(), 0700);
  write_file(path("src/a.txt"), "a");
  open(path("src/a.txt"));
  on_new1_activate(nullptr, nullptr);
  Editor *untitled = main_window.current_editor;
  ASSERT_NE(untitled->opened_from, nullptr);
  EXPECT_STREQ(untitled->opened_from->str, full(path("src/")).c_str());
  set_text(untitled, "draft");
  config_set_string("Quillon/general/last_opened_folder", full(path("")).c_str());
  answer(1, {full(path("draft.txt"))});
  on_save_as1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  // An untitled tab's chooser starts in the last opened folder, on no name.
  EXPECT_EQ(asked.at(0).folder, full(path("")));
  EXPECT_EQ(asked.at(0).preset, "");
  EXPECT_EQ(untitled->opened_from, nullptr);
  EXPECT_EQ(untitled->untitled, 0);
  EXPECT_EQ(read_file(path("draft.txt")), "draft");
}

TEST_F(FileCommands, RenameOntoAnExistingFileAsksAndNoKeepsBothFiles) {
  write_file(path("old.txt"), "mine");
  write_file(path("other.txt"), "theirs");
  Editor *editor = open(path("old.txt"));

  answer(1, {full(path("other.txt"))});
  answer(DIALOG_NO);
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].kind, DialogKind::Question);
  EXPECT_EQ(asked[1].text, "This file already exists, are you sure you want to overwrite it?");
  EXPECT_EQ(read_file(path("old.txt")), "mine");
  EXPECT_EQ(read_file(path("other.txt")), "theirs");
  EXPECT_EQ(editor->file_fullname->str, full(path("old.txt")));
  EXPECT_STREQ(editor->file_shortname, "old.txt");

  answer(1, {full(path("other.txt"))});
  answer(DIALOG_YES);
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("other.txt")), "mine");
  EXPECT_FALSE(file_exists(path("old.txt")));
  EXPECT_EQ(editor->file_fullname->str, full(path("other.txt")));
}

// Renaming a file onto itself by another path (through a linked folder) must not
// delete the file just written under its "old" name.
TEST_F(FileCommands, RenameOntoTheSameFileThroughALinkKeepsIt) {
  g_mkdir(path("real").c_str(), 0700);
  ASSERT_EQ(symlink(path("real").c_str(), path("link").c_str()), 0);
  write_file(path("real/a.txt"), "on disk");
  Editor *editor = open(path("link/a.txt"));
  set_text(editor, "edited");
  answer(1, {full(path("real/a.txt"))});
  answer(DIALOG_YES);
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("real/a.txt")), "edited");
  EXPECT_EQ(editor->file_fullname->str, full(path("real/a.txt")));
}

// The old file goes only after the new one is written: a rename whose write fails
// keeps the old file, and the text stays in the tab, unsaved.
TEST_F(FileCommands, RenameWhoseWriteFailsKeepsTheOldFile) {
  write_file(path("old.txt"), "on disk");
  Editor *editor = open(path("old.txt"));
  set_text(editor, "typed");
  answer(1, {full(path("no-such-folder/new.txt"))});
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("old.txt")), "on disk");
  EXPECT_FALSE(file_exists(path("no-such-folder")));
  EXPECT_EQ(count_asked(DialogKind::Error), 1u);
  EXPECT_EQ(text_of(editor), "typed");
  EXPECT_EQ(editor->saved, 0);
}

// The label and the title follow the tab's new name at once, whether its write then
// fails or the Save As of an untitled tab is cancelled; the tab stays unsaved.
TEST_F(FileCommands, RenamedTabShowsItsNewNameWhenNothingIsWritten) {
  write_file(path("old.txt"), "on disk");
  Editor *editor = open(path("old.txt"));
  set_text(editor, "typed");
  answer(1, {full(path("no-such-folder/new.txt"))});
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(label_markup(editor), "<span color=\"red\">new.txt</span>");
  EXPECT_EQ(title(), "new.txt (amended) - Quillon");

  on_new1_activate(nullptr, nullptr);
  Editor *untitled = main_window.current_editor;
  ASSERT_TRUE(untitled->untitled);
  set_text(untitled, "draft");
  answer(1, {full(path("draft.txt"))});  // the rename; the Save As after it is cancelled
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_FALSE(file_exists(path("draft.txt")));
  EXPECT_EQ(label_markup(untitled), "<span color=\"red\">draft.txt</span>");
  EXPECT_EQ(title(), "draft.txt (amended) - Quillon");
}

// Save All writes each tab on its own: a write that fails leaves that file whole
// and that tab unsaved (with the error shown), and the other tabs are written.
TEST_F(FileCommands, SaveAllKeepsAFileWhoseWriteFailsWhole) {
  write_file(path("big.txt"), "ORIGINAL");
  write_file(path("small.txt"), "small");
  Editor *big = open(path("big.txt"));
  Editor *small = open(path("small.txt"));
  set_text(big, std::string(256 * 1024, 'x'));
  set_text(small, "small, edited");
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.in_force());
    on_saveall1_activate(nullptr, nullptr);
    ASSERT_TRUE(settle());
  }
  EXPECT_EQ(read_file(path("big.txt")), "ORIGINAL");
  EXPECT_EQ(big->saved, 0);
  EXPECT_EQ(read_file(path("small.txt")), "small, edited");
  EXPECT_EQ(small->saved, 1);
  EXPECT_EQ(count_asked(DialogKind::Error), 1u);
}

TEST_F(FileCommands, QuitCancelledOrSavingKeepsTheProgramAndItsTabs) {
  write_file(path("a.txt"), "a");
  write_file(path("b.txt"), "b");
  Editor *a = open(path("a.txt"));
  Editor *b = open(path("b.txt"));

  // "_Cancel closing": nothing is saved or closed, and the title is current again.
  set_text(a, "a edited");
  set_text(b, "b edited");
  answer(UNSAVED_CANCEL);
  on_quit1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Unsaved changes to '" + full(path("a.txt")) + "'");
  EXPECT_EQ(tab_count(), 2u);
  EXPECT_EQ(is_app_closing, 0);
  EXPECT_EQ(read_file(path("a.txt")), "a");
  EXPECT_EQ(read_file(path("b.txt")), "b");
  EXPECT_EQ(title(), "b.txt (amended) - Quillon");

  // "_Save file" saves the tab it asked about, even when another tab is current.
  gtk_scintilla_set_save_point(GTK_SCINTILLA(a->scintilla));
  set_active_tab(0);
  asked.clear();
  answer(UNSAVED_SAVE);
  on_quit1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Unsaved changes to '" + full(path("b.txt")) + "'");
  EXPECT_EQ(read_file(path("b.txt")), "b edited");
  EXPECT_EQ(read_file(path("a.txt")), "a");
  EXPECT_EQ(tab_count(), 2u);
  EXPECT_EQ(b->saved, 1);
}

// Open starts in the folder of the current tab, else in the last opened folder,
// and opens every chosen file in the chooser's order.
TEST_F(FileCommands, OpenStartsInTheRightFolderAndKeepsTheChoosersOrder) {
  g_mkdir(path("src").c_str(), 0700);
  for (const char *name : {"src/a.txt", "src/b.txt", "src/c.txt"}) write_file(path(name), name);

  config_set_string("Quillon/general/last_opened_folder", "NOTFOUND");
  answer(0);
  on_open1_activate(nullptr, nullptr);
  config_set_string("Quillon/general/last_opened_folder", full(path("src/")).c_str());
  answer(1, {full(path("src/c.txt")), full(path("src/a.txt"))});
  on_open1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, DialogKind::OpenFiles);
  EXPECT_EQ(asked[0].title, "Please select files for editing");
  EXPECT_EQ(asked[0].folder, "");
  EXPECT_EQ(asked[1].folder, full(path("src/")));
  ASSERT_EQ(tab_count(), 2u);
  EXPECT_EQ(tab(0)->file_fullname->str, full(path("src/c.txt")));
  EXPECT_EQ(tab(1)->file_fullname->str, full(path("src/a.txt")));
  EXPECT_EQ(text_of(tab(1)), "src/a.txt");

  // With a tab current, its folder wins over the last opened one.
  config_set_string("Quillon/general/last_opened_folder", full(dir).c_str());
  answer(0);
  on_open1_activate(nullptr, nullptr);
  EXPECT_EQ(asked.back().folder, full(path("src/")));
  EXPECT_EQ(tab_count(), 2u);
}

// A help tab has no text to save, rename or reload and always counts as saved.
TEST_F(FileCommands, HelpTabsAreLeftAloneAndCloseWithoutAQuestion) {
  write_file(path("a.txt"), "a");
  Editor *text_tab = open(path("a.txt"));
  set_text(text_tab, "a edited");
  Editor *help = add_help_tab("strlen");
  ASSERT_EQ(main_window.current_editor, help);

  for (auto command : {on_save1_activate, on_save_as1_activate, on_rename1_activate,
                       on_reload1_activate, on_undo1_activate, on_cut1_activate,
                       on_paste1_activate, on_selectall1_activate, on_copy1_activate,
                       on_openselected1_activate})
    command(nullptr, nullptr);
  suite_test::drain_events();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(read_file(path("a.txt")), "a");
  EXPECT_EQ(text_of(text_tab), "a edited");
  EXPECT_EQ(tab_count(), 2u);

  // Save All writes the editing tab and passes over the help tab.
  on_saveall1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("a.txt")), "a edited");
  EXPECT_TRUE(asked.empty());

  // Close takes the help tab at once and shows the tab to its left.
  set_text(text_tab, "a edited again");
  on_close1_activate(nullptr, nullptr);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_EQ(main_window.current_editor, text_tab);
  EXPECT_EQ(title(), "a.txt (amended) - Quillon");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(main_window.classbrowser_label)), "FILE:");

  // Quit asks only about the editing tab: the help tab's own flag does not count.
  add_help_tab("printf");
  answer(UNSAVED_LOSE);
  on_quit1_activate(nullptr, nullptr);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Unsaved changes to '" + full(path("a.txt")) + "'");
  EXPECT_EQ(tab_count(), 0u);
  EXPECT_EQ(read_file(path("a.txt")), "a edited");
}

}  // namespace
