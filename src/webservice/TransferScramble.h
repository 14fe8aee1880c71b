#pragma once
// The one-byte key of the file transfer protocol: every uploaded file, and the downloads the
// service sends scrambled, have each byte XORed with it. The service reverses it with the same
// value, so it must never change on one side only; the stand-in includes this header too.

namespace webservice {

inline constexpr unsigned char kTransferScrambleKey = 0x6B;

}  // namespace webservice
