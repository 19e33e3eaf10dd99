#pragma once
// A file name that stands for a numbered sequence: "plate.####.ari" (one digit per '#'),
// "plate.@@@@.ari" (one digit per '@') or "plate.%04d.ari". Frame numbers are padded with zeros
// to the pattern's width; wider numbers are written in full, as oiiotool and Nuke do.
#include <optional>
#include <string>
#include <vector>

namespace ari {

class FramePattern {
public:
    // The pattern of `name`, or nullopt when it holds no frame marker (a single file).
    static std::optional<FramePattern> parse(const std::string& name);

    std::string fileName(long frame) const;
    int padding() const noexcept { return padding_; }

    // The frame numbers of the existing files that match, in increasing order.
    std::vector<long> framesOnDisk() const;

private:
    std::string prefix_;
    std::string suffix_;
    int padding_ = 0;
};

} // namespace ari
