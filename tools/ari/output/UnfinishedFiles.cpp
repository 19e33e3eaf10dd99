#include "output/UnfinishedFiles.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace ari {
namespace {

constexpr int slotCount = 256;
constexpr std::size_t nameCapacity = 4096;

struct Slot {
    std::atomic<bool> busy{false};
    char name[nameCapacity]{};
};
// Constant-initialised, so zero pages of the executable's own: a dynamic initialiser would touch
// (fault in) every slot's page at start-up, about a megabyte, in every command.
constinit std::array<Slot, slotCount> slots{};
std::mutex claiming;  // between writers; the handler only reads

extern "C" void removeUnfinishedAndDie(int signalNumber)
{
    const int savedErrno = errno;
    for (auto& slot : slots)
        if (slot.busy.load(std::memory_order_acquire)) unlink(slot.name);
    errno = savedErrno;
    // The handler was installed with SA_RESETHAND: the signal, raised again, now does what it
    // does by default once this handler returns (a fault re-executes and faults again).
    raise(signalNumber);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

void handle(int signalNumber, void (*handler)(int), int flags)
{
    struct sigaction previous {};
    if (sigaction(signalNumber, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

} // namespace

void UnfinishedFiles::installSignalHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                            SIGIO, SIGPWR, SIGSTKFLT, SIGABRT, SIGTRAP, SIGSYS})
            handle(s, removeUnfinishedAndDie, SA_RESETHAND);
        // The sanitizers report faults through handlers of their own: leave those in place.
        if (!sanitized)
            for (const int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) handle(s, removeUnfinishedAndDie, SA_RESETHAND);
        handle(SIGPIPE, SIG_IGN, 0);
        handle(SIGXFSZ, SIG_IGN, 0);
    });
}

int UnfinishedFiles::track(const std::string& path)
{
    if (path.size() >= nameCapacity) return -1;
    const std::lock_guard lock(claiming);
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i].busy.load(std::memory_order_acquire)) continue;
        std::memcpy(slots[i].name, path.c_str(), path.size() + 1);
        slots[i].busy.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void UnfinishedFiles::release(int slot)
{
    if (slot >= 0) slots[slot].busy.store(false, std::memory_order_release);
}

} // namespace ari
