#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/collections/QORSysSimpleHashTable.h"
#include "varnholt/platform/undo/QORWixUndoRedoMemento.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

#include <string>
#include <string_view>
#include <vector>

/// What a modeler's mementos share during one undo or redo, to finish their work once all have run.
class QORTyxSessionUndoContextClient : public QORQuvSharable {
public:
    [[nodiscard]] virtual HRESULT UpdateContext(QORTyxUndoRedoEventID event) = 0;
    virtual void ResetContext(QORTyxUndoRedoEventID event) = 0;

    const std::string& GetName() const { return m_name; }

private:
    friend class QORTyxSessionUndoContext;
    std::string m_name;
};

/// Made for one undo or redo, and handed to its mementos and to the observers.
class QORTyxSessionUndoContext : public QORWixSessionUndoContext {
public:
    ~QORTyxSessionUndoContext() override;

    /// Keeps a reference. E_FAIL for null, and when the name or the client is registered already.
    [[nodiscard]] HRESULT RegisterApplicativeContext(QORTyxSessionUndoContextClient* client, std::string_view name);
    QORTyxSessionUndoContextClient* GetApplicativeContext(std::string_view name) const;

    /// Tells the clients in the order of registration, up to the first that fails.
    [[nodiscard]] HRESULT UpdateContext(QORTyxUndoRedoEventID event);
    /// Tells them all, then empties the table.
    void ResetContext(QORTyxUndoRedoEventID event);

    /// Holds the documents (`QORDocument*`) that can receive document events; mementos may use it as they like.
    QORSysSimpleHashTable& GetTable() { return m_table; }
    const QORSysSimpleHashTable& GetTable() const { return m_table; }

private:
    QORSysSimpleHashTable m_table;
    std::vector<QORRef<QORTyxSessionUndoContextClient>> m_clients;
};
