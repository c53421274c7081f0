/*
 * Passes lock-bytes calls on to other lock bytes, so that a derived class overrides only the
 * operations it wants to watch or change. The template holds a counted reference to the wrapped
 * object and hands each call and its result through unaltered; the adapter at the end fixes the
 * template to the openable interface. Content, size and the count of openings stay with the
 * wrapped object. A second, small interface lets a holder of the wrapper ask whose content it
 * really shows.
 */
#pragma once

#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/storage/QORILockBytes.h"

namespace varnholt {

/// Lock bytes whose content is that of other lock bytes.
class ForwardedContent {
public:
    virtual const QORILockBytes& ContentOwner() const = 0;

protected:
    // Protected and not virtual, so nobody can delete a wrapper through this side interface; its
    // lifetime belongs to `Interface`.
    ~ForwardedContent() = default;
};

/// Implements the lock-bytes operations of `Interface` by passing them to other lock bytes, which it keeps alive.
template <class Interface>
class LockBytesForwarder : public Interface, public ForwardedContent {
public:
    // `underlying` must not be null: the operations dereference it without a check.
    explicit LockBytesForwarder(QORILockBytes2* underlying)
        : m_underlying(underlying)
    {
    }

    // Goes one step only. When the wrapped lock bytes forward as well, the answer is itself a
    // forwarder, and the caller has to ask again.
    const QORILockBytes& ContentOwner() const final { return *m_underlying; }

    [[nodiscard]] HRESULT ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::size_t* read) override
    {
        return m_underlying->ReadAt(offset, buffer, count, read);
    }
    [[nodiscard]] HRESULT WriteAt(std::uint64_t offset, const void* buffer, std::size_t count,
                                  std::size_t* written) override
    {
        return m_underlying->WriteAt(offset, buffer, count, written);
    }
    [[nodiscard]] HRESULT Flush() override { return m_underlying->Flush(); }
    [[nodiscard]] HRESULT SetSize(std::uint64_t size) override { return m_underlying->SetSize(size); }
    [[nodiscard]] HRESULT LockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override
    {
        return m_underlying->LockRegion(offset, count, lockType);
    }
    [[nodiscard]] HRESULT UnlockRegion(std::uint64_t offset, std::uint64_t count, std::uint32_t lockType) override
    {
        return m_underlying->UnlockRegion(offset, count, lockType);
    }
    [[nodiscard]] HRESULT Stat(STATSTG* status, STATFLAG flag) override { return m_underlying->Stat(status, flag); }
    // Each opening reaches the wrapped object, so it must be matched by a `Close` that does too.
    [[nodiscard]] HRESULT Open(QORStorageMode mode) override { return m_underlying->Open(mode); }
    [[nodiscard]] HRESULT Close(bool abort = false) override { return m_underlying->Close(abort); }
    [[nodiscard]] HRESULT Purge() override { return m_underlying->Purge(); }

protected:
    QORILockBytes2& Underlying() const { return *m_underlying; }

private:
    QORRef<QORILockBytes2> m_underlying;
};

}  // namespace varnholt

/// The base of lock bytes that watch or change some operations of other lock bytes.
class QORILockBytes2Adapter : public varnholt::LockBytesForwarder<QORILockBytes2> {
    QOR_CLASS(QORILockBytes2Adapter, QORILockBytes2);

public:
    explicit QORILockBytes2Adapter(QORILockBytes2* underlying)
        : LockBytesForwarder(underlying)
    {
    }
};
