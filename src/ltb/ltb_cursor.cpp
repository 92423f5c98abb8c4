/*
 * Helpers that word refusal messages, and a bounds-checked little-endian reader over a borrowed
 * byte view. Every checked read calls need() before moving at_, and end_ is the limit every check
 * uses. That limit is the file's size, or the current render object's end between enterObject and
 * leaveObject, with fileEnd_ keeping the file's end to restore. Any failure throws LtbRefusal
 * through refuse(), which prefixes the current where_.
 */
#include "ltb/ltb_cursor.h"

#include <bit>

namespace qm318::ltb {

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
    // Only exactly 1 takes the singular, so 0 reads "0 vertices".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string quotedName(std::string_view name) {
    static constexpr char kHex[] = "0123456789abcdef";
    constexpr std::size_t kShown = 60;
    std::string out = "\"";
    for (std::size_t i = 0; i < name.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Quotes and backslashes get a backslash so the quoted text stays unambiguous. Control and
        // non-ASCII bytes become lowercase \xNN, for example byte 7 as \x07.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    // The ellipsis is added only when bytes were dropped, so a name of exactly 60 bytes shows
    // whole.
    if (name.size() > kShown) out += "...";
    out += '"';
    return out;
}

std::string hexText(std::uint32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    // A do-while so that zero still yields one digit, "0x0". Prepending the digits gives no
    // leading zeros.
    do {
        digits.insert(digits.begin(), kHex[value & 15]);
        value >>= 4;
    } while (value != 0);
    return "0x" + digits;
}

std::string hexByte(char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto c = static_cast<unsigned char>(byte);
    return {kHex[c >> 4], kHex[c & 15]};
}

LtbCursor::LtbCursor(std::string_view bytes, bool unpacked)
    : bytes_(bytes), end_(bytes.size()), unpacked_(unpacked) {}

void LtbCursor::refuse(const std::string& what) const {
    throw LtbRefusal{where_.empty() ? what : where_ + ": " + what};
}

std::string LtbCursor::offsetText(std::size_t at) const {
    return "byte " + std::to_string(at) + (unpacked_ ? " of the unpacked file" : "");
}

void LtbCursor::need(std::uint64_t count, const char* what) const {
    // left() counts to end_, so inside a render object this stops at the object's end rather than
    // the file's.
    if (count <= left()) return;
    if (inObject_) {
        refuse("its render object holds more than the " + std::to_string(objectSize_) +
               " bytes its size field gives: " + what + " at " + offsetText(at_) +
               " run past them");
    }
    refuse("the file ends inside " + std::string(what) + " (" + std::to_string(count) +
           " bytes needed at " + offsetText(at_) + ", " + std::to_string(left()) + " left)");
}

void LtbCursor::needCount(std::uint64_t count, std::uint64_t elementBytes, std::string_view one,
                          std::string_view many) const {
    const std::uint64_t bytes = count * elementBytes;  // at most 2^32 times a few hundred
    // Checking the whole product refuses a huge count before any caller resizes a vector for it.
    if (bytes <= left()) return;
    refuse(counted(count, one, many) + " would take " + std::to_string(bytes) +
           " bytes, more than the " + std::to_string(left()) + " left" +
           (inObject_ ? " in its render object" : " in the file"));
}

void LtbCursor::skip(std::uint64_t count, const char* what) {
    need(count, what);
    at_ += std::size_t(count);
}

std::uint8_t LtbCursor::u8(const char* what) {
    need(1, what);
    return rawU8();
}

std::uint16_t LtbCursor::u16(const char* what) {
    need(2, what);
    return rawU16();
}

std::uint32_t LtbCursor::u32(const char* what) {
    need(4, what);
    return rawU32();
}

std::string_view LtbCursor::string(const char* what) {
    const std::uint16_t length = u16(what);
    need(length, what);
    // The view points into the caller's buffer, so it is valid only while those bytes live.
    const std::string_view text = bytes_.substr(at_, length);
    at_ += length;
    return text;
}

std::uint16_t LtbCursor::rawU16() {
    // The low byte is read in its own statement because the evaluation order of the two operands
    // of | is unspecified. The result is little-endian, low byte first.
    const std::uint16_t low = rawU8();
    return std::uint16_t(low | rawU8() << 8);
}

std::uint32_t LtbCursor::rawU32() {
    const std::uint32_t low = rawU16();
    return low | std::uint32_t(rawU16()) << 16;
}

float LtbCursor::rawF32() {
    return std::bit_cast<float>(rawU32());
}

void LtbCursor::enterObject(std::uint32_t size) {
    if (size > left()) {
        refuse("its render object's size field gives " + std::to_string(size) +
               " bytes, more than the " + std::to_string(left()) + " left in the file");
    }
    fileEnd_ = end_;
    // Cannot overflow, since size was just checked against left().
    end_ = at_ + size;
    objectStart_ = at_;
    objectSize_ = size;
    inObject_ = true;
}

void LtbCursor::leaveObject() {
    // Reads never pass end_, so the only mismatch left is contents that end early.
    if (at_ != end_) {
        refuse("its render object's size field gives " + std::to_string(objectSize_) +
               " bytes, but its contents take " + std::to_string(at_ - objectStart_));
    }
    end_ = fileEnd_;
    inObject_ = false;
}

}  // namespace qm318::ltb
