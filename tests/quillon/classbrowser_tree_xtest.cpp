// The class browser in the editor's window: the tree after opening, editing, saving and
// closing tabs, hiding and showing, the clicks on rows, the label, an update requested
// while one runs, and the member-function completion list. It has an X server of its own
// because a click on a row hands the keyboard focus to the editing widget.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classbrowser.h"
#include "config_store.h"
#include "editor_test_fixture.h"

namespace {

using namespace editor_test;

GtkTreeModel *model() { return GTK_TREE_MODEL(main_window.classbrowser_store); }

struct RowInfo {
  std::string text;
  gint line, type, id;
  std::string file;
};

RowInfo row_at(GtkTreeIter *iter) {
  gchar *name = nullptr, *file = nullptr;
  RowInfo info;
  gtk_tree_model_get(model(), iter, NAME_COLUMN, &name, LINE_NUMBER_COLUMN, &info.line, FILENAME_COLUMN, &file,
                     TYPE_COLUMN, &info.type, ID_COLUMN, &info.id, -1);
  info.text = name ? name : "";
  info.file = file ? file : "";
  g_free(name);
  g_free(file);
  return info;
}

// The tree as lines "text@line", children indented by two spaces.
std::vector<std::string> tree_lines() {
  std::vector<std::string> lines;
  GtkTreeIter top;
  for (gboolean more = gtk_tree_model_get_iter_first(model(), &top); more; more = gtk_tree_model_iter_next(model(), &top)) {
    RowInfo r = row_at(&top);
    lines.push_back(r.text + "@" + std::to_string(r.line));
    GtkTreeIter child;
    for (gboolean c = gtk_tree_model_iter_children(model(), &child, &top); c; c = gtk_tree_model_iter_next(model(), &child)) {
      RowInfo m = row_at(&child);
      lines.push_back("  " + m.text + "@" + std::to_string(m.line));
    }
  }
  return lines;
}

// Finds the row with this text anywhere in the tree.
bool find_row(const std::string &text, GtkTreeIter *out, GtkTreeIter *parent = nullptr) {
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_iter_children(model(), &iter, parent); more;
       more = gtk_tree_model_iter_next(model(), &iter)) {
    if (row_at(&iter).text == text) {
      *out = iter;
      return true;
    }
    if (find_row(text, out, &iter)) return true;
  }
  return false;
}

gint row_id(const std::string &text) {
  GtkTreeIter iter;
  return find_row(text, &iter) ? row_at(&iter).id : -1;
}

std::string label_text() { return gtk_label_get_text(GTK_LABEL(main_window.classbrowser_label)); }

GdkEventButton button_event(GdkEventType type) {
  GdkEventButton event = {};
  event.type = type;
  event.button = 1;
  return event;
}

// Every test starts with the browser shown, over the default PHP extensions, and
// ends with an update over no tabs, which must leave the tree empty.
class ClassBrowserTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    if (HasFatalFailure()) return;
    preferences.php_file_extensions = CLASSBROWSER_DEFAULT_PHP_EXTENSIONS;
    if (gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)) == 0) classbrowser_show();
  }

  void after_tabs_closed() override {
    classbrowser_update();  // no tabs: everything goes
    EXPECT_TRUE(tree_lines().empty());
  }
};

TEST_F(ClassBrowserTest, ClassesSortedFirstThenFunctionsMethodsUnderTheirClass) {
  write_file(path("a.php"),
             "<?php\nfunction first() {}\nclass beta {\n  function b1($x) {}\n  function b2() {}\n}\n"
             "class Alpha {\n  function a1() {}\n}\nfunction last(&$y) {}\n");
  open(path("a.php"));
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"Alpha@7", "  a1()@8", "beta@3", "  b1($x)@4", "  b2()@5",
                                                    "first()@2", "last(&$y)@10"}));
  GtkTreeIter iter;
  ASSERT_TRUE(find_row("Alpha", &iter));
  EXPECT_EQ(row_at(&iter).type, CB_ITEM_TYPE_CLASS);
  EXPECT_EQ(row_at(&iter).file, path("a.php"));
  ASSERT_TRUE(find_row("b1($x)", &iter));
  EXPECT_EQ(row_at(&iter).type, CB_ITEM_TYPE_CLASS_METHOD);
  ASSERT_TRUE(find_row("first()", &iter));
  EXPECT_EQ(row_at(&iter).type, CB_ITEM_TYPE_FUNCTION);

  // Another PHP file of the folder joins at the next update: its class sorts among the
  // others, its function after all functions found before.
  write_file(path("b.php"), "<?php\nclass Gamma {}\nfunction other() {}\n");
  write_file(path("notes.txt"), "<?php\nclass NotPhp {}\n");
  classbrowser_update();
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"Alpha@7", "  a1()@8", "beta@3", "  b1($x)@4", "  b2()@5",
                                                    "Gamma@2", "first()@2", "last(&$y)@10", "other()@3"}));
}

// Many rows joining levels that already hold rows, and levels that hold none: each
// goes after the rows that were there, in the order found.
TEST_F(ClassBrowserTest, ManyNewRowsFollowTheRowsAlreadyThereInOrder) {
  write_file(path("a.php"), "<?php\nclass Zed {\n function old() {}\n}\nfunction first() {}\n");
  open(path("a.php"));
  ASSERT_EQ(tree_lines(), (std::vector<std::string>{"Zed@2", "  old()@3", "first()@5"}));

  const int many = 40;
  std::string a = "<?php\nclass Zed {\n function old() {}\n";
  std::string b = "<?php\nclass Beta {\n";
  std::vector<std::string> zed_methods, beta_methods, functions;
  for (int i = 0; i < many; ++i) {
    a += " function m" + std::to_string(i) + "() {}\n";
    zed_methods.push_back("  m" + std::to_string(i) + "()@" + std::to_string(4 + i));
    b += " function b" + std::to_string(i) + "() {}\n";
    beta_methods.push_back("  b" + std::to_string(i) + "()@" + std::to_string(3 + i));
  }
  a += "}\nfunction first() {}\n";
  b += "}\n";
  for (int i = 0; i < many; ++i) {
    // Each function twice: the second finding moves the row, not yet shown, to its line.
    b += "function g" + std::to_string(i) + "() {}\nfunction g" + std::to_string(i) + "() {}\n";
    functions.push_back("g" + std::to_string(i) + "()@" + std::to_string(3 + many + 1 + 2 * i + 1));
  }
  write_file(path("a.php"), a);
  write_file(path("b.php"), b);
  classbrowser_update();

  std::vector<std::string> expected{"Beta@2"};
  expected.insert(expected.end(), beta_methods.begin(), beta_methods.end());
  expected.insert(expected.end(), {"Zed@2", "  old()@3"});
  expected.insert(expected.end(), zed_methods.begin(), zed_methods.end());
  expected.push_back("first()@" + std::to_string(5 + many));
  expected.insert(expected.end(), functions.begin(), functions.end());
  EXPECT_EQ(tree_lines(), expected);

  // Every row is found by its record: removing the file takes all of its rows away.
  ASSERT_EQ(g_unlink(path("b.php").c_str()), 0);
  classbrowser_update();
  EXPECT_EQ(tree_lines().size(), size_t(3 + many));
}

// Many classes joining classes already there: sorted in among them without regard to
// case, after those of an equal name, those of one name in the order found; the
// top-level functions stay behind all of them.
TEST_F(ClassBrowserTest, ManyNewClassesSortInAmongTheClassesAlreadyThere) {
  write_file(path("a.php"), "<?php\nclass Mid {}\nclass zed {}\nfunction first() {}\n");
  open(path("a.php"));
  ASSERT_EQ(tree_lines(), (std::vector<std::string>{"Mid@2", "zed@3", "first()@4"}));

  // Names c39 .. c00 (found in descending order), then two of Mid's name and one of zed's.
  std::string b = "<?php\n";
  std::vector<std::string> sorted_new;
  for (int i = 39; i >= 0; --i) {
    std::string name = std::string("c") + (i < 10 ? "0" : "") + std::to_string(i);
    b += "class " + name + " {}\n";
    sorted_new.insert(sorted_new.begin(), name + "@" + std::to_string(2 + 39 - i));
  }
  b += "class MID {}\nclass mid {}\nclass ZED {}\nclass Aaa {}\n";
  write_file(path("b.php"), b);
  classbrowser_update();

  std::vector<std::string> expected{"Aaa@45"};
  expected.insert(expected.end(), sorted_new.begin(), sorted_new.end());
  expected.insert(expected.end(), {"Mid@2", "MID@42", "mid@43", "zed@3", "ZED@44", "first()@4"});
  EXPECT_EQ(tree_lines(), expected);
  // A class found after them takes its place by name among all of them.
  write_file(path("c.php"), "<?php\nclass c20x {}\n");
  classbrowser_update();
  std::vector<std::string> lines = tree_lines();
  auto at = std::find(lines.begin(), lines.end(), "c20x@2");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), sorted_new[20]);
  EXPECT_EQ(*(at + 1), sorted_new[21]);
}

TEST_F(ClassBrowserTest, SavedEditMovesLinesAndRenamedParametersReplaceTheRow) {
  write_file(path("a.php"), "<?php\nfunction keep($a) {}\nfunction rename($old) {}\n");
  Editor *editor = open(path("a.php"));
  ASSERT_NE(editor, nullptr);
  gint keep_id = row_id("keep($a)");
  gint rename_id = row_id("rename($old)");
  ASSERT_GT(keep_id, 0);

  gtk_scintilla_set_text(GTK_SCINTILLA(editor->scintilla),
                         "<?php\n\n\nfunction rename($new) {}\nfunction keep($a) {}\n");
  on_save1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(suite_test::iterate_until([] { return row_id("rename($new)") > 0; }));

  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"keep($a)@5", "rename($new)@4"}));
  EXPECT_EQ(row_id("keep($a)"), keep_id);
  EXPECT_GT(row_id("rename($new)"), rename_id);
  EXPECT_EQ(row_id("rename($old)"), -1);
}

TEST_F(ClassBrowserTest, ClosingTheOnlyTabOfAFolderEmptiesItsPart) {
  ASSERT_EQ(g_mkdir(path("one").c_str(), 0700), 0);
  ASSERT_EQ(g_mkdir(path("two").c_str(), 0700), 0);
  write_file(path("one/a.php"), "<?php\nclass InOne { function m() {} }\n");
  write_file(path("one/b.php"), "<?php\nfunction alsoInOne() {}\n");
  write_file(path("two/c.php"), "<?php\nfunction inTwo() {}\n");
  open(path("one/a.php"));
  open(path("two/c.php"));
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"InOne@2", "  m()@2", "alsoInOne()@2", "inTwo()@2"}));

  gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), 0);
  ASSERT_STREQ(main_window.current_editor->file_fullname->str, ("file://" + path("one/a.php")).c_str());
  on_close1_activate(nullptr, nullptr);
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"inTwo()@2"}));
}

TEST_F(ClassBrowserTest, UntitledTabListsTheWorkingFolder) {
  write_file(path("here.php"), "<?php\nfunction inWorkingFolder() {}\n");
  on_new1_activate(nullptr, nullptr);
  classbrowser_update();
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"inWorkingFolder()@2"}));
  GtkTreeIter iter;
  ASSERT_TRUE(find_row("inWorkingFolder()", &iter));
  EXPECT_EQ(row_at(&iter).file, path("here.php"));
}

TEST_F(ClassBrowserTest, FileOfAnUntitledTabsFolderThatIsAlsoOpenIsListedOnce) {
  write_file(path("near.php"), "<?php\nfunction near() {}\nfunction faraway() {}\n");
  open(path("near.php"));
  on_new1_activate(nullptr, nullptr);
  ASSERT_EQ(tab_count(), 2u);
  classbrowser_update();
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"near()@2", "faraway()@3"}));
  EXPECT_EQ(classbrowser_lists().filelist().size(), 1u);
}

TEST_F(ClassBrowserTest, HiddenBrowserKeepsItsTreeUntilShownAgain) {
  write_file(path("a.php"), "<?php\nfunction before() {}\n");
  open(path("a.php"));
  config_set_int("Quillon/main_window/classbrowser_size", 137);

  classbrowser_hide();
  EXPECT_EQ(gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)), 0);
  config_drop_all();  // what was synced is on disk
  EXPECT_EQ(config_get_int("Quillon/main_window/classbrowser_hidden=0"), 1);

  write_file(path("a.php"), "<?php\nfunction after() {}\n");
  classbrowser_update();
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"before()@2"}));

  classbrowser_show();
  EXPECT_EQ(gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)), 137);
  config_drop_all();
  EXPECT_EQ(config_get_int("Quillon/main_window/classbrowser_hidden=1"), 0);
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"after()@2"}));
}

TEST_F(ClassBrowserTest, DoubleClickOpensTheRowsFileAndReleaseShowsItInTheLabel) {
  write_file(path("a.php"), "<?php\nfunction inA() {}\n");
  write_file(path("b.php"), "<?php\n\n\nclass InB {\n function m() {}\n}\n");
  Editor *a = open(path("a.php"));
  ASSERT_NE(a, nullptr);
  GtkTreeIter iter;
  ASSERT_TRUE(find_row("InB", &iter));
  gtk_tree_selection_select_iter(main_window.classbrowser_selection, &iter);

  GdkEventButton single = button_event(GDK_BUTTON_PRESS);
  EXPECT_FALSE(treeview_double_click(main_window.classbrowser_view, &single, nullptr));
  EXPECT_EQ(main_window.current_editor, a);
  EXPECT_EQ(g_slist_length(editors), 1u);

  GdkEventButton release = button_event(GDK_BUTTON_RELEASE);
  EXPECT_FALSE(treeview_click_release(main_window.classbrowser_view, &release, nullptr));
  EXPECT_EQ(label_text(), "FILE: b.php(4)");

  GdkEventButton twice = button_event(GDK_2BUTTON_PRESS);
  EXPECT_FALSE(treeview_double_click(main_window.classbrowser_view, &twice, nullptr));
  ASSERT_TRUE(settle());
  ASSERT_NE(main_window.current_editor, a);
  EXPECT_EQ(std::string(main_window.current_editor->file_fullname->str), "file://" + path("b.php"));
  EXPECT_EQ(g_slist_length(editors), 2u);
}

// The caret's line in the current tab, counted from 1.
gint current_line() {
  GtkScintilla *sci = GTK_SCINTILLA(main_window.current_editor->scintilla);
  return gtk_scintilla_line_from_position(sci, gtk_scintilla_get_current_pos(sci)) + 1;
}

TEST_F(ClassBrowserTest, DoubleClickPutsTheCaretOnTheRowsLine) {
  write_file(path("near.php"), "<?php\nfunction near() {}\n");
  std::string far = "<?php\n";
  for (int i = 2; i < 202; ++i) far += "// filler\n";
  far += "function faraway() {}\n";
  write_file(path("far.php"), far);
  Editor *near = open(path("near.php"));
  ASSERT_NE(near, nullptr);

  // The file is not open yet: the line is reached once its load has ended.
  GtkTreeIter iter;
  ASSERT_TRUE(find_row("faraway()", &iter));
  ASSERT_EQ(row_at(&iter).line, 202);
  gtk_tree_selection_select_iter(main_window.classbrowser_selection, &iter);
  GdkEventButton twice = button_event(GDK_2BUTTON_PRESS);
  treeview_double_click(main_window.classbrowser_view, &twice, nullptr);
  ASSERT_TRUE(settle());
  ASSERT_NE(main_window.current_editor, near);
  EXPECT_EQ(current_line(), 202);

  // Open already, with the caret elsewhere: the reload ends on the row's line too.
  gtk_scintilla_goto_pos(GTK_SCINTILLA(main_window.current_editor->scintilla), 0);
  ASSERT_TRUE(find_row("faraway()", &iter));
  gtk_tree_selection_select_iter(main_window.classbrowser_selection, &iter);
  treeview_double_click(main_window.classbrowser_view, &twice, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(current_line(), 202);

  // Back to the other file's function.
  ASSERT_TRUE(find_row("near()", &iter));
  gtk_tree_selection_select_iter(main_window.classbrowser_selection, &iter);
  treeview_double_click(main_window.classbrowser_view, &twice, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(main_window.current_editor, near);
  EXPECT_EQ(current_line(), 2);
}

// A double click into a file not yet open shows the row's line once the tab is
// shown, long lines wrapped above it included.
TEST_F(ClassBrowserTest, DoubleClickIntoAFileNotYetOpenShowsTheLine) {
  write_file(path("near.php"), "<?php\nfunction near() {}\n");
  std::string far = "<?php\n";
  for (int i = 2; i < 402; ++i) far += "// " + std::string(size_t(i % 7) * 60, 'w') + " filler\n";
  far += "function faraway() {}\n";
  write_file(path("far.php"), far);
  ASSERT_NE(open(path("near.php")), nullptr);
  GtkTreeIter iter;
  ASSERT_TRUE(find_row("faraway()", &iter));
  gtk_tree_selection_select_iter(main_window.classbrowser_selection, &iter);
  GdkEventButton twice = button_event(GDK_2BUTTON_PRESS);
  treeview_double_click(main_window.classbrowser_view, &twice, nullptr);
  ASSERT_TRUE(settle());
  suite_test::drain_events();
  GtkScintilla *sci = GTK_SCINTILLA(main_window.current_editor->scintilla);
  ASSERT_EQ(current_line(), 402);
  // Once laid out (the widget has its height), the caret's line is on screen.
  auto caret_shown = [&] {
    const gint shown_from = gtk_scintilla_get_first_visible_line(sci);
    const gint caret_row = gtk_scintilla_visible_from_doc_line(sci, 401);
    return gtk_widget_get_allocated_height(GTK_WIDGET(sci)) > 1 && caret_row >= shown_from &&
           caret_row < shown_from + gtk_scintilla_lines_on_screen(sci);
  };
  EXPECT_TRUE(suite_test::iterate_until(caret_shown, 3000))
      << "first visible " << gtk_scintilla_get_first_visible_line(sci) << ", caret row "
      << gtk_scintilla_visible_from_doc_line(sci, 401);
  // It stays there while the rest of the text is laid out.
  suite_test::drain_events();
  EXPECT_TRUE(caret_shown());
}

// Files opened together (the command line, the Open dialog) read their folders
// once: one update for all of them, with every file's rows.
TEST_F(ClassBrowserTest, FilesOpenedTogetherShareOneUpdate) {
  write_file(path("a.php"), "<?php\nfunction a() {}\n");
  write_file(path("b.php"), "<?php\nfunction b() {}\n");
  write_file(path("c.php"), "<?php\nfunction c() {}\n");
  std::vector<std::string> names = {"quillon", path("a.php"), path("b.php"), path("c.php")};
  std::vector<char *> argv;
  for (std::string &name : names) argv.push_back(&name[0]);
  argv.push_back(nullptr);
  const unsigned before = classbrowser_updates_run();
  main_window_open_command_line_files(argv.data(), 4);
  ASSERT_TRUE(settle());
  EXPECT_EQ(tab_count(), 3u);
  EXPECT_EQ(classbrowser_updates_run() - before, 1u);
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"a()@2", "b()@2", "c()@2"}));

  close_all_tabs();
  const unsigned again = classbrowser_updates_run();
  open_file_ok({path("a.php"), path("c.php")});
  ASSERT_TRUE(settle());
  EXPECT_EQ(classbrowser_updates_run() - again, 1u);
}

// After Rename the old name's records leave the tree; the new name's take their place.
TEST_F(ClassBrowserTest, RenameDropsTheOldNamesRows) {
  write_file(path("old.php"), "<?php\nclass Kept {\n function m() {}\n}\nfunction f() {}\n");
  ASSERT_NE(open(path("old.php")), nullptr);
  GtkTreeIter iter;
  ASSERT_TRUE(find_row("f()", &iter));
  rename_file(full(path("new.php")).c_str());
  ASSERT_TRUE(settle());
  suite_test::drain_events();
  EXPECT_FALSE(file_exists(path("old.php")));
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"Kept@2", "  m()@3", "f()@5"}));
  for (const auto &f : classbrowser_lists().functionlist())
    EXPECT_EQ(f->filename().find("old.php"), std::string::npos) << f->filename();
}

TEST_F(ClassBrowserTest, LabelNamesTheWholePathWhenOnlyOneFileHasFunctions) {
  write_file(path("a.php"), "<?php\nfunction only() {}\n");
  open(path("a.php"));
  classbrowser_update_selected_label(path("a.php").c_str(), 2);
  EXPECT_EQ(label_text(), "FILE: " + path("a.php") + "(2)");
  // However long the name, the label asks for no more width than a few letters: it
  // must not widen the pane over the tree.
  gint minimum = 0, natural = 0;
  gtk_widget_get_preferred_width(main_window.classbrowser_label, &minimum, &natural);
  EXPECT_LT(minimum, 60);
  EXPECT_GT(natural, minimum);
}

TEST_F(ClassBrowserTest, UpdateAskedForBetweenTwoFilesRunsAfterTheCurrentOne) {
  write_file(path("a.php"), "<?php\nfunction inA() {}\n");
  write_file(path("b.php"), "<?php\nfunction inB() {}\n");
  open(path("a.php"));
  // The new tab's first drawing is done now: the update below handles events only
  // for a few milliseconds at its start, which are then the handler's (at the
  // priority of input: the update's pauses leave idle work for later).
  suite_test::drain_events();

  struct Probe {
    std::string late_file;
    int calls = 0;
    bool inner_returned_before_late_file_was_seen = false;
  } probe{path("late.php")};
  auto ask_again = [](gpointer data) -> gboolean {
    Probe *p = static_cast<Probe *>(data);
    ++p->calls;
    write_file(p->late_file, "<?php\nfunction late() {}\n");
    classbrowser_update();
    p->inner_returned_before_late_file_was_seen = row_id("late()") == -1;
    return G_SOURCE_REMOVE;
  };
  g_idle_add_full(G_PRIORITY_DEFAULT, ask_again, &probe, nullptr);
  classbrowser_update();
  EXPECT_EQ(probe.calls, 1);
  EXPECT_TRUE(probe.inner_returned_before_late_file_was_seen);
  EXPECT_EQ(tree_lines(), (std::vector<std::string>{"inA()@2", "inB()@2", "late()@2"}));
  // The handlers are connected once, not once per run.
  EXPECT_EQ(g_signal_handlers_disconnect_matched(main_window.classbrowser_view, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(treeview_double_click), nullptr),
            1u);
  classbrowser_update();  // reconnects
}

// ---------------------------------------------------------------------------------------
// The member-function completion list, over the records of a folder.

struct CompletionCase {
  const char *name;
  const char *typed;
  std::optional<std::string> list;
};

const CompletionCase completion_cases[] = {
    {"prefix_is_case_sensitive_and_names_sort_bytewise", "get",
     std::string("getName getName get_all getname ")},
    {"capital_prefix", "Get", std::string("GetOther ")},
    {"nothing_typed_lists_every_name", "",
     std::string("GetOther getName getName get_all getname helper save ")},
    {"no_match_no_list", "zzz", std::nullopt},
    {"whole_name_matches_itself", "save", std::string("save ")},
};

TEST_F(ClassBrowserTest, MemberCompletionList) {
  write_file(path("a.php"),
             "<?php\nclass A {\n function getName() {}\n function save($x) {}\n function getname() {}\n}\n"
             "class B {\n function getName($y) {}\n function GetOther() {}\n}\nfunction get_all() {}\n"
             "function helper() {}\n");
  Editor *editor = open(path("a.php"));
  ASSERT_NE(editor, nullptr);
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  for (const auto &c : completion_cases) {
    SCOPED_TRACE(c.name);
    std::string text = std::string("$o->") + c.typed;
    gtk_scintilla_set_text(sci, text.c_str());
    gint end = gint(text.size());
    EXPECT_EQ(get_member_function_completion_list(editor->scintilla, 4, end), c.list);
    autocomplete_member_function(editor->scintilla, 4, end);
    EXPECT_EQ(gtk_scintilla_autoc_active(sci) != 0, c.list.has_value());
    gtk_scintilla_autoc_cancel(sci);
  }
}

}  // namespace
