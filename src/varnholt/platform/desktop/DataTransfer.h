#pragma once

#include "varnholt/platform/desktop/GlobalMemory.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <string>
#include <vector>

QOR_HANDLE(IAdviseSink);
QOR_HANDLE(IDataObject);
QOR_HANDLE(IEnumFORMATETC);

inline constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
inline constexpr HRESULT DV_E_FORMATETC = MakeResult(0x80040064);
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = MakeResult(0x80040003);
inline constexpr HRESULT OLE_E_NOCONNECTION = MakeResult(0x80040004);

using CLIPFORMAT = std::uint16_t;
inline constexpr CLIPFORMAT CF_UNICODETEXT = 13;

enum DVASPECT : std::uint32_t { DVASPECT_NONE = 0, DVASPECT_CONTENT = 1, DVASPECT_ANY = 0xFFFFFFFF };
enum TYMED : std::uint32_t { TYMED_NULL = 0, TYMED_HGLOBAL = 1, TYMED_FILE = 2, TYMED_ANY = 0xFFFFFFFF };
enum DATADIR { DATADIR_GET = 1, DATADIR_SET = 2 };
enum ADVF : std::uint32_t { ADVF_NODATA = 1, ADVFCACHE_ONSAVE = 32 };

/// A kind of data, and the medium that it travels in.
struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    const void* ptd = nullptr;  ///< The device that the data is rendered for; null for any.
    DVASPECT dwAspect = DVASPECT_CONTENT;
    std::int32_t lindex = -1;
    TYMED tymed = TYMED_NULL;
};

/// Rendered data. Its receiver ends with ReleaseStgMedium.
struct STGMEDIUM {
    TYMED tymed = TYMED_NULL;
    HGLOBAL hGlobal = nullptr;
    std::u16string lpszFileName;
    /// When set, the block or the file stays this object's; else it is the receiver's.
    QORBaseUnknown_var pUnkForRelease;
};

/// Frees the block or deletes the file, unless the medium has a release owner, and empties the medium.
void ReleaseStgMedium(STGMEDIUM* medium);

/// Walks the formats that a data object offers.
class IEnumFORMATETC : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IEnumFORMATETC, QORBaseUnknown, "00000103-0000-0000-C000-000000000046");

public:
    /// S_FALSE when fewer are left. `fetched` may be null only when one is asked for.
    [[nodiscard]] virtual HRESULT Next(std::uint32_t count, FORMATETC* records, std::uint32_t* fetched) = 0;
    /// S_FALSE, without moving, when fewer are left.
    [[nodiscard]] virtual HRESULT Skip(std::uint32_t count) = 0;
    [[nodiscard]] virtual HRESULT Reset() = 0;
    [[nodiscard]] virtual HRESULT Clone(IEnumFORMATETC** clone) = 0;
};

/// The enumerator that data objects hand out: a copy of their records and a position in them.
class IMyEnumFormatEtcCLE : public IEnumFORMATETC {
public:
    explicit IMyEnumFormatEtcCLE(std::vector<FORMATETC> records);

    /// S_FALSE, with nothing fetched, when it has no records or none is left.
    [[nodiscard]] HRESULT Next(std::uint32_t count, FORMATETC* records, std::uint32_t* fetched) override;
    [[nodiscard]] HRESULT Skip(std::uint32_t count) override;
    [[nodiscard]] HRESULT Reset() override;
    /// At the same position, with one reference for the caller.
    [[nodiscard]] HRESULT Clone(IEnumFORMATETC** clone) override;

private:
    std::vector<FORMATETC> m_records;
    std::size_t m_position = 0;
};

/// Data on the clipboard or in a drag. As it stands, it offers nothing and takes nothing.
class IDataObject : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IDataObject, QORBaseUnknown, "0000010E-0000-0000-C000-000000000046");

public:
    [[nodiscard]] virtual HRESULT GetData(FORMATETC* /*request*/, STGMEDIUM* /*medium*/) { return DV_E_FORMATETC; }
    [[nodiscard]] virtual HRESULT GetDataHere(FORMATETC* /*request*/, STGMEDIUM* /*medium*/) { return DV_E_FORMATETC; }
    [[nodiscard]] virtual HRESULT QueryGetData(FORMATETC* /*request*/) { return DV_E_FORMATETC; }
    /// The request without its target device; DATA_S_SAMEFORMATETC when it had none.
    [[nodiscard]] virtual HRESULT GetCanonicalFormatEtc(FORMATETC* request, FORMATETC* canonical);
    [[nodiscard]] virtual HRESULT SetData(FORMATETC* /*format*/, STGMEDIUM* /*medium*/, bool /*release*/)
    {
        return DV_E_FORMATETC;
    }
    /// An enumerator over GetOffers; DV_E_FORMATETC when there is none.
    [[nodiscard]] virtual HRESULT EnumFormatEtc(DATADIR direction, IEnumFORMATETC** enumerator);
    [[nodiscard]] virtual HRESULT DAdvise(const FORMATETC& format, std::uint32_t flags, IAdviseSink* sink,
                                          std::uint32_t& connection);
    [[nodiscard]] virtual HRESULT DUnadvise(std::uint32_t /*connection*/) { return OLE_E_ADVISENOTSUPPORTED; }
    [[nodiscard]] virtual HRESULT EnumDAdvise(QORBaseUnknown** enumerator);

protected:
    virtual std::vector<FORMATETC> GetOffers() { return {}; }
};

namespace varnholt {

/// All that a data object enumerates for getting.
std::vector<FORMATETC> ListOffers(IDataObject& data);

/// Data that has been rendered already, such as another program's.
class RenderedData : public IDataObject {
public:
    RenderedData() = default;
    /// Renders all that `source` offers. The files that it writes are copied, and live as long as this object.
    explicit RenderedData(IDataObject& source);
    ~RenderedData() override;

    void AddBlock(CLIPFORMAT format, std::span<const std::byte> bytes);
    /// The file stays the caller's.
    void AddFile(CLIPFORMAT format, std::u16string path);

    [[nodiscard]] HRESULT GetData(FORMATETC* request, STGMEDIUM* medium) override;
    [[nodiscard]] HRESULT QueryGetData(FORMATETC* request) override { return Find(request) ? S_OK : DV_E_FORMATETC; }

private:
    struct Item {
        FORMATETC format;
        GlobalPtr block;
        std::u16string path;
    };

    std::vector<FORMATETC> GetOffers() override;
    const Item* Find(const FORMATETC* request) const;
    void AddCopyOfFile(CLIPFORMAT format, std::u16string_view path);

    std::vector<Item> m_items;
    std::vector<std::string> m_copiedFiles;
};

}  // namespace varnholt
