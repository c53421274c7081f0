#pragma once

#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/undo/QORWixSpecialStepHandler.h"

class QORDocument;
class QORTyxSessionContext;

/// The bracket that a save, an open or a switch puts around its work, so that recording is denied or tolerated
/// meanwhile. One that is not reversible makes the log irreversible when a transaction is open. Stop it before it dies.
class QORTyxSpecialStepHandler : public QORWixSpecialStepHandler {
public:
    /// `authorized` is the kind of recorder that may go on recording; `handling` must deny something.
    QORTyxSpecialStepHandler(TyxRecorderType authorized, TyxHandlingMode handling, bool reversible,
                             TyxSpecialStepType type, const QORUnicodeString& reason,
                             QORTyxSessionContext* context = nullptr);
    ~QORTyxSpecialStepHandler() override;

    /// E_ACCESSDENIED when a reversible step that denies everything finds mementos in the open transaction, and the
    /// application's controller opens no other.
    [[nodiscard]] HRESULT StartHandling() override;
    [[nodiscard]] HRESULT StopHandling() override;

    const QORUnicodeString& GetReason() const { return m_reason; }

private:
    bool KeepsUndoAfterOpen() const;
    void TellStatistics(HRESULT (*notice)(), const char* failureFormat) const;

    QORUnicodeString m_reason;
    TyxHandlingMode m_handlingToRestore = TYX_HM_DENYNONE;
    bool m_askedController = false;
};

/// Around what a modeler cannot undo.
class QORTyxSessionApplicativeUndoStepHandler : public QORTyxSpecialStepHandler {
public:
    explicit QORTyxSessionApplicativeUndoStepHandler(const char* reason = nullptr);

    [[nodiscard]] HRESULT Begin() { return StartHandling(); }
    [[nodiscard]] HRESULT End() { return StopHandling(); }
};

/// Around a switch into edit mode: the documents that it loads become undoable without waiting for a new transaction.
class QORTyxSpecialStepHandlerForSwitchInEditMode : public QORTyxSpecialStepHandler {
public:
    QORTyxSpecialStepHandlerForSwitchInEditMode(TyxRecorderType authorized, TyxHandlingMode handling, bool reversible,
                                                TyxSpecialStepType type, const QORUnicodeString& reason,
                                                QORTyxSessionContext* context = nullptr);
    ~QORTyxSpecialStepHandlerForSwitchInEditMode() override;

    void AddDocument(QORDocument& document);
    /// To be called at the end of the switch.
    void LaunchUpdateOnContainerAtEnd();

private:
    QORQuvSet<QORRef<QORDocument>> m_documents;
};
