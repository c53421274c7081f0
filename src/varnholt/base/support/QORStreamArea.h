#pragma once

#include "varnholt/platform/object/Result.h"

#include <cstdint>

/// Carries the image of a stream from its producer to its consumer. It never owns the bytes: a copy points at the same
/// ones, and whoever was given them frees them.
class QORStreamArea {
public:
    virtual ~QORStreamArea() = default;

    void Put(void* buffer) { m_buffer = buffer; }
    virtual void* Get() { return m_buffer; }

    void length(std::uint32_t length) { m_length = length; }
    std::uint32_t length() const { return m_length; }

    /// 1 for an area of several pieces, else 0.
    virtual unsigned char IsMultipleArea() const { return 0; }

private:
    void* m_buffer = nullptr;
    std::uint32_t m_length = 0;
};

/// An area whose bytes a derived class holds in several pieces.
class QORMultipleStreamArea : public QORStreamArea {
public:
    /// Joins the pieces into a new buffer, which the caller frees with delete[], and sets the length. Null when GetArea
    /// fails, or when its pieces exceed its total or are announced without their arrays or their bytes.
    void* Get() override;
    unsigned char IsMultipleArea() const override { return 1; }

    /// Gives the total length and, for each of `count` pieces, its length and its bytes. The two arrays are made with
    /// new[] and go to the caller, which frees them; the pieces stay the derived class's until FreeArea.
    [[nodiscard]] virtual HRESULT GetArea(std::uint32_t& /*totalLength*/, std::uint32_t& /*count*/,
                                          std::uint32_t*& /*lengths*/, void**& /*buffers*/)
    {
        return E_NOTIMPL;
    }
    /// Called once the pieces are joined.
    [[nodiscard]] virtual HRESULT FreeArea() { return E_NOTIMPL; }
};
