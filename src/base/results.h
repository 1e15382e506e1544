// The program's signed result codes: one type for each kind of result, so that a value of one
// kind cannot be returned, passed or compared where another is expected, and a result nobody
// looks at does not compile.
#pragma once
#include <cstdint>

// Reading and decoding a GIF file (ReadGif, DecodeGif, ShowGif, ShowEntry, LzwDecode).
enum class [[nodiscard]] GifResult : int16_t{
    Ok = 0,
    NotGif = 1,          // a file that is not a readable GIF
    Stop = -1,           // the row sink stopped the decode (a key check said stop), or no code-size byte
    BadCodeSize = -20,   // LZW minimum code size outside 2 to 9
};

// A key check during a decode (KeyCheckToScreen, KeyCheckToStore) and a command run from one
// (Delete): the decode goes on, or stops.
enum class [[nodiscard]] KeyResult : int16_t{GoOn = 0, Stop = -1};

// A row sink's answer to the decoder (StoreRow): the row is taken, or the decode stops; the
// decoder hands a stop back as its own GifResult::Stop.
enum class [[nodiscard]] RowResult : int16_t{Taken = 0, Stop = -1};

// A look-up by number or index (FindMode, RemoveEntry).
enum class [[nodiscard]] LookupResult : int16_t{Found = 0, NoEntry = -1};

// A key check's answer as the row sink gives it to the decoder.
constexpr RowResult RowAnswer(KeyResult key) { return key == KeyResult::GoOn ? RowResult::Taken : RowResult::Stop; }
// A row sink's answer as the decoder gives it back: a stop stays a stop.
constexpr GifResult DecodeAnswer(RowResult row) { return row == RowResult::Taken ? GifResult::Ok : GifResult::Stop; }

// Drops a result the caller has no use for, where a reader sees that it is dropped.
template <typename Result>
constexpr void Unused(Result) {}
