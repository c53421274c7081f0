#pragma once

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORQuvKeyString.h"
#include "varnholt/platform/vault/QORHovUrl.h"

struct QORPLMStreamDescriptorKeys {
    QORQuvKeyString Format = "Format";
    QORQuvKeyString Role = "Role";
    QORQuvKeyString PersistencyName = "PersistencyName";
    QORQuvKeyString LateType = "LateType";
    QORQuvKeyString PersistencyType = "PersistencyType";
    QORQuvKeyString WS = "WS";
    QORQuvKeyString SynchroStamp = "SynchroStamp";
    QORQuvKeyString Size = "Size";
    /// A text that a converter appends to the stream that it has written.
    QORQuvKeyString Trailer = "Trailer";
};

const QORPLMStreamDescriptorKeys& sd_keys();

/// A stream descriptor as values under the keys of `sd_keys`.
class QORPLMSDProperties {
public:
    static constexpr int kUnknownSize = -1;

    /// Whether entities, and not only representations, may have streams.
    static bool IsStreamsOnEntityActivated();

    /// E_INVALIDARG without a format.
    [[nodiscard]] static HRESULT BuildSDBlock(QORQuvKeyString format, const QORUnicodeString& role,
                                              const QORUnicodeString& persistencyName, const QORUnicodeString& lateType,
                                              const QORUnicodeString& persistencyType, const QORQuvAny& ws,
                                              const QORQuvAny& synchroStamp, int size, QORQuvKeyValueBlock& block);
    void SetBlock(QORQuvKeyValueBlock block) { m_block = std::move(block); }
    const QORQuvKeyValueBlock& GetBlock() const { return m_block; }

    /// Unset when there is none.
    QORQuvAny GetValue(QORQuvKeyString key) const { return m_block.Get(key); }
    void SetValue(QORQuvKeyString key, const QORQuvAny& value) { m_block.Set(key, value); }
    /// E_FAIL when there is none.
    [[nodiscard]] HRESULT GetUrl(QORHovUrl& url) const;
    void SetUrl(const QORHovUrl& url) { m_url = url; }

private:
    QORQuvKeyValueBlock m_block;
    QORHovUrl m_url;
};
