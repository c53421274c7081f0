#pragma once

#include "varnholt/base/support/QORSysSet.h"
#include "varnholt/platform/collections/QORCommonLists.h"

class QORTyxUnknown;

/// Knows the light counted objects that were made, and not destroyed, while it was active. It holds no references.
class QORTyxMLKTracker {
public:
    void SetActive(bool isActive) { m_isActive = isActive; }
    bool IsEmpty() const { return m_objects.Size() == 0; }

    void AddNewObject(const QORTyxUnknown& object);
    /// An object that it does not know is passed over.
    void RemoveObject(const QORTyxUnknown& object);

    /// Appends the list of the objects, and forgets them.
    void Dump(QORListValQORUnicodeString& lines);

private:
    QORSysSetB m_objects;
    bool m_isActive = false;
};
