#pragma once
// The rows of a plain text: one that is the table text already but for the sentinel record at its
// end. It holds no zero byte, unix2dos leaves it as it is, and its record heads are all
// "(Weapon\r\n", as in a file whose line breaks are all CR LF. Its heads are found and its rows
// cut in one pass, a piece at a time while the piece is still in the cache, each half of the text
// on a thread of its own; that saves the passes that check for zero bytes, for line breaks to
// convert and for heads with a blank, and then split the text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "loader/weapon_table_loader.h"
#include "model/weapon_table.h"
#include "platform/regular_file.h"
#include "platform/text_buffer.h"

namespace qm318 {

// The rows of a text that holds the whole file already, such as a mapped file: the sentinel
// record is appended and the table made of it. Nothing, and the text as it was, when the text
// is not plain. Throws std::bad_alloc when the rows would not fit in the memory limits allow.
std::optional<WeaponTablePtr> buildRowsOfPlainText(TextBuffer& text, const LoadProgress& progress,
                                                   const LoadLimits& limits);

// The same while the file is read into fresh memory of the program's own: each half of the file
// is read on a thread of its own, in large reads straight into the text, and the rows of each
// piece are cut as soon as it is read. The bytes read so far go to onRead and to progress (as
// their done and total) after each piece of one of the halves.
struct PlainRead {
    enum class Outcome {
        Table,     // table is the file's
        NotPlain,  // bytes holds the file as read, for the general load to convert and cut
        NotRead,   // a read failed, or the file's size changed while it was read
    };
    Outcome outcome = Outcome::NotRead;
    WeaponTablePtr table;
    TextBuffer bytes;
};
// size is the open file's size. Throws std::bad_alloc when memory runs out.
PlainRead readPlainRows(const RegularFile& file, std::size_t size,
                        const std::function<void(std::uint64_t)>& onRead,
                        const LoadProgress& progress, const LoadLimits& limits);

}  // namespace qm318
