#pragma once

#include "varnholt/base/support/QORTyxTupleUserIdLateTypeSize.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

class QORComponentId;
class QORDocument;
class QORPLMID;
class QORTyxLoadableDataUniqueKey;
class QORUuid;

/// An object, and the loading context of its component's visualisation once that has been prepared.
class IDURLCouple2 {
public:
    IDURLCouple2() = default;
    IDURLCouple2(QORRef<QORBaseUnknown> id, QORRef<QORRuzBepUrlUsageCtx> url, unsigned char validity);

    const QORRef<QORBaseUnknown>& GetId() const { return m_id; }
    const QORRef<QORRuzBepUrlUsageCtx>& GetUrl() const { return m_url; }
    /// 1 once a context was prepared, else 0.
    unsigned char GetValidity() const { return m_validity; }
    void SetId(QORRef<QORBaseUnknown> id) { m_id = std::move(id); }
    void SetUrl(QORRef<QORRuzBepUrlUsageCtx> url) { m_url = std::move(url); }
    void SetValidity(unsigned char validity) { m_validity = validity; }

    /// Both fail unless the object is a simple component.
    [[nodiscard]] HRESULT GetPLMID(QORPLMID& identifier) const;
    [[nodiscard]] HRESULT GetPhysicalID(QORUuid& physicalId) const;

private:
    QORRef<QORBaseUnknown> m_id;
    QORRef<QORRuzBepUrlUsageCtx> m_url;
    unsigned char m_validity = 0;
};

/// Reaches the visualisation data of components without loading them.
class QORTyxPCSServices {
public:
    static constexpr int kNoneLoaded = -1;
    static constexpr int kNoStreams = -2;

    /// Prepares the loading of the visualisation stream, else of a "vmz" authoring stream, else of the index stream.
    /// E_FAIL, with `context` as it was, when there is none.
    [[nodiscard]] static HRESULT GetURLForVisuMode2(QORBaseUnknown* object, QORRef<QORRuzBepUrlUsageCtx>& context);
    /// The same for each couple, whose validity tells the outcome. Always S_OK.
    [[nodiscard]] static HRESULT FillTheIDURLCouplesForVisuMode2(QORQuvArray<IDURLCouple2>& couples);

    /// The index of the first key whose document is loaded, or one of the two constants. The document is lent. In
    /// collaborative access the derived streams come first.
    static int GetFirstLoadedDocumentWithPriority(const QORComponentId& component,
                                                  const QORTyxLoadableDataUniqueKey* keys, int keyCount,
                                                  QORDocument*& document);

    // Not supported: E_NOTIMPL.
    [[nodiscard]] static HRESULT IsOverallCostOfDocumentProjectionAbovePcsAcceptance(QORDocument& document,
                                                                                     unsigned char& above);
    [[nodiscard]] static HRESULT
    RetrieveDocumentAndContainersPersistencySize(const QORUnicodeString& documentName, long long& totalSize,
                                                 QORListValQORTyxTupleUserIdLateTypeSize& containers);
};
