// How plug-in answers are read: the type query, the run output, the list order.
#include <gtest/gtest.h>

#include "plugin_protocol.h"

namespace {

TEST(PluginProtocol, TypeQueryAnswers) {
  const struct {
    const char *output;
    PluginType type;
  } cases[] = {
      {"SELECTION\n", PLUGIN_TYPE_SELECTION},
      {"NO-INPUT\n", PLUGIN_TYPE_NO_INPUT},
      {"FNAME", PLUGIN_TYPE_FNAME},
      {"DEBUG\n", PLUGIN_TYPE_DEBUG},
      {"", PLUGIN_TYPE_SELECTION},          // empty: the first keyword matches
      {"SEL", PLUGIN_TYPE_SELECTION},       // shorter than the keyword: compared over its length
      {"N", PLUGIN_TYPE_NO_INPUT},
      {"FNAMEX", PLUGIN_TYPE_FNAME},        // only the keyword's length counts
      {"selection\n", PLUGIN_TYPE_UNKNOWN}, // the type query is case-sensitive
      {"fname", PLUGIN_TYPE_UNKNOWN},
      {"whatever", PLUGIN_TYPE_UNKNOWN},
      {" SELECTION", PLUGIN_TYPE_UNKNOWN},
  };
  for (const auto &c : cases) EXPECT_EQ(c.type, plugin_type_from_output(c.output)) << c.output;
}

TEST(PluginProtocol, RunOutputs) {
  const struct {
    const char *output;
    PluginAction action;
    const char *rest;
  } cases[] = {
      {"INSERT\nabc", PluginAction::insert, "abc"},
      {"REPLACE\nx", PluginAction::replace, "x"},
      {"MESSAGE\nline one\nline two\n", PluginAction::message, "line one\nline two\n"},
      {"message\nlower case", PluginAction::message, "lower case"},
      {"Open\n/tmp/a.php", PluginAction::open, "/tmp/a.php"},
      {"OPEN\n/tmp/a.php\n", PluginAction::open, "/tmp/a.php\n"},  // the line feed stays
      {"OPEN ignored words\n/x", PluginAction::open, "/x"},       // the rest of line 1 is dropped
      {"INSERT\n", PluginAction::insert, ""},
      {"DEBUG", PluginAction::debug, ""},  // needs no line feed
      {"debug\nanything", PluginAction::debug, "anything"},
      // Without a line feed these do nothing.
      {"INSERT", PluginAction::none, ""},
      {"REPLACE", PluginAction::none, ""},
      {"MESSAGE text", PluginAction::none, ""},
      {"OPEN", PluginAction::none, ""},
      {"", PluginAction::none, ""},  // matches INSERT, has no line feed
      {"I", PluginAction::none, ""},
      {"I\nshort", PluginAction::none, ""},  // compared over the keyword's length: no match
      {"NOTHING\nx", PluginAction::none, ""},
      {"\nx", PluginAction::none, ""},
  };
  for (const auto &c : cases) {
    const PluginResult result = plugin_parse_output(c.output);
    EXPECT_EQ(c.action, result.action) << c.output;
    EXPECT_EQ(c.rest, result.rest) << c.output;
  }
}

TEST(PluginProtocol, ListSortedByteWiseLaterFolderFirstForTheSameName) {
  std::vector<PluginRecord> plugins = {
      {PLUGIN_TYPE_FNAME, "/home/u/.quillon/plugins/b", "b"},
      {PLUGIN_TYPE_NO_INPUT, "/home/u/.quillon/plugins/Z", "Z"},
      {PLUGIN_TYPE_SELECTION, "/home/u/.quillon/plugins/same", "same"},
      {PLUGIN_TYPE_DEBUG, "/usr/share/quillon/plugins/a", "a"},
      {PLUGIN_TYPE_UNKNOWN, "/usr/share/quillon/plugins/same", "same"},
      {PLUGIN_TYPE_UNKNOWN, "/usr/share/quillon/plugins/\xc3\xa9", "\xc3\xa9"},
  };
  plugin_sort(plugins);
  std::vector<std::string> paths;
  for (const PluginRecord &p : plugins) paths.push_back(p.path);
  const std::vector<std::string> expected = {
      "/home/u/.quillon/plugins/Z",  "/usr/share/quillon/plugins/a",
      "/home/u/.quillon/plugins/b",  "/usr/share/quillon/plugins/same",
      "/home/u/.quillon/plugins/same", "/usr/share/quillon/plugins/\xc3\xa9",
  };
  EXPECT_EQ(expected, paths);
}

}  // namespace
