#include "TemporaryOutput.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace ari {
namespace {

// Names of the files being written, for the signal handler, which may only read them and call
// unlink. A slot's name is complete before the slot is marked busy.
constexpr int slotCount = 256;
constexpr std::size_t nameCapacity = 4096;
struct Slot {
    std::atomic<bool> busy{false};
    char name[nameCapacity];
};
std::array<Slot, slotCount> slots;
std::atomic<unsigned long> counter{0};

std::mutex claiming;  // between writers; the handler only reads

int claimSlot(const std::string& name)
{
    if (name.size() >= nameCapacity) return -1;
    const std::lock_guard lock(claiming);
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i].busy.load(std::memory_order_acquire)) continue;
        std::memcpy(slots[i].name, name.c_str(), name.size() + 1);
        slots[i].busy.store(true, std::memory_order_release);
        return i;
    }
    return -1;  // more writers than slots: still written, only not cleaned up on a signal
}

void releaseSlot(int slot)
{
    if (slot >= 0) slots[slot].busy.store(false, std::memory_order_release);
}

extern "C" void removeUnfinishedAndDie(int signalNumber)
{
    for (auto& slot : slots)
        if (slot.busy.load(std::memory_order_acquire)) unlink(slot.name);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

} // namespace

TemporaryOutput::TemporaryOutput(std::string finalPath) : final_(std::move(finalPath))
{
    temporary_ = final_ + marker + std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
    slot_ = claimSlot(temporary_);
}

TemporaryOutput::~TemporaryOutput()
{
    if (!committed_) std::remove(temporary_.c_str());
    releaseSlot(slot_);
}

void TemporaryOutput::commit()
{
    if (std::rename(temporary_.c_str(), final_.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary_ + " to " + final_ + ": " + std::strerror(errno));
    committed_ = true;
    releaseSlot(slot_);
    slot_ = -1;
}

void TemporaryOutput::removeOnSignals()
{
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = removeUnfinishedAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(s, &action, nullptr);
    }
}

} // namespace ari
