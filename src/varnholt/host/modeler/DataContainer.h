#pragma once

#include "varnholt/host/modeler/Container.h"
#include "varnholt/undo/recording/QORTyxSessionRecorder.h"
#include "varnholt/undo/recording/QORTyxUndoRedoMemento.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

class QORStorage;
class QORStorageProperty;
class QORStreamDefinition;

namespace varnholt::host {

template <class Callable>
class ExchangeMementoOf;

/// An applicative container: the only kind that is saved. As it stands it holds a block of bytes; a derived class keeps
/// data of its own by overriding Read and Write. After an open, its data stays in the file until it is first needed.
class DataContainer : public Container {
    QOR_CLASS(DataContainer, Container);
    VARNHOLT_POOLED;

public:
    /// The late type from which those of all applicative containers derive.
    static constexpr const char* kType = "QORFeatCont";

    using Maker = QORRef<DataContainer> (*)(std::string_view lateType);

    explicit DataContainer(std::string_view lateType);
    ~DataContainer() override;

    /// Defines a late type whose containers, and those of its sub-types, are of this class. A class that declares
    /// itself with QOR_CLASS takes its own name as a type, so the late type must be another name.
    template <class Class>
    static void DefineType(std::string_view lateType)
    {
        DefineType(lateType, [](std::string_view type) -> QORRef<DataContainer> { return QORMakeRef<Class>(type); });
    }
    static void DefineType(std::string_view lateType, Maker maker);

    /// An empty container that is in no document yet. An unknown late type is defined under `superType`. Null for a
    /// type of something else.
    static QORRef<DataContainer> Make(std::string_view lateType, std::string_view superType = {});

    /// Whether a late type or a user identifier may be one: text of UTF-8 without control characters. A stored one that
    /// is not was changed by damage.
    static bool MayBeAName(std::string_view text);

    /// Adds a container to a document, ready for use. Null when the user identifier is taken, or may be no name, or is
    /// the late type with one octet changed, which a read takes for damaged.
    static DataContainer* Create(QORDocument& document, const char* lateType, const QORUnicodeString& userId);
    /// Null when the document has no such container, or it cannot be loaded.
    static DataContainer* Open(QORDocument& document, const QORUnicodeString& userId);

    /// Empty while the container is not loaded.
    const QORBinary& GetData() const { return m_data; }
    [[nodiscard]] HRESULT SetData(QORBinary data);

    /// Makes an undoable change, and marks the document modified. `exchange`, a callable, swaps the present state with
    /// the other one: it runs now, and at each undo and redo. When recording is refused, nothing changes. It is moved
    /// into a memento only when one is kept, so a change that nobody can undo copies nothing.
    template <class Exchange>
    [[nodiscard]] HRESULT Change(const char* kind, Exchange&& exchange)
    {
        using Callable = std::remove_cvref_t<Exchange>;
        return Change(kind, PendingExchange(
                                &exchange, [](void* callable) { (*static_cast<Callable*>(callable))(); },
                                [](void* callable, std::uint8_t flags) -> ExchangeMemento* {
                                    return new ExchangeMementoOf<Callable>(
                                        flags, std::move(*static_cast<Callable*>(callable)));
                                }));
    }

    /// S_OK when a change may be made now; otherwise the failure that `Change` answers for any change, as after an undo
    /// or a redo until the next command. A change that has effects before its exchange runs asks first.
    [[nodiscard]] HRESULT RefusalOfChanges();

    /// The base of a change's callable whose exchange, should it throw, has exchanged nothing: an undo or a redo that
    /// runs out of memory in it can then be made again.
    struct AllOrNothing {};

    /// The memento of a change: undo and redo are the same exchange of two states.
    class ExchangeMemento : public QORTyxUndoRedoMemento {
    public:
        using QORTyxUndoRedoMemento::QORTyxUndoRedoMemento;
        using QORTyxUndoRedoMemento::Redo;  // the engine's forms, which call the session's forms below
        using QORTyxUndoRedoMemento::Undo;

        virtual void Exchange() = 0;
        [[nodiscard]] HRESULT Undo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error) override;
        [[nodiscard]] HRESULT Redo(QORTyxSessionUndoContext& context, TyxUndoRedoErrorId& error) override;
        /// The change that it records did not happen: its undo and redo exchange nothing.
        void Abandon() { m_abandoned = true; }

    private:
        bool m_abandoned = false;
    };

    /// A caller's exchange, run in place until a memento needs it; from then on it runs in the memento, which took it.
    class PendingExchange {
    public:
        using Run = void (*)(void* callable);
        /// Moves the callable into a new memento with these flags, and gives it with its reference.
        using Keep = ExchangeMemento* (*)(void* callable, std::uint8_t flags);

        PendingExchange(void* callable, Run run, Keep keep)
            : m_callable(callable)
            , m_run(run)
            , m_keep(keep)
        {
        }

        /// The memento that holds the callable from now on, with a reference for the caller. A second call gives the
        /// same memento.
        ExchangeMemento* Kept(std::uint8_t flags);
        /// Runs the exchange; should it throw, the memento kept for it, if any, exchanges nothing at undo and redo.
        void operator()();

    private:
        void* m_callable;
        Run m_run;
        Keep m_keep;
        QORRef<ExchangeMemento> m_kept;
    };

    /// For a container whose data is still in the file, or may not be read.
    void SetLoadState(QORContainerLoadState state) { m_state = state; }
    QORContainerLoadState GetLoadState() override { return m_state; }
    bool IsApplicative() const override { return true; }

    // QORInit. It runs after each load.
    virtual void Init(bool /*isNew*/) {}
    QORBaseUnknown_var GetRootContainer(const char* interfaceName);

    // QORIContPersistStorage and QORIPersistStorage
    [[nodiscard]] HRESULT LoadProperties(QORStorage* storage);
    /// Without a storage, finds its own in the document's file. S_FALSE when it is loaded already.
    [[nodiscard]] HRESULT Load(QORStorage* storage = nullptr);
    [[nodiscard]] HRESULT Save(QORStorage* storage, bool sameAsLoad);
    [[nodiscard]] HRESULT IsLoaded() { return YesOrNo(m_state == QORContainerLoadState::Loaded); }
    [[nodiscard]] HRESULT IsDirty();
    [[nodiscard]] HRESULT GetClassID(IID& classId);
    [[nodiscard]] HRESULT InitNew(QORStorage*) { return S_OK; }
    [[nodiscard]] HRESULT SaveCompleted(QORStorage*) { return S_OK; }
    [[nodiscard]] HRESULT HandsOffStorage() { return S_OK; }

protected:
    /// A Read that fails must leave the container empty. A Read that leaves bytes of the stream unread fails too.
    [[nodiscard]] virtual HRESULT Read(QORStreamDefinition& stream);
    [[nodiscard]] virtual HRESULT Write(QORStreamDefinition& stream);

private:
    [[nodiscard]] HRESULT Change(const char* kind, PendingExchange exchange);
    /// Whether changes are recorded for undo, which the type of the document decides once and for all.
    bool IsUndoable(QORDocument& document);

    [[nodiscard]] HRESULT ReadFrom(QORStorage* storage);
    /// Tells the user once that the container's data could not be read.
    void ReportUnreadable();
    /// Tells the user that the container's user identifier, which it has still, reads as one that damage made.
    void ReportDamagedUserId();
    [[nodiscard]] HRESULT ReadProperties(QORStorage* storage);
    [[nodiscard]] HRESULT SaveProperties(QORStorage& storage);

    /// What its last save wrote of its storage besides the data, for the next to write again.
    struct SavedProperties;

    QORContainerLoadState m_state = QORContainerLoadState::Loaded;
    /// Its user identifier could not be read, or reads as one that damage made: it stays in the file, unloaded.
    bool m_unidentified = false;
    enum class Undoable : std::uint8_t { Unknown, Yes, No } m_undoable = Undoable::Unknown;
    /// Whether this object was saved before, since it was made or read.
    bool m_savedBefore = false;
    /// The container's record in the undo engine, for the recorder of each change.
    QORTyxKeptContainerRecord m_record;
    QORBinary m_data;
    /// None until a second save, and none after a save that failed.
    std::unique_ptr<SavedProperties> m_saved;
};

/// An object of the model that the exchange of a change works on. While the exchange runs in place, within the call
/// that makes the change, its owner holds the object (a feature its container, a container its document), so the
/// exchange takes a reference of its own only when it moves into a memento, which may outlive both. A removal that
/// keeps no memento lets the object go as the last thing its exchange does.
template <class Object>
class ExchangedObject {
public:
    explicit ExchangedObject(Object& object)
        : m_object(&object)
    {
    }
    ExchangedObject(ExchangedObject&& other) noexcept
        : m_object(other.m_object)
        , m_held(true)
    {
        m_object->AddRef();
    }
    ExchangedObject& operator=(ExchangedObject&&) = delete;
    ~ExchangedObject()
    {
        if (m_held)
            m_object->Release();
    }

    Object* operator->() const { return m_object; }
    Object& operator*() const { return *m_object; }

private:
    Object* m_object;
    bool m_held = false;
};

/// A value that the exchange of a change reads: its caller's while the exchange runs in place, and a copy of its own
/// once it moves into a memento.
template <class Value>
class ExchangedValue {
public:
    explicit ExchangedValue(const Value& value)
        : m_value(&value)
    {
    }
    ExchangedValue(ExchangedValue&& other)
        : m_copy(*other.m_value)
        , m_value(&*m_copy)
    {
    }
    ExchangedValue& operator=(ExchangedValue&&) = delete;

    const Value& operator*() const { return *m_value; }

private:
    std::optional<Value> m_copy;
    const Value* m_value;
};

/// Keeps the callable of one change in its memento, so that recording it costs one allocation.
template <class Callable>
class ExchangeMementoOf final : public DataContainer::ExchangeMemento {
public:
    ExchangeMementoOf(std::uint8_t flags, Callable&& callable)
        : ExchangeMemento(flags)
        , m_callable(std::move(callable))
    {
    }

    void Exchange() override { m_callable(); }
    bool ChangesNothingWhenMemoryRunsOut() const override
    {
        return std::is_base_of_v<DataContainer::AllOrNothing, Callable>;
    }

private:
    Callable m_callable;
};

}  // namespace varnholt::host
