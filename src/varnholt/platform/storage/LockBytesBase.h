#pragma once

#include "varnholt/platform/storage/QORILockBytes.h"

namespace varnholt {

/// What the layer's own lock bytes share: a count of openings, and no locks on regions.
class LockBytesBase : public QORILockBytes2 {
public:
    HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Flush() override { return S_OK; }
    HRESULT Purge() override { return S_OK; }
    HRESULT Open(QORStorageMode mode) override;
    HRESULT Close(bool abort) override;

protected:
    bool IsOpen() const { return m_openings > 0; }

private:
    unsigned m_openings = 0;
};

}  // namespace varnholt
