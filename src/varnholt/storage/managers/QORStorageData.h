#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/storage/properties/QORIStorageProperty.h"

#include <memory>
#include <vector>

class QORStorage;
class QORStorageProperty;
class QORTyxStorageManager;
QOR_HANDLE(QORIStorageData);

/// The description of one storage of a document file, with those of its sub-storages.
class QORIStorageData : public QORBaseUnknown {
    QOR_INTERFACE(QORIStorageData, QORBaseUnknown);

public:
    /// The file, then the name of each storage down to this one, after a "|". Empty when it could not be opened.
    virtual QORUnicodeString GetStoragePath() = 0;
    virtual QORIStorageProperty_var GetStorageProperty() = 0;
    virtual QORUnicodeString GetAlias() = 0;
    /// Empty for a root.
    virtual QORIStorageData_var GetFatherData() = 0;
    virtual bool AreDataLoaded() = 0;
    [[nodiscard]] virtual HRESULT LoadData(const QORBaseUnknown_var& target) = 0;
    virtual std::unique_ptr<QORListValQORUnicodeString> GetIdentificators() = 0;
    virtual std::unique_ptr<QORListValQORBaseUnknown_var> GetChildren() = 0;
};

/// A node of the tree that describes a document file. The constructor of a root reads the whole tree, which holds
/// names and storage properties but no open storage. It also answers QORINavigateObject and LifeCycleObject.
class QORStorageData : public QORIStorageData {
    QOR_CLASS(QORStorageData, QORIStorageData);

public:
    using Nodes = std::vector<QORRef<QORStorageData>>;

    /// How far down the constructor of a root reads. The storages right under the root, with their properties, tell
    /// the type and the identity of the document; what lies below them, its containers.
    enum class Reach { TopLevel, Whole };

    /// Reads the file of that path, or of that storage name in session. A file that cannot be opened gives an empty
    /// root; `result` tells of it only when it is locked or damaged.
    explicit QORStorageData(const QORUnicodeString& name, HRESULT* result = nullptr, Reach reach = Reach::Whole);
    /// Reads from the root storage that `manager` has open, if any.
    QORStorageData(QORStorage* root, const QORUnicodeString& name, QORTyxStorageManager* manager,
                   Reach reach = Reach::Whole);
    ~QORStorageData() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    QORUnicodeString GetStoragePath() override { return m_storagePath; }
    QORIStorageProperty_var GetStorageProperty() override;
    QORUnicodeString GetAlias() override { return {}; }
    QORIStorageData_var GetFatherData() override;
    bool AreDataLoaded() override { return true; }
    [[nodiscard]] HRESULT LoadData(const QORBaseUnknown_var& /*target*/) override { return E_NOTIMPL; }
    std::unique_ptr<QORListValQORUnicodeString> GetIdentificators() override;
    std::unique_ptr<QORListValQORBaseUnknown_var> GetChildren() override;

    /// The name of the storage inside its parent; for a root, the name that it was made with.
    const QORUnicodeString& GetName() const { return m_name; }
    const Nodes& GetSubStorages() const { return m_children; }
    /// Null only after `remove`.
    QORStorageProperty* GetStoragePropertyImpl() const { return m_property.Get(); }

    /// False for a root that was read to the top-level storages only, and has more to read.
    bool IsWhole() const { return m_whole; }
    /// Reads what lies below the top-level storages of a root that is not whole, keeping the nodes and properties
    /// that it has: from the root storage that `manager` has open, or, without them, from the file of its name.
    void ReadTheRest(QORStorage* root = nullptr, QORTyxStorageManager* manager = nullptr);

    /// Leaves the storage property to whoever else holds it, and keeps a duplicate.
    void ResetProperties();
    /// Writes the link table of the storage property back into the document storage of the file.
    [[nodiscard]] HRESULT SaveProperties();
    void remove(int flag = 0);

private:
    QORStorageData(const QORUnicodeString& name, QORStorageData* parent);

    [[nodiscard]] HRESULT ReadByName(Reach reach);
    void ReadRoot(QORStorage& root, QORTyxStorageManager& manager, Reach reach);
    void ReadBelowTopLevel(QORStorage& root, QORTyxStorageManager& manager);
    void ReadChild(QORStorage& parentStorage, QORTyxStorageManager& manager, int depth, int lastDepth);
    void InitChildren(QORStorage& storage, QORTyxStorageManager& manager, int depth, int lastDepth);
    QORUnicodeString GetFileName() const;

    QORUnicodeString m_name;
    QORUnicodeString m_storagePath;
    QORRef<QORStorageProperty> m_property;
    Nodes m_children;
    QORStorageData* m_parent;
    /// How much of the storage path is the path of the file, which may itself hold a "|".
    std::size_t m_fileNameSize;
    bool m_whole = true;
};
