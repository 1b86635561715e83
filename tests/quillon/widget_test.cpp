// The GtkScintilla widget on the real editing component under the virtual X server:
// how notifications become signals, the marshallers, the record-building calls, the
// lexer selection, macro recording and the placement of forwarder arguments.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtkscintilla.h"
#include "gui_test_util.h"
#include "scintilla_entry.h"
#include "scintilla_marshal.h"

namespace {

// A shown window holding one widget.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    widget = gtk_scintilla_new();
    sci = GTK_SCINTILLA(widget);
    gtk_container_add(GTK_CONTAINER(window), widget);
    gtk_widget_show_all(window);
    suite_test::drain_events();
  }
  void TearDown() override {
    // The pointer is null here if SetUp stopped before creating the window, or if a test destroyed
    // the window itself and cleared it. The frame and its component go with the window, so they
    // need no cleanup of their own.
    if (window) gtk_widget_destroy(window);
  }
  GtkWidget *window = nullptr;
  GtkWidget *widget = nullptr;
  GtkScintilla *sci = nullptr;
};

// Every emission of a GtkScintilla signal, as its name and its arguments printed.
struct Emission {
  // Kept for comparison only: the log takes no reference, so this pointer must not be followed
  // once the widget may be gone.
  GObject *instance;
  std::string signal;
  std::vector<std::string> args;
};

// Built on emission hooks, which GObject runs per signal and not per instance, so an emission from
// any other GtkScintilla would be logged too. The hooks hold this object's address, so it must not
// be copied or moved while they are installed. The tests keep it as a local, which bounds what is
// recorded to one scope.
class EmissionLog {
 public:
  EmissionLog() {
    guint n = 0;
    // Lists the signals of GtkScintilla itself, without those inherited from GtkFrame and above.
    // They exist once the class has been initialised, which the fixture ensures by creating a
    // widget first. The array belongs to the caller.
    guint *ids = g_signal_list_ids(GTK_TYPE_SCINTILLA, &n);
    for (guint i = 0; i < n; ++i)
      hooks_.emplace_back(ids[i], g_signal_add_emission_hook(ids[i], 0, hook, this, nullptr));
    g_free(ids);
  }
  ~EmissionLog() {
    // Removal takes the signal id as well as the hook id, hence the stored pairs. A hook left
    // behind would write into a destroyed log at the next emission.
    for (auto &h : hooks_) g_signal_remove_emission_hook(h.first, h.second);
  }
  std::vector<Emission> emissions;

 private:
  static gboolean hook(GSignalInvocationHint *hint, guint n_params, const GValue *params,
                       gpointer data) {
    Emission e;
    // The first value of an emission is the instance, so the signal's own arguments start at index
    // 1 in the loop below.
    e.instance = G_OBJECT(g_value_get_object(params));
    e.signal = g_signal_name(hint->signal_id);  // GObject spells it with dashes
    // Turns "style-needed" back into "style_needed", the spelling that the tests connect with and
    // compare against.
    for (char &c : e.signal)
      if (c == '-') c = '_';
    for (guint i = 1; i < n_params; ++i) {
      // Numbers come out plain, while strings are printed inside quotes: the record's text shows
      // as "txt" with its quotes, which is why the expected lists escape them.
      g_autofree gchar *s = g_strdup_value_contents(params + i);
      e.args.push_back(s);
    }
    static_cast<EmissionLog *>(data)->emissions.push_back(e);
    // TRUE keeps the hook installed. With FALSE, GObject would drop it after the first emission,
    // and the destructor would then remove a hook that is gone.
    return TRUE;
  }
  std::vector<std::pair<guint, gulong>> hooks_;
};

// A notification record whose fields all differ, so each argument shows its source.
SCNotification sample_record(unsigned int code) {
  // Fields not assigned below stay zero or null. The text is a literal, so copies of the record
  // can share the pointer, and length 3 matches its three characters.
  SCNotification n = {};
  n.nmhdr.code = code;
  n.position = 11;
  n.ch = 22;
  n.modifiers = 33;
  n.modificationType = 44;
  n.text = "txt";
  n.length = 3;
  n.linesAdded = 66;
  n.message = 77;
  n.wParam = 88;
  n.lParam = -99;
  n.line = 111;
  n.foldLevelNow = 122;
  n.foldLevelPrev = 133;
  n.margin = 144;
  n.listType = 155;
  n.x = 166;
  n.y = 177;
  return n;
}

void send_notification(GtkScintilla *sci, SCNotification *record) {
  // Emitted on the inner component, so the record takes the same way into the widget as a real
  // notification. Emission is synchronous: the handlers have finished when this returns, so
  // callers may pass a record on their stack and check results at once.
  g_signal_emit_by_name(sci->scintilla, "sci-notify", 0, record);
}

TEST_F(WidgetTest, TypeIsAFrameHoldingTheShownComponent) {
  EXPECT_STREQ(g_type_name(GTK_TYPE_SCINTILLA), "GtkScintilla");
  EXPECT_EQ(g_type_parent(GTK_TYPE_SCINTILLA), GTK_TYPE_FRAME);
  EXPECT_EQ(gtk_scintilla_get_type(), GTK_TYPE_SCINTILLA);
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(widget)), GTK_WIDGET(sci->scintilla));
  EXPECT_TRUE(gtk_widget_get_visible(widget));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(sci->scintilla)));
  guint n_signals = 0;
  g_free(g_signal_list_ids(GTK_TYPE_SCINTILLA, &n_signals));
  // The same number as the rows with a signal name in the table of the next test, codes 2000 to
  // 2011 and 2013 to 2018. A new signal needs a change here and a row there.
  EXPECT_EQ(n_signals, 18u);
}

TEST_F(WidgetTest, EachNotificationCodeEmitsItsSignalWithItsArguments) {
  struct Case {
    unsigned int code;
    const char *signal;  // nullptr: nothing is emitted
    std::vector<std::string> args;
  };
  // The expected arguments can be traced through sample_record: code 2010 gives 33, 11, 144, which
  // are modifiers, position and margin, so the order is the signal's and not the record's. The
  // rows without a signal cover a code below the range, a gap inside it and two codes above.
  const std::vector<Case> cases = {
      {1999, nullptr, {}},
      {2000, "style_needed", {"11"}},
      {2001, "char_added", {"22"}},
      {2002, "save_point_reached", {}},
      {2003, "save_point_left", {}},
      {2004, "modify_attempt_ro", {}},
      {2005, "key", {"22", "33"}},
      {2006, "double_click", {}},
      {2007, "update_ui", {}},
      {2008, "modified", {"11", "44", "\"txt\"", "3", "66", "111", "122", "133"}},
      {2009, "macro_record", {"77", "88", "-99"}},
      {2010, "margin_click", {"33", "11", "144"}},
      {2011, "need_shown", {"11", "3"}},
      {2012, nullptr, {}},
      {2013, "painted", {}},
      {2014, "user_list_selection", {"155", "\"txt\""}},
      {2015, "uri_dropped", {"\"txt\""}},
      {2016, "dwell_start", {"11"}},
      {2017, "dwell_end", {"11"}},
      {2018, "zoom", {}},
      {2019, nullptr, {}},
      {2022, nullptr, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    // Built anew for each code, so the size check below counts the emissions of this record alone.
    EmissionLog log;
    SCNotification record = sample_record(c.code);
    send_notification(sci, &record);
    if (!c.signal) {
      EXPECT_TRUE(log.emissions.empty()) << "emitted " << log.emissions[0].signal;
      continue;
    }
    // Fatal on purpose, because the lines after it index the first entry.
    ASSERT_EQ(log.emissions.size(), 1u);
    EXPECT_EQ(log.emissions[0].instance, G_OBJECT(sci));
    EXPECT_EQ(log.emissions[0].signal, c.signal);
    EXPECT_EQ(log.emissions[0].args, c.args);
  }
}

// Typed handlers receive the arguments in the table's order through the marshallers.
struct Received {
  // The outermost parameters as the handler received them. A plain connection puts the instance
  // first and the user data last, a swapped one the other way round.
  gpointer first = nullptr;
  gpointer last = nullptr;
  std::vector<long> ints;
  std::string text;
  int calls = 0;
};

void on_margin_click(GtkScintilla *sci, gint modifiers, gint position, gint margin, gpointer d) {
  auto *r = static_cast<Received *>(d);
  r->first = sci;
  r->ints = {modifiers, position, margin};
  r->calls++;
}

void on_need_shown_swapped(gpointer d, gint position, gint length, GtkScintilla *sci) {
  auto *r = static_cast<Received *>(d);
  r->first = d;
  r->last = sci;
  r->ints = {position, length};
  r->calls++;
}

// The cast to long keeps the bit pattern, so the largest unsigned value arrives in the list as -1.
// The expected list applies the same cast.
void on_macro_record(GtkScintilla *, gint message, gulong wparam, glong lparam, gpointer d) {
  auto *r = static_cast<Received *>(d);
  r->ints = {message, static_cast<long>(wparam), lparam};
  r->calls++;
}

void on_user_list_selection(GtkScintilla *, gint list_type, const gchar *text, gpointer d) {
  auto *r = static_cast<Received *>(d);
  r->ints = {list_type};
  r->text = text ? text : "(null)";
  r->calls++;
}

TEST_F(WidgetTest, MarshallersPassArgumentsInOrder) {
  Received margin, shown, macro, list;
  g_signal_connect(sci, "margin_click", G_CALLBACK(on_margin_click), &margin);
  // The swap is a property of the closure that the marshaller has to honour: it exchanges the two
  // outer parameters and leaves position and length in their places between them.
  g_signal_connect_swapped(sci, "need_shown", G_CALLBACK(on_need_shown_swapped), &shown);
  g_signal_connect(sci, "macro_record", G_CALLBACK(on_macro_record), &macro);
  g_signal_connect(sci, "user_list_selection", G_CALLBACK(on_user_list_selection), &list);

  SCNotification record = sample_record(2010);
  send_notification(sci, &record);
  EXPECT_EQ(margin.first, sci);
  EXPECT_EQ(margin.ints, (std::vector<long>{33, 11, 144}));  // modifiers, position, margin

  // The one record is reused with another code. Code 2011 takes position 11 and length 3 from it,
  // and the fields it does not use keep their values.
  record.nmhdr.code = 2011;
  send_notification(sci, &record);
  EXPECT_EQ(shown.first, &shown);  // swapped: user data first, instance last
  EXPECT_EQ(shown.last, sci);
  EXPECT_EQ(shown.ints, (std::vector<long>{11, 3}));

  record.nmhdr.code = 2009;
  // The extremes test the width of the path. Where long has 64 bits, G_MINLONG cut down to an int
  // would become 0 and fail the comparison.
  record.wParam = G_MAXULONG;
  record.lParam = G_MINLONG;
  send_notification(sci, &record);
  EXPECT_EQ(macro.ints, (std::vector<long>{77, static_cast<long>(G_MAXULONG), G_MINLONG}));

  record.nmhdr.code = 2014;
  record.text = "chosen word";
  send_notification(sci, &record);
  EXPECT_EQ(list.ints, (std::vector<long>{155}));
  EXPECT_EQ(list.text, "chosen word");
}

// Captures critical warnings while alive.
class CriticalLog {
 public:
  CriticalLog() {
    // The null domain matches messages logged without a log domain, so criticals from GTK or
    // GObject, which have their own domains, are not collected. The collected ones bypass the
    // default handler and are not printed.
    id_ = g_log_set_handler(nullptr, GLogLevelFlags(G_LOG_LEVEL_CRITICAL), handler, this);
  }
  ~CriticalLog() { g_log_remove_handler(nullptr, id_); }
  std::vector<std::string> messages;

 private:
  static void handler(const gchar *, GLogLevelFlags, const gchar *message, gpointer d) {
    // GLib owns the message only for the duration of the call; the vector stores a copy as a
    // std::string.
    static_cast<CriticalLog *>(d)->messages.push_back(message);
  }
  guint id_;
};

// A global, since the closure carries no user data. The test resets it for each marshaller.
int handler_calls = 0;
void count_call() { ++handler_calls; }

TEST(WidgetMarshal, WrongParameterCountWarnsAndSkipsTheHandler) {
  struct Case {
    GClosureMarshal marshal;
    // The signal's arguments plus one for the instance: INT_INT needs 3 values, and the marshaller
    // with eight arguments needs 9.
    guint expected;
  };
  const Case cases[] = {
      {scintilla_marshal_VOID__INT_INT, 3},
      {scintilla_marshal_VOID__INT_INT_INT, 4},
      {scintilla_marshal_VOID__INT_ULONG_LONG, 4},
      {scintilla_marshal_VOID__INT_INT_STRING_INT_INT_INT_INT_INT, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    handler_calls = 0;
    GClosure *closure = g_cclosure_new(G_CALLBACK(count_call), nullptr, nullptr);
    // Two values are fewer than the smallest expected count, 3, so each marshaller in the table
    // has to refuse them before it reads an argument or calls the handler.
    GValue values[2] = {G_VALUE_INIT, G_VALUE_INIT};
    g_value_init(&values[0], G_TYPE_POINTER);
    g_value_init(&values[1], G_TYPE_INT);
    CriticalLog log;
    c.marshal(closure, nullptr, 2, values, nullptr, nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    // The warning quotes the failed condition, for example "n_param_values == 3", so finding this
    // text shows which count the marshaller checked for.
    std::string expected = "n_param_values == " + std::to_string(c.expected);
    EXPECT_NE(log.messages[0].find(expected), std::string::npos) << log.messages[0];
    EXPECT_EQ(handler_calls, 0);
    // A new closure starts with a floating reference that nobody here has claimed. Sinking it
    // drops that reference and frees the closure.
    g_closure_sink(closure);
  }
}

TEST_F(WidgetTest, DestroyTakesTheComponentAlongAndRefusesForeignObjects) {
  // Peeking takes no reference and would give null for a class not yet loaded; the fixture's
  // widget keeps the class alive.
  GtkWidgetClass *klass = GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_SCINTILLA));
  {
    CriticalLog log;
    GtkWidget *label = g_object_ref_sink(gtk_label_new("x"));
    // Called through the class pointer and not through gtk_widget_destroy, so that the arguments
    // reach the widget's own checks. The label passes the null check and fails the type check;
    // nullptr fails the null check. The two messages therefore come in that order.
    klass->destroy(label);
    klass->destroy(nullptr);
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_NE(log.messages[0].find("GTK_IS_SCINTILLA (object)"), std::string::npos);
    EXPECT_NE(log.messages[1].find("object != NULL"), std::string::npos);
    g_object_unref(label);
  }
  gpointer inner = sci->scintilla;
  // GObject sets inner to null when the component is disposed of. Destroying the window has to
  // pass through the frame to the component for the last check to hold.
  g_object_add_weak_pointer(G_OBJECT(inner), &inner);
  gtk_widget_destroy(window);
  // Keeps TearDown from destroying the window a second time.
  window = nullptr;
  EXPECT_EQ(inner, nullptr);
}

TEST_F(WidgetTest, TextRangeCopiesTheBytesBetweenStartAndEnd) {
  gtk_scintilla_set_text(sci, "hello world");
  struct Case {
    gint start, end;
    const char *text;
    gint length;
  };
  // In "hello world" the space is at 5 and "world" covers 6 up to 11, the end being exclusive. An
  // empty range still has to give an allocated empty string, not null.
  const Case cases[] = {
      {0, 5, "hello", 5},  {6, 11, "world", 5}, {3, 3, "", 0},
      {6, -1, "world", 5},  // -1 reaches the end of the document
      {5, 2, "", 0},        // an end before the start is an empty range
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
    // No case expects -7, so a length that the call failed to write would show.
    gint length = -7;
    g_autofree gchar *text = gtk_scintilla_get_text_range(sci, c.start, c.end, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(WidgetTest, FindTextReportsTheMatchAndItsRange) {
  gtk_scintilla_set_text(sci, "One two one twofold");
  constexpr gint kMatchCase = 4, kWholeWord = 2;
  struct Case {
    gint flags;
    const char *text;
    gint start, end;
    gint found, found_start, found_end;
  };
  // The words of the text start at 0, 4, 8 and 12, and it ends at 19. Ignoring case, "one" is
  // found at 0; with kMatchCase the capital rules that out and the match is 8 to 11. "two" from 5
  // meets only the beginning of "twofold" at 12, which kWholeWord rejects.
  const Case cases[] = {
      {0, "one", 0, 19, 0, 0, 3},
      {kMatchCase, "one", 0, 19, 8, 8, 11},
      {0, "one", 1, 19, 8, 8, 11},
      {0, "two", 12, 19, 12, 12, 15},
      {kWholeWord, "two", 5, 19, -1, -1, -1},
      {0, "three", 0, 19, -1, -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
    gint found_start = -2, found_end = -2;
    gint found = gtk_scintilla_find_text(sci, c.flags, c.text, c.start, c.end, &found_start,
                                         &found_end);
    EXPECT_EQ(found, c.found);
    // After a miss only the return value is checked; the range outputs are left open.
    if (c.found >= 0) {
      EXPECT_EQ(found_start, c.found_start);
      EXPECT_EQ(found_end, c.found_end);
    }
  }
}

TEST_F(WidgetTest, MacroRecordingReportsEachRecordableMessage) {
  struct Recorded {
    gint message;
    gulong wparam;
    std::string text;  // the text of a replace-selection, read while it is valid
  };
  std::vector<Recorded> recorded;
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs. This
  // works because the lambda captures nothing and gets the vector through the user data.
  g_signal_connect(sci, "macro_record",
                   G_CALLBACK(+[](GtkScintilla *, gint message, gulong wparam, glong lparam,
                                  gpointer d) {
                     // The lparam is taken as an address for message 2170 alone, and a null one
                     // becomes an empty string. For other messages it is not followed.
                     std::string text = message == 2170 && lparam
                                            ? reinterpret_cast<const char *>(lparam)
                                            : "";
                     static_cast<std::vector<Recorded> *>(d)->push_back({message, wparam, text});
                   }),
                   &recorded);
  gtk_scintilla_set_text(sci, "line one\nline two\n");
  gtk_scintilla_line_down(sci);  // before recording: not reported
  gtk_scintilla_start_record(sci);
  // The caret is at 9, the start of the second line. Inserting "abc" moves it to 12 and char-left
  // to 11, so extending to the line end selects "cline two" and gives the cut something to remove.
  gtk_scintilla_replace_sel(sci, "abc");
  gtk_scintilla_char_left(sci);
  gtk_scintilla_line_end_extend(sci);
  gtk_scintilla_cut(sci);
  gtk_scintilla_stop_record(sci);
  gtk_scintilla_line_up(sci);  // after recording: not reported

  // Exactly the four commands between start and stop, in the order they were given. A fatal check,
  // since the entries are indexed below.
  ASSERT_EQ(recorded.size(), 4u);
  EXPECT_EQ(recorded[0].message, 2170);
  EXPECT_EQ(recorded[0].text, "abc");
  EXPECT_EQ(recorded[1].message, 2304);
  EXPECT_EQ(recorded[2].message, 2315);
  EXPECT_EQ(recorded[3].message, 2177);
  for (const Recorded &r : recorded) EXPECT_EQ(r.wparam, 0u);
}

TEST_F(WidgetTest, LexerSelectedByNumberIsAnsweredAndStylesTheText) {
  struct Case {
    gint set, answered;
  };
  // HTML, PHP script, C/C++, Perl, Python, CSS, SQL, the null lexer; then the
  // container (no lexer) and a number without a lexer, which also leaves none.
  const Case cases[] = {{4, 4},  {69, 69}, {3, 3}, {6, 6}, {2, 2},
                        {38, 38}, {7, 7},  {1, 1}, {0, 0}, {9999, 0}};
  // The cases share one widget, so each selection replaces the one before it.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.set);
    gtk_scintilla_set_lexer(sci, c.set);
    EXPECT_EQ(gtk_scintilla_get_lexer(sci), c.answered);
  }

  gtk_scintilla_set_lexer(sci, 3);
  // Comes after the lexer selection, because the word list is handed to the current lexer.
  gtk_scintilla_set_keywords(sci, 0, "int return");
  gtk_scintilla_set_text(sci, "int x; // note\n");
  // Styles the whole text now, -1 standing for its end. Without this the styles read below would
  // depend on whether the text had been painted yet.
  gtk_scintilla_colourise(sci, 0, -1);
  EXPECT_EQ(gtk_scintilla_get_style_at(sci, 0), 5);   // keyword
  EXPECT_EQ(gtk_scintilla_get_style_at(sci, 4), 11);  // identifier
  EXPECT_EQ(gtk_scintilla_get_style_at(sci, 8), 2);   // line comment
}

void on_modified(GtkScintilla *, gint position, gint type, const gchar *text, gint length,
                 gint lines_added, gint, gint, gint, gpointer d) {
  auto *r = static_cast<std::vector<std::string> *>(d);
  // A modification can carry other flags, such as a style change, and those are passed over. Of
  // the two kept bits, 1 is an insertion and 2 a deletion, so an entry reads position, kind, text,
  // length and lines added.
  if (type & (0x1 | 0x2))  // text inserted or deleted
    r->push_back(std::to_string(position) + ":" + std::to_string(type & 0x3) + ":" +
                 (text ? text : "(null)") + ":" + std::to_string(length) + ":" +
                 std::to_string(lines_added));
}

TEST_F(WidgetTest, ModifiedCarriesExactlyTheChangedText) {
  std::vector<std::string> changes;
  g_signal_connect(sci, "modified", G_CALLBACK(on_modified), &changes);
  // Traced: "ab" is added at 0, then "x\ny" goes in before it, making "x\nyab". Selecting 1 to 3
  // and clearing deletes "\ny", one line less. The handler reads the text as a C string, so seeing
  // "ab" also shows that it ends after the reported length.
  gtk_scintilla_add_text(sci, 2, "abcdef");  // only the first two bytes are added
  gtk_scintilla_insert_text(sci, 0, "x\ny");
  gtk_scintilla_set_sel(sci, 1, 3);
  gtk_scintilla_clear(sci);
  EXPECT_EQ(changes, (std::vector<std::string>{"0:1:ab:2:0", "0:1:x\ny:3:1", "1:2:\ny:2:-1"}));
}

TEST_F(WidgetTest, SavePointSignalsFollowTheComponent) {
  EmissionLog log;
  gtk_scintilla_set_text(sci, "text");
  gtk_scintilla_set_save_point(sci);
  std::vector<std::string> seen;
  // Setting the text emits other signals too, such as modified, so the log is filtered by prefix;
  // rfind with start 0 matches at the beginning of the name only.
  for (const Emission &e : log.emissions)
    if (e.signal.rfind("save_point", 0) == 0) seen.push_back(e.signal);
  EXPECT_EQ(seen, (std::vector<std::string>{"save_point_left", "save_point_reached"}));
}

// Each forwarder puts its arguments where the message expects them: a setter's value
// comes back from the matching getter.
TEST_F(WidgetTest, ForwardersPlaceTheirArguments) {
  struct Case {
    const char *what;
    std::function<void()> set;
    std::function<gint()> get;
    gint expected;
  };
  const std::vector<Case> cases = {
      {"tab width (wparam)", [&] { gtk_scintilla_set_tab_width(sci, 7); },
       [&] { return gtk_scintilla_get_tab_width(sci); }, 7},
      {"margin width (two arguments)", [&] { gtk_scintilla_set_margin_width_n(sci, 2, 33); },
       [&] { return gtk_scintilla_get_margin_width_n(sci, 2); }, 33},
      {"margin sensitive", [&] { gtk_scintilla_set_margin_sensitive_n(sci, 1, 1); },
       [&] { return gtk_scintilla_get_margin_sensitive_n(sci, 1); }, 1},
      {"style colour", [&] { gtk_scintilla_style_set_fore(sci, 5, 0x123456); },
       [&] { return gtk_scintilla_style_get_fore(sci, 5); }, 0x123456},
      {"style size", [&] { gtk_scintilla_style_set_size(sci, 9, 13); },
       [&] { return gtk_scintilla_style_get_size(sci, 9); }, 13},
      {"set text (lparam)", [&] { gtk_scintilla_set_text(sci, "0123456789\nab\n"); },
       [&] { return gtk_scintilla_get_length(sci); }, 14},
      {"goto line (wparam)", [&] { gtk_scintilla_goto_line(sci, 1); },
       [&] { return gtk_scintilla_get_current_pos(sci); }, 11},
      {"line indentation", [&] { gtk_scintilla_set_line_indentation(sci, 1, 8); },
       [&] { return gtk_scintilla_get_line_indentation(sci, 1); }, 8},
      {"property (two strings)",
       [&] {
         gtk_scintilla_set_lexer(sci, 3);  // properties belong to the lexer
         gtk_scintilla_set_property(sci, "fold", "1");
       },
       [&] { return gtk_scintilla_get_property_int(sci, "fold", 0); }, 1},
      {"mod event mask", [&] { gtk_scintilla_set_mod_event_mask(sci, 0x3); },
       [&] { return gtk_scintilla_get_mod_event_mask(sci); }, 0x3},
      {"edge colour", [&] { gtk_scintilla_set_edge_colour(sci, 0x0000ff); },
       [&] { return gtk_scintilla_get_edge_colour(sci); }, 0x0000ff},
      {"indicator 0 squiggle", [&] { gtk_scintilla_indic_set_style(sci, 0, 1); },
       [&] { return gtk_scintilla_indic_get_style(sci, 0); }, 1},
      {"indicator fill", [&] {
         // Filling takes no indicator number and acts on the current one, so this has to come
         // first. A fill from 2 with length 3 ends at 5, the end that is read back.
         gtk_scintilla_set_indicator_current(sci, 0);
         gtk_scintilla_indicator_fill_range(sci, 2, 3);
       },
       [&] { return gtk_scintilla_indicator_end(sci, 0, 2); }, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_EQ(c.get(), c.expected);
  }
}

TEST_F(WidgetTest, StringResultForwardersFillTheCallersBuffer) {
  gtk_scintilla_set_text(sci, "abc");
  // Filled with other characters, so that the string can end after "abc" only if the call writes
  // the terminator. The returned 3 does not count it.
  char text[8] = "zzzzzzz";
  EXPECT_EQ(gtk_scintilla_get_text(sci, sizeof text, text), 3);
  EXPECT_STREQ(text, "abc");

  gtk_scintilla_style_set_font(sci, 3, "!Sans");
  // The call is given no buffer size, so the buffer must be large enough for the name and its
  // terminator.
  char font[64] = {};
  gint n = gtk_scintilla_style_get_font(sci, 3, font);
  EXPECT_EQ(n, static_cast<gint>(strlen(font)));
  EXPECT_STREQ(font, "!Sans");
}

}  // namespace
