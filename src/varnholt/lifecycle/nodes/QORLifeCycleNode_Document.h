#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/lifecycle/graph/QORLifeCycleEntity.h"

class QORDocument;

/// A document may go when nothing holds it and all that point at it may go too. Those it points at may follow.
class QORLifeCycleNode_Document : public QORLifeCycleEntity {
    VARNHOLT_POOLED;

public:
    QORLifeCycleNode_Document(QORLifeCycleGraph& graph, QORDocument& document);
    ~QORLifeCycleNode_Document() override;

    Type GetType() const override { return Type::Document; }
    bool IsNull() const override;
    bool IsUnderRemove() const;
    /// Whether the document is a "QORWuddModel", which holds back none of the documents that it points at.
    bool IsModel() const { return m_isModel; }
    RequestStatus GetLocalStatus() override;
    /// A document that was never saved, or that changed since it was; not that of a component, which goes with it.
    bool HoldsUnsavedWork() const override;
    [[nodiscard]] HRESULT PrepareRequest() override;
    QORUnicodeString ToUnicodeString() const override;

protected:
    const void* GetObjectPtr() const override { return m_document.Get(); }
    void ListPrerequisites(Request request, QORLifeCycleListRoom& list) override;
    void ListPostrequisites(Request request, QORLifeCycleListRoom& list) override;
    bool ListPostrequisitesAlong(QORLifeCycleListRoom& list) override;
    [[nodiscard]] HRESULT DoRemove() override;
    [[nodiscard]] HRESULT DoUnload() override;

    /// Asked once.
    [[nodiscard]] virtual RequestStatus Evaluate();

    /// The component whose stream the document is, if any.
    void ListComponent(QORLifeCycleListRoom& list);
    /// Appends the entities of the documents, which may be null; with `exceptModels` not those of "QORWuddModel".
    void AddDocuments(const QORListPtr<QORDocument>* documents, bool exceptModels, QORLifeCycleListRoom& list);
    /// The same without making an entity: false, having appended some, at the first document that has none yet.
    bool AddKnownDocuments(const QORListPtr<QORDocument>* documents, bool exceptModels, QORLifeCycleListRoom& list);
    QORUnicodeString Describe(const char* label, const QORUnicodeString& name) const;

    QORRef<QORDocument> m_document;

private:
    void AddClipboardIfSource(QORLifeCycleListRoom& list);
    /// What a document that has its entity adds to either list, so that a list made early is the one made later;
    /// false, having appended nothing, when it has none yet.
    bool AddKnownDocument(QORDocument* document, bool exceptModels, QORLifeCycleListRoom& list);

    const bool m_isModel;
};

/// A catalog may go when the feature modeler says so.
class QORLifeCycleNode_Catalog : public QORLifeCycleNode_Document {
public:
    using QORLifeCycleNode_Document::QORLifeCycleNode_Document;

    Type GetType() const override { return Type::Catalog; }
    /// A catalog is installed, not the user's work.
    bool HoldsUnsavedWork() const override { return false; }
    QORUnicodeString ToUnicodeString() const override;

protected:
    [[nodiscard]] RequestStatus Evaluate() override;
};
