// The ZIP writer: its fixed layout read back field by field, and archives of fixture folders for the
// outside readers (tests/app/pack/zip_readers.py runs unzip and Python's zipfile on them).
#include "app/pack/zip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/pack/walk.hpp"
#include "tests/support/files.hpp"

namespace fs = std::filesystem;
using namespace editor::pack;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Reads a little-endian number of up to four bytes, starting with the highest byte: 50 4B 05 06
// gives 0x06054B50. The access through at() throws on an archive that is too short instead of
// reading past its end.
std::uint32_t le(const Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// One entry as the central directory and its local header tell it.
struct Entry {
    std::string name;
    // One size is enough because the data is stored uncompressed; read_zip checks that both size
    // fields in both headers agree with it.
    std::uint32_t crc = 0, size = 0, offset = 0;
    Bytes data;
};

// Reads an archive of this writer's fixed form, checking every fixed field on the way.
std::vector<Entry> read_zip(const Bytes& zip) {
    std::vector<Entry> out;
    // The end record is 22 bytes long when it carries no comment, so it is found by counting back
    // from the end. The check of its comment length below confirms that this was the right place.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(le(zip, end, 4), 0x06054B50u);
    EXPECT_EQ(le(zip, end + 4, 2), 0u);
    EXPECT_EQ(le(zip, end + 6, 2), 0u);
    const std::uint32_t count = le(zip, end + 8, 2);
    // The format holds the number of entries twice, for this disk and for the whole archive; with
    // a single disk the two must agree.
    EXPECT_EQ(le(zip, end + 10, 2), count);
    const std::uint32_t dir_size = le(zip, end + 12, 4), dir_at = le(zip, end + 16, 4);
    EXPECT_EQ(le(zip, end + 20, 2), 0u);
    // The central directory must touch the end record, with no bytes between them.
    EXPECT_EQ(std::size_t{dir_at} + dir_size, end);
    // Two cursors run through the archive together: this one over the central directory, and
    // local_end over the local headers and their data at the front.
    std::size_t at = dir_at;
    std::size_t local_end = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        Entry e;
        EXPECT_EQ(le(zip, at, 4), 0x02014B50u);
        EXPECT_EQ(le(zip, at + 4, 2), 20u);
        EXPECT_EQ(le(zip, at + 6, 2), 20u);
        // These are the flags, the method, the time and date, the lengths of extra field and
        // comment, the disk number and the internal attributes. Method 0 means stored. With a zero
        // time and date the archive does not depend on when it was written.
        for (std::size_t z : {8, 10, 12, 14, 30, 32, 34, 36}) EXPECT_EQ(le(zip, at + z, 2), 0u) << "central field " << z;
        EXPECT_EQ(le(zip, at + 38, 4), 0u);
        e.crc = le(zip, at + 16, 4);
        e.size = le(zip, at + 20, 4);
        // Compressed and plain size are equal for stored data.
        EXPECT_EQ(le(zip, at + 24, 4), e.size);
        const std::uint32_t name = le(zip, at + 28, 2);
        e.offset = le(zip, at + 42, 4);
        e.name.assign(zip.begin() + static_cast<std::ptrdiff_t>(at + 46), zip.begin() + static_cast<std::ptrdiff_t>(at + 46 + name));
        // A central header takes 46 bytes plus its name. Stepping by just that is right because
        // the extra field and comment lengths were checked to be zero above.
        at += 46 + name;

        const std::size_t h = e.offset;
        // The first header must start at 0 and each later one right where the data before it
        // ended, so gaps and overlaps both show up here.
        EXPECT_EQ(h, local_end) << "local parts follow one another in order";
        EXPECT_EQ(le(zip, h, 4), 0x04034B50u);
        EXPECT_EQ(le(zip, h + 4, 2), 20u);
        // Flags, method, time, date and the length of the extra field, as in the central header
        // but at the local header's own offsets.
        for (std::size_t z : {6, 8, 10, 12, 28}) EXPECT_EQ(le(zip, h + z, 2), 0u) << "local field " << z;
        EXPECT_EQ(le(zip, h + 14, 4), e.crc);
        EXPECT_EQ(le(zip, h + 18, 4), e.size);
        EXPECT_EQ(le(zip, h + 22, 4), e.size);
        EXPECT_EQ(le(zip, h + 26, 2), name);
        EXPECT_EQ(std::string(zip.begin() + static_cast<std::ptrdiff_t>(h + 30),
                              zip.begin() + static_cast<std::ptrdiff_t>(h + 30 + name)), e.name);
        // The data follows the 30 fixed bytes and the name directly, as the extra field is empty.
        const std::size_t data = h + 30 + name;
        e.data.assign(zip.begin() + static_cast<std::ptrdiff_t>(data), zip.begin() + static_cast<std::ptrdiff_t>(data + e.size));
        local_end = data + e.size;
        out.push_back(std::move(e));
    }
    // Both cursors have to arrive: the last data ends where the directory begins, and the
    // directory ends at the end record.
    EXPECT_EQ(local_end, dir_at);
    EXPECT_EQ(at, end);
    return out;
}

TEST(Crc32, IsTheChecksumOfZip) {
    EXPECT_EQ(crc32({}), 0u);
    // The nine digits are the customary check input for a CRC, and this is the known result for
    // the CRC-32 that ZIP uses.
    EXPECT_EQ(crc32(bytes_of("123456789")), 0xCBF43926u);
    EXPECT_EQ(crc32(bytes_of("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

TEST(ZipPackage, APackageWithoutFilesIsTheEndRecordAlone) {
    const auto zip = zip_package(Package{"p", "P", 1, {}, {}, {}});
    ASSERT_TRUE(zip) << zip.error();
    // Four bytes of signature and 18 zeros: no entries, and a directory of size 0 at offset 0.
    EXPECT_EQ(*zip, (Bytes{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ZipPackage, OneFileTakes118BytesMoreThanItsData) {
    const std::string text = "(\r\n    format: 1,\r\n)";
    Package p{"p", "P", 1, {}, {PackFile{"mod.nota", bytes_of(text)}}, {}};
    const auto zip = zip_package(p);
    ASSERT_TRUE(zip) << zip.error();
    // The name "p/mod.nota" has 10 bytes and is written twice: 30 + 10 for the local header, 46 +
    // 10 for the central one and 22 for the end record make 118. The text has 20 bytes, so the
    // archive has 138.
    ASSERT_EQ(zip->size(), 118 + text.size());
    // Six bytes before the end lies the offset of the directory. It comes after the local header
    // with its name, 40 bytes, and the data, so at 60 here.
    EXPECT_EQ(le(*zip, zip->size() - 6, 4), 40 + text.size());
    const auto entries = read_zip(*zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "p/mod.nota");
    EXPECT_EQ(entries[0].data, bytes_of(text));
    EXPECT_EQ(entries[0].crc, crc32(bytes_of(text)));
}

TEST(ZipPackage, KeepsThePackageOrderAndPointsAtEveryHeader) {
    Package p{"x", "X", 1, {}, {}, {}};
    // The empty file in the middle matters for the offsets: the header of "mod.nota" must follow
    // directly on the name of "icon.png".
    p.files = {PackFile{"enemies/a.nota", bytes_of("(id: \"a\")")}, PackFile{"icon.png", {}},
               PackFile{"mod.nota", bytes_of("m")}};
    const auto zip = zip_package(p);
    ASSERT_TRUE(zip) << zip.error();
    const auto entries = read_zip(*zip);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "x/enemies/a.nota");
    EXPECT_EQ(entries[1].name, "x/icon.png");
    EXPECT_EQ(entries[2].name, "x/mod.nota");
    EXPECT_EQ(entries[1].crc, 0u);
    EXPECT_EQ(entries[1].size, 0u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(entries[i].data, p.files[i].bytes);
}

TEST(ZipPackage, NamesUpTo65535BytesAreWritten) {
    // The package id and its slash, "p/", take two of the 65535 bytes that a two-byte length can
    // express.
    Package p{"p", "P", 1, {}, {PackFile{std::string(65535 - 2, 'a'), bytes_of("z")}}, {}};
    const auto zip = zip_package(p);
    ASSERT_TRUE(zip) << zip.error();
    EXPECT_EQ(read_zip(*zip).at(0).name.size(), 65535u);
    // One more byte makes the name 65536 long. That would be stored as 0 in two bytes, so the
    // writer must refuse it instead of cutting the length.
    p.files[0].path += 'a';
    const auto refused = zip_package(p);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "file name too long for zip");
}

// ---------------------------------------------------------------------------------------------------
// Archives for the outside readers. With TAVVIK_ZIP_OUT set (ctest's app_pack_zip_fixtures), each
// fixture folder is written there as <name>/ beside <name>.zip, the archive of that folder read back by
// the walk; zip_readers.py then reads the archives with unzip and Python and compares them with the
// folders. Without it the same happens in a scratch folder.

void write_bytes(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    // Binary mode keeps "\r\n" as it is on Windows. The stream is a temporary and closes at the
    // end of the statement, so the file is complete before the walk reads it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(ZipFixtures, FoldersWalkedAndZipped) {
    const char* env = std::getenv("TAVVIK_ZIP_OUT");
    test_support::TempDir scratch;
    const fs::path out = env && *env ? fs::path(env) : scratch.path();
    // Files left by an earlier run would be walked too and break the count below. The whole folder
    // goes, so the variable must name one that holds nothing else.
    fs::remove_all(out);
    fs::create_directories(out);

    struct Fixture {
        std::string name;
        std::vector<std::pair<std::string, Bytes>> files;
    };
    std::vector<Fixture> fixtures;
    fixtures.push_back({"empty", {}});
    fixtures.push_back({"one", {{"mod.nota", bytes_of("(\r\n    format: 1,\r\n    title: \"One\",\r\n)")}}});
    Fixture many{"many", {}};
    for (int i = 0; i < 64; ++i) {
        // The sizes spread over 0 to 4095 bytes: file 0 is empty, file 1 has 997 bytes and file 5
        // has 4985 - 4096 = 889.
        Bytes data(static_cast<std::size_t>(i * 997 % 4096));
        // The cast keeps the low eight bits, so byte 10 of file 1 is 311 - 256 = 55. Starting at i
        // gives files of similar length different contents.
        for (std::size_t j = 0; j < data.size(); ++j) data[j] = static_cast<std::uint8_t>(j * 31 + static_cast<std::size_t>(i));
        // Five folders share the files in turn; file 7 becomes "d2/f7.bin".
        many.files.push_back({"d" + std::to_string(i % 5) + "/f" + std::to_string(i) + ".bin", std::move(data)});
    }
    fixtures.push_back(std::move(many));
    // The names are written as UTF-8 bytes. The last one spells its accent as a separate combining
    // character after a plain "e", has a space and belongs to an empty file.
    fixtures.push_back({"names", {{"\xC3\xA9t\xC3\xA9/\xE6\xBC\xA2\xE5\xAD\x97.nota", bytes_of("kanji")},
                                  {"\xD0\x9F\xD1\x80\xD0\xB8.png", bytes_of("cyrillic")},
                                  {"e\xCC\x81 x.nota", Bytes{}}}});

    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const fs::path folder = out / f.name;
        // Needed for the fixture without files, where write_bytes is not called and nothing else
        // would create the folder to walk.
        fs::create_directories(folder);
        // Going through u8string makes the path read as UTF-8 everywhere; a plain char string
        // would be taken in the local code page on Windows.
        for (const auto& [path, data] : f.files) write_bytes(folder / fs::path(std::u8string(path.begin(), path.end())), data);

        Package p{f.name, f.name, 1, {}, {}, {}};
        const auto walked = collect_walk(folder, folder, p.files);
        ASSERT_TRUE(walked) << walked.error();
        // The walk promises no order, and the writer keeps the order it is given, so sorting here
        // makes the archive the same from run to run.
        std::sort(p.files.begin(), p.files.end(), [](const PackFile& a, const PackFile& b) { return a.path < b.path; });
        ASSERT_EQ(p.files.size(), f.files.size());
        const auto zip = zip_package(p);
        ASSERT_TRUE(zip) << zip.error();
        const auto entries = read_zip(*zip);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].name, f.name + "/" + p.files[i].path);
            EXPECT_EQ(entries[i].data, p.files[i].bytes);
            EXPECT_EQ(entries[i].crc, crc32(p.files[i].bytes));
        }
        // The archive goes beside the fixture's folder and not into it, so it does not become part
        // of the content that the outside readers compare.
        write_bytes(out / (f.name + ".zip"), *zip);
    }
}

}  // namespace
