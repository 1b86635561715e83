// Reading plug-in answers and ordering the plug-in list.
#include "plugin_protocol.h"

#include <algorithm>
#include <cstring>

namespace {

// True when the output begins with the keyword, compared over the keyword's length
// or over the whole output when that is shorter.
bool begins_with(const std::string &output, const char *keyword, bool ignore_case) {
  const size_t length = std::min(output.size(), strlen(keyword));
  for (size_t i = 0; i < length; i++) {
    char a = output[i], b = keyword[i];
    if (ignore_case) {
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    }
    if (a != b) return false;
  }
  return true;
}

struct TypeKeyword {
  const char *keyword;
  PluginType type;
};

const TypeKeyword kTypeKeywords[] = {
    {"SELECTION", PLUGIN_TYPE_SELECTION},
    {"NO-INPUT", PLUGIN_TYPE_NO_INPUT},
    {"FNAME", PLUGIN_TYPE_FNAME},
    {"DEBUG", PLUGIN_TYPE_DEBUG},
};

struct ResultKeyword {
  const char *keyword;
  PluginAction action;
  bool needs_line_feed;
};

const ResultKeyword kResultKeywords[] = {
    {"INSERT", PluginAction::insert, true},
    {"REPLACE", PluginAction::replace, true},
    {"MESSAGE", PluginAction::message, true},
    {"OPEN", PluginAction::open, true},
    {"DEBUG", PluginAction::debug, false},
};

}  // namespace

PluginType plugin_type_from_output(const std::string &output) {
  for (const TypeKeyword &entry : kTypeKeywords)
    if (begins_with(output, entry.keyword, false)) return entry.type;
  return PLUGIN_TYPE_UNKNOWN;
}

PluginResult plugin_parse_output(const std::string &output) {
  PluginResult result;
  const size_t line_feed = output.find('\n');
  for (const ResultKeyword &entry : kResultKeywords) {
    if (!begins_with(output, entry.keyword, true)) continue;
    if (entry.needs_line_feed && line_feed == std::string::npos) return result;
    result.action = entry.action;
    if (line_feed != std::string::npos) result.rest = output.substr(line_feed + 1);
    return result;
  }
  return result;
}

void plugin_sort(std::vector<PluginRecord> &plugins) {
  // Reversing first and sorting stably puts same-named records in reverse
  // discovery order.
  std::reverse(plugins.begin(), plugins.end());
  std::stable_sort(plugins.begin(), plugins.end(),
                   [](const PluginRecord &a, const PluginRecord &b) { return a.name < b.name; });
}
