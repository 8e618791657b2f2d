/*
 * Encodes RGBA rows as a PNG while holding only a strip of pixels, the previous row and one output
 * buffer. `writePng` wraps a whole image as a row source for `writePngRows`, which opens a
 * temporary file and has `writeRows` fill it. There each row is filtered against the one above,
 * deflated, and sent out in IDAT chunks as the buffer drains. Rows must come top first, because
 * both the filters and the single zlib stream carry state from row to row.
 */
#include "engine/platform/sdlScreenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <zlib.h>

namespace engine {

namespace {

// Rows asked for at a time: a strip of a 1280-pixel frame is 160 KB.
constexpr int kStripRows = 32;
// Compressed bytes per IDAT chunk.
constexpr std::size_t kChunkBytes = 64 * 1024;

// PNG integers are big-endian: a width of 1280 (0x500) becomes the bytes 00 00 05 00.
void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// The length field counts the data alone, while the checksum covers the type and the data but not
// the length.
bool writeChunk(std::FILE* out, const char type[4], const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[8];
    put32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // Given a null buffer, crc32 returns its starting value, which would drop the type from the
    // checksum of the empty IEND chunk.
    if (size) crc = crc32(crc, data, static_cast<uInt>(size));
    std::uint8_t tail[4];
    put32(tail, static_cast<std::uint32_t>(crc));
    return std::fwrite(head, 1, 8, out) == 8 && (!size || std::fwrite(data, 1, size, out) == size) &&
           std::fwrite(tail, 1, 4, out) == 4;
}

// Picks the neighbour (left, above, above-left) closest to a + b - c. For 50, 60, 50 the estimate
// is 60, so b wins. Ties go to a, then b; a decoder repeats this choice, so the order must stay.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row filtered by each of PNG's five filters; the one whose bytes, read as signed,
// sum smallest is kept (the usual rule of thumb: it compresses best).
void filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::vector<std::uint8_t>& trial,
               std::vector<std::uint8_t>& best) {
    long bestCost = -1;
    for (int filter = 0; filter < 5; ++filter) {
        trial[0] = static_cast<std::uint8_t>(filter);
        long cost = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Neighbours are four bytes back, the same channel of the previous pixel. Those
            // outside the image count as 0.
            const int a = i >= 4 ? row[i - 4] : 0, b = above ? above[i] : 0, c = i >= 4 && above ? above[i - 4] : 0;
            int predicted = 0;
            switch (filter) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: break;
            }
            // The difference wraps modulo 256 and a decoder's addition wraps back: 3 - 5 is stored
            // as 254, which costs 2 as the signed value -2.
            const auto v = static_cast<std::uint8_t>(row[i] - predicted);
            trial[i + 1] = v;
            cost += v < 128 ? v : 256 - v;
        }
        if (bestCost < 0 || cost < bestCost) {
            bestCost = cost;
            // Swapping avoids a copy; the next pass overwrites all of `trial`, so both vectors
            // must hold n + 1 bytes. On equal cost the lower filter number stays.
            best.swap(trial);
        }
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool writeRows(std::FILE* out, int width, int height, const PngRows& rows) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t header[13] = {};
    put32(header, static_cast<std::uint32_t>(width));
    put32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    if (std::fwrite(kSignature, 1, 8, out) != 8 || !writeChunk(out, "IHDR", header, sizeof header)) return false;

    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    // Frees zlib's state on each return below, and also if the row callback throws.
    std::unique_ptr<z_stream, int (*)(z_stream*)> zGuard(&z, deflateEnd);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    const int strip = std::min(height, kStripRows);
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(strip)), above(rowBytes);
    std::vector<std::uint8_t> trial(rowBytes + 1), best(rowBytes + 1), compressed(kChunkBytes);
    // Calls deflate until it leaves room in the output buffer, the sign that it has nothing more
    // to give for now. If the output ended exactly at the buffer's end, one more call makes no
    // bytes and reports Z_BUF_ERROR, which is harmless, so only Z_STREAM_ERROR fails. zlib may
    // hold input back, so many rows produce no chunk.
    auto drain = [&](int flush) {
        do {
            z.next_out = compressed.data();
            z.avail_out = static_cast<uInt>(compressed.size());
            if (deflate(&z, flush) == Z_STREAM_ERROR) return false;
            const std::size_t made = compressed.size() - z.avail_out;
            if (made && !writeChunk(out, "IDAT", compressed.data(), made)) return false;
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
        return true;
    };
    for (int first = 0; first < height; first += strip) {
        const int count = std::min(strip, height - first);
        if (!rows(first, count, pixels.data())) return false;
        for (int r = 0; r < count; ++r) {
            const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(r) * rowBytes;
            filterRow(row, first + r > 0 ? above.data() : nullptr, rowBytes, trial, best);
            // Keeps the unfiltered row, since filters predict from original pixels. The copy also
            // outlives the strip: row 32 needs row 31 after `pixels` has been refilled.
            std::memcpy(above.data(), row, rowBytes);
            z.next_in = best.data();
            z.avail_in = static_cast<uInt>(rowBytes + 1);
            if (!drain(Z_NO_FLUSH)) return false;
        }
    }
    if (!drain(Z_FINISH)) return false;
    return writeChunk(out, "IEND", nullptr, 0);
}

}  // namespace

bool writePngRows(const std::filesystem::path& file, int width, int height, const PngRows& rows, std::string& why) {
    // A row's bytes must fit zlib's 32-bit counts, and PNG's sizes are 31-bit.
    if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24) || !rows) {
        why = "no pixels to write";
        return false;
    }
    std::error_code ec;
    // A failure here is not checked, as opening the temporary file then fails and is reported.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::filesystem::path temp = file;
    temp += ".tmp";
    bool written = false;
    {
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(temp.string().c_str(), "wb"));
        written = out && writeRows(out.get(), width, height, rows) && std::fflush(out.get()) == 0;
        // Closing can report a late write error, so its result counts. `release` keeps the guard
        // from closing the file twice.
        if (out && std::fclose(out.release()) != 0) written = false;
    }
    if (!written) {
        std::filesystem::remove(temp, ec);
        why = "cannot write " + file.string();
        return false;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built before the removal, which overwrites `ec`.
        why = "cannot write " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba, std::string& why) {
    // The buffer must match the size exactly, 16 bytes for a 2x2 image, because the copy below has
    // no bounds check.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        why = "no pixels to write";
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    return writePngRows(
        file, width, height,
        [&](int first, int count, std::uint8_t* out) {
            std::memcpy(out, rgba.data() + static_cast<std::size_t>(first) * rowBytes, static_cast<std::size_t>(count) * rowBytes);
            return true;
        },
        why);
}

// Uses the process's time zone; times within the same second give the same name.
std::string screenshotFileName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "screenshot-%Y%m%d-%H%M%S.png", &local);
    return buffer;
}

}  // namespace engine
