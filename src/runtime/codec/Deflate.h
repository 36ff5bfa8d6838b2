#pragma once
// A zlib stream writer made for picture rows, far quicker than a general
// compressor: the only repeats it looks for are the previous pixel and the
// same place one row up, which is where flat art repeats itself. Each block
// gets Huffman codes of its own, so what is not a repeat still shrinks.
//
//   std::vector<uint8_t> out;
//   rt::codec::deflateRows(rows, size, 3, rowBytes + 1, out);  // RGB rows with their filter byte
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::codec {

// Appends to `out` a complete zlib stream (header, deflate blocks, Adler-32)
// holding `size` bytes of `data`. `pixelBytes` and `rowBytes` are the
// distances back to the previous pixel and to the pixel above (0 leaves that
// kind of repeat unused; distances past the 32 KiB window are left unused).
void deflateRows(const uint8_t* data, size_t size, size_t pixelBytes, size_t rowBytes, std::vector<uint8_t>& out);

}  // namespace rt::codec
