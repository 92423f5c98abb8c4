#pragma once
// The weapon rows of a data file cut piece by piece as the file is read, for a command that
// handles each row once and keeps none: the rows and cells are those of the table that
// loadWeaponTableFile builds, but only a few pieces of the file are held at a time, and two
// workers cut stretches of it at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "loader/weapon_table_loader.h"
#include "model/weapon_table.h"

namespace qm318 {

// The whole rows of one piece of the file.
struct RowPiece {
    std::size_t worker = 0;  // 0 (the calling thread) or 1
    std::span<const CellViews> rows;
    bool startsTable = false;  // rows[0] is the table's first row: the text before the first record
    bool endsTable = false;    // rows.back() is the sentinel record's row
};

struct RowStreamHandlers {
    // Each piece's rows as soon as they are cut, from both workers at once; the views are valid
    // during the call only.
    std::function<void(const RowPiece&)> rows;
    // The rows the worker has handed over since its last such call are the next ones of the
    // table: called one at a time, in the table's order.
    std::function<void(std::size_t worker)> inOrder;
    // The bytes read so far and in all, from the calling thread.
    LoadProgress progress;
};

struct RowStreamOptions {
    std::uint64_t maxFileBytes = kMaxDataFileBytes;
    std::size_t pieceBytes = std::size_t(128) << 10;  // read at a time
    std::size_t stretchBytes = std::size_t(1) << 20;  // a worker's stretch of the file
    bool twoWorkers = true;
};

enum class RowStreamOutcome {
    Streamed,
    // Nothing was handed over: the file must be loaded whole instead, which then also tells any
    // error. So for a file that cannot be opened or read, is larger than maxFileBytes, or whose
    // conversion is one of the whole file (a UTF-16 file, or a binary one, which unix2dos leaves
    // as it is), or that holds a zero byte (the table text is cut at the first one).
    NotStreamed,
    // The file could not be read again, or changed, after some rows were handed over in order.
    Broken,
};

// Reads the file twice: once to tell whether it is binary, then to cut its rows.
RowStreamOutcome streamTableRows(const std::filesystem::path& path,
                                 const RowStreamHandlers& handlers,
                                 const RowStreamOptions& options = {});

}  // namespace qm318
