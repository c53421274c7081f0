#pragma once

#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <unordered_map>

/// Tells which old uuid became which new one when the objects of a document were given new uuids.
class QORIUuidTable : public QORBaseUnknown {
    QOR_INTERFACE(QORIUuidTable, QORBaseUnknown);

public:
    /// An old uuid keeps the first new uuid that it was given.
    [[nodiscard]] virtual HRESULT AddUuidsInTable(const QORUuid& oldUuid, const QORUuid& newUuid) = 0;
    /// E_FAIL and the null uuid when the old one is unknown.
    [[nodiscard]] virtual HRESULT GetNewUuid(const QORUuid& oldUuid, QORUuid& newUuid) = 0;
    [[nodiscard]] virtual HRESULT InverseTable() = 0;
};
QOR_HANDLE(QORIUuidTable);

/// Made by its constructor, not by name.
class QORUuidTable : public QORIUuidTable {
    QOR_CLASS(QORUuidTable, QORIUuidTable);

public:
    static QORBaseUnknown* CreateItself() { return nullptr; }

    [[nodiscard]] HRESULT AddUuidsInTable(const QORUuid& oldUuid, const QORUuid& newUuid) override;
    [[nodiscard]] HRESULT GetNewUuid(const QORUuid& oldUuid, QORUuid& newUuid) override;
    /// E_NOTIMPL.
    [[nodiscard]] HRESULT InverseTable() override;

private:
    std::unordered_map<QORUuid, QORUuid> m_newUuids;
};
