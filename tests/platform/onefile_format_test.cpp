// The one-file package's format, which the builder writes and the installer
// reads: the ZIP records byte for byte as the ZIP format lays them out, the
// installer's reading of what the builder writes, the padding of the end record,
// and the values of section Integrity with their ranges.
#include <gtest/gtest.h>

#include <cwctype>
#include <optional>
#include <string>

#include "common/OneFileFormat.h"
#include "platform/sha256.h"

namespace {

using namespace std::string_literals;

// Little-endian numbers, as a ZIP record holds them.
std::string le(uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    return out;
}

// Laid out here field by field from the ZIP format's own description, apart
// from the module's lists of fields, so that a field of the wrong length or in
// the wrong place shows.
TEST(OneFileFormat, TheHeadersHoldEachFieldWhereTheZipFormatPutsIt) {
    const onefile::Entry e{"cabs/caf\xc3\xa9.ar", 0xcbf43926, 70000, 0x12345};
    const std::string shared = le(10, 2)            // version needed: stored files
                               + le(0x0800, 2)      // flags: the name is UTF-8
                               + le(0, 2)           // stored
                               + le(0, 2)           // 00:00
                               + le(0x21, 2)        // 1980-01-01
                               + le(0xcbf43926, 4)  // CRC-32
                               + le(70000, 4)       // packed
                               + le(70000, 4)       // unpacked
                               + le(13, 2)          // the name's bytes
                               + le(0, 2);          // no extra field
    EXPECT_EQ(onefile::localHeader(e), "PK\3\4"s + shared + e.name);
    EXPECT_EQ(onefile::centralHeader(e), "PK\1\2"s + le(20, 2) + shared + le(0, 2)  // no comment
                                             + le(0, 2)                             // disk
                                             + le(0, 2) + le(0, 4)                  // no attributes
                                             + le(0x12345, 4) + e.name);
    // A plain ASCII name carries no flag.
    EXPECT_EQ(onefile::localHeader({"a.ar", 1, 2, 3}).substr(6, 2), le(0, 2));
    EXPECT_EQ(onefile::le32(0x04034b50), "PK\3\4");
    EXPECT_EQ(onefile::localHeader(e).substr(onefile::LocalCrcAt, 4), le(0xcbf43926, 4));
}

// What the installer checks of each header is what the builder wrote, at any
// place in the bytes read; the name follows the header.
TEST(OneFileFormat, TheInstallerReadsTheHeadersAsTheBuilderWroteThem) {
    const onefile::Entry entries[] = {
        {"install.ini", 0, 0, 0},
        {"sub/one.ar", 0xffffffff, 0xffffffff, 0xfffffff0},
        {"caf\xc3\xa9.ar", 0x80000001, 1, 77},
    };
    for (const onefile::Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string before = "some bytes before";
        const std::string local = before + onefile::localHeader(e);
        std::optional<onefile::FileFields> l = onefile::readLocalHeader(local, before.size());
        ASSERT_TRUE(l);
        const std::string central = before + onefile::centralHeader(e);
        std::optional<onefile::CentralHeader> c =
            onefile::readCentralHeader(central, before.size());
        ASSERT_TRUE(c);
        for (const onefile::FileFields* f : {&*l, &c->file}) {
            EXPECT_LE(f->version, onefile::NewestVersion);
            EXPECT_EQ(f->method, onefile::Stored);
            EXPECT_EQ(f->crc, e.crc);
            EXPECT_EQ(f->size, e.size);
            EXPECT_EQ(f->packedSize, e.size);
            EXPECT_EQ(f->nameBytes, e.name.size());
            EXPECT_EQ(f->extraBytes, 0u);
        }
        EXPECT_EQ(l->flags, c->file.flags);
        EXPECT_EQ(local.substr(before.size() + onefile::LocalHeaderBytes), e.name);
        EXPECT_EQ(c->localHeader, e.offset);
        EXPECT_EQ(c->commentBytes + c->disk, 0u);
        EXPECT_EQ(central.substr(before.size() + onefile::CentralHeaderBytes), e.name);
    }
}

// The comment of zeros makes the file's length a multiple of 8, and the reader
// finds the record and its comment's length wherever the archive ends.
TEST(OneFileFormat, TheEndRecordPadsTheFileToAMultipleOfEight) {
    for (uint64_t end : {0ull, 1ull, 2ull, 5ull, 6ull, 7ull, 8ull, 9ull, 13ull, 0xfffffff9ull}) {
        SCOPED_TRACE(end);
        const std::string record = onefile::endRecord(3, 150, 4096, end);
        EXPECT_EQ(record.size(), onefile::endRecordLength(end));
        EXPECT_EQ((end + record.size()) % 8, 0u);
        const uint32_t padding = static_cast<uint32_t>(record.size()) - onefile::EndRecordBytes;
        EXPECT_LE(padding, onefile::MostPadding);
        EXPECT_EQ(record.substr(onefile::EndRecordBytes), std::string(padding, '\0'));
        std::optional<onefile::EndRecord> r = onefile::readEndRecord(record, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->commentBytes, padding);
        EXPECT_EQ(r->count, 3u);
        EXPECT_EQ(r->countHere, 3u);
        EXPECT_EQ(r->directoryBytes, 150u);
        EXPECT_EQ(r->directoryAt, 4096u);
        EXPECT_EQ(r->disk + r->directoryDisk, 0u);
    }
    EXPECT_EQ(onefile::endRecord(1, 2, 3, 2).substr(0, 20),
              "PK\5\6"s + le(0, 2) + le(0, 2) + le(1, 2) + le(1, 2) + le(2, 4) + le(3, 4));
}

// A record that the bytes cut short, that starts past them or that is another
// record is none.
TEST(OneFileFormat, ARecordCutShortOrOfAnotherKindIsNone) {
    const std::string local = onefile::localHeader({"a", 1, 1, 0});
    const std::string central = onefile::centralHeader({"a", 1, 1, 0});
    const std::string end = onefile::endRecord(1, 47, 0, 0);
    struct Case {
        const char* what;
        std::string bytes;
        size_t at;
    };
    const Case cases[] = {
        {"cut short", local.substr(0, onefile::LocalHeaderBytes - 1), 0},
        {"past the bytes", local, local.size() + 1},
        {"another record", central, 0},
        {"no signature", "XK" + local.substr(2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(onefile::readLocalHeader(c.bytes, c.at));
    }
    EXPECT_FALSE(onefile::readCentralHeader(central.substr(0, onefile::CentralHeaderBytes - 1), 0));
    EXPECT_FALSE(onefile::readCentralHeader(local, 0));
    EXPECT_FALSE(onefile::readEndRecord(end.substr(0, onefile::EndRecordBytes - 1), 0));
    EXPECT_FALSE(onefile::readEndRecord(central, 0));
    // Whole, each is read.
    EXPECT_TRUE(onefile::readLocalHeader(local.substr(0, onefile::LocalHeaderBytes), 0));
    EXPECT_TRUE(onefile::readCentralHeader(central.substr(0, onefile::CentralHeaderBytes), 0));
    EXPECT_TRUE(onefile::readEndRecord(end.substr(0, onefile::EndRecordBytes), 0));
}

// "<bytes> <64 hexadecimal digits>": written in lower case, read in either; a
// size of 1 to 18 digits; nothing else.
TEST(IntegrityValue, TheSizeAndDigestOfAFileAndNoOtherForm) {
    const RecordedFile file{1234567, sha256::of("cabs")};
    const std::wstring hex = sha256::hex(file.sha);
    EXPECT_EQ(onefile::IntegrityValue(file), L"1234567 " + hex);
    EXPECT_EQ(onefile::ParseIntegrityValue(onefile::IntegrityValue(file)), file);

    std::wstring upper = hex;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    struct Case {
        std::wstring value;
        std::optional<int64_t> size;  // none: refused
    };
    const Case cases[] = {
        {L"0 " + hex, 0},
        {L"007 " + hex, 7},
        {L"999999999999999999 " + hex, 999'999'999'999'999'999},
        {L"1234567 " + upper, 1234567},
        {L"1000000000000000000 " + hex, std::nullopt},  // 19 digits
        {L" " + hex, std::nullopt},
        {L"-1 " + hex, std::nullopt},
        {L"+1 " + hex, std::nullopt},
        {L"1,000 " + hex, std::nullopt},
        {L"1  " + hex, std::nullopt},
        {L"1\t" + hex, std::nullopt},
        {L"1 " + hex + L" ", std::nullopt},
        {L"1 " + hex.substr(1), std::nullopt},
        {L"1 " + hex.substr(1) + L"g", std::nullopt},
        {L"1", std::nullopt},
        {L"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::optional<RecordedFile> read = onefile::ParseIntegrityValue(c.value);
        ASSERT_EQ(read.has_value(), c.size.has_value());
        if (read) {
            EXPECT_EQ(*read, (RecordedFile{*c.size, file.sha}));
        }
    }
}

}  // namespace
