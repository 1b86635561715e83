// Colouring ahead on a thread: generated PHP documents above the size threshold come
// out with exactly the styles, fold levels and line states of the component's own
// colouring, also when they are edited while the thread still works, before, inside
// and after the part already coloured, and with the results' memory in blocks shared
// by several pieces or holding one alone; the styles' blocks go back once the
// component holds the styles, every block once the results are used up; and the
// thread is stopped with its widget.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "background_lexing.h"
#include "gtkscintilla.h"
#include "gui_test_util.h"
#include "highlighting.h"
#include "preferences.h"

namespace {

// PHP inside HTML with what changes the lexer's state across lines: tags and
// attributes, a script, double-quoted strings with variables, heredocs, block and
// line comments (an empty one too), nested braces.
std::string generated_document(int sections) {
  std::string text = "<html>\n<head><title>t</title></head>\n<body class=\"main\">\n";
  for (int i = 0; i < sections; ++i) {
    const std::string n = std::to_string(i);
    text += "<div id=\"d" + n + "\">\n  <p>row " + n + " &amp; more</p>\n</div>\n";
    text += "<?php\n/* block comment " + n + "\n   over lines { */\n";
    text += "class C" + n + " {\n  public function f" + n + "($a, $b) {\n";
    text += "    if ($a > " + n + ") {\n      return \"value $a {$b} " + n + "\";\n    }\n";
    text += "    $s = <<<EOT\nheredoc " + n + " { $a\nEOT;\n";
    text += "    //\n    // line comment " + n + "\n    return 'single' . $s;\n  }\n}\n?>\n";
    if (i % 5 == 0) text += "<script>\nvar x" + n + " = { a: 1 };\n</script>\n";
  }
  return text + "</body>\n</html>\n";
}

GtkScintilla *php_widget(const std::string &text) {
  GtkWidget *widget = gtk_scintilla_new();
  g_object_ref_sink(widget);
  GtkScintilla *sci = GTK_SCINTILLA(widget);
  Preferences settings{};
  gtk_scintilla_set_code_page(sci, 65001);
  scintilla_php_set_lexer(sci, settings);
  gtk_scintilla_add_text(sci, gint(text.size()), text.c_str());
  return sci;
}

void release(GtkScintilla *sci) {
  gtk_widget_destroy(GTK_WIDGET(sci));
  g_object_unref(sci);
}

// The colouring asked of the component up to `position`, from the line where its
// colouring stopped, as a paint of that part asks for it.
void colour_to(GtkScintilla *sci, gint position) {
  const gint styled = gtk_scintilla_get_end_styled(sci);
  if (position <= styled) return;
  const gint from = gtk_scintilla_position_from_line(sci, gtk_scintilla_line_from_position(sci, styled));
  gtk_scintilla_colourise(sci, from, position);
}

// One step done to both widgets; positions as fractions of the text's length.
struct Step {
  // HAND_OVER runs the main loop until the background hand-over has put all the
  // thread's styles into the component; it does nothing without a colouring thread.
  // UNREPORTED inserts with the component's change reports off.
  enum Kind { COLOUR, INSERT, REMOVE, UNDO, HAND_OVER, UNREPORTED } kind;
  double at;
  std::string text;  // inserted
  gint length;       // removed
};

gint position_at(GtkScintilla *sci, double at) {
  const gint length = gtk_scintilla_get_length(sci);
  // At the start of a line, so that an insertion there keeps the lines whole.
  return at <= 0 ? 0 : gtk_scintilla_position_from_line(sci, gtk_scintilla_line_from_position(sci, gint(length * at)));
}

void apply(GtkScintilla *sci, const Step &step) {
  const gint pos = position_at(sci, step.at);
  switch (step.kind) {
    case Step::COLOUR:
      colour_to(sci, step.at >= 1 ? gtk_scintilla_get_length(sci) : pos);
      break;
    case Step::INSERT:
      gtk_scintilla_insert_text(sci, pos, step.text.c_str());
      break;
    case Step::REMOVE:
      gtk_scintilla_set_sel(sci, pos, pos + step.length);
      gtk_scintilla_replace_sel(sci, "");
      break;
    case Step::UNDO:
      gtk_scintilla_undo(sci);
      break;
    case Step::UNREPORTED: {
      const gint mask = gtk_scintilla_get_mod_event_mask(sci);
      gtk_scintilla_set_mod_event_mask(sci, 0);
      gtk_scintilla_insert_text(sci, pos, step.text.c_str());
      gtk_scintilla_set_mod_event_mask(sci, mask);
      break;
    }
    case Step::HAND_OVER:
      if (background_lexing_active(sci)) {
        EXPECT_TRUE(suite_test::iterate_until([sci] { return background_lexing_styles_handed_over(sci); }, 3000));
      }
      break;
  }
}

struct Case {
  const char *name;
  std::vector<Step> steps;
  bool results_used;  // the thread's results are taken up (else the component colours alone)
};

class BackgroundLexing : public ::testing::Test {
 protected:
  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    background_lexing_set_threshold(1024);
    background_lexing_set_piece_size(4096);
    // The thread waits after a few pieces, so the edits land while it still works.
    background_lexing_set_ready_limit(16384);
  }
  void TearDown() override {
    background_lexing_set_threshold(1 << 20);
    background_lexing_set_piece_size(1 << 20);
    background_lexing_set_ready_limit(gsize(16) << 20);
    background_lexing_set_block_size(1 << 20);
    background_lexing_set_block_limit(G_MAXUINT);
  }
};

// Every style, fold level and line state of `ahead` against `plain`; the first
// difference is reported.
void expect_same_colouring(GtkScintilla *ahead, GtkScintilla *plain, const std::string &name) {
  const gint length = gtk_scintilla_get_length(plain);
  ASSERT_EQ(gtk_scintilla_get_length(ahead), length) << name;
  ASSERT_EQ(gtk_scintilla_get_end_styled(ahead), length) << name;
  for (gint i = 0; i < length; ++i)
    if (gtk_scintilla_get_style_at(ahead, i) != gtk_scintilla_get_style_at(plain, i)) {
      ADD_FAILURE() << name << ": style at " << i << " (line " << gtk_scintilla_line_from_position(plain, i)
                    << ") " << gtk_scintilla_get_style_at(ahead, i) << " instead of "
                    << gtk_scintilla_get_style_at(plain, i);
      break;
    }
  const gint lines = gtk_scintilla_get_line_count(plain);
  for (gint line = 0; line < lines; ++line)
    if (gtk_scintilla_get_fold_level(ahead, line) != gtk_scintilla_get_fold_level(plain, line) ||
        gtk_scintilla_get_line_state(ahead, line) != gtk_scintilla_get_line_state(plain, line)) {
      ADD_FAILURE() << name << ": line " << line << " level " << std::hex
                    << gtk_scintilla_get_fold_level(ahead, line) << " state "
                    << gtk_scintilla_get_line_state(ahead, line) << " instead of "
                    << gtk_scintilla_get_fold_level(plain, line) << " state "
                    << gtk_scintilla_get_line_state(plain, line);
      break;
    }
}

TEST_F(BackgroundLexing, ColoursAsTheComponentDoesWithEditsMeanwhile) {
  const std::string text = generated_document(160);
  ASSERT_GT(text.size(), 40000u);
  const Step first_screen{Step::COLOUR, 0.02, "", 0};
  const Step to_end{Step::COLOUR, 1.0, "", 0};
  const std::vector<Case> cases = {
      {"untouched", {first_screen, to_end}, true},
      {"whole at once", {to_end}, true},
      {"key typed at the top and undone",
       {first_screen, {Step::INSERT, 0, "x", 0}, first_screen, {Step::UNDO, 0, "", 0}, first_screen,
        {Step::INSERT, 0, "k", 0}, {Step::UNDO, 0, "", 0}, to_end},
       true},
      {"line added at the top", {first_screen, {Step::INSERT, 0, "<p>new</p>\n", 0}, first_screen, to_end}, true},
      {"brace at the top changes every later fold level",
       {first_screen, {Step::INSERT, 0.0, "<?php {\n?>\n", 0}, first_screen, to_end}, false},
      {"edit inside the part already coloured",
       {{Step::COLOUR, 0.5, "", 0}, {Step::INSERT, 0.25, "<?php $v = \"a\";\n?>\n", 0}, to_end}, true},
      {"lines removed inside the coloured part",
       {{Step::COLOUR, 0.5, "", 0}, {Step::REMOVE, 0.3, "", 200}, {Step::COLOUR, 0.35, "", 0}, to_end}, true},
      {"edit after the coloured part",
       {{Step::COLOUR, 0.3, "", 0}, {Step::INSERT, 0.7, "<b>bold</b>\n", 0}, to_end}, true},
      {"key typed at the end first (Ctrl+End and a key)",
       {first_screen, {Step::INSERT, 1.0, "y", 0}, to_end}, true},
      {"handed over in the background", {first_screen, {Step::HAND_OVER, 0, "", 0}, to_end}, true},
      {"edit inside the part handed over in the background",
       {first_screen, {Step::HAND_OVER, 0, "", 0}, {Step::INSERT, 0.3, "<i>x</i>\n", 0},
        {Step::COLOUR, 0.32, "", 0}, to_end},
       true},
      {"brace inside the part handed over in the background",
       {first_screen, {Step::HAND_OVER, 0, "", 0}, {Step::INSERT, 0.3, "<?php {\n?>\n", 0},
        {Step::COLOUR, 0.32, "", 0}, to_end},
       false},
      {"edit, then the hand-over in the background",
       {first_screen, {Step::INSERT, 0, "x", 0}, {Step::UNDO, 0, "", 0}, first_screen,
        {Step::HAND_OVER, 0, "", 0}, to_end},
       true},
      {"text changed with the change reports off",
       {first_screen, {Step::HAND_OVER, 0, "", 0}, {Step::UNREPORTED, 0.5, "<?php {\n?>\n", 0}, to_end}, false},
      {"brace at the top, coloured far on, then the hand-over in the background",
       {first_screen, {Step::INSERT, 0.0, "<?php {\n?>\n", 0}, {Step::COLOUR, 0.5, "", 0}, {Step::HAND_OVER, 0, "", 0},
        to_end},
       false},
      {"comment opened in the coloured part, coloured a little on, then the hand-over in the background",
       {first_screen, {Step::INSERT, 0.01, "<?php /* open\n", 0}, {Step::COLOUR, 0.025, "", 0},
        {Step::HAND_OVER, 0, "", 0}, to_end},
       false},
      {"comment opened in the middle and never closed",
       {first_screen, {Step::INSERT, 0.5, "<?php /* open\n", 0}, to_end}, true},
  };
  // The same text with Windows line ends, for the first cases.
  std::string crlf;
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::vector<std::pair<const std::string *, Case>> runs;
  for (const Case &c : cases) runs.emplace_back(&text, c);
  for (size_t i = 0; i < 3; ++i) {
    runs.emplace_back(&crlf, cases[i]);
    runs.back().second.name = "(CR LF line ends)";
  }
  // Blocks of the default size hold many of these small pieces; blocks of a page are
  // filled by a few pieces' styles, so that blocks are let go while later pieces are
  // still in use, and a piece's values may not fit what is left of one.
  for (const gsize block : {gsize(1) << 20, gsize(4096)}) {
    for (const auto &run : runs) {
      background_lexing_set_block_size(block);
      const std::string &document = *run.first;
      const Case &c = run.second;
      SCOPED_TRACE(std::string(c.name) + (block < 1 << 20 ? " (blocks of a page)" : ""));
      GtkScintilla *ahead = php_widget(document);
      GtkScintilla *plain = php_widget(document);
      ASSERT_TRUE(background_lexing_start(ahead, g_strndup(document.data(), document.size()), document.size()));
      background_lexing_text_in_place(ahead);
      ASSERT_TRUE(background_lexing_active(ahead)) << c.name;
      const guint64 handed_before = background_lexing_lines_handed_over();
      for (const Step &step : c.steps) {
        apply(ahead, step);
        apply(plain, step);
        // Once every style has gone into the component, the styles' blocks are gone
        // while the thread's per-line values are still to be used: in blocks of the
        // default size these lines' values fill one block alone.
        if (step.kind == Step::HAND_OVER && c.results_used && block == gsize(1) << 20 &&
            background_lexing_active(ahead)) {
          EXPECT_TRUE(suite_test::iterate_until([] { return background_lexing_blocks_mapped() == 1u; }, 3000))
              << c.name << ": " << background_lexing_blocks_mapped() << " blocks mapped";
        }
      }
      expect_same_colouring(ahead, plain, c.name);
      // Its results used up or given up, the thread has been joined and their memory
      // has gone back to the system.
      EXPECT_FALSE(background_lexing_active(ahead)) << c.name;
      EXPECT_EQ(background_lexing_blocks_mapped(), 0u) << c.name;
      const guint64 handed = background_lexing_lines_handed_over() - handed_before;
      if (c.results_used) {
        EXPECT_GT(handed, guint64(gtk_scintilla_get_line_count(plain) / 3)) << c.name;
      }
      release(ahead);
      release(plain);
    }
  }
}

TEST_F(BackgroundLexing, SmallTextsAndOtherLexersStayPlain) {
  background_lexing_set_threshold(1 << 20);
  const std::string text = generated_document(5);
  GtkScintilla *sci = php_widget(text);
  g_autofree gchar *small = g_strndup(text.data(), text.size());
  EXPECT_FALSE(background_lexing_start(sci, small, text.size()));
  EXPECT_FALSE(background_lexing_active(sci));
  release(sci);

  background_lexing_set_threshold(1024);
  GtkWidget *widget = gtk_scintilla_new();
  g_object_ref_sink(widget);
  GtkScintilla *cxx = GTK_SCINTILLA(widget);
  Preferences settings{};
  scintilla_cxx_set_lexer(cxx, settings);
  const std::string big = generated_document(40);
  gtk_scintilla_add_text(cxx, gint(big.size()), big.c_str());
  g_autofree gchar *copy = g_strndup(big.data(), big.size());
  EXPECT_FALSE(background_lexing_start(cxx, copy, big.size()));
  EXPECT_FALSE(background_lexing_active(cxx));
  release(cxx);
}

// Refused memory for its results ends the thread: with none for the first piece's
// values or styles, or after a few pieces (the main thread letting blocks go
// meanwhile), the component colours the rest as it would alone, and no block is left.
TEST_F(BackgroundLexing, NoMemoryForTheResultsLeavesTheColouringToTheComponent) {
  const std::string text = generated_document(160);
  background_lexing_set_block_size(4096);
  struct Limit {
    guint blocks;
    bool none_handed_over;
  };
  for (const Limit limit : {Limit{0, true}, Limit{1, true}, Limit{3, false}}) {
    SCOPED_TRACE("at most " + std::to_string(limit.blocks) + " blocks");
    background_lexing_set_block_limit(limit.blocks);
    GtkScintilla *ahead = php_widget(text);
    GtkScintilla *plain = php_widget(text);
    ASSERT_TRUE(background_lexing_start(ahead, g_strndup(text.data(), text.size()), text.size()));
    background_lexing_text_in_place(ahead);
    const guint64 handed_before = background_lexing_lines_handed_over();
    for (GtkScintilla *sci : {ahead, plain}) {
      apply(sci, {Step::COLOUR, 0.02, "", 0});
      apply(sci, {Step::HAND_OVER, 0, "", 0});
      apply(sci, {Step::COLOUR, 1.0, "", 0});
    }
    expect_same_colouring(ahead, plain, "memory refused");
    EXPECT_FALSE(background_lexing_active(ahead));
    EXPECT_EQ(background_lexing_blocks_mapped(), 0u);
    if (limit.none_handed_over) {
      EXPECT_EQ(background_lexing_lines_handed_over(), handed_before);
    }
    release(ahead);
    release(plain);
  }
}

// The thread waits with results ready; the widget going away, a new text and a new
// lexer each stop and join it (a thread left running would outlive its results).
TEST_F(BackgroundLexing, StoppedWithTheWidgetTheTextAndTheLexer) {
  const std::string text = generated_document(160);
  const std::vector<std::pair<const char *, std::function<void(GtkScintilla *)>>> endings = {
      {"widget destroyed", [](GtkScintilla *) {}},
      {"text replaced", [&text](GtkScintilla *sci) {
         background_lexing_stop(sci);
         EXPECT_FALSE(background_lexing_active(sci));
         gtk_scintilla_clear_all(sci);
         EXPECT_TRUE(background_lexing_start(sci, g_strndup(text.data(), text.size()), text.size()));
         background_lexing_text_in_place(sci);
         EXPECT_TRUE(background_lexing_active(sci));
       }},
      {"lexer replaced", [](GtkScintilla *sci) {
         Preferences settings{};
         scintilla_php_set_lexer(sci, settings);
         EXPECT_FALSE(background_lexing_active(sci));
       }},
  };
  for (const auto &ending : endings) {
    GtkScintilla *sci = php_widget(text);
    ASSERT_TRUE(background_lexing_start(sci, g_strndup(text.data(), text.size()), text.size()));
    background_lexing_text_in_place(sci);
    ending.second(sci);
    release(sci);
  }
}

}  // namespace

namespace {

// As the loader does it: the thread starts on the read buffer before the text is
// inserted (with the change reports off), and the block is shared until it is in place.
TEST_F(BackgroundLexing, StartedBeforeTheTextIsInserted) {
  const std::string text = generated_document(160);
  GtkScintilla *ahead = php_widget("");
  GtkScintilla *plain = php_widget(text);
  gchar *block = g_strndup(text.data(), text.size());
  ASSERT_TRUE(background_lexing_start(ahead, block, text.size()));
  const gint mask = gtk_scintilla_get_mod_event_mask(ahead);
  gtk_scintilla_set_mod_event_mask(ahead, 0);
  gtk_scintilla_add_text(ahead, gint(text.size()), block);
  gtk_scintilla_set_mod_event_mask(ahead, mask);
  background_lexing_text_in_place(ahead);
  const guint64 handed_before = background_lexing_lines_handed_over();
  colour_to(ahead, gtk_scintilla_get_length(ahead));
  colour_to(plain, gtk_scintilla_get_length(plain));
  expect_same_colouring(ahead, plain, "started before the insertion");
  EXPECT_GT(background_lexing_lines_handed_over() - handed_before, guint64(gtk_scintilla_get_line_count(plain) / 2));
  release(ahead);
  release(plain);
}

}  // namespace
