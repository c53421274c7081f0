#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/storage/QORStorage.h"

#include <cstdint>

class QORDocument;

/// Gives the lightweight graphical representation that a document's file carries, the data of its container
/// "QORVMZCont", without loading any container. The file stays open as long as the getter lives.
///
/// One getter serves one reading: GetStreamSize and then GetStream into a buffer, or GetStream with allocation alone.
/// Both forms give E_UNEXPECTED for a document that has no readable file.
class QORVMZStreamGetter {
public:
    explicit QORVMZStreamGetter(const QORDocument* document);

    /// 0 when there is no representation.
    std::uint32_t GetStreamSize();
    /// A buffer that is too small gets no bytes, with S_OK and `realSize` as it was.
    [[nodiscard]] HRESULT GetStream(std::uint32_t allocatedSize, void* buffer, std::uint32_t* realSize);
    /// The outputs must hold null and 0, and keep them when there is no representation. Free with QORMemFree.
    [[nodiscard]] HRESULT GetStream(void** allocatedBuffer, std::uint32_t* realSize);

private:
    enum CallMode { NOT_CALLED_YET, CALLED_GetStreamSize, CALLED_GetStream };

    [[nodiscard]] HRESULT FindStream();
    [[nodiscard]] HRESULT ReadStream(void* buffer, std::uint32_t& realSize);
    std::uint32_t Size() const;

    QORStoragePtr m_root;
    QORStoragePtr m_documentStorage;
    QORStreamPtr m_stream;
    HRESULT m_search = S_OK;
    CallMode m_callMode = NOT_CALLED_YET;
};

/// Not supported: use QORVMZStreamGetter.
[[nodiscard]] HRESULT QORGetVmzStream(const QORDocument* document, void** allocatedBuffer, std::uint32_t* realSize);
[[nodiscard]] HRESULT QORGetVmzStreamSize(const QORDocument* document, std::uint32_t* size);
