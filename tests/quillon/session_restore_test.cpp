// The session and the recent-files list on the real window: quitting with tabs and
// finding them again, what is written for untitled and help tabs, the marked tab,
// and the twenty recent entries with their submenu.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "config_store.h"
#include "editor_test_fixture.h"
#include "recent_files.h"
#include "session.h"
#include "session_file.h"

namespace {

using namespace editor_test;

class Session : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    force_config_folder();
    g_remove(session_file_path().c_str());
    preferences.save_session = TRUE;
  }
  void after_tabs_closed() override {
    g_remove(session_file_path().c_str());
    preferences.save_session = TRUE;
  }

  // Files a.txt, b.txt, ... in the test folder, opened in that order.
  void open_files(const std::vector<std::string> &names) {
    for (const std::string &name : names) {
      write_file(path(name), name + " text\n");
      open(path(name));
    }
  }
  void select(guint index) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), static_cast<gint>(index));
  }
  // Quits the way the exit does (save the session, close every tab) and starts again.
  void save_close_and_reopen() {
    session_save();
    close_all_tabs();
    session_reopen();
    ASSERT_TRUE(settle());
  }
  std::vector<std::string> tab_names() const {
    std::vector<std::string> names;
    for (guint i = 0; i < tab_count(); ++i) names.push_back(tab(i)->file_fullname->str);
    return names;
  }
  std::string session_text() const { return read_file(session_file_path()); }
};

TEST_F(Session, ThreeTabsComeBackWithTheSameOneCurrent) {
  open_files({"a.txt", "b.txt", "c.txt"});
  select(1);
  ASSERT_EQ(main_window.current_editor, tab(1));
  session_save();
  EXPECT_EQ(session_text(), full(path("a.txt")) + "\n*" + full(path("b.txt")) + "\n" +
                                full(path("c.txt")) + "\n");
  close_all_tabs();
  session_reopen();
  ASSERT_TRUE(settle());

  EXPECT_EQ(tab_names(), (std::vector<std::string>{full(path("a.txt")), full(path("b.txt")),
                                                   full(path("c.txt"))}));
  EXPECT_EQ(main_window.current_editor, tab(1));
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(main_window.notebook)), 1);
  EXPECT_EQ(text_of(tab(1)), "b.txt text\n");
  EXPECT_FALSE(file_exists(session_file_path()));  // read once, then gone
  EXPECT_EQ(count_asked(DialogKind::Question), 0u);
}

TEST_F(Session, OnlyAnUntitledTabLeavesAnEmptySession) {
  write_file(session_file_path(), "file:///old.txt\n");
  tab_create_new(KIND_PLAIN, nullptr);
  session_save();
  EXPECT_TRUE(file_exists(session_file_path()));
  EXPECT_EQ(session_text(), "");
  close_all_tabs();
  session_reopen();
  EXPECT_EQ(tab_count(), 0u);
}

TEST_F(Session, SavingOffOrNoTabsDeletesTheOldFile) {
  write_file(session_file_path(), "file:///old.txt\n");
  session_save();  // no tabs
  EXPECT_FALSE(file_exists(session_file_path()));

  open_files({"a.txt"});
  write_file(session_file_path(), "file:///old.txt\n");
  preferences.save_session = FALSE;
  session_save();
  EXPECT_FALSE(file_exists(session_file_path()));
}

// Untitled tabs are skipped; a current untitled tab marks no line, so the last
// restored tab is current.
TEST_F(Session, UntitledTabsAreSkippedAndWithoutAMarkTheLastTabIsCurrent) {
  open_files({"a.txt"});
  tab_create_new(KIND_PLAIN, nullptr);
  open_files({"b.txt"});
  select(1);
  ASSERT_TRUE(main_window.current_editor->untitled);
  save_close_and_reopen();
  EXPECT_EQ(tab_names(), (std::vector<std::string>{full(path("a.txt")), full(path("b.txt"))}));
  EXPECT_EQ(main_window.current_editor, tab(1));
}

// The marked file is gone and its creation declined: the tab that was current
// before that line stays current.
TEST_F(Session, MarkedFileThatIsGoneSelectsThePreviousTab) {
  open_files({"a.txt", "b.txt", "c.txt"});
  select(1);
  session_save();
  close_all_tabs();
  g_remove(path("b.txt").c_str());
  answer(DIALOG_NO);
  session_reopen();
  ASSERT_TRUE(settle());
  EXPECT_EQ(count_asked(DialogKind::Question), 1u);
  EXPECT_EQ(tab_names(), (std::vector<std::string>{full(path("a.txt")), full(path("c.txt"))}));
  EXPECT_EQ(main_window.current_editor, tab(0));
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(main_window.notebook)), 0);
}

// A help line whose topic has no page opens nothing and is dropped; a file whose
// path holds the help prefix elsewhere is a file.
TEST_F(Session, HelpLinesAndFilesThatMerelyContainThePrefix) {
  ASSERT_EQ(g_mkdir(path("phphelp:docs").c_str(), 0700), 0);
  const std::string odd = path("phphelp:docs/notes.txt");
  write_file(odd, "notes\n");
  write_file(session_file_path(),
             "phphelp:no_such_function_anywhere\n*" + full(odd) + "\n*phphelp:neither_this\n");
  session_reopen();
  ASSERT_TRUE(settle());
  EXPECT_EQ(tab_names(), std::vector<std::string>{full(odd)});
  EXPECT_EQ(main_window.current_editor, tab(0));
  EXPECT_EQ(text_of(tab(0)), "notes\n");
}

class RecentFiles : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    config_clean_section("Quillon/recent");
    main_window_update_reopen_menu();
  }
  void after_tabs_closed() override {
    config_clean_section("Quillon/recent");
    config_sync();
    main_window_update_reopen_menu();
  }
  static std::vector<std::string> entries() {
    std::vector<std::string> values;
    for (int i = 0; i < RECENT_FILES_COUNT; ++i) values.push_back(recent_files_get(i));
    return values;
  }
  // The list expected after adding the names in order to an empty one.
  static std::vector<std::string> newest_first(std::vector<std::string> names) {
    std::vector<std::string> values(names.rbegin(), names.rend());
    values.resize(RECENT_FILES_COUNT, RECENT_FILES_EMPTY);
    return values;
  }
  static std::string name(int i) { return "file:///w/f" + std::to_string(i) + ".php"; }
};

TEST_F(RecentFiles, SameFileTwiceKeepsOneEntryAtTheTop) {
  main_window_add_to_reopen_menu(name(1).c_str());
  main_window_add_to_reopen_menu(name(2).c_str());
  main_window_add_to_reopen_menu(name(2).c_str());
  EXPECT_EQ(entries(), newest_first({name(1), name(2)}));
  main_window_add_to_reopen_menu(name(1).c_str());
  EXPECT_EQ(entries(), newest_first({name(2), name(1)}));
}

TEST_F(RecentFiles, TwentyOneFilesKeepTheTwentyNewest) {
  std::vector<std::string> names;
  for (int i = 0; i <= 20; ++i) {
    names.push_back(name(i));
    main_window_add_to_reopen_menu(name(i).c_str());
  }
  EXPECT_EQ(entries(), newest_first(std::vector<std::string>(names.begin() + 1, names.end())));
  // The list reaches the settings file at once, not only at exit.
  config_drop_all();
  EXPECT_EQ(recent_files_get(0), name(20));
  EXPECT_EQ(recent_files_get(19), name(1));
}

// Reopening entry 5 opens that file, moves it to entry 0 and entries 0 to 4 down.
TEST_F(RecentFiles, ReopeningEntryFiveMovesItToTheTop) {
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i) {
    files.push_back(full(path("r" + std::to_string(i) + ".txt")));
    write_file(path("r" + std::to_string(i) + ".txt"), "r\n");
    main_window_add_to_reopen_menu(files.back().c_str());
  }
  // Entry 5 is r2.txt (entries run r7, r6, ... r0).
  reopen_recent(nullptr, GINT_TO_POINTER(5));
  ASSERT_TRUE(settle());
  ASSERT_EQ(tab_count(), 1u);
  EXPECT_EQ(tab(0)->file_fullname->str, files[2]);
  EXPECT_EQ(entries(), newest_first({files[0], files[1], files[3], files[4], files[5], files[6],
                                     files[7], files[2]}));
}

TEST_F(RecentFiles, SubmenuShowsTheEntriesAsPlainText) {
  const std::vector<std::string> names = {"file:///w/a & b.php", "file:///w/<i>c</i>.php",
                                          "file:///w/under_score.php"};
  for (const std::string &n : names) main_window_add_to_reopen_menu(n.c_str());
  for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
    GtkWidget *item = main_window_recent_item(i);
    ASSERT_NE(item, nullptr);
    if (i >= static_cast<int>(names.size())) {
      EXPECT_FALSE(gtk_widget_get_visible(item)) << i;
      continue;
    }
    EXPECT_TRUE(gtk_widget_get_visible(item)) << i;
    GtkWidget *label = gtk_bin_get_child(GTK_BIN(item));
    ASSERT_TRUE(GTK_IS_LABEL(label));
    const std::string expected = names[names.size() - 1 - static_cast<size_t>(i)];
    EXPECT_EQ(gtk_label_get_text(GTK_LABEL(label)), expected) << i;  // what is displayed
    EXPECT_FALSE(gtk_label_get_use_markup(GTK_LABEL(label))) << i;
    EXPECT_FALSE(gtk_label_get_use_underline(GTK_LABEL(label))) << i;
  }
}

}  // namespace
