#pragma once

#include "support/RelationTest.h"
#include "support/StoredBytes.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/platform/storage/QORStorage.h"
#include "varnholt/relations/formats/QORTyxRelationalStream.h"
#include "varnholt/storage/virtual/QORLnkConstants.h"

#include <string>
#include <string_view>

namespace varnholt::test {

/// A component's relational stream in a document's storage in memory, whose bytes a test reads or spells out.
class RelationalStreamTest : public RelationTest {
protected:
    RelationalStreamTest()
    {
        EXPECT_EQ(S_OK, QORCreateMemILockBytes(m_memory));
        EXPECT_EQ(S_OK, QORStorage::OpenRootStg(m_memory.Get(), STGM_READWRITE, m_root));
        m_storage = QORTyxVirtualStorage::CreateOnQORStorage(*m_root);
    }

    static const QORUnicodeString& Name() { return QORLnkConstants().relationsStream; }

    HRESULT Write(const QORComponentId& component)
    {
        QORTyxRelationalExportFormat_QORStream format(m_storage, STGM_READWRITE, Name());
        return Table(component).ExportRelations(format);
    }

    HRESULT Read(const QORComponentId& component)
    {
        QORTyxRelationalImportFormat_QORStream format(m_storage, STGM_READ, Name());
        return Table(component).ImportRelations(format);
    }

    std::string Bytes()
    {
        VirtualStream stream;
        if (FAILED(stream.Open(*m_storage, Name(), STGM_READ)))
            return "no stream";
        std::string bytes(stream.GetBytesLeft(), '\0');
        stream.ReadBytes(bytes.data(), bytes.size());
        return bytes;
    }

    void SetBytes(const std::string& bytes)
    {
        static_cast<void>(m_storage->Remove(Name()));  // absent at first
        VirtualStream stream;
        EXPECT_EQ(S_OK, stream.Open(*m_storage, Name(), STGM_READWRITE));
        stream.WriteBytes(bytes.data(), bytes.size());
    }

    /// A target's identifier as the stream stores it, before its count.
    static std::string Block(const QORPLMID& target)
    {
        QORBinary block;
        EXPECT_EQ(S_OK, QORPLMID_STREAM_BINARY::Stream(target, block));
        return std::string(AsChars(block));
    }

    /// A stream of the current version that holds one relation, whose target is stored as `target`.
    static std::string StreamOf(std::string_view target, const QORPLMSemanticRelation& relation)
    {
        using namespace std::string_literals;
        QORBinary data;
        EXPECT_EQ(S_OK, relation.GetSRData().Marshalling(data));
        return "\1#*R\2\0R"s + stored::Counted(target) + stored::Counted(AsChars(data)) + "e";
    }

    QORRef<QORILockBytes2> m_memory;
    QORStoragePtr m_root;
    QORRef<QORTyxVirtualStorage> m_storage;
};

}  // namespace varnholt::test
