// installed_bridge_probe BRIDGE: an installed dictbridge, started with no override
// in its environment, must find the wordentry program and the converter module of
// its own prefix. A word typed into the real window comes back converted: without
// the converter module its texts would travel empty. The install test runs it
// against a moved install; it is no test of its own.
#include <gtest/gtest.h>

#include "aux_test_peer.h"
#include "process_util.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string bridge_path;

TEST(InstalledBridge, FindsWordentryAndTheConverterBesideItself) {
  ASSERT_EQ(std::getenv("DICTBRIDGE_CSCONV"), nullptr);
  ASSERT_EQ(std::getenv("DICTBRIDGE_WORDENTRY_DIR"), nullptr);
  keep_display_open();
  AuxTestPeer peer("org.quillon.renga.AddDictAux");
  bind_keys_for(peer.display(), "単語");
  ChildProcess bridge({bridge_path}, {});
  ASSERT_TRUE(bridge.started());
  ASSERT_TRUE(peer.wait_for_bridge()) << bridge.err();
  peer.send_property(peer.draw_property(0x21, 0x42, {3003}, {"たんご"}), 0x21, 0x42);
  const Window window = wait_window_of_class("wordentry");
  ASSERT_NE(window, None) << "no word entry window: wordentry was not found\n" << bridge.err();
  int status = -1;
  xdotool({"windowfocus", "--sync", std::to_string(window)}, &status);
  ASSERT_EQ(status, 0);
  xdotool({"type", "--delay", "20", "単語"});
  xdotool({"key", "Return"});
  const auto reply = peer.wait_reply(10000);
  ASSERT_TRUE(reply) << bridge.err();
  EXPECT_EQ(reply->texts, (std::vector<std::string>{"単語", ""})) << "the converter module was not loaded";
  peer.send_kind_message(3);
  EXPECT_TRUE(bridge.wait_exit(5000, &status));
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "Usage: installed_bridge_probe BRIDGE\n");
    return 2;
  }
  bridge_path = argv[1];
  return RUN_ALL_TESTS();
}
