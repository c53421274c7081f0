#pragma once

#include "varnholt/storage/properties/QORETyxProperty.h"
#include "varnholt/storage/properties/QORIPersistProperty.h"

#include <cstdint>
#include <optional>

/// A set that a QORPropertySet keeps. Its late type is its name, so an extension can give it a stream of its own.
class QORPropertySetExt : public QORETyxProperty {
    QOR_CLASS(QORPropertySetExt, QORETyxProperty);

public:
    explicit QORPropertySetExt(QORUnicodeString name);
    ~QORPropertySetExt() override;

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    const QORMetaClass* GetMetaObject() const override { return m_meta; }
    const char* IsA() const override { return m_name.ConvertToChar(); }
    bool IsAKindOf(std::string_view name) const override;

    /// Empty for a set whose values lie in the property-set stream.
    QORIPersistProperty_var GetOwnStream() { return static_cast<QORBaseUnknown*>(this); }
    /// Whether GetOwnStream gives one. The answer is asked of the dictionary again only once the dictionary changed.
    bool HasOwnStream();

    /// Whether the values are still to be read from that stream.
    bool IsPending() const { return m_pending; }
    void SetPending(bool pending) { m_pending = pending; }

private:
    QORUnicodeString m_name;
    const QORMetaClass* m_meta;
    bool m_pending = false;
    bool m_hasOwnStream = false;
    /// The dictionary's generation when m_hasOwnStream was found; none at first.
    std::optional<std::uint64_t> m_ownStreamFoundIn;
};
