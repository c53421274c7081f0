/*
 * Declares the two interfaces that the statistics tool implements and the static class through
 * which the rest of the program reaches them. Callers use the static functions, which fetch the
 * matching interface, forward the arguments unchanged and let go of it again. The controller hears
 * of modifications and saves, while the observer is also a QORTyxUndoRedoObserver and can thus be
 * subscribed to the undo log. An operation added to an interface needs its counterpart in the
 * static class to be reachable in the same way.
 */
#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/text/QORQuvUTF8String.h"
#include "varnholt/undo/services/QORTyxUndoRedoObserver.h"

#include <cstdint>

// These are named only in pointers and references here, so declarations are enough and includers
// are spared the full definitions.
class QORDocument;
class QORILockBytes2;
class QORStorage;
class QORWTyxContainer;

/// The half of the optional statistics tool that hears of modifications and saves.
class QORITyxTransactionsStatsController : public QORQuvSharable {
public:
    using Text = const QORQuvUTF8String&;

    // A tool that is present may still answer false, so finding the controller is not the same as
    // having statistics switched on.
    virtual bool AreStatsActivated() = 0;
    // This form and the next both take six arguments. The fourth tells them apart: a number here,
    // an object pointer there.
    [[nodiscard]] virtual HRESULT RecordModif(QORDocument* document, Text container, Text kind, std::uint64_t first,
                                              std::uint64_t second, std::uint64_t third) = 0;
    [[nodiscard]] virtual HRESULT RecordModif(QORDocument* document, Text container, Text kind, QORBaseUnknown* object,
                                              Text objectName, Text comment) = 0;
    // The form with five arguments names its containers directly instead of by document and text.
    // They come by reference and so cannot be null, unlike `object`, which is a pointer.
    [[nodiscard]] virtual HRESULT RecordModif(const QORWTyxContainer& root, const QORWTyxContainer& container,
                                              QORBaseUnknown* object, Text objectName, Text comment) = 0;
    virtual void NoticeDocModification(QORDocument* document) = 0;
    virtual void RecordCommentForCurrentTransaction(Text comment) = 0;
    [[nodiscard]] virtual HRESULT NoticeLocalSave() = 0;
    [[nodiscard]] virtual HRESULT NoticeLocalSaveEnd() = 0;
    [[nodiscard]] virtual HRESULT DumpResults() = 0;
    // The pointer's static type picks the overload, so a bare nullptr as the first argument would
    // be ambiguous.
    [[nodiscard]] virtual HRESULT DumpStorage(QORStorage* storage, Text name) = 0;
    [[nodiscard]] virtual HRESULT DumpStorage(QORILockBytes2* lockBytes, Text name) = 0;
};

/// The half that follows the undo log and the application's stacks of commands.
class QORITyxDebugUndoRedoObserver : public QORTyxUndoRedoObserver {
public:
    using Text = const QORQuvUTF8String&;

    // An implementation must also supply the pure ObserverUpdate forms of the base class, none of
    // which is defined here. Names come by reference and may be temporaries: copy one that has to
    // outlast the call.
    virtual void RecordCommandNamePair(Text first, Text second) = 0;
    virtual void RemoveUndo(Text name) = 0;
    virtual void RemoveRedo(Text name) = 0;
    virtual void UnstackRedo(Text name) = 0;
    virtual void ExecuteUndo(Text name) = 0;
    virtual void ExecuteRedo(Text name) = 0;
    virtual void DeleteAllUndo() = 0;
    virtual void DeleteAllRedo() = 0;
    virtual void StartUndoStepsFlush() = 0;
    virtual void EndUndoStepsFlush() = 0;
    virtual void Empty() = 0;
    // The argument's type picks between the nested and the flat array. Both forms fill an array
    // that the caller owns.
    [[nodiscard]] virtual HRESULT GetCurrentCommandNames(QORQuvArray<QORQuvArray<QORQuvUTF8String>>& names) = 0;
    [[nodiscard]] virtual HRESULT GetCurrentCommandNames(QORQuvArray<QORQuvUTF8String>& names) = 0;

    /// Set when the undo manager subscribes it.
    std::uint32_t firstTransactionId = 0;
};

/// Feeds the statistics tool, which is looked for only when TYX_TransactionStats is set. Without it every operation
/// does nothing, and answers false or E_NOTIMPL.
class QORTyxTransactionsStatsMakerAccess {
public:
    using Text = const QORQuvUTF8String&;

    /// Where the tool offers "GetQORTyxTransactionsStatsController" and "GetQORTyxDebugUndoRedoObserver", each a
    /// function without arguments that gives a reference.
    static constexpr const char* kLibrary = "QORTyxDebug";

    // Null when the tool is not there, so test before use. The caller holds a reference of its own
    // for as long as the QORRef lives.
    static QORRef<QORITyxTransactionsStatsController> GetController();
    static QORRef<QORITyxDebugUndoRedoObserver> GetUndoRedoDebugObserver();

    // Worth asking before costly arguments are prepared: the recording functions do not check it
    // themselves.
    static bool AreStatsActivated();
    // These results are marked nodiscard although E_NOTIMPL is the normal answer without the tool.
    // Callers should not take that value for a failure of their own work.
    [[nodiscard]] static HRESULT RecordModif(QORDocument* document, Text container, Text kind, std::uint64_t first,
                                             std::uint64_t second, std::uint64_t third);
    [[nodiscard]] static HRESULT RecordModif(QORDocument* document, Text container, Text kind, QORBaseUnknown* object,
                                             Text objectName, Text comment);
    [[nodiscard]] static HRESULT RecordModif(const QORWTyxContainer& root, const QORWTyxContainer& container,
                                             QORBaseUnknown* object, Text objectName, Text comment);
    /// The tool has no use for these: always E_NOTIMPL.
    [[nodiscard]] static HRESULT RecordApplicativeModif(QORBaseUnknown* container, Text kind, QORBaseUnknown* object,
                                                        Text objectName, Text comment);
    static void NoticeDocModification(QORDocument* document);
    static void RecordCommentForCurrentTransaction(Text comment);
    [[nodiscard]] static HRESULT NoticeLocalSave();
    [[nodiscard]] static HRESULT NoticeLocalSaveEnd();
    [[nodiscard]] static HRESULT DumpResults();
    [[nodiscard]] static HRESULT DumpStorage(QORStorage* storage, Text name);
    [[nodiscard]] static HRESULT DumpStorage(QORILockBytes2* lockBytes, Text name);

    static void RecordCommandNamePair(Text first, Text second);
    static void RemoveUndo(Text name);
    static void RemoveRedo(Text name);
    static void UnstackRedo(Text name);
    static void ExecuteUndo(Text name);
    static void ExecuteRedo(Text name);
    static void DeleteAllUndo();
    // From here back to RecordCommandNamePair, and on to Empty, the functions return nothing, so a
    // caller cannot learn whether an observer heard them.
    static void DeleteAllRedo();
    static void StartUndoStepsFlush();
    static void EndUndoStepsFlush();
    static void Empty();
    [[nodiscard]] static HRESULT GetCurrentCommandNames(QORQuvArray<QORQuvArray<QORQuvUTF8String>>& names);
    [[nodiscard]] static HRESULT GetCurrentCommandNames(QORQuvArray<QORQuvUTF8String>& names);
};
