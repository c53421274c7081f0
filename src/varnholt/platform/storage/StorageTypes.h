#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

#include <cstddef>
#include <cstdint>

class QORUnicodeString;

inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeResult(0x80030001);
inline constexpr HRESULT STG_E_FILENOTFOUND = MakeResult(0x80030002);
inline constexpr HRESULT STG_E_PATHNOTFOUND = MakeResult(0x80030003);
inline constexpr HRESULT STG_E_TOOMANYOPENFILES = MakeResult(0x80030004);
inline constexpr HRESULT STG_E_ACCESSDENIED = MakeResult(0x80030005);
inline constexpr HRESULT STG_E_INVALIDHANDLE = MakeResult(0x80030006);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = MakeResult(0x80030008);
inline constexpr HRESULT STG_E_INVALIDPOINTER = MakeResult(0x80030009);
inline constexpr HRESULT STG_E_DISKISWRITEPROTECTED = MakeResult(0x80030013);
inline constexpr HRESULT STG_E_SEEKERROR = MakeResult(0x80030019);
inline constexpr HRESULT STG_E_WRITEFAULT = MakeResult(0x8003001D);
inline constexpr HRESULT STG_E_READFAULT = MakeResult(0x8003001E);
inline constexpr HRESULT STG_E_SHAREVIOLATION = MakeResult(0x80030020);
inline constexpr HRESULT STG_E_LOCKVIOLATION = MakeResult(0x80030021);
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = MakeResult(0x80030050);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = MakeResult(0x80030057);
inline constexpr HRESULT STG_E_MEDIUMFULL = MakeResult(0x80030070);
inline constexpr HRESULT STG_E_INVALIDHEADER = MakeResult(0x800300FB);
inline constexpr HRESULT STG_E_INVALIDNAME = MakeResult(0x800300FC);
inline constexpr HRESULT STG_E_INVALIDFLAG = MakeResult(0x800300FF);
inline constexpr HRESULT STG_E_REVERTED = MakeResult(0x80030102);
inline constexpr HRESULT STG_E_DOCFILECORRUPT = MakeResult(0x80030109);

/// How lock bytes, a storage or a stream are opened. Both writing modes can also read.
enum QORStorageMode : std::uint32_t {
    STGM_READ = 0,
    STGM_WRITE = 1,
    STGM_READWRITE = 2,
};

constexpr bool QORIsWriteMode(QORStorageMode mode)
{
    return (mode & (STGM_WRITE | STGM_READWRITE)) != 0;
}

/// What a root storage opened for writing starts from: empty for `QORSTGM_FULLSAVE`, else the present content.
enum QORRootOpenMode : std::uint32_t {
    QORSTGM_DEFAULT = 0,
    QORSTGM_TRANSACTED = 1,
    QORSTGM_DIRECTWRITE = 2,
    QORSTGM_FULLSAVE = 0x10000000,
};

enum STATFLAG : std::uint32_t {
    STATFLAG_DEFAULT = 0,
    STATFLAG_NONAME = 1,
    STATFLAG_CACHEDNAME = 0x1000,  ///< The same as `STATFLAG_DEFAULT`: a name is always at hand.
};

enum STGTY : std::uint32_t {
    STGTY_NONE = 0,
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
};

enum STREAM_SEEK : std::uint32_t {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

/// The description of a storage, a stream or lock bytes.
struct STATSTG {
    char16_t* pwcsName = nullptr;  ///< The caller frees it: with `TakeName`, or `CoTaskMemFree`.
    STGTY type = STGTY_NONE;
    std::uint64_t cbSize = 0;
    IID clsid{};

    /// Gives the name and frees `pwcsName`.
    QORUnicodeString TakeName();
};

/// Memory that one side of an interface allocates and the other frees. Null when there is none left.
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* memory);
