#include "platform/file_read.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/regular_file.h"

namespace qm318 {

// Only opening, closing and reading differ between the platforms (file_read_posix.cpp,
// file_read_windows.cpp).
RegularFile::RegularFile(RegularFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kClosed);
    }
    return *this;
}

RegularFile::~RegularFile() {
    close();
}

namespace {

// Pieces small enough to stay in the cache while a handler works on them.
constexpr std::size_t kPieceBytes = kReadPieceBytes;

// Reads the rest of the file into bytes; false with error set on failure.
bool readInto(RegularFile& file, TextBuffer& bytes, std::error_code& error, std::size_t maxBytes,
              const PieceHandler& handler, bool& readAgain) {
    std::size_t fromFile = 0;
    for (;;) {
        // The buffer has room for the whole file and one byte more, unless the file grew or a
        // handler made the text longer.
        if (bytes.size() == bytes.capacity()) {
            bytes.reserve(bytes.capacity() + bytes.capacity() / 4 + kPieceBytes);
        }
        std::size_t room = bytes.capacity() - bytes.size();
        if (handler) room = std::min(room, kPieceBytes);
        const std::optional<std::size_t> got = file.read(bytes.data() + bytes.size(), room, error);
        if (!got) return false;
        fromFile += *got;
        if (fromFile > maxBytes) {
            error = std::make_error_code(std::errc::file_too_large);
            return false;
        }
        bytes.resize(bytes.size() + *got);
        if (handler && handler(bytes, *got, *got == 0) == PieceVerdict::ReadAgainWithoutHandler) {
            readAgain = true;
            return true;
        }
        if (*got == 0) return true;
    }
}

// Reads the open file into bytes, once more from its start without the handler when the handler
// asks for it; false with error set on failure.
bool readAll(RegularFile& file, TextBuffer& bytes, std::error_code& error, std::size_t maxBytes,
             std::size_t extraCapacity, const PieceHandler& handler) {
    const std::optional<std::uint64_t> size = file.size(error);
    if (!size) return false;
    if (*size > maxBytes) {
        error = std::make_error_code(std::errc::file_too_large);
        return false;
    }
    // One byte more than the file, so that its end is seen without growing the buffer.
    bytes.reserve(std::size_t(*size) + 1 + extraCapacity);
    bool readAgain = false;
    if (!readInto(file, bytes, error, maxBytes, handler, readAgain)) return false;
    if (!readAgain) return true;
    bytes.resize(0);
    return file.rewind(error) && readInto(file, bytes, error, maxBytes, {}, readAgain);
}

}  // namespace

std::optional<TextBuffer> readWholeFileToBuffer(const std::filesystem::path& path,
                                                std::error_code& error, std::size_t maxBytes,
                                                std::size_t extraCapacity,
                                                const PieceHandler& handler) {
    error.clear();
    std::optional<RegularFile> file = RegularFile::open(path, error);
    if (!file) return std::nullopt;
    TextBuffer bytes;
    try {
        if (!readAll(*file, bytes, error, maxBytes, extraCapacity, handler)) return std::nullopt;
        file->close();
        if (bytes.capacity() < bytes.size() + extraCapacity) {
            bytes.reserve(bytes.size() + extraCapacity);
        }
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::error_code& error,
                                         std::size_t maxBytes, std::size_t extraCapacity) {
    const std::optional<TextBuffer> bytes = readWholeFileToBuffer(path, error, maxBytes);
    if (!bytes) return std::nullopt;
    std::string text;
    text.reserve(bytes->size() + extraCapacity);
    text.append(bytes->view());
    return text;
}

}  // namespace qm318
