#pragma once

#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"

class QORINamingContext;
struct QORCoupleForHTOnUUID;

/// What a root has beyond a name: the record of its family in the name table, and the way down to its children.
class QORRootSymbolicLinkBehaviour {
public:
    virtual ~QORRootSymbolicLinkBehaviour() = default;

    virtual void SetCoupleForHTOnUUID(QORCoupleForHTOnUUID* family) = 0;
    virtual QORCoupleForHTOnUUID* GetCoupleForHTOnUUID() const = 0;
    /// Lent; null when the pointed object is no naming context.
    virtual QORINamingContext* GetNamingContext() const = 0;
};

/// A root that is named by what its object told of itself when the link was made.
class QORRootSymbolicLinkBase : public QORSymbolicLink, public QORRootSymbolicLinkBehaviour {
public:
    ~QORRootSymbolicLinkBase() override;

    _SHAREDSEQUENCE_octet GetUUID() const override { return m_uuid; }
    QORLocatorDescriber& GetLD() const override;
    _SHAREDSEQUENCE_octet GetRn() const override { return {}; }
    _SHAREDSEQUENCE_octet GetAdd() const override { return m_additionalInfos; }

    QORSymbolicLink* GetRootFather() override { return this; }
    QORRootSymbolicLinkBehaviour* GetRootBehaviour() override { return this; }
    void ClearRootBehaviour() override;
    /// The UUIDs of a document and of its root container, "o" and "r", never change.
    void RefreshUUID() override;

    void SetCoupleForHTOnUUID(QORCoupleForHTOnUUID* family) override { m_family = family; }
    QORCoupleForHTOnUUID* GetCoupleForHTOnUUID() const override { return m_family; }
    QORINamingContext* GetNamingContext() const override;

protected:
    QORRootSymbolicLinkBase(QORBaseUnknown* pointed, QORILinkableObject* linkable);

private:
    void ReadUUID(QORILinkableObject& linkable);

    _SEQUENCE_octet m_uuid;
    _SEQUENCE_octet m_additionalInfos;
    QORLocatorDescriber* m_locator;
    QORCoupleForHTOnUUID* m_family = nullptr;
    QORRef<QORINamingContext> m_namingContext;
};

/// The root of an object that is found through its document.
class QORDocumentRootSymbolicLink : public QORRootSymbolicLinkBase {
public:
    /// `pointed` is the object's implementation (`GetImpl`).
    QORDocumentRootSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable, QORDocument& document);
    ~QORDocumentRootSymbolicLink() override;

    _SHAREDSEQUENCE_octet GetDocId() const override;
    ClassType GetClassType() const override { return ClassType::DocumentRoot; }
    QORDocument* GetPointedDocument() const override;
    QORBaseUnknown* GetDocumentKey() const override;
    QORUnicodeString GetDocumentLinkableId() const override;

private:
    QORRef<QORDocument> m_document;  // counted, since a solver may hold the link past the document's removal
};

/// The root of an object outside any document: a component, a virtual object.
class QORDocumentLessRootSymbolicLink : public QORRootSymbolicLinkBase {
public:
    /// `pointed` is the object's implementation (`GetImpl`).
    QORDocumentLessRootSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable)
        : QORRootSymbolicLinkBase(pointed, linkable)
    {
    }

    _SHAREDSEQUENCE_octet GetDocId() const override { return {}; }
    _SHAREDSEQUENCE_octet OldDocType() const override { return {}; }
    bool IsANewSequence() const override { return false; }
    ClassType GetClassType() const override { return ClassType::DocumentLessRoot; }
    QORDocument* GetPointedDocument() const override { return nullptr; }
    QORBaseUnknown* GetDocumentKey() const override { return nullptr; }
    QORUnicodeString GetDocumentLinkableId() const override { return {}; }
    void RefreshUUID() override;
};

class QORTyxOleLinkable;

/// The root of a `QORTyxOleLinkable`, which is its own document.
class QORWindowRootSymbolicLink : public QORSymbolicLink {
public:
    /// `pointed` is the object's implementation (`GetImpl`).
    QORWindowRootSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable);

    _SHAREDSEQUENCE_octet GetUUID() const override;
    QORLocatorDescriber& GetLD() const override;
    _SHAREDSEQUENCE_octet GetRn() const override { return {}; }
    _SHAREDSEQUENCE_octet GetDocId() const override;
    _SHAREDSEQUENCE_octet GetAdd() const override { return {}; }

    ClassType GetClassType() const override { return ClassType::WindowRoot; }
    QORSymbolicLink* GetRootFather() override { return this; }
    QORDocument* GetPointedDocument() const override { return nullptr; }
    QORBaseUnknown* GetDocumentKey() const override { return GetPointedObject().Get(); }
    QORUnicodeString GetDocumentLinkableId() const override;

private:
    const QORTyxOleLinkable* m_window;
};
