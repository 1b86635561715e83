// The single-instance channel's readers on arbitrary bytes: the message reader fed
// in pieces of fuzzed sizes gives the messages that a reader fed the whole input at
// once gives, and the pipe-name reader accepts only process ids above 0.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "ipc_pipes.h"
#include "ipc_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const std::string name = in.text();
  pid_t pid = 0;
  if (ipc_parse_pipe_pid(name, &pid) && pid <= 0) std::abort();

  const std::string bytes = in.rest();
  std::vector<std::string> whole, pieces;
  IpcWireReader one;
  one.feed(bytes.data(), bytes.size(), &whole);
  IpcWireReader many;
  size_t at = 0, step = 1;
  while (at < bytes.size()) {
    const size_t n = std::min(step, bytes.size() - at);
    many.feed(bytes.data() + at, n, &pieces);
    at += n;
    step = step * 3 % 17 + 1;
  }
  if (whole != pieces || one.pending() != many.pending()) std::abort();
  // Every message encodes back to its bytes in the input.
  std::string again;
  for (const std::string &m : whole) again += ipc_wire_encode(m);
  if (bytes.compare(0, again.size(), again) != 0) std::abort();
  return 0;
}
