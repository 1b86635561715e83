// dictbridge against a test peer that plays the input-method server: probes,
// registration requests through a stand-in wordentry, slot cycling, a second
// instance, messages meant for others, DONE, and properties that do not fit.
// GoogleTest comes before Xlib, whose None and Bool macros clash with its names.
#include <gtest/gtest.h>

#include "aux_test_peer.h"
#include "process_util.h"

#include <X11/Xatom.h>
#include <glib.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

const char kClass[] = "org.quillon.renga.AddDictAux";
const std::string kBuild = TEST_BINARY_DIR;
const std::string kBridge = DICTBRIDGE_UNDER_TEST;
const std::string kFakeDir = kBuild + "/tests/imhelpers/fake-wordentry";

// The Type number becomes the second integer of the reply, after 3003, and the Result and
// Annotation values become its two texts. The bytes are EUC-JP, so the text must pass through the
// converter before it reaches the peer.
const char kWordOutput[] = "Result: \xc3\xb1\xb8\xec\nAnnotation: \nType: 0\n";  // 単語 in EUC-JP
const char kCancelOutput[] = "Result: \nAnnotation: \nType: 1\n";

size_t count_of(const std::string &haystack, const std::string &needle) {
  size_t n = 0;
  // The search resumes one byte after each match, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (size_t p = haystack.find(needle); p != std::string::npos; p = haystack.find(needle, p + 1))
    ++n;
  return n;
}

class BridgeTest : public ::testing::Test {
 protected:
  // The display is held open before the peer connects, so that the server does not reset between
  // tests. The old argument file has to go because its mere existence is taken as proof that
  // wordentry ran in this test.
  void SetUp() override {
    keep_display_open();
    peer_ = std::make_unique<AuxTestPeer>(kClass);
    args_path_ = std::string(g_getenv("TMPDIR") ? g_getenv("TMPDIR") : "/tmp") + "/fake-args";
    unlink(args_path_.c_str());
    wait_until_no_bridge();
  }

  // A bridge that has just ended may still own its selection for a moment.
  void wait_until_no_bridge() {
    Atom extwin = XInternAtom(peer_->display(), (std::string(kClass) + "_extwin").c_str(), False);
    // Gives up after 1000 waits of 2 ms, about two seconds, and lets the test go on. A bridge
    // launched while the selection is still owned would exit with status 1.
    for (int i = 0; i < 1000 && XGetSelectionOwner(peer_->display(), extwin) != None; ++i)
      g_usleep(2000);
  }

  // A bridge that the test has already ended, or never stored in bridge_, gets no DONE here. The
  // sanitizer check still covers one that ended early, since its log file lives as long as the
  // ChildProcess object.
  void TearDown() override {
    if (bridge_ && bridge_->running()) {
      peer_->send_kind_message(3);
      int status = -1;
      EXPECT_TRUE(bridge_->wait_exit(5000, &status)) << "DONE did not end the bridge";
      EXPECT_EQ(status, 0);
    }
    if (bridge_) {
      EXPECT_EQ(bridge_->err().find("AddressSanitizer"), std::string::npos) << bridge_->err();
      EXPECT_EQ(bridge_->err().find("runtime error"), std::string::npos) << bridge_->err();
    }
  }

  // Leak detection is off because a leak report at exit would turn the bridge's status 0 into a
  // failure; other AddressSanitizer errors are still reported.
  std::map<std::string, std::string> environment(const std::string &wordentry_output) const {
    return {{"DICTBRIDGE_CSCONV", kBuild + "/imhelpers/csconv.so"},
            {"DICTBRIDGE_WORDENTRY_DIR", kFakeDir},
            {"FAKE_WORDENTRY_ARGS", args_path_},
            {"FAKE_WORDENTRY_OUTPUT", wordentry_output},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
  }

  std::unique_ptr<ChildProcess> launch(std::map<std::string, std::string> env) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{kBridge}, env);
  }

  // Entries in extra replace the defaults of the same name. A failed ASSERT in here returns from
  // start() only, so the calling test still runs on.
  void start(const std::string &wordentry_output = kWordOutput,
             const std::map<std::string, std::string> &extra = {}) {
    auto env = environment(wordentry_output);
    for (const auto &kv : extra)
      env[kv.first] = kv.second;
    bridge_ = launch(env);
    ASSERT_TRUE(bridge_->started());
    ASSERT_TRUE(peer_->wait_for_bridge()) << bridge_->err();
  }

  // The arguments the stand-in wordentry was started with, once it has run.
  std::vector<std::string> wordentry_arguments() const {
    // The record is the argument count, a newline, then each argument ended by a NUL, so arguments
    // may themselves hold spaces or newlines. For one empty argument it is "1", newline, NUL: p
    // starts at 2, the NUL is found at 2, an empty string is stored and p becomes 3, the end.
    const std::string rec = read_file(args_path_);
    std::vector<std::string> args;
    const size_t nl = rec.find('\n');
    if (nl == std::string::npos)
      return {"(not started)"};
    for (size_t p = nl + 1; p < rec.size();) {
      const size_t z = rec.find('\0', p);
      args.push_back(rec.substr(p, z - p));
      p = z + 1;
    }
    EXPECT_EQ(std::to_string(args.size()), rec.substr(0, nl));
    return args;
  }

  // Takes the next reply, whatever it is, and insists on this ic. A stray answer to an earlier
  // message therefore fails here, which lets tests use it to show that something was ignored; give
  // each call an ic not used before in the test.
  void expect_probe_answered(uint16_t ic) {
    peer_->send_property(peer_->draw_property(9, ic, {4002}, {}), 9, ic);
    const auto reply = peer_->wait_reply();
    ASSERT_TRUE(reply) << "no answer to the probe; bridge log:\n" << bridge_->err();
    EXPECT_EQ(reply->ic, ic);
    EXPECT_EQ(reply->integers, std::vector<int32_t>{4003});
  }

  // Members are destroyed in reverse order, so a bridge still running is killed before the peer
  // goes away.
  std::unique_ptr<AuxTestPeer> peer_;
  std::unique_ptr<ChildProcess> bridge_;
  std::string args_path_;
};

TEST_F(BridgeTest, ProbeIsAnsweredWithProbeReplyAndNoStrings) {
  start();
  peer_->send_property(peer_->draw_property(0x8005, 6, {4002}, {}), 0x8005, 6);
  const auto reply = peer_->wait_reply();
  ASSERT_TRUE(reply) << bridge_->err();
  EXPECT_EQ(static_cast<Atom>(reply->l[0]), peer_->class_atom());
  // The im sits in the upper 16 bits and the ic in the lower, here 0x80050006. With its top bit
  // set the value may arrive sign-extended in a 64-bit long, so the cast keeps just the low 32
  // bits.
  EXPECT_EQ(static_cast<uint32_t>(reply->l[1]), (0x8005u << 16) | 6u);
  EXPECT_EQ(reply->l[2], 1);
  EXPECT_EQ(reply->l[3], 4);
  EXPECT_EQ(reply->property, peer_->xs(1));
  EXPECT_EQ(reply->property_type, XA_STRING);
  EXPECT_EQ(reply->property_format, 8);
  EXPECT_EQ(reply->class_atom, peer_->class_atom());
  EXPECT_EQ(reply->im, 0x8005);
  EXPECT_EQ(reply->ic, 6);
  EXPECT_EQ(reply->integers, std::vector<int32_t>{4003});
  EXPECT_TRUE(reply->texts.empty());
  EXPECT_TRUE(reply->length_exact);
  EXPECT_NE(bridge_->err().find("[org.quillon.renga.AddDictAux] notified DRAW via ClientMessage"),
            std::string::npos);
  EXPECT_NE(bridge_->err().find("ext_SetValue[org.quillon.renga.AddDictAux] im:0x8005 ic:0x6 "
                                "in=1 sn=0"),
            std::string::npos);
}

TEST_F(BridgeTest, ReadingReachesWordentryUnchangedAsItsOnlyArgument) {
  // The second reading would create a file named pwned if a shell ever expanded it, which the
  // access check at the end looks for. The third shows that blanks are neither trimmed nor split.
  const char *readings[] = {
      "たんご",
      "it's \"quoted\" $(touch pwned) `id` ; ls | cat & *.txt ~ $HOME \\n",
      "  spaces  around  ",
  };
  start();
  uint16_t ic = 1;
  for (const char *reading : readings) {
    // Removing the previous record ensures that the arguments read below belong to this request.
    unlink(args_path_.c_str());
    peer_->send_property(peer_->draw_property(3, ic, {3003}, {reading}), 3, ic);
    const auto reply = peer_->wait_reply();
    ASSERT_TRUE(reply) << reading << "\n" << bridge_->err();
    EXPECT_EQ(wordentry_arguments(), std::vector<std::string>{eucjp(reading)}) << reading;
    EXPECT_EQ(reply->ic, ic);
    EXPECT_EQ(reply->integers, (std::vector<int32_t>{3003, 0}));
    EXPECT_EQ(reply->texts, (std::vector<std::string>{"単語", ""}));
    EXPECT_TRUE(reply->length_exact);
    ++ic;
  }
  EXPECT_NE(access("pwned", F_OK), 0);
}

TEST_F(BridgeTest, CancelComesBackAsTypeOneWithEmptyTexts) {
  start(kCancelOutput);
  peer_->send_property(peer_->draw_property(3, 4, {3003}, {"よみ"}), 3, 4);
  const auto reply = peer_->wait_reply();
  ASSERT_TRUE(reply) << bridge_->err();
  EXPECT_EQ(reply->integers, (std::vector<int32_t>{3003, 1}));
  EXPECT_EQ(reply->texts, (std::vector<std::string>{"", ""}));
}

TEST_F(BridgeTest, WithoutTheConverterTextsTravelEmpty) {
  start(kWordOutput, {{"DICTBRIDGE_CSCONV", kBuild + "/no-such-dir/csconv.so"}});
  peer_->send_property(peer_->draw_property(3, 4, {3003}, {"よみ"}), 3, 4);
  const auto reply = peer_->wait_reply();
  ASSERT_TRUE(reply) << bridge_->err();
  // The request is not dropped: wordentry still starts, with one empty argument, and the integers
  // come back intact because only texts need the converter.
  EXPECT_EQ(wordentry_arguments(), std::vector<std::string>{""});
  EXPECT_EQ(reply->integers, (std::vector<int32_t>{3003, 0}));
  EXPECT_EQ(reply->texts, (std::vector<std::string>{"", ""}));
}

TEST_F(BridgeTest, AnswerGoesToTheInputContextThatAsked) {
  const std::string gate = args_path_ + ".answer";
  unlink(gate.c_str());
  start(kWordOutput, {{"FAKE_WORDENTRY_GATE", gate}});
  peer_->send_property(peer_->draw_property(3, 80, {3003}, {"よみ"}), 3, 80);
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  // The argument file shows that wordentry has started. Without this wait the probe could be
  // handled before the request is under way, and the test would no longer cover two contexts at
  // once.
  while (access(args_path_.c_str(), F_OK) != 0 && g_get_monotonic_time() < deadline)
    g_usleep(5000);
  ASSERT_EQ(access(args_path_.c_str(), F_OK), 0) << "wordentry did not start\n" << bridge_->err();
  // Another input context speaks while the window is still open.
  expect_probe_answered(81);
  ASSERT_TRUE(g_file_set_contents(gate.c_str(), "", 0, nullptr));
  const auto reply = peer_->wait_reply();
  ASSERT_TRUE(reply) << bridge_->err();
  EXPECT_EQ(reply->im, 3);
  // The probe from context 81 came in between, so a bridge that merely remembered the latest
  // context would answer 81 here instead of 80.
  EXPECT_EQ(reply->ic, 80);
  EXPECT_EQ(static_cast<uint32_t>(reply->l[1]), (3u << 16) | 80u);
  EXPECT_EQ(reply->integers, (std::vector<int32_t>{3003, 0}));
}

TEST_F(BridgeTest, PropertiesOfEveryFormatAndAnyOtherTypeAreDraws) {
  start();
  const struct {
    const char *what;
    int format;
    uint16_t type;
  } cases[] = {{"format 16", 16, 2}, {"format 32", 32, 2}, {"type 0", 8, 0}, {"type 7", 8, 7}};
  uint16_t ic = 90;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = peer_->draw_property(5, ic, {4002}, {"よみ"});
    // The type is the two bytes after the 4-byte class atom. Overwriting it in a finished property
    // leaves the rest valid, so the type is the only thing that differs.
    std::memcpy(bytes.data() + 4, &c.type, 2);
    const Atom prop = peer_->put_property(bytes, c.format);
    peer_->send_kind_message(2, 5, ic, prop);
    const auto reply = peer_->wait_reply();
    ASSERT_TRUE(reply) << bridge_->err();
    EXPECT_EQ(reply->ic, ic);
    EXPECT_EQ(reply->integers, std::vector<int32_t>{4003});
    ++ic;
  }
}

TEST_F(BridgeTest, SixtyFourthReplyUsesSlotOneAgain) {
  start();
  // Replies 1 to 63 use the properties xs(1) to xs(63), and the 64th goes back to xs(1). Slot 0 is
  // never used for a reply. Each reply is read before the next probe is sent, so no slot is
  // overwritten unread.
  for (int k = 1; k <= 64; ++k) {
    peer_->send_property(peer_->draw_property(1, static_cast<uint16_t>(k), {4002}, {}), 1,
                         static_cast<uint16_t>(k));
    const auto reply = peer_->wait_reply();
    ASSERT_TRUE(reply) << "reply " << k;
    EXPECT_EQ(reply->ic, k);
    EXPECT_EQ(reply->property, peer_->xs(k <= 63 ? k : 1)) << "reply " << k;
    EXPECT_EQ(static_cast<Atom>(reply->l[4]), reply->property);
  }
}

TEST_F(BridgeTest, PendingServerPropertiesAreReadAtStart) {
  // These are in place before the bridge exists and no message announces them, so it must look for
  // them itself. The replies are expected in slot order, 7 and then 8.
  peer_->set_pending_property(1, peer_->draw_property(2, 7, {4002}, {}));
  peer_->set_pending_property(2, peer_->draw_property(2, 8, {4002}, {}));
  start();
  for (uint16_t ic : {7, 8}) {
    const auto reply = peer_->wait_reply();
    ASSERT_TRUE(reply) << bridge_->err();
    EXPECT_EQ(reply->ic, ic);
    EXPECT_EQ(reply->integers, std::vector<int32_t>{4003});
  }
}

TEST_F(BridgeTest, SecondBridgeForTheSameClassExitsWithStatusOne) {
  start();
  auto second = launch(environment(kWordOutput));
  int status = -1;
  ASSERT_TRUE(second->wait_exit(10000, &status));
  EXPECT_EQ(status, 1);
  EXPECT_NE(second->err().find("xaux_ext: xaux_ext already exists.[org.quillon.renga.AddDictAux](1)"),
            std::string::npos)
      << second->err();
  // The refused second instance must not have disturbed the first, which still owns the class and
  // answers.
  expect_probe_answered(11);
}

TEST_F(BridgeTest, MessagesMeantForOthersAreIgnored) {
  start();
  const Atom foreign = XInternAtom(peer_->display(), "org.example.Other.AddDictAux", False);
  const long imic = (1L << 16) | 100;
  // A probe announced with another class atom, and one with another message type.
  Atom probe = peer_->put_property(peer_->draw_property(1, 100, {4002}, {}));
  peer_->send_client_message(peer_->extwin(), peer_->sx(0), static_cast<long>(foreign), imic, 1, 2,
                             static_cast<long>(probe));
  peer_->send_client_message(peer_->extwin(), peer_->xs(0), static_cast<long>(peer_->class_atom()),
                             imic, 1, 2, static_cast<long>(probe));
  // START and DONE properties of another class.
  peer_->send_property(peer_->kind_property(1, static_cast<uint32_t>(foreign)));
  peer_->send_property(peer_->kind_property(3, static_cast<uint32_t>(foreign)));
  // The first answer is to this probe, and the bridge is still there to give it.
  expect_probe_answered(200);
  EXPECT_EQ(bridge_->err().find("received START via property"), std::string::npos);
  EXPECT_EQ(bridge_->err().find("received DONE via property"), std::string::npos);

  // The bridge's own START does produce the log line, which gives the two absence checks above
  // their meaning. The probe after it is answered once START has been handled, so the log can be
  // read without a further wait.
  peer_->send_property(peer_->kind_property(1, static_cast<uint32_t>(peer_->class_atom())));
  expect_probe_answered(201);
  EXPECT_EQ(count_of(bridge_->err(), "[org.quillon.renga.AddDictAux] received START via property"),
            1u);
}

TEST_F(BridgeTest, DoneEndsTheBridgeWithStatusZero) {
  enum How { kMessage, kProperty, kPendingAtStart };
  const std::pair<const char *, How> cases[] = {
      {"DONE client message", kMessage},
      {"DONE property announced by DRAW", kProperty},
      {"DONE property left on sowin before start", kPendingAtStart}};
  const uint32_t own_class = static_cast<uint32_t>(peer_->class_atom());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    // Kept out of bridge_ so that TearDown does not send DONE to a process this test has already
    // ended.
    std::unique_ptr<ChildProcess> bridge;
    if (c.second == kPendingAtStart) {
      // No wait_for_bridge in this case, since the bridge may be gone before the peer notices it.
      peer_->set_pending_property(1, peer_->kind_property(3, own_class));
      bridge = launch(environment(kWordOutput));
    } else {
      bridge = launch(environment(kWordOutput));
      ASSERT_TRUE(peer_->wait_for_bridge());
      if (c.second == kMessage)
        peer_->send_kind_message(3);
      else
        peer_->send_property(peer_->kind_property(3, own_class));
    }
    int status = -1;
    ASSERT_TRUE(bridge->wait_exit(10000, &status)) << bridge->err();
    EXPECT_EQ(status, 0);
    // A DONE left in this slot would end the next bridge as soon as it starts. The deletion is
    // synced, and the old selection must be free as well, before the next case launches.
    XDeleteProperty(peer_->display(), peer_->sowin(), peer_->sx(1));
    XSync(peer_->display(), False);
    wait_until_no_bridge();
  }
}

TEST_F(BridgeTest, WordentryThatCannotStartSendsNothing) {
  start(kWordOutput, {{"DICTBRIDGE_WORDENTRY_DIR", kBuild + "/no-such-dir"}});
  peer_->send_property(peer_->draw_property(3, 50, {3003}, {"よみ"}), 3, 50);
  expect_probe_answered(51);  // the first reply is to the probe
  // The failure is reported on the bridge's standard output, not in the log on standard error that
  // the other tests read.
  EXPECT_NE(bridge_->out().find("ERROR: "), std::string::npos) << bridge_->out();
}

TEST_F(BridgeTest, XErrorsAreLoggedAndTheBridgeCarriesOn) {
  start();
  expect_probe_answered(60);  // the bridge now knows the server window
  peer_->replace_sowin();      // which goes away: the next reply hits a missing window
  peer_->send_property(peer_->draw_property(9, 61, {4002}, {}), 9, 61);
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  // No reply can arrive through the missing window, so the log is polled for up to five seconds
  // instead.
  while (bridge_->err().find("IIIMF-RENGA (AddDictAux) **: ") == std::string::npos &&
         g_get_monotonic_time() < deadline)
    g_usleep(5000);
  const std::string log = bridge_->err();
  EXPECT_NE(log.find("IIIMF-RENGA (AddDictAux) **: BadWindow"), std::string::npos) << log;
  EXPECT_NE(log.find(" serial "), std::string::npos);
  // Error 3 is BadWindow and core request 18 is ChangeProperty: the failing step is writing the
  // reply property.
  EXPECT_NE(log.find(" error_code 3 request_code 18 minor_code 0"), std::string::npos) << log;
  EXPECT_TRUE(bridge_->running());
}

// The whole chain: the peer asks, the real wordentry window opens with the reading,
// the user types a word and presses Return, and the word arrives as UTF-16.
TEST_F(BridgeTest, WordTypedIntoTheRealWindowReachesThePeer) {
  // The keys must be bound before typing starts. The mapping belongs to the X server, so binding
  // it through the peer's connection also serves xdotool and the window.
  bind_keys_for(peer_->display(), "単語");
  start(kWordOutput, {{"DICTBRIDGE_WORDENTRY_DIR", kBuild + "/imhelpers"}});
  peer_->send_property(peer_->draw_property(0x21, 0x42, {3003}, {"たんご"}), 0x21, 0x42);
  const Window w = wait_window_of_class("wordentry");
  ASSERT_NE(w, None) << "the word entry window did not appear\n" << bridge_->err();
  int status = -1;
  // The keystrokes go to whichever window has the focus, so typing waits until the change has
  // taken effect.
  xdotool({"windowfocus", "--sync", std::to_string(w)}, &status);
  ASSERT_EQ(status, 0);
  xdotool({"type", "--delay", "20", "単語"});
  xdotool({"key", "Return"});
  const auto reply = peer_->wait_reply(10000);
  ASSERT_TRUE(reply) << bridge_->err();
  EXPECT_EQ(reply->im, 0x21);
  EXPECT_EQ(reply->ic, 0x42);
  EXPECT_EQ(reply->integers, (std::vector<int32_t>{3003, 0}));
  EXPECT_EQ(reply->texts, (std::vector<std::string>{"単語", ""}));
}

// Properties whose counts or lengths do not fit their size.
std::vector<std::vector<uint8_t>> malformed_properties(const AuxTestPeer &peer) {
  // Counts sit at bytes 28 and 30. The single integer fills 32 to 35, which puts the string's
  // length at 36 and its text at 38. The offsets below hold only for this one integer and one
  // string, so they must change if the request does.
  auto draw = peer.draw_property(1, 1, {3003}, {"よみ"});
  auto set_u16 = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
    std::memcpy(b.data() + at, &v, 2);
    return b;
  };
  std::vector<std::vector<uint8_t>> cases;
  cases.push_back({1, 2, 3});                                  // shorter than class and type
  cases.push_back(std::vector<uint8_t>(draw.begin(), draw.begin() + 20));  // header cut short
  // 65535 integers of four bytes would need 262140 bytes, far beyond the end of the property.
  cases.push_back(set_u16(draw, 28, 0xffff));                  // integer count lies
  cases.push_back(set_u16(draw, 30, 0x7fff));                  // string count lies
  cases.push_back(set_u16(draw, 36, 0xfff0));                  // string length lies
  cases.push_back(std::vector<uint8_t>(draw.begin(), draw.end() - 4));  // text cut short
  return cases;
}

TEST_F(BridgeTest, MalformedPropertiesAreIgnoredAndTheBridgeKeepsRunning) {
  start();
  const auto cases = malformed_properties(*peer_);
  uint16_t ic = 300;
  for (const auto &bytes : cases) {
    peer_->send_property(bytes);
    // A probe after each bad property shows that the bridge survived that very case, and its new
    // ic (300, 301 and so on) shows that the bad property got no reply.
    expect_probe_answered(ic++);
  }
  // One log line is expected for each case, so a property that is dropped silently fails the test
  // too.
  EXPECT_EQ(count_of(bridge_->err(), "ignored a property that does not fit"), cases.size())
      << bridge_->err();
  EXPECT_EQ(read_file(args_path_), "") << "a malformed request started wordentry";
}

}  // namespace
