#include "loader/record_heads.h"

#include <cstring>

#include "text/byte_scan.h"
#include "text/gbk_text.h"

namespace qm318 {

std::size_t normaliseRecordHeads(char* text, std::size_t size, std::size_t from) {
    const std::string_view original(text, size);
    TextPos at = find(original, kRecordHeadWithBlank, TextPos(from + 1), true);
    if (at == kNotFound) return size;
    std::size_t read = std::size_t(at - 1);
    std::size_t write = read;
    while (at != kNotFound) {
        const std::size_t head = std::size_t(at - 1);
        std::memmove(text + write, text + read, head - read);
        write += head - read;
        std::memcpy(text + write, kRecordHead.data(), kRecordHead.size());
        write += kRecordHead.size();
        read = head + kRecordHeadWithBlank.size();
        // The scan looks at no byte before `read`, so the bytes already moved do not matter.
        at = find(original, kRecordHeadWithBlank, TextPos(read + 1), true);
    }
    std::memmove(text + write, text + read, size - read);
    return write + size - read;
}

std::vector<std::size_t> recordHeadsBetween(std::string_view text, std::size_t from,
                                            std::size_t to) {
    std::vector<std::size_t> heads;
    const std::string_view scanned = text.substr(0, to);
    for (TextPos at = find(scanned, kRecordHead, TextPos(from + 1), false); at != kNotFound;
         at = find(scanned, kRecordHead, at + TextPos(kRecordHead.size()), false)) {
        heads.push_back(std::size_t(at - 1));
    }
    return heads;
}

namespace {

// The length of the head at the start of the bytes, or 0 when none begins there.
std::size_t fileHeadLengthAt(std::string_view bytes) {
    constexpr std::string_view kName = "(Weapon";
    constexpr std::string_view kNameAndBlank = "(Weapon ";
    std::size_t nameEnd = 0;
    if (bytes.size() < kNameAndBlank.size()) return 0;
    if (bytes[kName.size()] != ' ') {
        if (!bytes.starts_with(kName)) return 0;
        nameEnd = kName.size();
    } else {
        if (!equalsIgnoringAsciiCase(bytes.substr(0, kNameAndBlank.size()), kNameAndBlank)) {
            return 0;
        }
        nameEnd = kNameAndBlank.size();
    }
    const std::string_view lineEnd = bytes.substr(nameEnd);
    if (lineEnd.starts_with("\r\n")) return nameEnd + 2;
    if (lineEnd.starts_with("\n")) return nameEnd + 1;
    return 0;
}

}  // namespace

std::vector<TextSpan> fileRecordHeadsBetween(std::string_view bytes, std::size_t from,
                                             std::size_t to) {
    // Candidates are a "(" with an "n" or "N" six bytes on, found 16 bytes at a time.
    constexpr std::size_t kToN = 6;
    constexpr unsigned char kFirst[2] = {'(', '('};
    constexpr unsigned char kLast[2] = {'n', 'N'};
    std::vector<TextSpan> heads;
    if (to < from + kToN + 2) return heads;
    const char* const begin = bytes.data();
    const char* const end = begin + (to - kToN);
    std::size_t characterStart = from;  // a known character start at or before the candidate
    for (const char* at = findBytePair(begin + from, end, kFirst, kToN, kLast); at < end;
         at = findBytePair(at + 1, end, kFirst, kToN, kLast)) {
        const std::size_t p = std::size_t(at - begin);
        // The byte after any byte below 0x80 begins a character, so p does when the run of bytes
        // of 0x80 and above right before it has even length.
        std::size_t runStart = p;
        while (runStart > characterStart &&
               isGbkLeadByte(static_cast<unsigned char>(bytes[runStart - 1])))
            --runStart;
        if ((p - runStart) % 2 != 0) {
            characterStart = p + 1;  // p is the second byte of a character
            continue;
        }
        characterStart = p;
        const std::size_t length = fileHeadLengthAt(bytes.substr(p, to - p));
        if (length == 0) continue;
        heads.push_back({p, length});
        characterStart = p + length;
        at = begin + p + length - 1;
        if (at + 1 >= end) break;
    }
    return heads;
}

}  // namespace qm318
