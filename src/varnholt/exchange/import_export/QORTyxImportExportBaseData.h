#pragma once

#include "varnholt/platform/object/QORHandle.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// How a declared class is given its data.
enum class StreamLocation { LockBytes = 0, File = 1 };

enum class VisibilityStatus { Visible = 0, Hidden = 1, Custom = 2 };

namespace varnholt {

/// What a declaration is found by. Each kind leaves the texts that it does not use empty.
struct DeclarationKey {
    QORUnicodeString extension{};
    QORUnicodeString usage{};
    QORUnicodeString type{};  ///< For a selector, its context.
    QORUnicodeString dataType{};
    QORUnicodeString role{};
    QORUnicodeString interfaceName{};
    QORUnicodeString source{};

    /// Leaves out the data type, so that a declaration for any data type is found too.
    std::size_t ComputeHashKey() const;
    /// Whether this declared key serves the request.
    bool Matches(const DeclarationKey& request) const;
    /// The type or data type "useless" stands for any data type.
    bool ServesType(const QORUnicodeString& requestedType, const QORUnicodeString& requestedDataType) const;
};

}  // namespace varnholt

/// One accepted declaration line.
struct QORTyxImportExportBaseData {
    virtual ~QORTyxImportExportBaseData() = default;

    varnholt::DeclarationKey key;
    QORUnicodeString className;
    StreamLocation location = StreamLocation::LockBytes;
    VisibilityStatus visibility = VisibilityStatus::Visible;
    QORUnicodeString visibilityClassName;
    QORBaseUnknown_var object;  ///< Made by the first lookup that needs it.
};

struct QORTyxExporterData : QORTyxImportExportBaseData {
    unsigned char generatesSynchronousSD = 0;  ///< 1 when the SD mode is "GenSyncSD"
};

struct QORTyxImporterData : QORTyxImportExportBaseData {
    unsigned char generatesFileInCache = 0;
    QORUnicodeString previewClassName;
};

using QORTyxOutlinerData = QORTyxImportExportBaseData;
using QORTyxSelectorData = QORTyxImportExportBaseData;
/// Its three generated items are kept as extension, role and usage.
using QORTyxUpdaterData = QORTyxImportExportBaseData;
