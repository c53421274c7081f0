#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

/// The format of a stream. The keys "0" to "9" are the built-in formats; any other is a custom format named by its key.
class QORTyxStreamDescriptorFormat : public QORQuvKeyString {
public:
    /// The null key.
    constexpr QORTyxStreamDescriptorFormat() = default;
    QORTyxStreamDescriptorFormat(QORQuvKeyString key)
        : QORQuvKeyString(key)
    {
    }
    /// The digit must be 0 to 9.
    explicit QORTyxStreamDescriptorFormat(int digit);

    /// Any value outside 0 to 9 gives the format "0" and E_FAIL.
    [[nodiscard]] HRESULT FromInteger(int digit);
    /// 0 and E_FAIL for a custom format.
    [[nodiscard]] HRESULT ToInteger(int& digit) const;
    /// The format must be built in.
    explicit operator int() const;

    /// The name of a built-in format; the key of a custom one.
    std::string_view GetName() const;
};

template <>
struct std::hash<QORTyxStreamDescriptorFormat> : std::hash<QORQuvKeyString> {
};

// Made before any other static of the library.
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_Unknown;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_Authoring;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_AuthoringVisu;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_VisuRep;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_NavRep;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_IndexRep;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_JpegThumbnail;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_RCA;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_AuthoringVisu2;
extern const QORTyxStreamDescriptorFormat QORTyxStreamDescriptorFormat_Similar;

/// Neither conversion fails: a text that names no built-in format is a custom one.
[[nodiscard]] HRESULT QORTyxGetFormatAsString(const QORTyxStreamDescriptorFormat& format, QORUnicodeString& name);
[[nodiscard]] HRESULT QORTyxGetFormatFromString(const QORUnicodeString& name, QORTyxStreamDescriptorFormat& format);

/// True for "1" to "8".
bool QORTyxIsValidStreamDescriptorFormat(const QORTyxStreamDescriptorFormat& format);

/// Whether such a stream holds the authoring data of its representation.
bool QORTyxIsMainSD(const QORTyxStreamDescriptorFormat& format, const QORUnicodeString& role, bool acceptGub);
