#pragma once
// How ari ends once a command is done: the standard streams flushed, then the process ended at
// once. What static destruction would do next only frees memory that the kernel takes back
// anyway, and waits for oneTBB's idle worker threads to stop (about 5 ms of a 30 ms one-frame
// conversion). Every file ari writes is published or removed before its command returns.
namespace ari {

// Flushes std::cout, std::cerr and every C stream, then ends the process with `status`. Builds
// with AddressSanitizer or ThreadSanitizer exit normally, so that their exit-time checks (leaks,
// threads) still run.
[[noreturn]] void endProcess(int status) noexcept;

} // namespace ari
