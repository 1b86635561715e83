// The manual reference written from the PHP interpreter's reflection into the build
// tree: a page per function with its signature, parameters and return type, a page
// per extension linking its functions, names the page search finds.
#include <gtest/gtest.h>
#include <glib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "manual_search.h"

namespace {

const std::string kReference = TEST_BINARY_DIR "/data/quillon/manual";

std::string page(const std::string &name) {
  std::ifstream in(kReference + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(ManualReference, FunctionPagesCarryTheirSignatureParametersAndExtension) {
  struct Case {
    const char *function;
    const char *extension_page;
    std::vector<std::string> texts;  // as they appear in the page's HTML
  };
  const Case cases[] = {
      {"strlen", "ref.core.html", {"strlen(string $string): int", "<code>$string</code>",
                                   "(required)"}},
      // A default written as the interpreter's constants, a nullable type.
      {"htmlspecialchars", "ref.standard.html",
       {"int $flags = ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML401",
        "?string $encoding = null", "bool $double_encode = true): string"}},
      // By reference, with "&" escaped for HTML.
      {"preg_match", "ref.pcre.html", {"&amp;$matches = null", "by reference"}},
      // Variadic.
      {"sprintf", "ref.standard.html", {"mixed ...$values", "(any number of values)"}},
      {"phpversion", "ref.standard.html", {"?string $extension = null): string|false"}},
  };
  for (const Case &c : cases) {
    const std::string html = page(std::string("function.") + c.function + ".html");
    ASSERT_FALSE(html.empty()) << c.function;
    EXPECT_NE(html.find("<h1>" + std::string(c.function) + "</h1>"), std::string::npos)
        << c.function;
    EXPECT_NE(html.find("href=\"" + std::string(c.extension_page) + "\""), std::string::npos)
        << c.function;
    for (const std::string &text : c.texts)
      EXPECT_NE(html.find(text), std::string::npos) << c.function << ": " << text;
  }
}

TEST(ManualReference, ExtensionPagesLinkTheirFunctions) {
  const std::string pcre = page("ref.pcre.html");
  EXPECT_NE(pcre.find("href=\"function.preg_match.html\""), std::string::npos);
  EXPECT_NE(pcre.find("href=\"function.preg_replace.html\""), std::string::npos);
  EXPECT_EQ(pcre.find("href=\"function.strlen.html\""), std::string::npos);
  // The index links every extension page; the pages share one style sheet.
  EXPECT_NE(page("index.html").find("href=\"ref.pcre.html\""), std::string::npos);
  EXPECT_FALSE(page("manual.css").empty());
}

// Every internal function the interpreter has got a page, found by the search.
TEST(ManualReference, EveryInternalFunctionHasAPageTheSearchFinds) {
  gchar *out = nullptr;
  gint status = -1;
  const gchar *argv[] = {"php", "-r",
                         "foreach (get_defined_functions()['internal'] as $f) echo $f, \"\\n\";",
                         nullptr};
  ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                           nullptr, nullptr, &out, nullptr, &status, nullptr));
  ASSERT_EQ(status, 0);
  std::istringstream names(out);
  g_free(out);
  const std::vector<ManualPlace> places = manual_folder_places(kReference);
  size_t checked = 0;
  std::string name;
  while (std::getline(names, name)) {
    ++checked;
    const std::string found = manual_find_page(places, name, [](const std::string &candidate) {
      return g_file_test(candidate.c_str(), G_FILE_TEST_IS_REGULAR);
    });
    EXPECT_EQ(found, kReference + "/function." + name + ".html") << name;
  }
  EXPECT_GT(checked, 100u);
}

}  // namespace
