/*
 * Splits a file name around its frame marker into prefix, digit width and suffix, then works in
 * both directions. fileName builds a name from a number, and framesOnDisk recovers numbers from
 * the names in the prefix's folder. The two must keep to the same padding and sign rules, or a
 * listed frame would lead to a name that is not on disk.
 */
#include "frames/FramePattern.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "base/UsageError.h"

namespace ari {
namespace {

constexpr int maxPadding = 18;  // a long holds 18 decimal digits without overflow

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<FramePattern> FramePattern::parse(const std::string& name)
{
    // Only the last path component may hold the marker: folders are taken as they are.
    const std::size_t base = name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1;
    FramePattern pattern;
    // A percent sign is looked for first, so when one is present a '#' or '@' is not taken as the
    // marker.
    const std::size_t percent = name.find('%', base);
    if (percent != std::string::npos) {
        std::size_t end = percent + 1;
        while (end < name.size() && isDigit(name[end])) ++end;
        if (end >= name.size() || name[end] != 'd') throw UsageError("'" + name + "': only %d and %0Nd are frame markers");
        int width = 0;
        // Only digits are there, so the one failure is a width too large to read: too wide.
        if (end > percent + 1 &&
            std::from_chars(name.data() + percent + 1, name.data() + end, width).ec == std::errc::result_out_of_range)
            width = maxPadding + 1;
        pattern.prefix_ = name.substr(0, percent);
        pattern.suffix_ = name.substr(end + 1);
        // A bare %d gives width 0, raised to 1: numbers are then unpadded, and framesOnDisk can
        // count on at least one digit.
        pattern.padding_ = std::max(width, 1);
    } else {
        const std::size_t first = name.find_first_of("#@", base);
        if (first == std::string::npos) return std::nullopt;
        // The run ends at the first different character, so in "##@@" the "@@" lands in the suffix
        // and is refused below as a second marker.
        std::size_t end = first;
        while (end < name.size() && name[end] == name[first]) ++end;
        pattern.prefix_ = name.substr(0, first);
        pattern.suffix_ = name.substr(end);
        pattern.padding_ = static_cast<int>(end - first);
    }
    if (pattern.padding_ > maxPadding) throw UsageError("'" + name + "': a frame number is at most 18 digits");
    if (pattern.suffix_.find_first_of("#@%") != std::string::npos)
        throw UsageError("'" + name + "' holds more than one frame marker");
    return pattern;
}

std::string FramePattern::fileName(long frame) const
{
    // The sign is not part of the width: at padding 4, frame -5 becomes "-0005".
    std::string digits = std::to_string(frame < 0 ? -frame : frame);
    if (static_cast<int>(digits.size()) < padding_) digits.insert(0, static_cast<std::size_t>(padding_) - digits.size(), '0');
    return prefix_ + (frame < 0 ? "-" : "") + digits + suffix_;
}

std::vector<long> FramePattern::framesOnDisk() const
{
    const std::size_t slash = prefix_.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : prefix_.substr(0, slash + 1);
    const std::string namePrefix = slash == std::string::npos ? prefix_ : prefix_.substr(slash + 1);
    std::vector<long> frames;
    std::error_code error;
    // A folder that cannot be opened or read further ends the loop without an exception, leaving
    // the frames found so far, possibly none.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The name must be longer than prefix and suffix together; this keeps the two from
        // overlapping and leaves at least one character for digits.front() to read.
        if (name.size() <= namePrefix.size() + suffix_.size() || name.compare(0, namePrefix.size(), namePrefix) != 0 ||
            name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) != 0)
            continue;
        std::string_view digits(name.data() + namePrefix.size(), name.size() - namePrefix.size() - suffix_.size());
        const bool negative = digits.front() == '-';
        // A lone "-" leaves no digits here and fails the width test below before front() is called
        // again. At padding 4, "0012" and "12345" pass, while "012" and "00123" do not.
        if (negative) digits.remove_prefix(1);
        // Exactly the pattern's width, or wider without a leading zero: the names fileName writes.
        if (static_cast<int>(digits.size()) < padding_ || static_cast<int>(digits.size()) > maxPadding ||
            !std::all_of(digits.begin(), digits.end(), isDigit) ||
            (static_cast<int>(digits.size()) > padding_ && digits.front() == '0'))
            continue;
        long frame = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), frame);
        frames.push_back(negative ? -frame : frame);
    }
    // Callers need increasing order for the first and last frame and for binary search. Repeats
    // can occur because "-0000" and "0000" both read as frame 0.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

} // namespace ari
