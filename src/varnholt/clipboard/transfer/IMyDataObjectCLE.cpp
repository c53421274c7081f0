#include "varnholt/clipboard/transfer/IMyDataObjectCLE.h"

#include "varnholt/clipboard/transfer/QORSystemFormat.h"
#include "varnholt/platform/system/QORQuvMlkTracker.h"

namespace {

constinit QORQuvMlkTracker tracker("IMyDataObjectCLE");

}  // namespace

IMyDataObjectCLE::IMyDataObjectCLE(const QORListValQORBaseUnknown_var& objects, const QORListPtrQORFormat& formats)
    : m_objects(objects)
    , m_formats(formats)
    , m_hold(formats)
{
    tracker.ReportConstruction(this);
}

IMyDataObjectCLE::~IMyDataObjectCLE()
{
    tracker.ReportDestruction(this);
}

std::uint32_t IMyDataObjectCLE::AddRef()
{
    const std::uint32_t count = IDataObject::AddRef();
    tracker.ReportAddRef(this, count - 1);
    return count;
}

std::uint32_t IMyDataObjectCLE::Release()
{
    if (QORQuvMlkTracker::IsActive()) {
        IDataObject::AddRef();
        tracker.ReportRelease(this, IDataObject::Release());
    }
    return IDataObject::Release();
}

HRESULT IMyDataObjectCLE::QueryGetData(FORMATETC* request)
{
    return QORFormat_LocateFormatEtc(m_formats, request) ? S_OK : DV_E_FORMATETC;
}

QORBaseUnknown_var IMyDataObjectCLE::GetObject(const FORMATETC* request) const
{
    const QORFormat* format = QORFormat_LocateFormatEtc(m_formats, request);
    const int position = format ? QORFormat_Locate(m_formats, format) : 0;
    return position >= 1 && position <= m_objects.Size() ? m_objects[position] : nullptr;
}

HRESULT IMyDataObjectCLE::GetData(FORMATETC* request, STGMEDIUM* medium)
{
    const QORBaseUnknown_var object = GetObject(request);
    if (!object || !medium
        || !QORFormat_LocateFormatEtc(m_formats, request)->GetImpl()->ProvideTempoData(object.Get(), request, medium))
        return DV_E_FORMATETC;

    if (medium->tymed == TYMED_HGLOBAL)
        m_renderedBlocks.emplace_back(medium->hGlobal);
    medium->pUnkForRelease = this;
    m_lastFormat = request->cfFormat;
    return S_OK;
}

std::vector<FORMATETC> IMyDataObjectCLE::GetOffers()
{
    std::vector<FORMATETC> offers;
    for (const QORFormat* format : m_formats) {
        if (const FORMATETC* record = format && format->GetImpl() ? format->GetImpl()->SystemFormat() : nullptr)
            offers.push_back(*record);
    }
    return offers;
}
