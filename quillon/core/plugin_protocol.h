// The plug-in protocol without the display: how a plug-in's answer to the type
// query and its output after a run are read, and the order of the plug-in list.
#ifndef QUILLON_PLUGIN_PROTOCOL_H
#define QUILLON_PLUGIN_PROTOCOL_H

#include <string>
#include <vector>

// What a plug-in wants as its one argument, from its answer to "-type".
enum PluginType {
  PLUGIN_TYPE_UNKNOWN = 0,    // run with an empty argument
  PLUGIN_TYPE_NO_INPUT = 1,   // an empty argument
  PLUGIN_TYPE_SELECTION = 2,  // the selected text of the current tab
  PLUGIN_TYPE_FNAME = 3,      // the current tab's local file name
  PLUGIN_TYPE_DEBUG = 4       // an empty argument
};

// The type named by the beginning of the type query's output: "SELECTION",
// "NO-INPUT", "FNAME", "DEBUG" compared case-sensitively, each over its own length
// or over the whole output when that is shorter, first match wins. An empty output
// therefore gives PLUGIN_TYPE_SELECTION; anything else PLUGIN_TYPE_UNKNOWN.
PluginType plugin_type_from_output(const std::string &output);

enum class PluginAction { none, insert, replace, message, open, debug };

// What the editor does with the output of a run.
struct PluginResult {
  PluginAction action = PluginAction::none;
  std::string rest;  // the output after its first line feed (the payload)
};

// Reads the output of a run: its beginning is compared with "INSERT", "REPLACE",
// "MESSAGE", "OPEN" and "DEBUG" ignoring ASCII case, each over its own length or
// the whole output when that is shorter, first match wins. INSERT, REPLACE,
// MESSAGE and OPEN need a line feed in the output (without one they do nothing);
// DEBUG does not.
PluginResult plugin_parse_output(const std::string &output);

// One plug-in found in a plug-in folder.
struct PluginRecord {
  PluginType type = PLUGIN_TYPE_UNKNOWN;
  std::string path;  // the folder followed by the name
  std::string name;  // the folder entry's name: menu label and message title
};

// Sorts the list by name, byte-wise. Records of the same name keep the reverse of
// their discovery order, so a later folder's plug-in comes first.
void plugin_sort(std::vector<PluginRecord> &plugins);

#endif
