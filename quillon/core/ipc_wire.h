// The single-instance channel's wire format: a message is a run of bytes ended by
// one zero byte, and messages follow each other with nothing in between. The empty
// message asks the running editor to present its window; any other message is a
// full name to open.
#ifndef QUILLON_IPC_WIRE_H
#define QUILLON_IPC_WIRE_H

#include <cstddef>
#include <string>
#include <vector>

// A receive buffer that grew past this many bytes for one message is given back
// once that message is complete, so one long name does not keep a large buffer.
inline constexpr size_t IPC_WIRE_BUFFER_KEEP = 4096;

// The bytes of one message: `text` and its zero byte.
std::string ipc_wire_encode(const std::string &text);

// Collects bytes as they arrive, in pieces of any size, and hands back every
// message completed by them, in order. Bytes of an unfinished message are kept
// for the next piece.
class IpcWireReader {
 public:
  void feed(const char *bytes, size_t length, std::vector<std::string> *messages);
  // Bytes of the message being received.
  size_t pending() const { return buffer_.size(); }
  // Bytes the receive buffer holds room for.
  size_t capacity() const { return buffer_.capacity(); }

 private:
  std::string buffer_;
};

#endif
