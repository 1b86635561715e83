// The manual page search: the order of the places, both spellings of a topic, the
// override folder first, the generated reference last, and the topics that
// followed links stand for.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "manual_search.h"

namespace {

// Lists the names the search would try for a topic, in order. The existence test answers false to
// every name, so no match ends the search early, and the last argument records each name as it is
// tried. The search's own result is dropped.
std::vector<std::string> candidate_names(const std::vector<ManualPlace> &places,
                                         const std::string &topic) {
  std::vector<std::string> tried;
  manual_find_page(places, topic, [](const std::string &) { return false; },
                   [&tried](const std::string &name) { tried.push_back(name); });
  return tried;
}

// With an empty override and no reference folders, just the built-in places remain: 5 folders with
// 3 name forms each make 15 places, and two spellings of each give the 30 names below. One folder
// is used up before the next begins; inside it the form changes slower than the spelling, so
// function.a-b.html comes before ref.a_b.html.
TEST(ManualSearchOrder, FixedPlacesEachTriedWithBothSpellings) {
  const std::vector<std::string> tried = candidate_names(manual_search_places("", {}), "a_b");
  const std::vector<std::string> expected = {
      "/usr/share/doc/phpmanual/function.a_b.html",
      "/usr/share/doc/phpmanual/function.a-b.html",
      "/usr/share/doc/phpmanual/ref.a_b.html",
      "/usr/share/doc/phpmanual/ref.a-b.html",
      "/usr/share/doc/phpmanual/a_b",
      "/usr/share/doc/phpmanual/a-b",
      "/usr/share/doc/phpdoc/html/function.a_b.html",
      "/usr/share/doc/phpdoc/html/function.a-b.html",
      "/usr/share/doc/phpdoc/html/ref.a_b.html",
      "/usr/share/doc/phpdoc/html/ref.a-b.html",
      "/usr/share/doc/phpdoc/html/a_b",
      "/usr/share/doc/phpdoc/html/a-b",
      "/usr/doc/php-docs-200403/html/function.a_b.html",
      "/usr/doc/php-docs-200403/html/function.a-b.html",
      "/usr/doc/php-docs-200403/html/ref.a_b.html",
      "/usr/doc/php-docs-200403/html/ref.a-b.html",
      "/usr/doc/php-docs-200403/html/a_b",
      "/usr/doc/php-docs-200403/html/a-b",
      "/usr/share/doc/php-docs-20050822/html/function.a_b.html",
      "/usr/share/doc/php-docs-20050822/html/function.a-b.html",
      "/usr/share/doc/php-docs-20050822/html/ref.a_b.html",
      "/usr/share/doc/php-docs-20050822/html/ref.a-b.html",
      "/usr/share/doc/php-docs-20050822/html/a_b",
      "/usr/share/doc/php-docs-20050822/html/a-b",
      "/usr/doc/php-docs-4.2.3/html/function.a_b.html",
      "/usr/doc/php-docs-4.2.3/html/function.a-b.html",
      "/usr/doc/php-docs-4.2.3/html/ref.a_b.html",
      "/usr/doc/php-docs-4.2.3/html/ref.a-b.html",
      "/usr/doc/php-docs-4.2.3/html/a_b",
      "/usr/doc/php-docs-4.2.3/html/a-b",
  };
  EXPECT_EQ(tried, expected);
}

TEST(ManualSearchOrder, OverrideFirstAndReferenceFoldersLast) {
  // One reference folder is given without a final slash and one with it; the names expected below
  // have a single slash in both cases.
  const std::vector<ManualPlace> places =
      manual_search_places("/m", {"/share/quillon/manual", "/build/manual/"});
  // Three places for the override, 15 built in, and three for each of the two reference folders:
  // 24 places, hence 48 names tried.
  ASSERT_EQ(places.size(), 3u + 15u + 3u + 3u);
  const std::vector<std::string> tried = candidate_names(places, "x");
  // This has to stop the test on failure, because the iterator ranges below reach 6 names in from
  // the front and 12 back from the end.
  ASSERT_EQ(tried.size(), 2 * places.size());
  // The topic has no "_", so each candidate is tried twice under the same name.
  EXPECT_EQ(std::vector<std::string>(tried.begin(), tried.begin() + 6),
            (std::vector<std::string>{"/m/function.x.html", "/m/function.x.html", "/m/ref.x.html",
                                      "/m/ref.x.html", "/m/x", "/m/x"}));
  // Names 0 to 5 belong to the override folder, so index 6 is the first built-in one.
  EXPECT_EQ(tried[6], "/usr/share/doc/phpmanual/function.x.html");
  // The last 12 names are six for each reference folder, in the order the folders were passed.
  EXPECT_EQ(std::vector<std::string>(tried.end() - 12, tried.end()),
            (std::vector<std::string>{
                "/share/quillon/manual/function.x.html", "/share/quillon/manual/function.x.html",
                "/share/quillon/manual/ref.x.html", "/share/quillon/manual/ref.x.html",
                "/share/quillon/manual/x", "/share/quillon/manual/x",
                "/build/manual/function.x.html", "/build/manual/function.x.html",
                "/build/manual/ref.x.html", "/build/manual/ref.x.html", "/build/manual/x",
                "/build/manual/x"}));
}

// Which page a topic finds among a set of existing names.
TEST(ManualFindPage, FirstExistingCandidateWins) {
  const std::vector<ManualPlace> places = manual_search_places("/m", {"/ref"});
  // The set stands in for the disk: a name exists if it is listed there. An empty found means that
  // no candidate matched.
  struct Case {
    const char *what;
    std::set<std::string> existing;
    const char *topic;
    const char *found;
  };
  // A link's file name is found through the bare form: for function.substr.html, the names
  // function.function.substr.html.html and ref.function.substr.html.html miss, then
  // /m/function.substr.html matches. With an empty topic that same form would give /m/, which the
  // last case lists as existing, yet nothing may be found.
  const Case cases[] = {
      {"function page", {"/m/function.strlen.html"}, "strlen", "/m/function.strlen.html"},
      {"only the hyphenated name", {"/m/function.mysql-connect.html"}, "mysql_connect",
       "/m/function.mysql-connect.html"},
      {"underscore spelling before the hyphenated one",
       {"/m/function.a_b.html", "/m/function.a-b.html"}, "a_b", "/m/function.a_b.html"},
      {"hyphens only in the topic, not in the folder",
       {"/usr/share/doc/php-docs-20050822/html/function.a-b.html"}, "a_b",
       "/usr/share/doc/php-docs-20050822/html/function.a-b.html"},
      {"extension page", {"/m/ref.strings.html"}, "strings", "/m/ref.strings.html"},
      {"function page before extension page", {"/m/function.x.html", "/m/ref.x.html"}, "x",
       "/m/function.x.html"},
      {"a link's file name", {"/m/function.substr.html"}, "function.substr.html",
       "/m/function.substr.html"},
      {"override before the fixed folders",
       {"/usr/share/doc/phpmanual/function.strlen.html", "/m/function.strlen.html"}, "strlen",
       "/m/function.strlen.html"},
      {"fixed folders before the reference",
       {"/ref/function.strlen.html", "/usr/doc/php-docs-4.2.3/html/function.strlen.html"},
       "strlen", "/usr/doc/php-docs-4.2.3/html/function.strlen.html"},
      {"the reference when nothing else has it", {"/ref/function.strlen.html"}, "strlen",
       "/ref/function.strlen.html"},
      {"not found anywhere", {"/m/function.strlen.html"}, "strpos", ""},
      {"empty topic never names a folder", {"/m/"}, "", ""},
  };
  for (const Case &c : cases) {
    const std::string found = manual_find_page(
        places, c.topic, [&c](const std::string &name) { return c.existing.count(name) > 0; });
    // The found name is a std::string, so this compares the text and not the pointers.
    EXPECT_EQ(found, c.found) << c.what;
  }
}

// A target below the page's own folder is cut down to its path relative to that folder, with
// percent escapes decoded, and a fragment on the page itself becomes the fragment alone. Other
// targets come back unchanged.
TEST(ManualLinkTopic, LinksBecomeTheTopicsWrittenInThePage) {
  const std::string page = "/m/function.strlen.html";
  struct Case {
    const char *target;
    const char *topic;
  };
  // The folder must match as a whole: /mm/page.html begins with /m but is not inside /m/, so it
  // keeps its full address. The page's own address without a fragment still gives its file name,
  // not an empty topic.
  const Case cases[] = {
      {"file:///m/function.substr.html", "function.substr.html"},
      {"file:///m/sub/page.html", "sub/page.html"},
      {"file:///m/function.strlen.html#notes", "#notes"},
      {"file:///m/function.strlen.html", "function.strlen.html"},
      {"file:///m/function.substr.html#x", "function.substr.html#x"},
      {"file:///m/a%20b.html", "a b.html"},
      {"file:///other/page.html", "file:///other/page.html"},
      {"file:///mm/page.html", "file:///mm/page.html"},
      {"http://www.php.net/strlen", "http://www.php.net/strlen"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
  };
  for (const Case &c : cases) EXPECT_EQ(manual_link_topic(c.target, page), c.topic) << c.target;
}

}  // namespace
