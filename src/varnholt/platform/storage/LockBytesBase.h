#pragma once

#include "varnholt/platform/storage/QORILockBytes.h"

namespace varnholt {

/// What the layer's own lock bytes share: a count of openings, and no locks on regions.
class LockBytesBase : public QORILockBytes2 {
public:
    [[nodiscard]] HRESULT LockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    [[nodiscard]] HRESULT UnlockRegion(std::uint64_t, std::uint64_t, std::uint32_t) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    [[nodiscard]] HRESULT Flush() override { return S_OK; }
    [[nodiscard]] HRESULT Purge() override { return S_OK; }
    [[nodiscard]] HRESULT Open(QORStorageMode mode) override;
    [[nodiscard]] HRESULT Close(bool abort) override;

protected:
    bool IsOpen() const { return m_openings > 0; }

private:
    unsigned m_openings = 0;
};

}  // namespace varnholt
