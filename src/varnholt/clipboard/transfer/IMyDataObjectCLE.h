#pragma once

#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/desktop/DataTransfer.h"

/// The objects of the clipboard or of a drag, as the system sees them. Each is rendered only on request, by the system
/// implementation of its format; of two in one format, the first.
class IMyDataObjectCLE : public IDataObject {
    QOR_INTERFACE_WITH_ID(IMyDataObjectCLE, IDataObject, "F92D7C10-7319-11D2-A5EF-00A0C95AF80E");

public:
    /// The lists are parallel; a format may be null.
    IMyDataObjectCLE(const QORListValQORBaseUnknown_var& objects, const QORListPtrQORFormat& formats);
    ~IMyDataObjectCLE() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    /// The data stays this object's, which the medium keeps alive.
    [[nodiscard]] HRESULT GetData(FORMATETC* request, STGMEDIUM* medium) override;
    [[nodiscard]] HRESULT QueryGetData(FORMATETC* request) override;

    /// The object that GetData would render; empty when there is none.
    QORBaseUnknown_var GetObject(const FORMATETC* request) const;
    /// The format of the last data that was taken; 0 before any.
    CLIPFORMAT GetLastFormat() const { return m_lastFormat; }

private:
    std::vector<FORMATETC> GetOffers() override;

    QORListValQORBaseUnknown_var m_objects;
    QORListPtrQORFormat m_formats;
    varnholt::FormatHold m_hold;
    std::vector<varnholt::GlobalPtr> m_renderedBlocks;
    CLIPFORMAT m_lastFormat = 0;
};
