#pragma once

#include "varnholt/base/support/Pooled.h"
#include "varnholt/document/containers/QORIContainer.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/platform/collections/QORUuid.h"

#include <vector>

namespace varnholt::host {

/// A node of a document's tree of containers: the root, under it one CompoundContainer, under that the DataContainers.
/// It answers QORIContainer, QORIUuid, QORIUserId, QORIAscendant and LifeCycleObject.
class Container : public QORITyxPlug {
    QOR_CLASS(Container, QORITyxPlug);
    VARNHOLT_POOLED;

public:
    static constexpr const char* kRootType = "QOR_Model";

    /// The user identifier starts as the late type.
    explicit Container(std::string_view lateType);

    /// Puts a container under this one, which keeps it until it is removed.
    void Adopt(QORRef<Container> child);
    /// Tells the undo engine of the container and those under it. They must be in a document.
    void RegisterForUndo();

    const QORUuid* GetUuid() { return &m_uuid; }
    /// For a container that is read back.
    void SetUuid(const QORUuid& uuid) { m_uuid = uuid; }
    QORUnicodeString GetUserId() { return m_userId; }
    void SetUserId(const QORUnicodeString& userId) { m_userId = userId; }

    QORBaseUnknown_var GetAscendant() { return m_parent; }
    virtual QORMemberSequence ListMembers(const char* interfaceName);
    int ListMembersHere(const char* interfaceName, QORMemberSequence& members);

    /// Removes the container and all under it, for good.
    void remove(int mode = 0);
    bool IsNull() const override { return m_removed; }

    void SetDocument(QORDocument* document) override;
    /// The document of the tree's root, the one container that is given it.
    QORDocument* GetDocument() final { return m_treeDocument; }
    QORITyxPlug_var GetParent() override { return m_parent; }
    std::vector<QORITyxPlug_var> GetSubContainers() override { return {m_children.begin(), m_children.end()}; }
    QORContainerLoadState GetLoadState() override { return QORContainerLoadState::Loaded; }
    bool IsFlaggedToBeRemoved() override { return m_removing; }
    [[nodiscard]] HRESULT OnSaveStart() override { return S_OK; }
    /// A save changes nothing in a container, so there is nothing to roll back.
    [[nodiscard]] HRESULT OnSaveEnd(bool rollback) override { return rollback ? S_FALSE : S_OK; }

protected:
    const std::vector<QORRef<Container>>& Children() const { return m_children; }

    /// The container is being removed, and is still in its document: let go of its content.
    virtual void OnRemove() {}
    /// Whether, while its document goes, nothing of the document is removed after this container: it is the last of
    /// its parent's children to go, and so is each container above it, none of them applicative.
    bool IsLastToGo() const;
    /// Whether the application brings the container, which may then run code of its own as it goes.
    virtual bool IsApplicative() const { return false; }
    virtual void OnChildRemoved(Container& /*child*/) {}

private:
    /// Gives this container and those under it the document of their root.
    void TakeTreeDocument(QORDocument* document);

    QORUuid m_uuid;
    QORUnicodeString m_userId;
    QORDocument* m_document = nullptr;  ///< Given to the root.
    /// That of the root, which each container keeps since its features ask for it several times in each change.
    QORDocument* m_treeDocument = nullptr;
    Container* m_parent = nullptr;
    std::vector<QORRef<Container>> m_children;
    bool m_removing = false;
    bool m_removed = false;
};

/// Holds and makes the applicative containers. It answers QORICompoundContainer and QORIFactoryOfContainers.
class CompoundContainer : public Container {
    QOR_CLASS(CompoundContainer, Container);
    VARNHOLT_POOLED;

public:
    static constexpr const char* kType = "QORCompoundCont";

    CompoundContainer();

    QORBaseUnknown_var GetContainerByUserId(const QORUnicodeString& userId);
    QORBaseUnknown_var CreateContainer(const char* lateType, const char* interfaceName, const char* superType);

    /// The storages of the members that were removed, which a save must not carry over from the old file.
    const std::vector<QORUnicodeString>& GetRemovedStorages() const { return m_removedStorages; }

    /// The file that the document was read from holds a container that could not be read or told by its user
    /// identifier. A save carries its storage over as it is, and no new container may take a user identifier that
    /// it might have.
    void HoldUnreadable() { m_holdsUnreadable = true; }
    bool HoldsUnreadable() const { return m_holdsUnreadable; }
    /// Whether each container that it holds is loaded and not removed: a save then carries nothing over from the file.
    bool HoldsOnlyLoaded() const;

private:
    void OnChildRemoved(Container& child) override;

    std::vector<QORUnicodeString> m_removedStorages;
    bool m_holdsUnreadable = false;
};

/// The root or applicative container of a document that has this uuid, or null. Nothing is loaded.
Container* FindContainer(QORDocument& document, const QORUuid& uuid);

}  // namespace varnholt::host
