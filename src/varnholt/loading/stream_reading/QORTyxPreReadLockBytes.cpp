/*
 * Serves a stream from a copy in memory or, without one, passes calls on to the stream under
 * `streamAccess`. `Read` leaves the wrapper open once, the first `Open` takes that opening over,
 * and `ReleaseBuffer` can switch from copy to stream while readers are open. For this,
 * `m_openCounter` counts openings that the stream has not seen while there is a copy, and those
 * made on the stream otherwise.
 */
#include "varnholt/loading/stream_reading/QORTyxPreReadLockBytes.h"

#include "varnholt/loading/stream_reading/QORTyxBackgroundIOs.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"

#include <algorithm>
#include <mutex>

QOR_DEFINE_CLASS(QORTyxPreReadLockBytes);

namespace {

// Shared by all wrappers, so that reads of different streams exclude each other too. It is not
// recursive: `ReleaseBuffer` must not be called while it is held.
constinit std::mutex streamAccess;

}  // namespace

QORTyxPreReadLockBytes::~QORTyxPreReadLockBytes()
{
    QOR_CHECK(!m_preOpened);
    QOR_CHECK(!m_openCounter);
    ReleaseBuffer();
}

QORRef<QORTyxPreReadLockBytes> QORTyxPreReadLockBytes::Read(QORIRuzPowerIOLockBytes& stream)
{
    const std::lock_guard lock(streamAccess);
    if (FAILED(stream.OpenForPowerIO()))
        return nullptr;

    auto wrapper = QORMakeRef<QORTyxPreReadLockBytes>(&stream);
    wrapper->m_preOpened = true;
    wrapper->m_openCounter = 1;
    // A failure leaves no buffer, and the stream is then read as it goes.
    static_cast<void>(QORILockBytes2Services::ToMemory(stream, wrapper->m_buffer, wrapper->m_size));
    if (wrapper->m_buffer)
        static_cast<void>(stream.Close());  // the content is read from the buffer from now on
    return wrapper;
}

std::uint8_t QORTyxPreReadLockBytes::Unwrap(QORRef<QORILockBytes>& stream)
{
    void* answer = nullptr;
    if (!stream || FAILED(stream->QueryInterface(kWrapperId, &answer)))
        return 0;
    // Takes over the reference that `QueryInterface` added, which keeps the wrapper alive while
    // `stream` is replaced.
    const auto ILB = QORRef<QORTyxPreReadLockBytes>::Adopt(static_cast<QORTyxPreReadLockBytes*>(answer));
    QOR_CHECK(ILB->m_openCounter == 0);
    stream = &ILB->Underlying();
    return 1;
}

void QORTyxPreReadLockBytes::ReleaseBuffer()
{
    if (std::exchange(m_preOpened, false)) {
        --m_openCounter;
        if (!m_buffer) {
            const std::lock_guard lock(streamAccess);
            static_cast<void>(Underlying().Close());  // the last reader is done with it
        }
    }
    if (!m_buffer)
        return;

    // If a loader has opened the copy once, the counter is 1 and the stream is opened once.
    // `ReadAt` gets explicit offsets, so there is no position to restore.
    for (int opening = 0; opening < m_openCounter; ++opening) {
        const std::lock_guard lock(streamAccess);
        if (FAILED(Underlying().Open(STGM_READ)))
            QORTyxBackgroundIOs::SoftAssert();
    }
    m_buffer.reset();
}

HRESULT QORTyxPreReadLockBytes::QueryInterface(const IID& interfaceId, void** answer)
{
    if (interfaceId != kWrapperId || !answer)
        return QORILockBytes2Adapter::QueryInterface(interfaceId, answer);
    *answer = QORAddRefed(this);
    return S_OK;
}

HRESULT QORTyxPreReadLockBytes::Open(QORStorageMode iMode)
{
    // STGM_READ is 0, so STGM_READWRITE, which is 2, fails the test, while sharing flags are
    // masked out. The call then goes to the stream with its own mode.
    if (!QOR_CHECK(STGM_READ == (iMode & (STGM_READ | STGM_WRITE | STGM_READWRITE))))
        ReleaseBuffer();
    if (std::exchange(m_preOpened, false))
        return S_OK;

    if (!m_buffer) {
        const std::lock_guard lock(streamAccess);
        QOR_RETURN_IF_FAILED(Underlying().Open(iMode));
    }
    ++m_openCounter;
    return S_OK;
}

HRESULT QORTyxPreReadLockBytes::Close(bool abort)
{
    if (!QOR_CHECK(m_openCounter))
        return STG_E_INVALIDHANDLE;
    --m_openCounter;
    // A `Close` before any `Open` uses up the opening from `Read`, which `ReleaseBuffer` would
    // otherwise count down again.
    if (!QOR_CHECK(!m_preOpened))
        m_preOpened = false;
    if (m_buffer)
        return S_OK;

    const std::lock_guard lock(streamAccess);
    return Underlying().Close(abort);
}

HRESULT QORTyxPreReadLockBytes::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read)
{
    if (!m_buffer) {
        const std::lock_guard lock(streamAccess);
        return Underlying().ReadAt(offset, buffer, count, read);
    }

    const bool isOpen = QOR_CHECK(m_openCounter);
    // The offset is compared first because the unsigned difference would wrap. Of 100 bytes,
    // offset 90 and count 20 copy 10; offset 100 copies none and still succeeds.
    const std::size_t copied = isOpen && offset < m_size ? std::min<std::size_t>(count, m_size - offset) : 0;
    if (copied > 0)
        std::copy_n(&m_buffer[offset], copied, static_cast<std::uint8_t*>(buffer));
    if (read)
        *read = copied;
    return isOpen ? S_OK : STG_E_INVALIDHANDLE;
}

HRESULT QORTyxPreReadLockBytes::Stat(STATSTG* status, STATFLAG flag)
{
    if (!m_buffer) {
        const std::lock_guard lock(streamAccess);
        return Underlying().Stat(status, flag);
    }

    if (!status)
        return STG_E_INVALIDPOINTER;
    *status = {};
    if (m_openCounter == 0)
        return STG_E_INVALIDHANDLE;
    // The other fields stay zero, and `flag` has no effect on a copy.
    status->cbSize = m_size;
    return S_OK;
}
