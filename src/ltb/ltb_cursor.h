#pragma once
// The byte cursor the LTB reader reads a plain model with: little-endian fields, every read checked
// against the bytes there are. Inside a render object the bytes there are end where its size field
// says it ends. A read past them, or anything the reader refuses, throws an LtbRefusal whose
// sentence begins with where the reader is ("piece 3 ("gun"): ..."); readLtb turns it into its
// error, so no exception leaves the reader. For the reader only.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm318::ltb {

struct LtbRefusal {
    std::string message;
};

// "1 vertex", "2 vertices".
std::string counted(std::uint64_t count, std::string_view one, std::string_view many);
// A name as a message shows it: in quotes, bytes outside printable ASCII as \xNN, cut after 60.
std::string quotedName(std::string_view name);
std::string hexText(std::uint32_t value);  // 0x1F7
std::string hexByte(char byte);            // 5D

class LtbCursor {
public:
    // unpacked: the bytes were unpacked from the file, so that offsets say so.
    LtbCursor(std::string_view bytes, bool unpacked);

    // Where the reader is, the beginning of every sentence; empty for the model as a whole.
    void setWhere(std::string where) { where_ = std::move(where); }
    std::size_t left() const { return end_ - at_; }

    [[noreturn]] void refuse(const std::string& what) const;

    // Refuses unless count bytes are there.
    void need(std::uint64_t count, const char* what) const;
    // Refuses unless count elements of elementBytes each fit in the bytes left, before anything is
    // allocated for them.
    void needCount(std::uint64_t count, std::uint64_t elementBytes, std::string_view one,
                   std::string_view many) const;

    void skip(std::uint64_t count, const char* what);
    std::uint8_t u8(const char* what);
    std::uint16_t u16(const char* what);
    std::uint32_t u32(const char* what);
    // A u16 length and that many bytes.
    std::string_view string(const char* what);

    // Reads without a check, after a need() that covers them.
    std::uint8_t rawU8() { return static_cast<std::uint8_t>(bytes_[at_++]); }
    std::uint16_t rawU16();
    std::uint32_t rawU32();
    float rawF32();

    // The render object that follows: its size, checked against the file, bounds the reads until
    // leaveObject, which refuses an object whose contents end before its size does.
    void enterObject(std::uint32_t size);
    void leaveObject();

private:
    std::string offsetText(std::size_t at) const;

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t end_;
    std::size_t fileEnd_ = 0;
    std::size_t objectStart_ = 0;
    std::uint32_t objectSize_ = 0;
    bool inObject_ = false;
    bool unpacked_;
    std::string where_;
};

}  // namespace qm318::ltb
