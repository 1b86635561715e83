// Framing of the single-instance channel's messages.
#include "ipc_wire.h"

#include <cstring>

// A zero byte inside the text would reach the reader as the end of a message, splitting it in two.
std::string ipc_wire_encode(const std::string &text) {
  std::string bytes = text;
  bytes.push_back('\0');
  return bytes;
}

void IpcWireReader::feed(const char *bytes, size_t length, std::vector<std::string> *messages) {
  while (length > 0) {
    const void *end = memchr(bytes, '\0', length);
    if (!end) {
      buffer_.append(bytes, length);
      return;
    }
    const size_t part = static_cast<size_t>(static_cast<const char *>(end) - bytes);
    // With ab left over, a piece of c, zero, d completes abc here; d then waits in the buffer.
    buffer_.append(bytes, part);
    messages->push_back(buffer_);
    // The message with its zero byte.
    if (buffer_.size() + 1 > IPC_WIRE_BUFFER_KEEP)
      std::string().swap(buffer_);
    else
      buffer_.clear();
    bytes += part + 1;
    length -= part + 1;
  }
}
