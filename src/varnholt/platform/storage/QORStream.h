#pragma once

#include "varnholt/platform/storage/StorageTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace varnholt {
struct StorageElement;

/// The deleter of owning pointers to streams and storages.
struct CloseElement {
    template <class Element>
    void operator()(Element* element) const
    {
        // Closing never commits: a caller who needs to know how the content ended commits first, or closes himself.
        static_cast<void>(element->Close());
    }
};
}  // namespace varnholt

class QORStream;
/// Closes its stream when it goes.
using QORStreamPtr = std::unique_ptr<QORStream, varnholt::CloseElement>;

/// An open stream of a compound file, with a position. It is made by `QORStorage::OpenStream` and ended by `Close`.
class QORStream {
public:
    /// Reading past the end is a short read with S_OK. `read` may be null.
    [[nodiscard]] HRESULT Read(void* buffer, std::size_t count, std::size_t* read);
    /// STG_E_ACCESSDENIED for a stream opened for reading. `written` may be null.
    [[nodiscard]] HRESULT Write(const void* buffer, std::size_t count, std::size_t* written = nullptr);
    /// A position past the end is allowed; one before the start gives STG_E_INVALIDFUNCTION.
    [[nodiscard]] HRESULT Seek(std::int64_t move, STREAM_SEEK origin, std::uint64_t* newPosition = nullptr);
    [[nodiscard]] HRESULT SetSize(std::uint64_t size);
    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) const;

    std::uint64_t GetSize() const;
    std::uint64_t GetPosition() const { return m_position; }
    /// Reads from the position to the end.
    [[nodiscard]] HRESULT ReadToEnd(std::vector<std::uint8_t>& bytes);

    /// Another opening of the same content, in the same mode and at the same position.
    QORStreamPtr Clone() const;
    /// The same for every opening of one content, and for no other.
    const void* GetContentIdentity() const;

    /// Ends this object. What was written stays in the storage and reaches the file with the root's `Commit`.
    [[nodiscard]] HRESULT Close();

private:
    friend class QORStorage;

    QORStream(std::shared_ptr<varnholt::StorageElement> element, bool writable);
    ~QORStream();

    [[nodiscard]] HRESULT ReadThroughWindow(void* buffer, std::size_t count);

    std::shared_ptr<varnholt::StorageElement> m_element;
    bool m_writable;
    std::uint64_t m_position = 0;
    std::vector<std::uint8_t> m_window;  ///< Read ahead from the file, so that small reads cost no system call.
    std::uint64_t m_windowStart = 0;
};
