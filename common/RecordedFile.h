// A file as a record names its bytes: its size and SHA-256. The package records
// its files so in section Integrity of install.ini (OneFileFormat.h), and the
// installer records so what it put into a game folder and what it kept.
#pragma once

#include <cstdint>

#include "platform/sha256.h"

struct RecordedFile {
    int64_t size = 0;
    sha256::Digest sha = {};
    bool operator==(const RecordedFile&) const = default;
};
