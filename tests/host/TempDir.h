/*
 * Supplies tests with scratch files: TempDir owns a directory on disk, and the helpers write
 * bytes, read them back and generate recognisable contents.
 */
#pragma once
// A fresh directory for one test's files, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class TempDir {
public:
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable string that ends in
        // them.
        std::string pattern = (parent / "kelfb-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::filesystem::filesystem_error("mkdtemp", std::error_code(errno, std::generic_category()));
        path_ = pattern;
    }
    ~TempDir()
    {
        // The overload with an error code does not throw when removal fails; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        const auto file = path_ / name;
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file.string();
    }

private:
    std::filesystem::path path_;
};

inline std::vector<unsigned char> readWholeFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Bytes that differ from their neighbours and from any shifted copy, so a misplaced chunk shows.
inline std::vector<unsigned char> patternBytes(std::size_t size, unsigned seed = 1)
{
    std::vector<unsigned char> bytes(size);
    unsigned state = seed * 2654435761u + 12345u;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}
