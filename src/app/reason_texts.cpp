/*
 * Turns the core's error codes and problem records into Chinese sentences for the window.
 */
#include "app/reason_texts.h"

// pcre2.h must have a code unit width defined before it is included; only its error-code constants
// are used here.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace qm318 {
namespace {

// Each listed compile error gets its own sentence. Any other code falls to the general sentence,
// which carries the number.
QString patternReason(int code) {
    switch (code) {
        case PCRE2_ERROR_END_BACKSLASH: return QStringLiteral("表达式以 \\ 结尾");
        case PCRE2_ERROR_UNKNOWN_ESCAPE: return QStringLiteral("\\ 后面是无法识别的字符");
        case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER: return QStringLiteral("{} 量词里的数字顺序颠倒");
        case PCRE2_ERROR_QUANTIFIER_TOO_BIG: return QStringLiteral("{} 量词里的数字太大");
        case PCRE2_ERROR_MISSING_SQUARE_BRACKET: return QStringLiteral("字符集缺少结尾的 ]");
        case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS: return QStringLiteral("字符集里有无效的转义");
        case PCRE2_ERROR_CLASS_RANGE_ORDER: return QStringLiteral("字符集里的范围顺序颠倒");
        case PCRE2_ERROR_QUANTIFIER_INVALID:
            return QStringLiteral("量词（* + ? {}）前面没有可以重复的内容");
        case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY: return QStringLiteral("(? 后面的字符无效");
        case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS: return QStringLiteral("缺少右括号 )");
        case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE: return QStringLiteral("引用了不存在的分组");
        case PCRE2_ERROR_MISSING_COMMENT_CLOSING: return QStringLiteral("注释缺少结尾的 )");
        case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP: return QStringLiteral("括号嵌套太深");
        case PCRE2_ERROR_PATTERN_TOO_LARGE: return QStringLiteral("表达式太大");
        case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS: return QStringLiteral("多余的右括号 )");
        case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
            return QStringLiteral("后顾断言（?<= 或 ?<!）的长度不固定");
        case PCRE2_ERROR_UNKNOWN_POSIX_CLASS: return QStringLiteral("未知的 POSIX 字符类");
        case PCRE2_ERROR_CODE_POINT_TOO_BIG: return QStringLiteral("字符编码太大");
        case PCRE2_ERROR_MISSING_NAME_TERMINATOR: return QStringLiteral("分组名缺少结尾");
        case PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME: return QStringLiteral("分组名重复");
        case PCRE2_ERROR_INVALID_SUBPATTERN_NAME: return QStringLiteral("分组名无效");
        case PCRE2_ERROR_CLASS_INVALID_RANGE: return QStringLiteral("字符集里的范围无效");
        default: return QStringLiteral("表达式写法有误（错误 %1）").arg(code);
    }
}

// Formats a size as "W × H", for example 128 and 64 give "128 × 64".
QString size(std::int64_t width, std::int64_t height) {
    return QStringLiteral("%1 × %2").arg(width).arg(height);
}

}  // namespace

// A position of 0 is worded as the end of the pattern. Any other position is given as a character
// number, so position 5 gives "（在第 5 个字符处）".
QString patternErrorText(const PatternCompileError& error) {
    const QString where = error.position == 0
                              ? QStringLiteral("（在表达式末尾）")
                              : QStringLiteral("（在第 %1 个字符处）").arg(error.position);
    return patternReason(error.code) + where;
}

QString dtxFormatText(std::uint8_t pixelFormat) {
    // The raw byte is cast to DtxFormat. A value named by no case leaves the switch and gets the
    // final "未知格式".
    switch (DtxFormat(pixelFormat)) {
        case DtxFormat::Palette8: return QStringLiteral("8 位调色板");
        case DtxFormat::Bits8: return QStringLiteral("8 位");
        case DtxFormat::Bits16: return QStringLiteral("16 位");
        case DtxFormat::Bgra32: return QStringLiteral("32 位 BGRA");
        case DtxFormat::Dxt1: return QStringLiteral("DXT1");
        case DtxFormat::Dxt3: return QStringLiteral("DXT3");
        case DtxFormat::Dxt5: return QStringLiteral("DXT5");
        case DtxFormat::Palette32: return QStringLiteral("32 位调色板");
    }
    return QStringLiteral("未知格式");
}

// p.n carries the numbers each kind puts into its sentence, by position. TooManyMipmaps, for
// example, uses n[0] as the count in the header, n[1] × n[2] as the size, and n[3] as the most
// mipmaps that size allows. Kind::None gives an empty string.
QString dtxProblemText(const DtxProblem& p) {
    using Kind = DtxProblem::Kind;
    switch (p.kind) {
        case Kind::None: return {};
        case Kind::ShorterThanHeader:
            return QStringLiteral("不是 DTX 贴图：只有 %1 字节，比 164 字节的文件头还短")
                .arg(p.n[0]);
        case Kind::NotVersion5:
            return QStringLiteral("不是版本 -5 的 DTX 贴图（文件头写的是版本 %1）").arg(p.n[0]);
        case Kind::NoPixels: return QStringLiteral("贴图没有像素（%1）").arg(size(p.n[0], p.n[1]));
        case Kind::NoMipmaps: return QStringLiteral("贴图没有 mipmap");
        case Kind::TooManyMipmaps:
            return QStringLiteral("文件头写了 %1 个 mipmap，%2 的贴图最多只有 %3 个")
                .arg(p.n[0])
                .arg(size(p.n[1], p.n[2]))
                .arg(p.n[3]);
        case Kind::UnsupportedFormat:
            // The format byte is shown twice, as its number and as its name from dtxFormatText.
            return QStringLiteral("不支持像素格式 %1（%2）：只支持 32 位 BGRA、DXT1、DXT3 和 DXT5")
                .arg(p.n[0])
                .arg(dtxFormatText(std::uint8_t(p.n[0])));
        case Kind::NoSuchMipmap:
            return QStringLiteral("没有 mipmap %1：贴图只有 %2 个").arg(p.n[0]).arg(p.n[1]);
        case Kind::MipmapTooLarge:
            return QStringLiteral("%1 的 mipmap 超过本工具能解码的大小（8192 × 8192 像素）")
                .arg(size(p.n[0], p.n[1]));
        case Kind::EndsEarly:
            return QStringLiteral("文件在 mipmap %1 结束之前就结束了（需要 %2 字节，只有 %3 字节）")
                .arg(p.n[0])
                .arg(p.n[1])
                .arg(p.n[2]);
        case Kind::PackedUnreadable:
            return QStringLiteral("贴图是 LZMA 压缩的，但无法解压（数据不完整或已损坏）");
        case Kind::FileTooLarge: return QStringLiteral("文件大于 256 MB，不会是贴图");
        case Kind::NoSuchFile: return QStringLiteral("文件不存在");
        case Kind::NotRegularFile: return QStringLiteral("不是普通文件");
        case Kind::CannotRead:
            // The core's detail text is read with fromStdString, which decodes it as UTF-8.
            return QStringLiteral("无法读取：") + QString::fromStdString(p.detail);
    }
    return {};
}

// Level 0 adds nothing. A higher level appends the shown mipmap's size. For example, a 256 × 128
// texture shown at level 1 as 128 × 64 gives "256 × 128  <format>（显示 mipmap 1：128 × 64）".
QString dtxDescription(const DtxHeader& header, unsigned level, int shownWidth, int shownHeight) {
    QString text = size(header.width, header.height) + QStringLiteral("  ") +
                   dtxFormatText(header.pixelFormat);
    if (level > 0) {
        text +=
            QStringLiteral("（显示 mipmap %1：%2）").arg(level).arg(size(shownWidth, shownHeight));
    }
    return text;
}

}  // namespace qm318
