// The hash benchmark: SHA-256 over the same data (256 MiB by default, in blocks of
// 1 MiB, as the installer's copies hand it over) by the portable code, by the
// processor's SHA instructions and by Windows' own CNG (bcrypt.dll, loaded from
// the system folder), best of three rounds each. Prints the MB/s (10^6 bytes a
// second) of each and their ratios. Before any timing every path must give the
// standard's digests and all of them the same digest of the data, or it stops
// with exit code 1; it also names the path the programs take on this processor.
//
//   bench_sha256.exe [MiB]
#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "platform/sha256.h"
#include "platform/win32/systemdll.h"

namespace {

constexpr std::size_t BlockBytes = 1 << 20;
constexpr int Rounds = 3;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "bench_sha256: FAILED: %s\n", what);
    std::exit(1);
}

// Windows' SHA-256, through the functions of a bcrypt.dll loaded at run time.
class Cng {
public:
    Cng() {
        HMODULE dll = win32::loadSystemDll(L"bcrypt.dll");
        open_ = win32::systemFunction<Open>(dll, "BCryptOpenAlgorithmProvider");
        close_ = win32::systemFunction<Close>(dll, "BCryptCloseAlgorithmProvider");
        property_ = win32::systemFunction<Property>(dll, "BCryptGetProperty");
        create_ = win32::systemFunction<Create>(dll, "BCryptCreateHash");
        data_ = win32::systemFunction<Data>(dll, "BCryptHashData");
        finish_ = win32::systemFunction<Finish>(dll, "BCryptFinishHash");
        destroy_ = win32::systemFunction<Destroy>(dll, "BCryptDestroyHash");
        if (!open_ || !close_ || !property_ || !create_ || !data_ || !finish_ || !destroy_ ||
            open_(&algorithm_, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0) {
            algorithm_ = nullptr;
            return;
        }
        // Windows 7 wants the hash object's memory from the caller.
        DWORD length = 0;
        ULONG got = 0;
        if (property_(algorithm_, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&length),
                      sizeof length, &got, 0) < 0) {
            close_(algorithm_, 0);
            algorithm_ = nullptr;
            return;
        }
        object_.resize(length);
    }
    ~Cng() {
        if (algorithm_) close_(algorithm_, 0);
    }

    bool available() const { return algorithm_ != nullptr; }

    // The digest of `size` bytes from `data`, handed over in blocks of `block`.
    sha256::Digest digest(const std::uint8_t* data, std::size_t size, std::size_t block) {
        BCRYPT_HASH_HANDLE hash = nullptr;
        sha256::Digest digest{};
        if (create_(algorithm_, &hash, object_.data(), ULONG(object_.size()), nullptr, 0, 0) < 0) {
            fail("BCryptCreateHash");
        }
        for (std::size_t at = 0; at < size; at += block) {
            std::size_t piece = size - at < block ? size - at : block;
            if (data_(hash, const_cast<PUCHAR>(data + at), ULONG(piece), 0) < 0) {
                fail("BCryptHashData");
            }
        }
        if (finish_(hash, digest.data(), ULONG(digest.size()), 0) < 0) fail("BCryptFinishHash");
        destroy_(hash);
        return digest;
    }

private:
    using Open = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
    using Close = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
    using Property = NTSTATUS(WINAPI*)(BCRYPT_HANDLE, LPCWSTR, PUCHAR, ULONG, ULONG*, ULONG);
    using Create = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, BCRYPT_HASH_HANDLE*, PUCHAR, ULONG, PUCHAR,
                                     ULONG, ULONG);
    using Data = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
    using Finish = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE, PUCHAR, ULONG, ULONG);
    using Destroy = NTSTATUS(WINAPI*)(BCRYPT_HASH_HANDLE);

    Open open_;
    Close close_;
    Property property_;
    Create create_;
    Data data_;
    Finish finish_;
    Destroy destroy_;
    BCRYPT_ALG_HANDLE algorithm_ = nullptr;
    std::vector<UCHAR> object_;
};

// One way of hashing: a name, and the digest of `size` bytes handed over in
// blocks of `block`.
struct Path {
    const char* name;
    std::function<sha256::Digest(const std::uint8_t* data, std::size_t size, std::size_t block)>
        digest;
};

// Our own code on `path`.
Path ours(const char* name, sha256::detail::Path path) {
    return {name, [path](const std::uint8_t* data, std::size_t size, std::size_t block) {
                sha256::Hasher hasher(path);
                for (std::size_t at = 0; at < size; at += block) {
                    hasher.add(data + at, size - at < block ? size - at : block);
                }
                return hasher.finish();
            }};
}

double seconds() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::size_t mib = argc > 1 ? std::wcstoul(argv[1], nullptr, 10) : 256;
    if (argc > 2 || mib == 0) {
        std::fprintf(stderr, "usage: bench_sha256.exe [MiB]\n");
        return 2;
    }
    Cng cng;
    std::vector<Path> paths = {ours("portable", sha256::detail::Path::Portable)};
    if (sha256::detail::hasInstructions()) {
        paths.push_back(ours("instructions", sha256::detail::Path::Instructions));
    } else {
        std::printf("instructions: not on this processor\n");
    }
    if (cng.available()) {
        paths.push_back(
            {"cng", [&cng](const std::uint8_t* data, std::size_t size, std::size_t block) {
                 return cng.digest(data, size, block);
             }});
    } else {
        std::printf("cng: bcrypt.dll has no SHA-256 here\n");
    }
    std::printf("the programs take: %s\n",
                sha256::detail::hasInstructions() ? "instructions" : "portable");

    // The standard's examples, in blocks smaller than SHA-256's own and larger.
    std::string million(1000000, 'a');
    struct Example {
        std::string message;
        const wchar_t* digest;
    } examples[] = {
        {"abc", L"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {million, L"cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Example& example : examples) {
        auto bytes = reinterpret_cast<const std::uint8_t*>(example.message.data());
        if (sha256::hex(sha256::of(example.message)) != example.digest) {
            fail("the programs' path gives a wrong digest of a standard example");
        }
        for (const Path& path : paths) {
            for (std::size_t block : {std::size_t(1), std::size_t(100), BlockBytes}) {
                if (sha256::hex(path.digest(bytes, example.message.size(), block)) !=
                    example.digest) {
                    std::fprintf(stderr, "bench_sha256: %s, blocks of %u bytes:\n", path.name,
                                 unsigned(block));
                    fail("a wrong digest of a standard example");
                }
            }
        }
    }

    std::size_t size = mib << 20;
    std::vector<std::uint8_t> data(size);
    std::uint32_t x = 20261220;
    for (std::uint8_t& byte : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<std::uint8_t>(x);
    }
    sha256::Digest expected{};
    std::vector<double> rates;
    for (const Path& path : paths) {
        double best = 0;
        for (int round = 0; round < Rounds; ++round) {
            double start = seconds();
            sha256::Digest digest = path.digest(data.data(), size, BlockBytes);
            double took = seconds() - start;
            if (&path == &paths.front() && round == 0) expected = digest;
            if (digest != expected) {
                std::fprintf(stderr, "bench_sha256: %s:\n", path.name);
                fail("a digest of the data differs from the portable code's");
            }
            if (best == 0 || took < best) best = took;
        }
        rates.push_back(double(size) / best / 1e6);
    }
    std::printf("SHA-256 of %u MiB in blocks of 1 MiB, best of %d rounds:\n", unsigned(mib),
                Rounds);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::printf("  %-12s %8.1f MB/s", paths[i].name, rates[i]);
        for (std::size_t j = 0; j < i; ++j) {
            std::printf("  %5.2f x %s", rates[i] / rates[j], paths[j].name);
        }
        std::printf("\n");
    }
    return 0;
}
