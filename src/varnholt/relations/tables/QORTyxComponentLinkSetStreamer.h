#pragma once

#include "varnholt/links/objects/QORTyxLink.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/platform/components/QORComponentId.h"

#include <optional>
#include <unordered_map>

class QORDocument;
class QORDocumentProperty;
class QORTyxComponentLinkTable;
class QORTyxLinkSource;
class QORTyxVirtualStorage;

namespace varnholt {

/// A link table without a document, which holds placeholders of some links so that they can be written alone.
class DuplicatedLinks {
public:
    /// `ids` receives the id of each link's placeholder.
    DuplicatedLinks(const QORListPtrQORTyxLink& links, QORTyxLinkIDCorrTable& ids);
    ~DuplicatedLinks();
    DuplicatedLinks(const DuplicatedLinks&) = delete;
    DuplicatedLinks& operator=(const DuplicatedLinks&) = delete;

    QORDocumentProperty* operator->() const { return m_table.Get(); }

private:
    QORRef<QORDocumentProperty> m_table;
};

}  // namespace varnholt

/// Saves chosen links of one component and one document, and tells the id under which each was written.
class QORTyxComponentLinkSetStreamer {
public:
    /// E_INVALIDARG for a link without source, or a source without link.
    [[nodiscard]] HRESULT Append(QORTyxLink& link);
    [[nodiscard]] HRESULT Append(const QORTyxLinkSource& source);
    bool IsEmpty() const { return m_links.IsEmpty(); }

    /// There must be a link. Those appended after the first save are not written.
    [[nodiscard]] HRESULT Save(QORTyxVirtualStorage& storage, bool withRelations);
    /// 0 for a link that was not saved.
    unsigned GetCorrID(const QORTyxLink& link) const;
    /// Lets go of the component and the document. Afterwards only `GetCorrID` and `IsEmpty` may be called.
    void Flush();

private:
    QORTyxLinkIDCorrTable m_ids;
    QORTyxComponentLinkTable* m_table = nullptr;
    QORDocument* m_document = nullptr;
    QORListPtrQORTyxLink m_links;
    std::unordered_map<const QORTyxLinkSource*, QORTyxLink*> m_linksBySource;
    std::optional<varnholt::DuplicatedLinks> m_copies;
};

/// Reads such links into a document.
class QORTyxComponentLinkSetUnstreamer {
public:
    QORTyxComponentLinkSetUnstreamer(QORComponentId component, QORDocument& document)
        : m_component(std::move(component))
        , m_document(document)
    {
    }

    [[nodiscard]] HRESULT Load(QORTyxVirtualStorage& storage);
    /// Null for an id under which no link was read.
    QORTyxLink* GetCorrLink(unsigned id) const { return FindCorrLink(m_links, id); }
    static QORTyxLink* FindCorrLink(const QORTyxIDLinkCorrTable& links, unsigned id);

private:
    QORComponentId m_component;
    QORDocument& m_document;
    QORTyxIDLinkCorrTable m_links;
};
