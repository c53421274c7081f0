/*
 * Gives the getters of the declaration handle their checked way to the shared record, looks up its
 * associated error and prints it.
 */
#include "varnholt/exchange/foreign/QORTyxNonZYREXSDExtensionDefinition.h"

#include "varnholt/platform/errors/Assertions.h"

#include <iostream>

const QORTyxNonZYREXSDExtensionDefinition::Record& QORTyxNonZYREXSDExtensionDefinition::Read() const
{
    QOR_ASSERT_TEXT(m_record, "_pQORTyxNonZYREXSDExtensionDefinitionPrivate");
    return *m_record;
}

HRESULT QORTyxNonZYREXSDExtensionDefinition::GetAssociatedError(QORRef<QORError>& error) const
{
    // The caller's reference is overwritten either way, so it is null after E_FAIL.
    error = Read().error;
    return error ? S_OK : E_FAIL;
}

void QORTyxNonZYREXSDExtensionDefinition::DumpExtension() const
{
    // The status is cast because a scoped enumeration has no stream output of its own;
    // MultiplePersistencyType prints as 2.
    std::cout << "########################\n"
              << "Type de persistance de l'extension lu : " << GetPersistencyType() << '\n'
              << "Late Type de l'extension lu : " << GetLateType() << '\n'
              << "Visibilite de l'extension : " << (GetVisibility() ? "Visible" : "Not visible") << '\n'
              << "Nom de l'application de l'extension lu :" << GetFilePath() << '\n'
              << "Extension : " << GetExtension() << "\n\n"
              << "Statut : " << static_cast<unsigned>(GetStatus()) << '\n'
              << "Comments : " << GetComments() << '\n'
              << "########################\n";
}
