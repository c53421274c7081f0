#pragma once

#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"
#include "varnholt/platform/collections/QORCommonLists.h"

/// Carries the persistent objects of a virtual object, on which it takes no reference, and its update flavour.
class QORTyxVOInfo {
public:
    const QORListPtrQORBaseUnknown& GetListOfPO() const { return m_objects; }
    void SetListOfPO(const QORListPtrQORBaseUnknown& objects) { m_objects = objects; }

    void GetUpdateFlavour(QORTyxVOUpdateFlavour& flavour) const { flavour = m_flavour; }
    QORTyxVOUpdateFlavour& GetUpdateFlavour() { return m_flavour; }
    void SetUpdateFlavour(const QORTyxVOUpdateFlavour& flavour) { m_flavour = flavour; }

private:
    QORListPtrQORBaseUnknown m_objects;
    QORTyxVOUpdateFlavour m_flavour{QORTyxVOUpdateFlavour::UpdateFlavour::TargetInContext};
};
