#pragma once

#include "varnholt/platform/events/QOREventSubscriber.h"

class QORDocument;
class QORUnicodeString;

/// The entry points of automatic saving, which this library does not do: the operations refuse and touch nothing.
class QORTyxAutoSaveManager : public QOREventSubscriber {
    QOR_CLASS(QORTyxAutoSaveManager, QOREventSubscriber);

public:
    /// The one instance, made on first use. No reference is added.
    static QORTyxAutoSaveManager* GetAutoSaveManager();
    static void DeleteAutoSaveManager();

    [[nodiscard]] HRESULT ActivateAutoSave() { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT DesactivateAutoSave() { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT SetAutoSaveStatus(bool /*active*/) { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT ChangeWorkbench(const QORUnicodeString& /*workbench*/) { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT ActiveRegister(bool /*active*/) { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT IsRegisterActive(bool& /*active*/) { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT AddDocInAutoSaveData(QORDocument* /*document*/) { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT DeleteAutoSaveData() { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT CommitTransaction() { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT CommitTransaction(QORDocument* /*document*/) { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT Load() { return E_UNEXPECTED; }
    [[nodiscard]] HRESULT Save() { return E_UNEXPECTED; }

    static int QORAutoSaveAndWarmStartSetting() { return 0; }
    static unsigned char QORAutoSaveRunning() { return 0; }
    static unsigned char QORWarmStartRunning() { return 0; }
    static void QORWarmStartRunning(unsigned char /*running*/) {}
    static unsigned char IsNewTransactionForWarmStart() { return 0; }
};

/// The entry points of the warm start, which this library does not do either.
class QORTyxWarmStartServices {
public:
    [[nodiscard]] static HRESULT Activate() { return E_UNEXPECTED; }
    [[nodiscard]] static HRESULT Deactivate() { return E_UNEXPECTED; }
    [[nodiscard]] static HRESULT CommitTransaction() { return E_UNEXPECTED; }
    [[nodiscard]] static HRESULT IsActive(unsigned char& /*active*/) { return E_UNEXPECTED; }
    [[nodiscard]] static HRESULT IsAvailable(unsigned char& /*available*/) { return E_UNEXPECTED; }
};

/// Base of the modifications that other libraries log for a warm start.
class QORTyxModification : public QORBaseUnknown {
    QOR_CLASS(QORTyxModification, QORBaseUnknown);

public:
    QORTyxModification() = default;
    QORTyxModification(const QORTyxModification&) = delete;
    QORTyxModification& operator=(const QORTyxModification&) = delete;
};
