// The editor's tabs and file commands driven in-process under the virtual X server:
// start-up, loading and saving through GIO, the questions of Close, Quit, Save As
// and Rename (answered by the dialog hook), and the Edit commands.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "config_store.h"
#include "editor_test_fixture.h"
#include "file_size_limit.h"
#include "key_events.h"
#include "editing_behaviours.h"

namespace {

using namespace editor_test;

using TabTest = EditorFolderTest;

TEST_F(TabTest, StartWithoutArgumentsShowsOneUntitledTab) {
  char program[] = "quillon";
  char *argv[] = {program, nullptr};
  main_window_open_command_line_files(argv, 1);
  create_untitled_if_empty();
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_STREQ(tab(0)->file_fullname->str, "Untitled");
  EXPECT_EQ(tab(0)->untitled, 1);
  EXPECT_EQ(tab(0)->kind, KIND_PLAIN);
  EXPECT_EQ(title(), "Untitled - Quillon");
  EXPECT_TRUE(asked.empty());
}

TEST_F(TabTest, StartWithFilesOpensThemInArgumentOrder) {
  write_file(path("a.php"), "<?php echo 1; ?>\n");
  write_file(path("b.css"), "body { color: red; }\n");
  write_file(path("c.txt"), "plain\n");
  std::string a = "a.php", b = path("b.css"), c = "c.txt";
  char program[] = "quillon";
  char *argv[] = {program, &a[0], &b[0], &c[0], nullptr};
  main_window_open_command_line_files(argv, 4);
  create_untitled_if_empty();
  ASSERT_TRUE(settle());
  ASSERT_EQ(tab_count(), 3u);
  EXPECT_EQ(tab(0)->file_fullname->str, full(path("a.php")));
  EXPECT_EQ(tab(1)->file_fullname->str, full(path("b.css")));
  EXPECT_EQ(tab(2)->file_fullname->str, full(path("c.txt")));
  EXPECT_EQ(tab(0)->kind, KIND_PHP);
  EXPECT_EQ(tab(1)->kind, KIND_CSS);
  EXPECT_EQ(tab(2)->kind, KIND_PLAIN);
  EXPECT_EQ(text_of(tab(1)), "body { color: red; }\n");
  EXPECT_EQ(main_window.current_editor, tab(2));
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(main_window.notebook)), 2);
}

TEST_F(TabTest, MissingFileAsksAndDecliningStillRecordsIt) {
  g_mkdir(path("sub").c_str(), 0700);
  answer(DIALOG_NO);
  switch_to_file_or_open(path("sub/missing.php").c_str(), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogKind::Question);
  EXPECT_EQ(asked[0].title, "File not found");
  EXPECT_EQ(asked[0].text, "The file " + full(path("sub/missing.php")) +
                               " was not found.\n\nWould you like to create it as an empty document?");
  EXPECT_EQ(tab_count(), 0u);
  EXPECT_EQ(config_get_std_string("Quillon/general/last_opened_folder=NOTFOUND"),
            full(path("sub/")));

  // Yes makes an empty, saved tab; the file appears only when it is saved.
  answer(DIALOG_YES);
  switch_to_file_or_open(path("sub/missing.php").c_str(), 0);
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_EQ(tab(0)->kind, KIND_PHP);
  EXPECT_EQ(tab(0)->saved, 1);
  EXPECT_EQ(tab(0)->untitled, 0);
  EXPECT_FALSE(file_exists(path("sub/missing.php")));
  set_text(tab(0), "<?php ?>");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("sub/missing.php")), "<?php ?>");
  struct stat st {};
  ASSERT_EQ(stat(path("sub/missing.php").c_str(), &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(TabTest, LoadsEmptyAndUtf8FilesAndSavesThemBackUnchanged) {
  write_file(path("empty.txt"), "");
  const std::string utf8 = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\nline two\n";
  write_file(path("utf8.txt"), utf8);

  Editor *empty = open(path("empty.txt"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(text_of(empty), "");
  EXPECT_EQ(empty->saved, 1);
  EXPECT_EQ(label_markup(empty), "<span color=\"black\">empty.txt</span>");

  Editor *editor = open(path("utf8.txt"));
  EXPECT_EQ(text_of(editor), utf8);
  EXPECT_EQ(editor->converted_to_utf, 0);
  EXPECT_EQ(editor->file_size, static_cast<gint64>(utf8.size()));
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("utf8.txt")), utf8);
}

// A file in the locale's 8-bit encoding is shown converted to UTF-8 and comes back
// in that encoding, byte for byte, from Save and from Save All alike. Bytes that
// are neither UTF-8 nor in the locale's encoding are kept as they are.
TEST_F(TabTest, NonUtf8FilesAreSavedBackByteForByte) {
  struct Case {
    const char *locale;
    std::string bytes;  // the file
    std::string text;   // what the tab shows
    gint converted;
  } cases[] = {
      {"de_DE.ISO-8859-1", "Stra\xdf" "e f\xfcr K\xe4se\n\xa9 2024\n",
       "Stra\xc3\x9f" "e f\xc3\xbcr K\xc3\xa4se\n\xc2\xa9 2024\n", 1},
      {"C.UTF-8", "\xff\xfe raw \x80\xc3(\n", "\xff\xfe raw \x80\xc3(\n", 0},
      {"C.UTF-8", std::string("nul\0byte\n", 9), std::string("nul\0byte\n", 9), 0},
  };
  std::string previous = setlocale(LC_ALL, nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    ASSERT_NE(setlocale(LC_ALL, c.locale), nullptr) << "locale missing";
    close_all_tabs();
    write_file(path("file.txt"), c.bytes);

    Editor *editor = open(path("file.txt"));
    EXPECT_EQ(text_of(editor), c.text);
    EXPECT_EQ(editor->converted_to_utf, c.converted);

    on_save1_activate(nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(read_file(path("file.txt")), c.bytes);

    // Save All leaves a tab without changes alone, whatever is in its file now.
    write_file(path("file.txt"), "something else");
    on_saveall1_activate(nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(read_file(path("file.txt")), "something else");
  }
  setlocale(LC_ALL, previous.c_str());
}

TEST_F(TabTest, OpeningAnOpenFileReloadsItOrAsksWhenModified) {
  write_file(path("a.txt"), "first\n");
  Editor *editor = open(path("a.txt"));
  write_file(path("a.txt"), "second\n");
  EXPECT_EQ(open(path("a.txt")), editor);
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_EQ(text_of(editor), "second\n");
  EXPECT_TRUE(asked.empty());

  set_text(editor, "changed\n");
  ASSERT_EQ(editor->saved, 0);
  write_file(path("a.txt"), "third\n");
  answer(DIALOG_NO);
  open(path("a.txt"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "Are you sure you wish to reload the current file, losing your changes?");
  EXPECT_EQ(text_of(editor), "changed\n");

  answer(DIALOG_YES);
  open(path("a.txt"));
  EXPECT_EQ(text_of(editor), "third\n");
  EXPECT_EQ(editor->saved, 1);
  // A reload cannot be undone.
  on_undo1_activate(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "third\n");
}

TEST_F(TabTest, UntouchedUntitledTabIsReplacedButNotAnEditedOne) {
  write_file(path("a.txt"), "a\n");
  write_file(path("b.txt"), "b\n");
  create_untitled_if_empty();
  open(path("a.txt"));
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_EQ(tab(0)->file_fullname->str, full(path("a.txt")));

  close_all_tabs();
  on_new1_activate(nullptr, nullptr);
  set_text(tab(0), "typed");
  open(path("b.txt"));
  ASSERT_EQ(tab_count(), 2u);
  EXPECT_STREQ(tab(0)->file_fullname->str, "Untitled");
  EXPECT_EQ(text_of(tab(0)), "typed");
}

TEST_F(TabTest, ClosingMakesTheTabToTheLeftCurrent) {
  for (const char *name : {"1.txt", "2.txt", "3.txt"}) write_file(path(name), name);
  struct Case {
    guint closed;
    const char *current_after;
  } cases[] = {{0, "2.txt"}, {2, "2.txt"}, {1, "1.txt"}};
  for (const auto &c : cases) {
    close_all_tabs();
    for (const char *name : {"1.txt", "2.txt", "3.txt"}) open(path(name));
    set_active_tab(static_cast<gint>(c.closed));
    on_close1_activate(nullptr, nullptr);
    ASSERT_EQ(tab_count(), 2u) << "closing " << c.closed;
    ASSERT_NE(main_window.current_editor, nullptr);
    EXPECT_STREQ(main_window.current_editor->file_shortname, c.current_after) << "closing " << c.closed;
    EXPECT_EQ(g_slist_index(editors, main_window.current_editor),
              gtk_notebook_get_current_page(GTK_NOTEBOOK(main_window.notebook)));
    EXPECT_EQ(title(), std::string(c.current_after) + " - Quillon");
  }
  close_all_tabs();
  open(path("1.txt"));
  on_close1_activate(nullptr, nullptr);
  EXPECT_EQ(main_window.current_editor, nullptr);
  EXPECT_EQ(title(), "Quillon");
}

TEST_F(TabTest, CloseAsksAboutUnsavedChanges) {
  write_file(path("a.txt"), "on disk\n");
  Editor *editor = open(path("a.txt"));
  set_text(editor, "edited\n");
  EXPECT_EQ(label_markup(editor), "<span color=\"red\">a.txt</span>");
  EXPECT_EQ(title(), "a.txt (amended) - Quillon");

  // "_Cancel closing" and closing the box keep the tab.
  answer(UNSAVED_CANCEL);
  on_close1_activate(nullptr, nullptr);
  on_close1_activate(nullptr, nullptr);
  ASSERT_EQ(tab_count(), 1u);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, DialogKind::UnsavedChanges);
  EXPECT_EQ(asked[0].title, "Unsaved changes to '" + full(path("a.txt")) + "'");
  EXPECT_EQ(asked[0].text,
            "The file 'a.txt' has not been saved since your last changes, are you sure you want "
            "to close it and lose these changes?");

  // "_Save file" saves and keeps the tab open.
  answer(UNSAVED_SAVE);
  on_close1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_EQ(read_file(path("a.txt")), "edited\n");
  EXPECT_EQ(editor->saved, 1);
  EXPECT_EQ(title(), "a.txt - Quillon");

  // A saved tab closes without a question; "Close and _lose changes" closes an edited one.
  set_text(editor, "edited again\n");
  answer(UNSAVED_LOSE);
  asked.clear();
  on_close1_activate(nullptr, nullptr);
  EXPECT_EQ(tab_count(), 0u);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(read_file(path("a.txt")), "edited\n");
}

TEST_F(TabTest, SaveFileForAnUntitledTabOpensSaveAs) {
  on_new1_activate(nullptr, nullptr);
  set_text(tab(0), "draft");
  answer(UNSAVED_SAVE);
  on_close1_activate(nullptr, nullptr);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].kind, DialogKind::SaveFile);
  EXPECT_EQ(asked[1].title, "Please type the filename to save as...");
  EXPECT_EQ(tab_count(), 1u);
}

TEST_F(TabTest, QuitAsksForEveryUnsavedTab) {
  write_file(path("a.txt"), "a");
  write_file(path("b.txt"), "b");
  for (int round = 0; round < 2; ++round) {
    close_all_tabs();
    asked.clear();
    open(path("a.txt"));
    open(path("b.txt"));
    set_text(tab(0), "a edited");
    set_text(tab(1), "b edited");
    if (round == 0) {
      // "_Save file" for the first saves it and the program keeps running.
      answer(UNSAVED_SAVE);
      on_quit1_activate(nullptr, nullptr);
      ASSERT_TRUE(settle());
      EXPECT_EQ(asked.size(), 1u);
      EXPECT_EQ(tab_count(), 2u);
      EXPECT_EQ(read_file(path("a.txt")), "a edited");
      EXPECT_EQ(read_file(path("b.txt")), "b");
      EXPECT_EQ(is_app_closing, 0);
    } else {
      // Losing both changes quits without writing anything.
      answer(UNSAVED_LOSE);
      answer(UNSAVED_LOSE);
      on_quit1_activate(nullptr, nullptr);
      EXPECT_EQ(asked.size(), 2u);
      EXPECT_EQ(tab_count(), 0u);
      EXPECT_EQ(main_window.current_editor, nullptr);
      EXPECT_EQ(read_file(path("a.txt")), "a edited");
      EXPECT_EQ(read_file(path("b.txt")), "b");
    }
  }
}

TEST_F(TabTest, SaveAsOntoAnExistingFileAsksFirst) {
  write_file(path("existing.php"), "keep me");
  on_new1_activate(nullptr, nullptr);
  Editor *editor = tab(0);
  set_text(editor, "<?php new(); ?>");

  answer(1, {full(path("existing.php"))});
  answer(DIALOG_NO);
  on_save_as1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].text, "This file already exists, are you sure you want to overwrite it?");
  EXPECT_EQ(read_file(path("existing.php")), "keep me");
  EXPECT_EQ(editor->untitled, 1);
  EXPECT_STREQ(editor->file_fullname->str, "Untitled");

  answer(1, {full(path("existing.php"))});
  answer(DIALOG_YES);
  on_save_as1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("existing.php")), "<?php new(); ?>");
  EXPECT_EQ(editor->untitled, 0);
  EXPECT_EQ(editor->kind, KIND_PHP);
  EXPECT_EQ(editor->saved, 1);
  EXPECT_EQ(label_markup(editor), "<span color=\"black\">existing.php</span>");

  // A named tab's chooser starts on its own name.
  on_save_as1_activate(nullptr, nullptr);
  EXPECT_EQ(asked.back().preset, full(path("existing.php")));
}

TEST_F(TabTest, RenameWritesTheNewFileThenDeletesTheOld) {
  write_file(path("old.txt"), "content");
  Editor *editor = open(path("old.txt"));
  answer(1, {full(path("new.txt"))});
  on_rename1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(asked.at(0).preset, full(path("old.txt")));
  EXPECT_FALSE(file_exists(path("old.txt")));
  EXPECT_EQ(read_file(path("new.txt")), "content");
  EXPECT_EQ(editor->file_fullname->str, full(path("new.txt")));
  EXPECT_STREQ(editor->file_shortname, "new.txt");

  // Renaming onto its own name, or onto a link to it, keeps the file.
  ASSERT_EQ(symlink("new.txt", path("link.txt").c_str()), 0);
  for (const char *onto : {"new.txt", "link.txt"}) {
    answer(1, {full(path(onto))});
    answer(DIALOG_YES);
    on_rename1_activate(nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(read_file(path("new.txt")), "content") << onto;
    EXPECT_EQ(read_file(path("link.txt")), "content") << onto;
  }
  EXPECT_EQ(editor->file_fullname->str, full(path("link.txt")));
}

TEST_F(TabTest, RenameOfAnUntitledTabNamesItAndThenAsksSaveAs) {
  on_new1_activate(nullptr, nullptr);
  Editor *editor = tab(0);
  set_text(editor, "x");
  answer(1, {full(path("named.txt"))});
  on_rename1_activate(nullptr, nullptr);
  ASSERT_EQ(count_asked(DialogKind::SaveFile), 2u);
  EXPECT_EQ(asked[0].title, "Please type the filename to rename this file to...");
  EXPECT_EQ(asked[1].title, "Please type the filename to save as...");
  EXPECT_EQ(editor->file_fullname->str, full(path("named.txt")));
  EXPECT_EQ(editor->untitled, 1);
  EXPECT_FALSE(file_exists(path("named.txt")));
}

TEST_F(TabTest, SaveAllWritesNamedTabsAndSkipsUntitled) {
  write_file(path("a.txt"), "a");
  write_file(path("b.txt"), "b");
  open(path("a.txt"));
  open(path("b.txt"));
  on_new1_activate(nullptr, nullptr);
  set_text(tab(0), "a2");
  set_text(tab(1), "b2");
  set_text(tab(2), "untitled text");
  on_saveall1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("a.txt")), "a2");
  EXPECT_EQ(read_file(path("b.txt")), "b2");
  EXPECT_EQ(tab(0)->saved, 1);
  EXPECT_EQ(tab(1)->saved, 1);
  EXPECT_EQ(tab(2)->saved, 0);
  EXPECT_TRUE(asked.empty());
}

TEST_F(TabTest, OpenSelectedFileTriesTheFolderOfEveryTab) {
  g_mkdir(path("one").c_str(), 0700);
  g_mkdir(path("two").c_str(), 0700);
  write_file(path("one/first.txt"), "include target.inc");
  write_file(path("two/second.txt"), "");
  write_file(path("two/target.inc"), "found");
  Editor *first = open(path("one/first.txt"));
  open(path("two/second.txt"));
  set_active_tab(0);
  // Without a selection there is no name to look for (not even the folders themselves).
  gtk_scintilla_set_sel(GTK_SCINTILLA(first->scintilla), 3, 3);
  on_openselected1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(tab_count(), 2u);

  gtk_scintilla_set_sel(GTK_SCINTILLA(first->scintilla), 8, 18);
  on_openselected1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_EQ(tab_count(), 3u);
  EXPECT_EQ(tab(2)->file_fullname->str, full(path("two/target.inc")));
  EXPECT_EQ(text_of(tab(2)), "found");
  EXPECT_TRUE(asked.empty());
}

// A write that fails leaves the old file whole, the tab unsaved and an error shown,
// also when the tab's name is a symbolic link or a hard link (where the file layer
// writes the file in place). The file-size limit makes the write fail for any
// user, root included.
TEST_F(TabTest, FailedSaveKeepsTheFileAndTheRedLabel) {
  enum Link { NONE, SYMBOLIC, HARD };
  struct Case {
    const char *opened;  // the name the tab has
    const char *file;    // the file that holds the text
    Link link;           // how `opened` refers to `file`
  } cases[] = {{"keep.txt", "keep.txt", NONE},
               {"link.txt", "target.txt", SYMBOLIC},
               {"hard.txt", "twin.txt", HARD}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.opened);
    asked.clear();
    write_file(path(c.file), "ORIGINAL");
    if (c.link == SYMBOLIC) {
      ASSERT_EQ(symlink(c.file, path(c.opened).c_str()), 0);
    } else if (c.link == HARD) {
      ASSERT_EQ(link(path(c.file).c_str(), path(c.opened).c_str()), 0);
    }
    Editor *editor = open(path(c.opened));
    set_text(editor, std::string(256 * 1024, 'x'));
    {
      FileSizeLimit limit(4096);
      ASSERT_TRUE(limit.in_force());
      on_save1_activate(nullptr, nullptr);
      ASSERT_TRUE(settle());
    }
    EXPECT_TRUE(read_file(path(c.file)) == "ORIGINAL") << read_file(path(c.file)).size() << " bytes";
    EXPECT_EQ(editor->saved, 0);
    EXPECT_EQ(label_markup(editor), std::string("<span color=\"red\">") + c.opened + "</span>");
    ASSERT_EQ(count_asked(DialogKind::Error), 1u);
    EXPECT_EQ(asked.back().text.rfind("File access error:\n " + full(path(c.opened)) + ":  ", 0), 0u)
        << asked.back().text;

    // Without write access to the folder (not enforced for root) the save fails too.
    if (geteuid() != 0) {
      ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
      on_save1_activate(nullptr, nullptr);
      const bool settled = settle();
      chmod(dir.c_str(), 0700);
      ASSERT_TRUE(settled);
      EXPECT_TRUE(read_file(path(c.file)) == "ORIGINAL");
      EXPECT_EQ(editor->saved, 0);
      EXPECT_EQ(count_asked(DialogKind::Error), 2u);
    }

    // Once the write can succeed, the links stay and the file gets the text.
    on_save1_activate(nullptr, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(editor->saved, 1);
    EXPECT_EQ(read_file(path(c.file)).size(), 256u * 1024);
    EXPECT_EQ(g_file_test(path(c.opened).c_str(), G_FILE_TEST_IS_SYMLINK), c.link == SYMBOLIC);
    struct stat st {};
    ASSERT_EQ(stat(path(c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, c.link == HARD ? 2u : 1u);
  }
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"hard.txt", "keep.txt", "link.txt",
                                                      "target.txt", "twin.txt"}));
}

// The label turns black only once the write has completed, and only when the
// text was not changed while it was under way.
TEST_F(TabTest, SavedOnlyAfterTheWriteCompletesAndOnlyForTheWrittenText) {
  write_file(path("a.txt"), "old");
  Editor *editor = open(path("a.txt"));
  set_text(editor, "saved text");
  on_save1_activate(nullptr, nullptr);
  EXPECT_EQ(editor->saved, 0);
  EXPECT_EQ(label_markup(editor), "<span color=\"red\">a.txt</span>");
  set_text(editor, "typed while saving");
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("a.txt")), "saved text");
  EXPECT_EQ(editor->saved, 0);
  EXPECT_EQ(title(), "a.txt (amended) - Quillon");

  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("a.txt")), "typed while saving");
  EXPECT_EQ(editor->saved, 1);
  EXPECT_EQ(title(), "a.txt - Quillon");
}

// A tab whose file, of half a megabyte, is still loading when the test begins.
class LoadingTabTest : public TabTest {
 protected:
  const std::string content = "line\n" + std::string(512 * 1024, 'c') + "\nend\n";
  Editor *editor = nullptr;

  void SetUp() override {
    TabTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    write_file(path("big.txt"), content);
    switch_to_file_or_open(path("big.txt").c_str(), 0);
    editor = main_window.current_editor;
    ASSERT_GT(editor->io_pending, 0);
  }
};

// The file operations of a tab run in the order they were asked for: a save asked
// for while the file is still loading writes the loaded text, not the empty
// widget, and of two saves in a row the later text is the one left on disk.
TEST_F(LoadingTabTest, SavesWaitForTheLoadAndForEachOther) {
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(read_file(path("big.txt")) == content) << read_file(path("big.txt")).size() << " bytes";
  EXPECT_TRUE(text_of(editor) == content) << text_of(editor).size() << " bytes";
  EXPECT_EQ(editor->saved, 1);

  set_text(editor, std::string(512 * 1024, 'a'));
  on_save1_activate(nullptr, nullptr);
  set_text(editor, "second");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("big.txt")), "second");
  EXPECT_EQ(editor->saved, 1);
  EXPECT_TRUE(asked.empty());
}

// While its file loads, a tab's text refuses changes: the load replaces the whole
// text, so a change made meanwhile would first mark the tab as changed and then be
// thrown away. Keys typed meanwhile wait and go into the loaded text, in order.
TEST_F(LoadingTabTest, KeysTypedWhileTheFileLoadsGoIntoTheLoadedText) {
  GtkScintilla *scintilla = GTK_SCINTILLA(editor->scintilla);
  gtk_scintilla_add_text(scintilla, 5, "paste");
  for (guint keyval : {GDK_KEY_o, GDK_KEY_k})
    EXPECT_TRUE(suite_test::send_key(GTK_WIDGET(scintilla->scintilla), keyval));
  EXPECT_EQ(gtk_scintilla_get_length(scintilla), 0);
  EXPECT_EQ(title(), "big.txt - Quillon");
  ASSERT_TRUE(settle());
  EXPECT_TRUE(text_of(editor) == "ok" + content) << text_of(editor).substr(0, 16);
  EXPECT_EQ(editor->saved, 0);
  EXPECT_EQ(title(), "big.txt (amended) - Quillon");

  suite_test::send_key(GTK_WIDGET(scintilla->scintilla), GDK_KEY_exclam);
  EXPECT_EQ(text_of(editor).substr(0, 4), "ok!l");
}

// Keys typed while the file loads and a save asked for after them: the save waits
// for the load and writes the keys with the loaded text.
TEST_F(LoadingTabTest, SaveAskedAfterKeysTypedDuringTheLoadWritesThem) {
  GtkWidget *keys = GTK_WIDGET(GTK_SCINTILLA(editor->scintilla)->scintilla);
  for (guint keyval : {GDK_KEY_o, GDK_KEY_k}) EXPECT_TRUE(suite_test::send_key(keys, keyval));
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(read_file(path("big.txt")) == "ok" + content) << read_file(path("big.txt")).substr(0, 16);
  EXPECT_TRUE(text_of(editor) == "ok" + content) << text_of(editor).substr(0, 16);
  EXPECT_EQ(editor->saved, 1);
  EXPECT_EQ(title(), "big.txt - Quillon");
}

// A held key whose handling closes the tab: the keys after it are dropped with the
// tab instead of being handed to its destroyed widget and freed record.
TEST_F(LoadingTabTest, HeldKeysStopAtATabClosedByOneOfThem) {
  GtkWidget *keys = GTK_WIDGET(GTK_SCINTILLA(editor->scintilla)->scintilla);
  auto close_on_q = +[](GtkWidget *, GdkEventKey *event, gpointer data) -> gboolean {
    if (event->keyval != GDK_KEY_q) return FALSE;
    close_page(static_cast<Editor *>(data));
    return TRUE;
  };
  g_signal_connect(keys, "key-press-event", G_CALLBACK(close_on_q), editor);
  for (guint keyval : {GDK_KEY_q, GDK_KEY_k}) EXPECT_TRUE(suite_test::send_key(keys, keyval));
  ASSERT_TRUE(settle());
  EXPECT_EQ(tab_count(), 0u);
  EXPECT_TRUE(read_file(path("big.txt")) == content);
}

// A tab whose file could not be read holds none of it: Save and Save All leave
// the file alone (with an error) until the user changes the text.
TEST_F(TabTest, TabWhoseLoadFailedIsNotSavedOverTheFile) {
  const gint64 big = gint64{3} << 30;  // sparse: larger than a tab may load
  write_file(path("big.log"), "head");
  ASSERT_EQ(truncate(path("big.log").c_str(), big), 0);
  Editor *editor = open(path("big.log"));
  ASSERT_EQ(count_asked(DialogKind::Error), 1u);
  EXPECT_EQ(text_of(editor), "");
  EXPECT_EQ(editor->saved, 1);

  // Save refuses with an error; Save All has nothing to do for an unchanged tab.
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  on_saveall1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  struct stat st {};
  ASSERT_EQ(stat(path("big.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, big);
  ASSERT_EQ(count_asked(DialogKind::Error), 2u);
  EXPECT_EQ(asked.back().text.rfind("File access error:\n " + full(path("big.log")) + ":  Not saved", 0),
            0u)
      << asked.back().text;

  set_text(editor, "replaced on purpose");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(read_file(path("big.log")), "replaced on purpose");
  EXPECT_EQ(editor->saved, 1);
  on_saveall1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(count_asked(DialogKind::Error), 2u);
}

TEST_F(TabTest, SaveKeepsThePermissionsOfAnExistingFile) {
  write_file(path("private.txt"), "secret");
  ASSERT_EQ(chmod(path("private.txt").c_str(), 0600), 0);
  Editor *editor = open(path("private.txt"));
  set_text(editor, "still secret");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  struct stat st {};
  ASSERT_EQ(stat(path("private.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(read_file(path("private.txt")), "still secret");
}

TEST_F(TabTest, MarkupCharactersInNamesShowLiterally) {
  for (const char *name : {"a&b.php", "<x>.txt"}) {
    write_file(path(name), "x");
    Editor *editor = open(path(name));
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(editor->label)), name);
    set_text(editor, "changed");
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(editor->label)), name);
  }
}

// Closing a tab while its load or write is under way: the continuations leave
// the freed tab alone. A load is dropped; a write the user asked for finishes and
// leaves the whole text, never a file cut short, even where the file layer writes
// in place (a hard-linked file); the editor waits for such writes at exit.
TEST_F(TabTest, ClosingATabLeavesItsFileOperationsSafe) {
  write_file(path("a.txt"), "loading");
  switch_to_file_or_open(path("a.txt").c_str(), 0);
  ASSERT_EQ(tab_count(), 1u);
  ASSERT_GT(tab(0)->io_pending, 0);
  close_all_tabs();
  suite_test::drain_events();
  EXPECT_EQ(read_file(path("a.txt")), "loading");

  struct Case {
    const char *name;
    const char *hard_link;  // a second name of the same file, or none
  } cases[] = {{"b.txt", nullptr}, {"c.txt", "c-link.txt"}};
  const std::string text(2 * 1024 * 1024, 'w');
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path(c.name), "on disk");
    if (c.hard_link) {
      ASSERT_EQ(link(path(c.name).c_str(), path(c.hard_link).c_str()), 0);
    }
    Editor *editor = open(path(c.name));
    set_text(editor, text);
    on_save1_activate(nullptr, nullptr);
    ASSERT_GT(editor->io_pending, 0);
    answer(UNSAVED_LOSE);
    on_close1_activate(nullptr, nullptr);
    EXPECT_EQ(tab_count(), 0u);
    tab_wait_for_writes();
    EXPECT_TRUE(read_file(path(c.name)) == text) << read_file(path(c.name)).size() << " bytes";
    if (c.hard_link) {
      EXPECT_TRUE(read_file(path(c.hard_link)) == text);
    }
  }
  EXPECT_EQ(count_asked(DialogKind::Error), 0u);
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"a.txt", "b.txt", "c-link.txt", "c.txt"}));
}

TEST_F(TabTest, EditCommandsUseTheClipboard) {
  on_new1_activate(nullptr, nullptr);
  Editor *editor = tab(0);
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  set_text(editor, "hello world");
  gtk_scintilla_empty_undo_buffer(sci);
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);

  gtk_scintilla_set_sel(sci, 0, 5);
  on_copy1_activate(nullptr, nullptr);
  g_autofree gchar *copied = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_STREQ(copied, "hello");
  EXPECT_EQ(text_of(editor), "hello world");

  on_cut1_activate(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), " world");
  on_undo1_activate(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "hello world");
  on_redo1_activate(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), " world");

  gtk_scintilla_set_sel(sci, 6, 6);
  on_paste1_activate(nullptr, nullptr);
  ASSERT_TRUE(suite_test::iterate_until([&] { return text_of(editor) == " worldhello"; }))
      << text_of(editor);

  on_selectall1_activate(nullptr, nullptr);
  EXPECT_EQ(gtk_scintilla_get_selection_start(sci), 0);
  EXPECT_EQ(gtk_scintilla_get_selection_end(sci), 11);

  // An empty selection leaves the clipboard alone.
  gtk_scintilla_set_sel(sci, 3, 3);
  on_cut1_activate(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), " worldhello");
  g_autofree gchar *still = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_STREQ(still, "hello");

  // Without a tab the commands do nothing.
  close_all_tabs();
  on_cut1_activate(nullptr, nullptr);
  on_paste1_activate(nullptr, nullptr);
  on_undo1_activate(nullptr, nullptr);
  on_save1_activate(nullptr, nullptr);
  EXPECT_TRUE(asked.empty());
}

TEST_F(TabTest, LanguageOfANewTabFollowsItsName) {
  struct Case {
    const char *name;
    gint kind;
  } cases[] = {{"x.c", KIND_CXX},     {"x.h", KIND_CXX},   {"x.cpp", KIND_PLAIN},
               {"x.pm", KIND_PLAIN},  {"x.pl", KIND_PERL}, {"x.py", KIND_PYTHON},
               {"x.sql", KIND_SQL},   {"X.PHP", KIND_PLAIN}, {"x.html", KIND_PHP}};
  for (const auto &c : cases) {
    write_file(path(c.name), "");
    Editor *editor = open(path(c.name));
    EXPECT_EQ(editor->kind, c.kind) << c.name;
  }
}

// Forcing PHP again (as the Force-highlighting menu does) keeps one fold handler.
TEST_F(TabTest, PhpFoldMarginHandlersAreConnectedOnce) {
  write_file(path("a.php"), "<?php\nfunction f() {\n}\n");
  Editor *editor = open(path("a.php"));
  set_editor_to_php(editor);
  set_editor_to_php(editor);
  struct Handler {
    const char *signal;
    gpointer function;
  } handlers[] = {{"margin_click", reinterpret_cast<gpointer>(margin_clicked)}};
  for (const auto &h : handlers) {
    guint id = g_signal_lookup(h.signal, G_OBJECT_TYPE(editor->scintilla));
    auto match = static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC);
    guint count = g_signal_handlers_block_matched(editor->scintilla, match, id, 0, nullptr,
                                                  h.function, nullptr);
    g_signal_handlers_unblock_matched(editor->scintilla, match, id, 0, nullptr, h.function, nullptr);
    EXPECT_EQ(count, 1u) << h.signal;
  }
  EXPECT_EQ(gtk_scintilla_get_margin_width_n(GTK_SCINTILLA(editor->scintilla), 2), 14);
  // Fold-level changes are followed by the widget itself; the handlers hear of
  // insertions and deletions only, not of the per-line state set while styling.
  EXPECT_EQ(gtk_scintilla_get_automatic_fold(GTK_SCINTILLA(editor->scintilla)), 0x4);
  EXPECT_EQ(gtk_scintilla_get_mod_event_mask(GTK_SCINTILLA(editor->scintilla)), 0x3);
}

}  // namespace
