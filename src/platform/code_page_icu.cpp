/*
 * Converts between code-page bytes and UTF-16 through ICU converters. Each thread opens a
 * converter once per code page and resets it before every use. Decoding sizes its buffer at one
 * unit per byte and retries once with the length ICU reports. Encoding first asks ICU for the byte
 * count, then fills a buffer of exactly that size.
 */
#include "platform/code_page.h"

#include <unicode/ucnv.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace qm318 {
namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Any number other than the UTF-8 and UTF-16 ones becomes an ICU name of the form "windows-" plus
// the number, so 936 gives "windows-936".
std::string icuNameOf(int codePage) {
    switch (codePage) {
        case 65001: return "UTF-8";
        case 1200: return "UTF-16LE";
        case 1201: return "UTF-16BE";
        default: return "windows-" + std::to_string(codePage);
    }
}

// ICU converters keep state, so each thread keeps its own, one per code page; null when ICU
// knows no such code page.
UConverter* converterFor(int codePage) {
    thread_local std::unordered_map<int, ConverterPtr> converters;
    // A failed open leaves the entry null, so an unknown code page is remembered and later calls
    // return null without trying ICU again.
    auto [it, inserted] = converters.try_emplace(codePage);
    if (inserted) {
        UErrorCode status = U_ZERO_ERROR;
        it->second.reset(ucnv_open(icuNameOf(codePage).c_str(), &status));
        if (U_FAILURE(status)) it->second.reset();
    }
    // Resetting clears what an earlier conversion on this thread left behind, such as half a
    // sequence, so each call starts fresh.
    if (it->second) ucnv_reset(it->second.get());
    return it->second.get();
}

}  // namespace

std::optional<std::u16string> decodeCodePage(std::string_view bytes, int codePage) {
    UConverter* converter = converterFor(codePage);
    if (converter == nullptr) return std::nullopt;
    // Most code pages give at most one unit per byte; the few that can give more are converted
    // again with the length ICU asks for.
    std::u16string units(bytes.size() + 1, u'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()), int32_t(units.size()),
                          bytes.data(), int32_t(bytes.size()), &status);
        // On overflow ICU returns the full length it needs. The converter is reset because the
        // failed run left it mid-stream. A second overflow ends in the failure return.
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
            units.assign(std::size_t(length) + 1, u'\0');
            ucnv_reset(converter);
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        units.resize(std::size_t(length));
        return units;
    }
    return std::nullopt;
}

bool decodeGbkWithOffsets(std::string_view bytes, std::u16string& units,
                          std::vector<std::int32_t>& offsets) {
    UConverter* converter = converterFor(936);
    if (converter == nullptr) return false;
    units.resize(bytes.size());  // GBK gives at most one unit per byte
    offsets.resize(bytes.size());
    UChar* target = reinterpret_cast<UChar*>(units.data());
    UChar* const targetStart = target;
    const char* source = bytes.data();
    UErrorCode status = U_ZERO_ERROR;
    // Passing true marks the end of input, so a trailing partial sequence is settled in this call.
    // For each unit written, offsets receives the byte offset of its sequence.
    ucnv_toUnicode(converter, &target, target + units.size(), &source, bytes.data() + bytes.size(),
                   offsets.data(), true, &status);
    if (U_FAILURE(status)) return false;
    const std::size_t count = std::size_t(target - targetStart);
    units.resize(count);
    offsets.resize(count);
    return true;
}

std::optional<std::string> encodeCodePage(std::u16string_view units, int codePage) {
    UConverter* converter = converterFor(codePage);
    if (converter == nullptr) return std::nullopt;
    const UChar* source = reinterpret_cast<const UChar*>(units.data());
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_fromUChars(converter, nullptr, 0, source, int32_t(units.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::string bytes(std::size_t(length), '\0');
    status = U_ZERO_ERROR;
    ucnv_fromUChars(converter, bytes.data(), length, source, int32_t(units.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return std::nullopt;
    return bytes;
}

}  // namespace qm318
