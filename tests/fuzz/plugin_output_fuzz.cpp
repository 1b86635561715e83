// The readers of a plug-in's answers on arbitrary output: the type query's answer and
// a run's output, whose payload is what follows the first line feed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "plugin_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string output(reinterpret_cast<const char *>(data), size);
  const PluginType type = plugin_type_from_output(output);
  if (type < PLUGIN_TYPE_UNKNOWN || type > PLUGIN_TYPE_DEBUG) std::abort();
  const PluginResult result = plugin_parse_output(output);
  if (result.rest.size() > output.size()) std::abort();
  if (!result.rest.empty() && output.compare(output.size() - result.rest.size(), std::string::npos, result.rest) != 0)
    std::abort();
  return 0;
}
