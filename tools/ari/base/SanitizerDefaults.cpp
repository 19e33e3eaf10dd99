// The AddressSanitizer build's defaults for `ari` (nothing in other builds). GCC 12's runtime
// guesses, for each dynamic TLS block `__tls_get_addr` hands out at a page offset of 16, that a
// glibc header older than 2.25 sits before it, and records the two words there as the block's
// range; the leak check at exit then scans that garbage range and its tracer dies ("Tracer caught
// signal 11", "LeakSanitizer has encountered a fatal error") on a run whose memory was sound.
// Which run depends only on where the allocator happens to place a block: a movie with burn-in
// from frames whose names began with three U+202E did so every time, a name one byte longer
// never. Without the interception the leak check keeps working and skips only dynamic TLS.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif
