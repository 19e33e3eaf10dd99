#pragma once
// ari's standard streams. A descriptor 0, 1 or 2 that the caller left closed (`>&-`) would be
// the next file ari opens, a movie's temporary file say, which would then receive the progress
// lines and messages meant for that stream: each is opened on /dev/null before anything else.
// And what a command exists to print (info's report, the settings, the chunk list) is checked
// once flushed, so that a full disc or a failing device is an error, not a lost answer.
namespace ari {

// Opens /dev/null at each of the descriptors 0..2 that is closed. Called first thing in main.
void openClosedStandardStreams() noexcept;

// Keeps errno as the reason of the first failed write to stdout, for checkStandardOutput: the
// stream that failed may flush without complaint later, its buffer dropped.
void noteStandardOutputFailure() noexcept;

// Flushes std::cout and stdout; throws std::runtime_error("cannot write the standard output:
// REASON") when anything written to them was lost.
void checkStandardOutput();

} // namespace ari
