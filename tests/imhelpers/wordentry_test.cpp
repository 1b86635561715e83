// The wordentry program on its own X server: its argument check, its three answer
// lines for each way of ending, and the conversion-on key events the server receives.
// GoogleTest comes before Xlib, whose None and Bool macros clash with its names.
#include <gtest/gtest.h>

#include "process_util.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <glib.h>
#include <poll.h>

#include <functional>
#include <memory>

namespace {

// Runs wordentry as a child process and checks its output, exit status, window and the key events
// it causes on the X server. The fixture holds a focused window on its own connection, where those
// key events can be counted. A test starts the program, finds its window by process id, ends it by
// a close request or by xdotool input, and then reads what it printed. The root window's resource
// property outlives a single run, so the fixture deletes it before and after each test.
const std::string kWordentry = std::string(TEST_BINARY_DIR) + "/imhelpers/wordentry";
const std::string kCancel = "Result: \nAnnotation: \nType: 1\n";

std::unique_ptr<ChildProcess> start_wordentry(const std::vector<std::string> &args) {
  std::vector<std::string> argv = {kWordentry};
  argv.insert(argv.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(argv);
}

// A window of the test that holds the input focus, standing for the application the
// user was typing into; it records the key events that reach it.
class FocusedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keep_display_open();
    display_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(display_) << "no X display";
    mine_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display_, mine_, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapWindow(display_, mine_);
    XEvent ev;
    // The server refuses the input focus to a window that is not viewable yet, so the mapping must
    // be confirmed before XSetInputFocus.
    do
      XNextEvent(display_, &ev);
    while (ev.type != MapNotify);
    XSetInputFocus(display_, mine_, RevertToParent, CurrentTime);
    bind_keys_for(display_, "単語한");
    XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
    // True throws away the events queued so far, so a test starts with an empty queue.
    XSync(display_, True);
  }

  void TearDown() override {
    // TearDown runs even when SetUp failed to open the display, and display_ is null then.
    if (display_) {
      XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
      XDestroyWindow(display_, mine_);
      XCloseDisplay(display_);
    }
  }

  void set_resources(const std::string &text) {
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(text.data()),
                    static_cast<int>(text.size()));
    // The round trip makes sure the server holds the property before wordentry is started; False
    // keeps queued events.
    XSync(display_, False);
  }

  // Gives 0 when no key of the server's keyboard carries the keysym; the conversion key test
  // relies on that for Kanji.
  unsigned keycode(const char *name) {
    return XKeysymToKeycode(display_, XStringToKeysym(name));
  }

  // Key events reaching the test's window, as "keycode+" / "keycode-", until `count`
  // have come or the time-out passes.
  std::string key_events(size_t count, int timeout_ms = 5000) {
    std::string seen;
    size_t n = 0;
    const gint64 deadline = g_get_monotonic_time() + timeout_ms * 1000LL;
    while (n < count && g_get_monotonic_time() < deadline) {
      // Xlib's own queue has to be empty before poll, since events already read from the socket
      // would not wake it. The 50 ms slices let the loop look at the deadline again.
      if (!XPending(display_)) {
        pollfd p = {ConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, 50);
        continue;
      }
      XEvent ev;
      XNextEvent(display_, &ev);
      if ((ev.type == KeyPress || ev.type == KeyRelease) && ev.xkey.window == mine_) {
        seen += std::to_string(ev.xkey.keycode) + (ev.type == KeyPress ? "+ " : "- ");
        ++n;
      }
    }
    // After a time-out this holds only the events that came, so the caller's comparison fails and
    // shows them.
    return seen;
  }

  // The key map has one bit per key code, 32 bytes for 256 codes, and tells the keyboard's state
  // whichever window got the events.
  bool any_key_held() {
    char keys[32];
    XQueryKeymap(display_, keys);
    for (char k : keys)
      if (k)
        return true;
    return false;
  }

  // Closes wordentry through its window and checks it answered "cancelled".
  void close_and_expect_cancel(ChildProcess &we, Window w) {
    send_delete_window(display_, w);
    int status = -1;
    // A fatal failure leaves only this helper; the caller's loop goes on with its next case.
    ASSERT_TRUE(we.wait_exit(5000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(we.out(), kCancel);
  }

  Display *display_ = nullptr;
  Window mine_ = None;
};

TEST(WordEntryArguments, AnythingButOneArgumentExitsWithStatusOneSilently) {
  keep_display_open();
  const std::vector<std::vector<std::string>> cases = {{}, {"a", "b"}, {"a", "b", "c"}};
  for (const auto &args : cases) {
    auto we = start_wordentry(args);
    int status = -1;
    ASSERT_TRUE(we->wait_exit(10000, &status)) << args.size() << " arguments";
    EXPECT_EQ(status, 1) << args.size() << " arguments";
    EXPECT_EQ(we->out(), "") << args.size() << " arguments";
  }
}

// Each reading would leave a trace if the toolkit took it as an option: another window class, no
// window on this display, or the module's name in the error output.
TEST_F(FocusedWindowTest, ReadingsThatLookLikeToolkitOptionsAreShownNotObeyed) {
  for (const char *reading : {"--class=Intruder", "--display=:77", "--gtk-module=libnothere"}) {
    SCOPED_TRACE(reading);
    auto we = start_wordentry({reading});
    const Window w = wait_window_of(we->pid());
    ASSERT_NE(w, None) << we->err();
    XClassHint hint = {nullptr, nullptr};
    ASSERT_TRUE(XGetClassHint(display_, w, &hint));
    EXPECT_STREQ(hint.res_class, "Wordentry");
    // Xlib allocates both strings and the caller has to free them.
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_EQ(we->err().find("libnothere"), std::string::npos) << we->err();
    close_and_expect_cancel(*we, w);
  }
}

// Each pair is a keysym name and true for a press or false for a release, in the order the events
// must arrive.
struct KeyCase {
  const char *what;
  const char *resources;  // null: no resource database on the server
  std::vector<std::pair<const char *, bool>> keys;
};

TEST_F(FocusedWindowTest, ConversionOnKeysReachTheServerAndNoneStaysHeld) {
  ASSERT_NE(keycode("Henkan_Mode"), 0u) << "the test keyboard has no Henkan_Mode key";
  // The last row needs a key name without a key code, to show that wordentry passes over it,
  // modifier included, and takes the next one.
  ASSERT_EQ(keycode("Kanji"), 0u) << "the test keyboard is expected to lack a Kanji key";
  const KeyCase cases[] = {
      {"not set: Ctrl+space", nullptr,
       {{"Control_L", true}, {"space", true}, {"space", false}, {"Control_L", false}}},
      {"set elsewhere in the database only", "*otherResource: x\n",
       {{"Control_L", true}, {"space", true}, {"space", false}, {"Control_L", false}}},
      {"modifier and key", "*conversionOnKeys: <Ctrl>Henkan_Mode\n",
       {{"Control_L", true}, {"Henkan_Mode", true}, {"Henkan_Mode", false}, {"Control_L", false}}},
      {"last modifier wins", "*conversionOnKeys: <Ctrl><Shift>space\n",
       {{"Shift_L", true}, {"space", true}, {"space", false}, {"Shift_L", false}}},
      {"key without a key code, then one with", "conversionOnKeys: <Ctrl>Kanji Henkan_Mode\n",
       {{"Henkan_Mode", true}, {"Henkan_Mode", false}}},
  };
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.resources)
      set_resources(c.resources);
    else
      XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
    // Drops what the previous case left in the queue, so that key_events counts only this run's
    // keys, and has the server apply the resource change first.
    XSync(display_, True);

    auto we = start_wordentry({"よみ"});
    // With key code 37 for Control_L and 65 for space, the first row gives "37+ 65+ 65- 37- ", the
    // form key_events returns.
    std::string expected;
    for (const auto &k : c.keys)
      expected += std::to_string(keycode(k.first)) + (k.second ? "+ " : "- ");
    EXPECT_EQ(key_events(c.keys.size()), expected);

    const Window w = wait_window_of(we->pid());
    ASSERT_NE(w, None);
    // A press without its release would show here even if the release was merely sent to another
    // window.
    EXPECT_FALSE(any_key_held());
    Window parent = None;
    EXPECT_TRUE(XGetTransientForHint(display_, w, &parent));
    EXPECT_EQ(parent, mine_) << "not transient for the window that had the focus";
    close_and_expect_cancel(*we, w);
  }
}

// A step is an xdotool command and its one argument. The loop reads both by index, so each step
// needs two strings, and the last step of a row must make the program end.
struct AnswerCase {
  const char *what;
  std::vector<std::vector<std::string>> xdotool_steps;
  std::string output;
  bool logs_fuga;
};

TEST_F(FocusedWindowTest, AnswerLinesForEachWayOfEnding) {
  const AnswerCase cases[] = {
      {"a word and Return", {{"type", "abc"}, {"key", "Return"}},
       "Result: abc\nAnnotation: \nType: 0\n", false},
      {"a Japanese word is printed in the locale's code set", {{"type", "単語"}, {"key", "Return"}},
       "Result: " + eucjp("単語") + "\nAnnotation: \nType: 0\n", false},
      {"Return with an empty entry does nothing", {{"key", "Return"}, {"key", "ctrl+g"}}, kCancel,
       true},
      {"Ctrl+G cancels", {{"key", "ctrl+g"}}, kCancel, true},
      {"a plain g is typed, not a cancel", {{"type", "g"}, {"key", "Return"}},
       "Result: g\nAnnotation: \nType: 0\n", true},
      {"a word the locale cannot hold is not sent",
       {{"type", "한"}, {"key", "Return"}, {"key", "ctrl+g"}}, kCancel, true},
  };
  for (const AnswerCase &c : cases) {
    SCOPED_TRACE(c.what);
    auto we = start_wordentry({"たんご"});
    const Window w = wait_window_of(we->pid());
    ASSERT_NE(w, None);
    int status = -1;
    // Waits until the entry window really has the focus; otherwise the first keys could go to the
    // fixture's window.
    xdotool({"windowfocus", "--sync", std::to_string(w)}, &status);
    ASSERT_EQ(status, 0);
    for (const auto &step : c.xdotool_steps) {
      xdotool({step[0], "--delay", "20", step[1]});
    }
    // Return on an empty entry or on a word the locale cannot hold leaves the program running,
    // which is why those rows go on with Ctrl+G.
    ASSERT_TRUE(we->wait_exit(5000, &status)) << "still running; stderr:\n" << we->err();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(we->out(), c.output);
    // Checked both ways: the rows expect the text exactly where a g is pressed, with or without
    // Ctrl, and its absence elsewhere.
    EXPECT_EQ(we->err().find("fuga") != std::string::npos, c.logs_fuga) << we->err();
  }
}

}  // namespace
