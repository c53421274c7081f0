#pragma once

#include "varnholt/naming/functions/QORTyxFCULRTable.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLinkTable.h"

#include <memory>

class QORComponentId;
class QORProxySpace;
class QORTPO;

/// The key of a resolution space. There is one.
enum class QORLinkResolutionContext { None = 0, Link3D = 1 };
inline constexpr QORLinkResolutionContext ZYREX3DLinkContext = QORLinkResolutionContext::Link3D;

/// The home of resolved links. Every request gives the one space, which is made on first use and ends with the session.
class QORLinkResolutionSpace {
public:
    static QORLinkResolutionSpace* GetLinkResolutionSpace(QORLinkResolutionContext context = ZYREX3DLinkContext);
    static QORLinkResolutionSpace* GetLinkResolutionSpace(const QORComponentId&)
    {
        return GetUnicLinkResolutionSpace();
    }
    static QORLinkResolutionSpace* GetLinkResolutionSpace(const QORProxySpace*) { return GetUnicLinkResolutionSpace(); }
    static QORLinkResolutionSpace* GetLinkResolutionSpace(const QORSymbolicLink*)
    {
        return GetUnicLinkResolutionSpace();
    }
    static QORLinkResolutionSpace* GetLinkResolutionSpace(const QORDocument*) { return GetUnicLinkResolutionSpace(); }

    /// Destroys the space, when there is one.
    [[nodiscard]] static HRESULT RemoveAll();
    /// Makes room, before the session removes all its documents, for what its tables keep of the links that leave.
    static void ReserveForTheEnd();
    [[nodiscard]] HRESULT Remove();

    QORSymbolicLinkTable& GetSymbolicLinkTable() { return m_symbolicLinks; }
    QORTyxFCULRTable& GetFCULRAssociationTable() { return m_associations; }

    /// The table of path objects, made on first use. It is a template only so that this floor need not see the class.
    template <class Table = QORTPO>
    Table& GetTPO()
    {
        if (!m_pathObjects)
            m_pathObjects = std::make_shared<Table>();
        return *m_pathObjects;
    }

private:
    QORLinkResolutionSpace() = default;
    ~QORLinkResolutionSpace() = default;

    static QORLinkResolutionSpace* GetUnicLinkResolutionSpace();

    // Destroyed from the last to the first: path objects still use the other two as they go.
    QORSymbolicLinkTable m_symbolicLinks;
    QORTyxFCULRTable m_associations;
    std::shared_ptr<QORTPO> m_pathObjects;
};

/// Walks the resolution spaces: `while (QORLinkResolutionSpace* space = iterator++)`.
class QORLinkResolutionSpaceIterator {
public:
    QORLinkResolutionSpace* operator++(int);

private:
    QORLinkResolutionContext m_context = ZYREX3DLinkContext;
};
