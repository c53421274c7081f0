#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"

#include <array>

class QORLinkName;
class QORLinkSolver;

/// One object of a virtual object's path: its key, and whether its solver is bound.
struct QORDumpPOId {
    QORUnicodeString key;
    QORUnicodeString status;

    bool operator==(const QORDumpPOId&) const = default;
};
using QORListValQORDumpPOId = QORListVal<QORDumpPOId>;

/// The relative name of a virtual object, decoded. All is empty when there is none, or it is malformed.
struct QORDumpRNForVO {
    QORListValQORDumpPOId pathObjects;
    QORUnicodeString version;
    QORUnicodeString updateFlavour;
    QORUnicodeString levelSensitivity;
};

/// A link name as texts for a report, taken when the dumper is made. What cannot be read is empty.
class QORLinkDumper_QORLinkName {
public:
    enum class QORSequenceFields { Uuid, Locator, Environment, DocumentType, DocumentIdentifier, AdditionalInfos };

    explicit QORLinkDumper_QORLinkName(const QORLinkName& name);

    /// Appends the labelled lines.
    void Dump(QORListValQORUnicodeString& lines) const;

    const QORUnicodeString& GetField(QORSequenceFields field) const
    {
        return m_fields.at(static_cast<std::size_t>(field));
    }
    /// The length of the complete name.
    const QORUnicodeString& GetSize() const { return m_size; }
    void GetRNForVO(QORDumpRNForVO& path) const { path = m_path; }

    /// In hexadecimal for a binary UUID of a native document, else as it stands.
    static void QORDumpUUID(const QORLinkName& name, QORUnicodeString& text);
    /// The session's path objects: their solvers and keys, the octets that keys and names take, and how many are bound.
    static void GetIDsFromTPO(QORListPtr<QORLinkSolver>& solvers, QORListValQORUnicodeString& keys, int& totalSize,
                              int& solvedCount);

private:
    std::array<QORUnicodeString, 6> m_fields;
    QORUnicodeString m_size;
    QORDumpRNForVO m_path;
    bool m_isVirtualObject;
};
