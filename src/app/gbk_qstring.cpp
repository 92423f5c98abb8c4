/*
 * Converts between GBK text and QString through UTF-16, and paths to QString through their UTF-8
 * form.
 */
#include "app/gbk_qstring.h"

#include "text/encoding.h"

namespace qm318 {

QString fromGbk(std::string_view gbk) {
    return QString::fromStdU16String(toUtf16(gbk));
}

std::string toGbk(const QString& text) {
    return utf16ToMultiByte(text.toStdU16String(), kCodePageGbk, true);
}

QString fromPath(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    // The char8_t data is read as char for fromUtf8, and the size is passed explicitly.
    return QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
}

}  // namespace qm318
