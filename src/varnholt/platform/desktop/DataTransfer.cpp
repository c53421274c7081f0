#include "varnholt/platform/desktop/DataTransfer.h"

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/VaultFiles.h"

#include <algorithm>
#include <filesystem>

IMyEnumFormatEtcCLE::IMyEnumFormatEtcCLE(std::vector<FORMATETC> records)
    : m_records(std::move(records))
{
}

HRESULT IMyEnumFormatEtcCLE::Next(std::uint32_t count, FORMATETC* records, std::uint32_t* fetched)
{
    if (m_records.empty())
        return S_FALSE;
    if (!fetched && count != 1)
        return E_POINTER;
    if (fetched)
        *fetched = 0;
    if (!records || m_position == m_records.size())
        return S_FALSE;

    const std::size_t copied = std::min<std::size_t>(count, m_records.size() - m_position);
    std::ranges::copy(std::span(m_records).subspan(m_position, copied), records);
    m_position += copied;
    if (fetched)
        *fetched = static_cast<std::uint32_t>(copied);
    return YesOrNo(copied == count);
}

HRESULT IMyEnumFormatEtcCLE::Skip(std::uint32_t count)
{
    if (m_records.empty() || count > m_records.size() - m_position)
        return S_FALSE;
    m_position += count;
    return S_OK;
}

HRESULT IMyEnumFormatEtcCLE::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT IMyEnumFormatEtcCLE::Clone(IEnumFORMATETC** clone)
{
    *clone = new IMyEnumFormatEtcCLE(*this);
    return S_OK;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    const STGMEDIUM released = std::exchange(*medium, {});
    std::error_code ignored;
    if (!released.pUnkForRelease && released.tymed == TYMED_HGLOBAL)
        GlobalFree(released.hGlobal);
    else if (!released.pUnkForRelease && released.tymed == TYMED_FILE)
        std::filesystem::remove(QORUnicodeString::FromUtf16(released.lpszFileName).View(), ignored);
}

HRESULT IDataObject::GetCanonicalFormatEtc(FORMATETC* request, FORMATETC* canonical)
{
    if (!canonical)
        return E_INVALIDARG;
    const bool hadDevice = request && request->ptd;
    canonical->ptd = nullptr;
    QOR_RETURN_IF_FAILED(request ? QueryGetData(request) : E_INVALIDARG);
    *canonical = *request;
    canonical->ptd = nullptr;
    return hadDevice ? S_OK : DATA_S_SAMEFORMATETC;
}

HRESULT IDataObject::EnumFormatEtc(DATADIR direction, IEnumFORMATETC** enumerator)
{
    std::vector<FORMATETC> offers = GetOffers();
    *enumerator = direction == DATADIR_GET && !offers.empty() ? new IMyEnumFormatEtcCLE(std::move(offers)) : nullptr;
    return *enumerator ? S_OK : DV_E_FORMATETC;
}

HRESULT IDataObject::DAdvise(const FORMATETC&, std::uint32_t, IAdviseSink*, std::uint32_t& connection)
{
    connection = 0;
    return OLE_E_ADVISENOTSUPPORTED;
}

HRESULT IDataObject::EnumDAdvise(QORBaseUnknown** enumerator)
{
    *enumerator = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

namespace varnholt {

std::vector<FORMATETC> ListOffers(IDataObject& data)
{
    std::vector<FORMATETC> offers;
    IEnumFORMATETC_var enumerator;
    static_cast<void>(data.EnumFormatEtc(DATADIR_GET, enumerator.Out()));  // no enumerator means no offers
    if (enumerator && SUCCEEDED(enumerator->Reset())) {
        for (FORMATETC offer; enumerator->Next(1, &offer, nullptr) == S_OK;)
            offers.push_back(offer);
    }
    return offers;
}

RenderedData::RenderedData(IDataObject& source)
{
    for (FORMATETC& offer : ListOffers(source)) {
        STGMEDIUM medium;
        if (Find(&offer) || source.GetData(&offer, &medium) != S_OK)
            continue;
        if (medium.tymed == TYMED_FILE)
            AddCopyOfFile(offer.cfFormat, medium.lpszFileName);
        else
            AddBlock(offer.cfFormat, std::as_bytes(GlobalLock(medium.hGlobal)));
        ReleaseStgMedium(&medium);
    }
}

RenderedData::~RenderedData()
{
    std::ranges::for_each(m_copiedFiles, vault::RemovePrivateFile);
}

void RenderedData::AddBlock(CLIPFORMAT format, std::span<const std::byte> bytes)
{
    m_items.push_back({{.cfFormat = format, .tymed = TYMED_HGLOBAL}, CopyToGlobal(bytes), {}});
}

void RenderedData::AddFile(CLIPFORMAT format, std::u16string path)
{
    m_items.push_back({{.cfFormat = format, .tymed = TYMED_FILE}, nullptr, std::move(path)});
}

void RenderedData::AddCopyOfFile(CLIPFORMAT format, std::u16string_view path)
{
    const std::filesystem::path source = QORUnicodeString::FromUtf16(path).View();
    std::string folder;
    if (FAILED(vault::MakeFreshFolder("Clipboard", folder)))
        return;
    const std::string& copy = m_copiedFiles.emplace_back(folder / source.filename());
    if (std::error_code error; std::filesystem::copy_file(source, copy, error))
        AddFile(format, QORUnicodeString(copy).ToUtf16());
}

const RenderedData::Item* RenderedData::Find(const FORMATETC* request) const
{
    for (const Item& item : m_items) {
        if (request && item.format.cfFormat == request->cfFormat && (item.format.tymed & request->tymed) != 0)
            return &item;
    }
    return nullptr;
}

HRESULT RenderedData::GetData(FORMATETC* request, STGMEDIUM* medium)
{
    const Item* item = Find(request);
    if (!item || !medium)
        return DV_E_FORMATETC;
    *medium = {item->format.tymed, item->block.get(), item->path, this};
    return S_OK;
}

std::vector<FORMATETC> RenderedData::GetOffers()
{
    std::vector<FORMATETC> offers;
    offers.reserve(m_items.size());
    for (const Item& item : m_items)
        offers.push_back(item.format);
    return offers;
}

}  // namespace varnholt
