// Where the manual browser looks for a page: the ordered list of candidate names for
// a topic and the search through them, without any display.
//
// Each place is a prefix and a suffix around the topic; every candidate is tried
// first with the topic as given, then with each "_" of the topic replaced by "-",
// and the first that exists as a file system entry wins.
#ifndef QUILLON_MANUAL_SEARCH_H
#define QUILLON_MANUAL_SEARCH_H

#include <functional>
#include <string>
#include <vector>

// One candidate: prefix + topic + suffix.
struct ManualPlace {
  std::string prefix;
  std::string suffix;
};

// The three name forms inside one manual folder (with its trailing "/"): the
// function page "function.T.html", the extension page "ref.T.html", and the page
// whose file name is T itself (how links inside the manual are resolved).
std::vector<ManualPlace> manual_folder_places(const std::string &folder);

// The places in search order: `override_folder` (when not empty) first, then the
// fixed manual folders of the platform's packages, then each of `reference_folders`
// (the suite's generated reference, installed and in the build tree).
std::vector<ManualPlace> manual_search_places(const std::string &override_folder,
                                              const std::vector<std::string> &reference_folders);

// Tries prefix + topic + suffix, then the same with "_" → "-" in the topic only.
// `tried` is told every name in the order tried. Returns the first name that
// `exists` accepts, or "" when neither does.
std::string manual_try_place(const ManualPlace &place, const std::string &topic,
                             const std::function<bool(const std::string &)> &exists,
                             const std::function<void(const std::string &)> &tried = {});

// The first candidate of `places` that exists, or "" when none does. An empty topic
// finds nothing (it would otherwise name the manual folder itself).
std::string manual_find_page(const std::vector<ManualPlace> &places, const std::string &topic,
                             const std::function<bool(const std::string &)> &exists,
                             const std::function<void(const std::string &)> &tried = {});

// The topic a followed link stands for, as the link was written in the page:
// `target` is the absolute URI the view resolved it to and `page` the local path of
// the page shown. A page in the same folder (or below it) gives its relative path,
// a same-page anchor "#name", another page's anchor "path#name"; any other target
// (a remote address, a file outside that folder) is returned unchanged, and so
// finds no page.
std::string manual_link_topic(const std::string &target, const std::string &page);

#endif
