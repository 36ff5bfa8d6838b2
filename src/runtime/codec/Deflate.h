#pragma once
// A zlib stream writer made for picture rows, far quicker than a general
// compressor: it looks for repeats of the previous pixel and of the same
// place one row up, which is where flat art repeats itself, and only where
// neither is there, at the last place the next bytes were seen. Each block
// gets Huffman codes of its own, so what is not a repeat still shrinks.
//
//   std::vector<uint8_t> out;
//   rt::codec::deflateRows(rowBytes, height, 3, fillRow, &picture, out);  // RGB rows with their filter byte
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::codec {

// Writes row `row` (rowBytes bytes) of the data to be compressed into `out`.
using RowSource = void (*)(const void* context, size_t row, uint8_t* out);

// Appends to `out` a complete zlib stream (header, deflate blocks, Adler-32)
// holding `rows` rows of `rowBytes` bytes, asked of `source` a few at a time
// (in order), so that the rows never need to be all in memory at once. The
// repeats looked for first are the previous pixel (`pixelBytes` back; 0 for
// none) and the same place a row up (unless a row is past the 32 KiB window).
void deflateRows(size_t rowBytes, size_t rows, size_t pixelBytes, RowSource source, const void* context,
                 std::vector<uint8_t>& out);

// The same for bytes already in memory; `rowBytes` 0 looks for no repeat a
// row up.
void deflateBytes(const uint8_t* data, size_t size, size_t pixelBytes, size_t rowBytes, std::vector<uint8_t>& out);

}  // namespace rt::codec
