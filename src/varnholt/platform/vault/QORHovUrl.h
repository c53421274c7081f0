#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstddef>
#include <functional>

/// The address of a stream: a protocol, a location and a text.
///
/// The protocol "file" with an empty location makes the text a native path. Every other address names a file in the
/// vault's folder.
class QORHovUrl {
public:
    /// An unset address.
    QORHovUrl() = default;
    QORHovUrl(QORQuvKeyString protocol, QORQuvKeyString location, QORUnicodeString text);

    /// The key "file".
    static QORQuvKeyString FileProtocol();

    bool IsSet() const;
    bool HasFileProtocol() const;
    bool IsNativePath() const;

    const QORQuvKeyString& GetProtocol() const { return m_protocol; }
    const QORQuvKeyString& GetLocation() const { return m_location; }
    const QORUnicodeString& GetText() const { return m_text; }

    /// The location, as a text.
    QORUnicodeString GetSite() const;
    /// The text before its first "?", and what follows that. A native path is all identifier.
    QORUnicodeString GetIdentifier() const;
    QORUnicodeString GetSearchPart() const;

    /// "protocol://location/text". E_FAIL and an empty text for an unset address.
    [[nodiscard]] HRESULT ConvertToString(QORUnicodeString& text) const;
    QORUnicodeString ToString() const;

    /// A note for the holder that the address is to be released; it takes no part in comparisons.
    void MarkAsTemporary(bool temporary = true) { m_temporary = temporary; }
    bool IsTemporary() const { return m_temporary; }

    bool operator==(const QORHovUrl& other) const;
    std::size_t Hash() const;

private:
    QORQuvKeyString m_protocol;
    QORQuvKeyString m_location;
    QORUnicodeString m_text;
    bool m_temporary = false;
};

template <>
struct std::hash<QORHovUrl> {
    std::size_t operator()(const QORHovUrl& url) const { return url.Hash(); }
};

/// Between native paths, which are those of the running system, and addresses.
class QORHovUrlUtils {
public:
    /// E_INVALIDARG for an empty path.
    [[nodiscard]] static HRESULT FromNativeFilePathToUrl(const QORUnicodeString& path, QORHovUrl& url);
    /// E_INVALIDARG unless the protocol is "file".
    [[nodiscard]] static HRESULT FromUrlToNativeFilePath(const QORHovUrl& url, QORUnicodeString& path);
};

class QORHovUrlExposedServices {
public:
    /// The "file" address of the file that holds the content of `url`.
    [[nodiscard]] static HRESULT GetPhysicalUrlPath(const QORHovUrl& url, QORHovUrl& physical);
};
