// Test helper: a GIF file read with giflib (an independent decoder) into plain values, and the pixel
// error of a decoded frame against the RGBA pixels it was made from.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gif_reader {

// Plain copies of what giflib holds, so a frame outlives the closed file. When filled by read,
// indices has one byte per pixel, row after row, and palette three bytes per entry, so index k
// starts at byte k * 3. The error functions need such a frame: with empty indices they compare
// nothing and return 0.
struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    int delay = -1;                     // hundredths of a second; -1 without a control extension
    std::optional<int> transparent;
    int palette_size = 0;
    std::vector<std::uint8_t> palette;  // RGB
    std::vector<std::uint8_t> indices;
};

// ok turns true only once read has copied every frame or scan has met the terminator record. When
// scan stops early, the frames gathered so far stay in the list.
struct Gif {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    // Empty when no such block was found, which is different from a stored count of 0.
    std::optional<int> loop;  // the NETSCAPE2.0 loop count
    std::vector<Frame> frames;
};

// The identifier and its data are neighbouring entries of the array, so each entry is tested
// together with the one after it and the last is never taken as an identifier. Without a match
// out.loop keeps its value; a later match replaces an earlier one.
inline void find_loop(Gif& out, const ExtensionBlock* blocks, int count) {
    for (int i = 0; i + 1 < count; ++i) {
        const ExtensionBlock& b = blocks[i];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::string(reinterpret_cast<const char*>(b.Bytes), 11) == "NETSCAPE2.0") {
            const ExtensionBlock& d = blocks[i + 1];
            // The count is stored low byte first after the sub-block id 1: bytes 1, 0x2C, 0x01
            // give 44 + 256 = 300.
            if (d.ByteCount >= 3 && d.Bytes[0] == 1) out.loop = d.Bytes[1] | (d.Bytes[2] << 8);
        }
    }
}

inline Gif read(const std::filesystem::path& path) {
    Gif out;
    int err = 0;
    GifFileType* f = DGifOpenFileName(path.c_str(), &err);
    if (!f) {
        out.error = std::string("open: ") + GifErrorString(err);
        return out;
    }
    if (DGifSlurp(f) != GIF_OK) {
        // The error code lives in f, so it is read before the close frees it.
        out.error = std::string("slurp: ") + GifErrorString(f->Error);
        DGifCloseFile(f, &err);
        return out;
    }
    out.width = f->SWidth;
    out.height = f->SHeight;
    find_loop(out, f->ExtensionBlocks, f->ExtensionBlockCount);
    for (int i = 0; i < f->ImageCount; ++i) {
        const SavedImage& s = f->SavedImages[i];
        // giflib attaches the extensions that precede an image to that image and leaves only
        // trailing ones on the file, so both places are searched.
        find_loop(out, s.ExtensionBlocks, s.ExtensionBlockCount);
        Frame fr;
        fr.left = s.ImageDesc.Left;
        fr.top = s.ImageDesc.Top;
        fr.width = s.ImageDesc.Width;
        fr.height = s.ImageDesc.Height;
        GraphicsControlBlock gcb;
        // Fails when the image has no control extension, and the defaults of Frame then stay.
        if (DGifSavedExtensionToGCB(f, i, &gcb) == GIF_OK) {
            fr.delay = gcb.DelayTime;
            if (gcb.TransparentColor != NO_TRANSPARENT_COLOR) fr.transparent = gcb.TransparentColor;
        }
        // A frame's own colour table takes precedence over the screen's.
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : f->SColorMap;
        if (map) {
            fr.palette_size = map->ColorCount;
            for (int c = 0; c < map->ColorCount; ++c)
                fr.palette.insert(fr.palette.end(), {map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
        // The cast makes the product a std::size_t, not an int. The copy has to happen before the
        // close, which frees the raster.
        fr.indices.assign(s.RasterBits, s.RasterBits + static_cast<std::size_t>(fr.width) * fr.height);
        out.frames.push_back(std::move(fr));
    }
    DGifCloseFile(f, &err);
    out.ok = true;
    return out;
}

// The blocks of a GIF file read with giflib without decoding the images: the screen, the loop, and per
// frame its place, size, delay, transparency and palette size (indices and palette left empty). Fast
// enough for files of hundreds of frames.
inline Gif scan(const std::filesystem::path& path) {
    Gif out;
    int err = 0;
    GifFileType* f = DGifOpenFileName(path.c_str(), &err);
    if (!f) {
        out.error = std::string("open: ") + GifErrorString(err);
        return out;
    }
    out.width = f->SWidth;
    out.height = f->SHeight;
    // A control extension comes before the image it describes, so its values wait here until the
    // next image takes them and resets them.
    int delay = -1;
    std::optional<int> transparent;
    bool netscape = false;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(f, &type) == GIF_ERROR) {
            out.error = std::string("record: ") + GifErrorString(f->Error);
            break;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            out.ok = true;
            break;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(f, &code, &ext) == GIF_ERROR) break;
            bool first = true;
            while (ext) {
                // Here ext[0] is the length of the sub-block and the data starts at ext[1], one
                // byte further on than in the blocks find_loop sees.
                if (code == GRAPHICS_EXT_FUNC_CODE && first && ext[0] >= 4) {
                    delay = ext[2] | (ext[3] << 8);
                    if (ext[1] & 1) transparent = ext[4];
                    else transparent.reset();
                }
                // The first sub-block decides whether this is the loop extension; those after it
                // are read as its data. The length test comes first, so 11 bytes are compared only
                // when the block has them.
                if (code == APPLICATION_EXT_FUNC_CODE && first)
                    netscape = ext[0] == 11 && std::string(reinterpret_cast<const char*>(ext + 1), 11) == "NETSCAPE2.0";
                else if (code == APPLICATION_EXT_FUNC_CODE && netscape && ext[0] >= 3 && ext[1] == 1)
                    out.loop = ext[2] | (ext[3] << 8);
                first = false;
                if (DGifGetExtensionNext(f, &ext) == GIF_ERROR) break;
            }
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(f) == GIF_ERROR) break;
            Frame fr;
            fr.left = f->Image.Left;
            fr.top = f->Image.Top;
            fr.width = f->Image.Width;
            fr.height = f->Image.Height;
            fr.delay = delay;
            fr.transparent = transparent;
            // Only the frame's own table counts here: a frame that relies on the screen's table
            // gets 0, where read gives that table's size.
            fr.palette_size = f->Image.ColorMap ? f->Image.ColorMap->ColorCount : 0;
            delay = -1;
            transparent.reset();
            int code_size = 0;
            GifByteType* block = nullptr;
            // The compressed data is stepped over block by block, undecoded, to bring the file to
            // its next record; block becomes null after the last one.
            if (DGifGetCode(f, &code_size, &block) == GIF_ERROR) break;
            while (block)
                if (DGifGetCodeNext(f, &block) == GIF_ERROR) break;
            out.frames.push_back(std::move(fr));
        }
    }
    DGifCloseFile(f, &err);
    return out;
}

// The colour of pixel p of a frame, RGB.
inline const std::uint8_t* colour(const Frame& f, std::size_t p) {
    static const std::uint8_t none[3] = {0, 0, 0};
    const std::size_t k = f.indices[p];
    // An index past the palette gives black. With 4 entries (12 bytes), index 3 ends at byte 11
    // and is found, while index 4 would need byte 14. The pointer otherwise leads into the frame's
    // palette, so it lasts no longer than that does.
    return k * 3 + 2 < f.palette.size() ? &f.palette[k * 3] : none;
}

// The largest difference of one channel between the frame and the visible RGBA pixels it was made from.
inline int max_error(const Frame& f, const std::vector<std::uint8_t>& rgba) {
    int worst = 0;
    // Stops at the shorter of the two inputs, so a size mismatch is not reported.
    for (std::size_t p = 0; p < f.indices.size() && p * 4 + 3 < rgba.size(); ++p) {
        // Only fully clear pixels are left out; partly transparent ones count like opaque ones.
        if (rgba[p * 4 + 3] == 0) continue;
        const std::uint8_t* c = colour(f, p);
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(c[k]) - int(rgba[p * 4 + k])));
    }
    return worst;
}

// The mean difference per channel over the visible pixels.
inline double mean_error(const Frame& f, const std::vector<std::uint8_t>& rgba) {
    double total = 0;
    std::size_t n = 0;
    for (std::size_t p = 0; p < f.indices.size() && p * 4 + 3 < rgba.size(); ++p) {
        if (rgba[p * 4 + 3] == 0) continue;
        const std::uint8_t* c = colour(f, p);
        for (int k = 0; k < 3; ++k) total += std::abs(int(c[k]) - int(rgba[p * 4 + k]));
        // Counts channels, not pixels: a single pixel that is off by 3, 0 and 6 gives 9 / 3 = 3.0.
        n += 3;
    }
    // With no visible pixel the mean is 0 rather than a division by zero.
    return n == 0 ? 0.0 : total / static_cast<double>(n);
}

}  // namespace gif_reader
