#pragma once

#include "varnholt/platform/undo/QORWixUndoRedoMemento.h"
#include "varnholt/undo/recording/QORTyxSessionUndoContext.h"

#include <cstdint>
#include <vector>

class QORDocument;

/// How modified a document was before a modification.
struct QORTyxUndoRedoData {
    QORDocument* document = nullptr;
    std::uint32_t updateStamp = 0;
    int streamDescriptorStamp = 0;
};

/// Base of every modeler's mementos, which override the session forms of `Undo` and `Redo`. When its modification made
/// a document dirty, the document's modified state follows undo and redo by itself.
class QORTyxUndoRedoMemento : public QORWixUndoRedoMemento {
    QOR_CLASS(QORTyxUndoRedoMemento, QORWixUndoRedoMemento);

public:
    /// Takes its factory's `GetAllFlags`.
    explicit QORTyxUndoRedoMemento(std::uint8_t flags);
    ~QORTyxUndoRedoMemento() override;

    [[nodiscard]] HRESULT Redo(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error) override;
    [[nodiscard]] HRESULT Undo(QORWixSessionUndoContext& context, WixUndoRedoErrorId& error) override;
    /// Exchanges the stamps that it keeps with the document's.
    [[nodiscard]] HRESULT SwapData(bool undo, QORWixSessionUndoContext& context, WixUndoRedoErrorId& error) override;

    /// As they stand, these only flip `IsUndone` and answer E_NOTIMPL.
    [[nodiscard]] virtual HRESULT Redo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error);
    [[nodiscard]] virtual HRESULT Undo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error);

    /// Mementos are not stored: these answer -1.
    [[nodiscard]] virtual HRESULT Marshall(TyxUndoRedoErrorId& error);
    [[nodiscard]] virtual HRESULT UnMarshall(TyxUndoRedoErrorId& error);

    /// Called by the session recorder.
    void SetDocumentData(const QORTyxUndoRedoData& data);

private:
    QORTyxUndoRedoData m_data;
    QORRef<QORDocument> m_heldDocument;
    /// How often the document had been saved, and changed for good, when the stamp was taken.
    std::uint32_t m_saveCount = 0;
    std::uint32_t m_lastingChangeCount = 0;
};

/// A modeler derives one for each kind of memento, and hands it to a recorder.
class QORTyxUndoRedoMementoFactory : public QORWixUndoRedoMementoFactory {
public:
    /// Flags: `TYX_MODIFYING`, `TYX_DIRTY`, `TYX_READONLY_EXEMPT`.
    using QORWixUndoRedoMementoFactory::QORWixUndoRedoMementoFactory;

    [[nodiscard]] HRESULT BuildWixMemento(QORWixUndoRedoMemento*& memento) const override;

    /// Names the modification in traces and warnings.
    virtual const char* GetType() const = 0;
    /// Gives a new memento and its reference. As it stands: E_NOTIMPL.
    [[nodiscard]] virtual HRESULT BuildMemento(QORTyxUndoRedoMemento*& memento) const;
};

/// Mementos counted from 0, with a reference on each.
class QORTyxUndoRedoMementoVector {
public:
    ~QORTyxUndoRedoMementoVector() { RemoveAll(); }

    int Size() const { return static_cast<int>(m_mementos.size()); }
    void AppendElem(QORTyxUndoRedoMemento* memento) { m_mementos.emplace_back(memento); }
    /// Null outside the vector.
    QORTyxUndoRedoMemento* GetElem(int index) const;
    /// Does nothing outside the vector.
    void SetElem(QORTyxUndoRedoMemento* memento, int index);
    /// The index of the LAST occurrence, or -1.
    int LocateElem(const QORTyxUndoRedoMemento* memento) const;
    /// Removes the FIRST occurrence and gives its index, or -1.
    int RemoveElem(const QORTyxUndoRedoMemento* memento);
    /// Releases from the last to the first.
    void RemoveAll();

private:
    std::vector<QORRef<QORTyxUndoRedoMemento>> m_mementos;
};
