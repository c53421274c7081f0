#pragma once

#include "varnholt/platform/storage/StorageTypes.h"

#include <cstdint>

class QORStorage;
class QORStream;
class QORUnicodeString;

class QORDocumentPersistancyServices {
public:
    /// Opens the compound file that a stream holds. `root` must be null on entry; the caller closes it.
    [[nodiscard]] static HRESULT UseStreamAsAStorageWithModeAndCopyMode(QORStream& stream, QORStorage*& root,
                                                                        QORStorageMode mode, QORRootOpenMode copyMode);
};

/// Reverses the bytes of the value.
void UnixFormat(std::int16_t& value);
void UnixFormat(std::int32_t& value);

/// Not supported: always null.
char* AsString(const char* text, int length);
char* AsString(const QORUnicodeString& text, int length);
