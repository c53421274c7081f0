#pragma once

#include "varnholt/lifecycle/nodes/QORLifeCycleNode_Document.h"

/// The clipboard, one in a graph. It holds nothing back: it is flushed, and its documents follow.
class QORLifeCycleNode_Clipboard : public QORLifeCycleEntity {
public:
    explicit QORLifeCycleNode_Clipboard(QORLifeCycleGraph& graph);

    Type GetType() const override { return Type::Clipboard; }
    bool IsNull() const override { return m_flushed; }
    RequestStatus GetLocalStatus() override { return Authorized; }
    [[nodiscard]] HRESULT PrepareRequest() override { return S_OK; }
    QORUnicodeString ToUnicodeString() const override;

protected:
    /// The clipboard stands for no object: it hashes by its own address, and any two are equal.
    unsigned GetHashKey() const override { return HashOfObject(this); }
    bool IsEqual(const QORLifeCycleEntity&) const override { return true; }
    const void* GetObjectPtr() const override { return nullptr; }
    void ListPrerequisites(Request, QORLifeCycleListRoom&) override {}
    void ListPostrequisites(Request request, QORLifeCycleListRoom& list) override;
    [[nodiscard]] HRESULT DoRemove() override;
    [[nodiscard]] HRESULT DoUnload() override { return DoRemove(); }

private:
    bool m_flushed = false;
};

/// A document that holds one format of the clipboard's content. It may always go, and takes the clipboard with it.
class QORLifeCycleNode_ClipFormat : public QORLifeCycleNode_Document {
public:
    QORLifeCycleNode_ClipFormat(QORLifeCycleGraph& graph, QORDocument& document);

    Type GetType() const override { return Type::ClipFormat; }
    RequestStatus GetLocalStatus() override { return Authorized; }
    bool HoldsUnsavedWork() const override { return false; }
    QORUnicodeString ToUnicodeString() const override;

protected:
    void ListPrerequisites(Request request, QORLifeCycleListRoom& list) override;
    void ListPostrequisites(Request request, QORLifeCycleListRoom& list) override;
    bool ListPostrequisitesAlong(QORLifeCycleListRoom& list) override;
    [[nodiscard]] HRESULT DoRemove() override;
    [[nodiscard]] HRESULT DoUnload() override { return DoRemove(); }
};
