#pragma once

#include "varnholt/platform/storage/QORILockBytes2Adapter.h"

#include <cstdint>
#include <memory>

class QORIRuzPowerIOLockBytes;

/// A stream that a loader reads while another is being read ahead: from its copy in memory for as long as it has one,
/// else from the stream itself, under the one lock that keeps the two threads' reads apart.
///
/// One thread at a time uses it. The task that makes it hands it over to the loading thread.
class QORTyxPreReadLockBytes : public QORILockBytes2Adapter {
    QOR_CLASS(QORTyxPreReadLockBytes, QORILockBytes2Adapter);

public:
    /// What a wrapper answers with itself.
    static constexpr IID kWrapperId = IID::FromText("81DEA224-8CB6-457A-9CA9-6EAE05AED668");

    /// Without a copy.
    using QORILockBytes2Adapter::QORILockBytes2Adapter;
    ~QORTyxPreReadLockBytes() override;

    /// Opens the stream and copies it, if it can. The wrapper's first `Open` takes that opening over. Null when the
    /// stream cannot be opened.
    static QORRef<QORTyxPreReadLockBytes> Read(QORIRuzPowerIOLockBytes& stream);
    /// Replaces a wrapper by its stream and answers 1; 0 for anything else.
    static std::uint8_t Unwrap(QORRef<QORILockBytes>& stream);

    /// Frees the copy, and undoes an opening that nobody has taken over. Those who have it open read on.
    void ReleaseBuffer();
    bool HasBuffer() const { return m_buffer != nullptr; }

    using QORILockBytes2Adapter::QueryInterface;
    [[nodiscard]] HRESULT QueryInterface(const IID& interfaceId, void** answer) override;
    [[nodiscard]] HRESULT Open(QORStorageMode iMode) override;
    [[nodiscard]] HRESULT Close(bool abort = false) override;
    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override;
    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) override;

private:
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_size = 0;
    bool m_preOpened = false;
    int m_openCounter = 0;
};
