// What help-tab tests share without looking into the page view: the fixture manual
// as the page search's first folder, and opening a help tab as the session does.
#ifndef QUILLON_TESTS_HELP_TOPIC_FIXTURE_H
#define QUILLON_TESTS_HELP_TOPIC_FIXTURE_H

#include <string>

#include "editor_test_fixture.h"

namespace help_test {

// The small manual of tests/quillon/manual.
inline const std::string kFixtureManual = TEST_SOURCE_DIR "/manual";

// A help tab for `topic` opened as the session reopens one; NULL when none opened.
inline Editor *help_tab(const std::string &topic) {
  GString *name = g_string_new(topic.c_str());
  tab_create_new(KIND_HELP, name);
  g_string_free(name, TRUE);
  Editor *editor = main_window.current_editor;
  return editor && editor->kind == KIND_HELP ? editor : nullptr;
}

// Each test in a folder of its own (see EditorFolderTest), with the page search
// looking first in the fixture manual.
class ManualFolderTest : public editor_test::EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    g_setenv("QUILLON_MANUAL_DIR", kFixtureManual.c_str(), TRUE);
  }
  void TearDown() override {
    g_unsetenv("QUILLON_MANUAL_DIR");
    EditorFolderTest::TearDown();
  }
};

}  // namespace help_test

#endif
