#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/undo/manager/TyxUndoRedoContext.h"
#include "varnholt/undo/manager/UndoRedoTypes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class QORTyxSessionUndoContext;

/// The ids of the transactions that an event is about, counted from 0.
class QORTyxSessionUndoTransactionIdVector {
public:
    QORTyxSessionUndoTransactionIdVector() = default;
    /// Empty, with room for that many ids.
    explicit QORTyxSessionUndoTransactionIdVector(int capacity) { m_ids.reserve(capacity > 0 ? capacity : 0); }
    QORTyxSessionUndoTransactionIdVector(std::initializer_list<std::uint32_t> ids)
        : m_ids(ids)
    {
    }

    int Size() const { return static_cast<int>(m_ids.size()); }
    std::uint32_t GetElem(int index) const;
    void AppendElem(std::uint32_t id) { m_ids.push_back(id); }
    /// The id goes after that index.
    void InsertElem(std::uint32_t id, int index);

    auto begin() const { return m_ids.begin(); }
    auto end() const { return m_ids.end(); }

private:
    std::vector<std::uint32_t> m_ids;
};

/// Hears of every change of the undo log. S_OK and E_NOTIMPL accept an event; a failure makes the operation fail and
/// the log irreversible. The manager does not own its observers: cancel the subscription before destroying one.
class QORTyxUndoRedoObserver : public QORBaseUnknown {
    QOR_CLASS(QORTyxUndoRedoObserver, QORBaseUnknown);

public:
    using Event = QORTyxUndoRedoEventID;
    using Ids = QORTyxSessionUndoTransactionIdVector;

    ~QORTyxUndoRedoObserver() override;

    /// The three container events.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t id, QORBaseUnknown* container) = 0;
    /// `OpenTransaction` and `CloseTransaction`, when the next form answers E_NOTIMPL. Override one of the two: as it
    /// stands, this one fails.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t id, CommandTransactionType type);
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t id, const TyxUndoRedoContext& context);
    /// An undo or a redo given by its bounds. The session's manager only uses the next form.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t from, std::uint32_t to,
                                                 const QORTyxSessionUndoContext& context);
    /// The six events of an undo or a redo, with the ids in the order of playback.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, const Ids& ids,
                                                 const QORTyxSessionUndoContext& context) = 0;
    /// `BeforeDelete` and `AfterDelete`.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t oldest, std::uint32_t newest);
    /// `ConcatenateTransaction`.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t target, const Ids& sources) = 0;
    /// `DeleteTransaction`.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, const Ids& ids) = 0;
    /// `UndoRedoReset`, `EndOfSubscription` and `UndoRedoError`.
    [[nodiscard]] virtual HRESULT ObserverUpdate(Event event, std::uint32_t id) = 0;

    /// Whether the observer holds something for these transactions. As it stands: true.
    virtual bool ObserverRequest(const Ids& ids);
    /// Names the observer in reports.
    virtual const char* GetObserverIdentifer() const;

protected:
    QORTyxUndoRedoObserver() = default;
};

/// The first two answer E_FAIL without a session.
class QORTyxUndoRedoObserverServices {
public:
    /// The observer is told of the transaction of the moment, whose id is given; S_FALSE when there is none, or when it
    /// was subscribed already. E_ACCESSDENIED from inside an event.
    [[nodiscard]] static HRESULT ObserverSubscription(QORTyxUndoRedoObserver* observer, TyxObserverType type,
                                                      std::uint32_t& transactionId);
    /// From inside an event S_FALSE: the observer must then live until it is told `EndOfSubscription`.
    [[nodiscard]] static HRESULT ObserverCancelSubscription(QORTyxUndoRedoObserver* observer, TyxObserverType type);
    static TyxUndoRedoMode GetUndoRedoManagerMode();
};
