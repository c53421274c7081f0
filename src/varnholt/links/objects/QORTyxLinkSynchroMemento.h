#pragma once

#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

/// Swaps a link's stamp with the one that it keeps. It finds the link again by its document and its id.
class QORTyxLinkSynchroMemento : public QORTyxUndoRedoMemento {
    QOR_CLASS(QORTyxLinkSynchroMemento, QORTyxUndoRedoMemento);

public:
    QORTyxLinkSynchroMemento(std::uint8_t flags, QORDocument& document, unsigned linkId, QORTyxSynchroStamp stamp);
    ~QORTyxLinkSynchroMemento() override;

    using QORTyxUndoRedoMemento::Redo;
    using QORTyxUndoRedoMemento::Undo;
    /// E_UNEXPECTED when the link is no longer in session.
    [[nodiscard]] HRESULT Undo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&) override { return Swap(); }
    [[nodiscard]] HRESULT Redo(QORTyxSessionUndoContext&, TyxUndoRedoErrorId&) override { return Swap(); }

private:
    [[nodiscard]] HRESULT Swap();

    QORBaseUnknown_WR m_document;
    QORRef<QORIDocId> m_documentId;
    unsigned m_linkId;
    QORTyxSynchroStamp m_stamp;
};

/// Takes the link's stamp as it is when the factory is made.
class QORTyxLinkSynchroMementoFactory : public QORTyxUndoRedoMementoFactory {
public:
    QORTyxLinkSynchroMementoFactory(const QORTyxLinkInterface& link, std::uint8_t flags);

    const char* GetType() const override { return "QORTyxLinkSynchroMementoFactory"; }
    [[nodiscard]] HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const override;

private:
    const QORTyxLinkInterface& m_link;
    QORTyxSynchroStamp m_stamp;
};
