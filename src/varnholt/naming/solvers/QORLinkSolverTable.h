#pragma once

#include "varnholt/base/support/PointerIndex.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

/// Keeps one solver for each name or pointed object (but see `Folder::Same`). A bound solver is filed under its object,
/// any other under its name, and moves between the two as its events arrive. The table holds a reference on each; those
/// handed out are lent.
class QORLinkSolverTable final : public QORLinkSolverListener {
public:
    /// Which solvers a lookup by name takes: any that the name comparison takes for the name, or only one whose file
    /// also lies in the same folder. Names that the comparison takes for one, since their files have one name, but that
    /// a document's file holds apart, keep a solver each that way, so that each seeks its own file.
    enum class Folder : bool { Any, Same };

    /// In root mode a name or an object stands for its root. The other arguments are given to the solvers made here.
    QORLinkSolverTable(bool rootMode, QORDocIdTable* docIdTable, bool synchronous, bool solveEntityOnBind);
    QORLinkSolverTable(const QORLinkSolverTable&) = delete;
    QORLinkSolverTable& operator=(const QORLinkSolverTable&) = delete;
    ~QORLinkSolverTable();

    /// Null when there is none. They bind in session to tell whether two names have one target.
    QORLinkSolver* Find(const QORLinkName& name);
    QORLinkSolver* Find(QORBaseUnknown* object);
    /// The same, entering a solver when there is none.
    QORLinkSolver* Get(const QORLinkName& name);
    QORLinkSolver* Get(QORBaseUnknown* object);
    /// The same for an object whose symbolic link its caller holds.
    QORLinkSolver* Get(QORBaseUnknown* object, QORSymbolicLink& link);
    QORLinkSolver* Get(QORLinkSolver* solver);
    /// Goes by the name alone, and binds nothing.
    QORLinkSolver* GetRaw(const QORLinkName& name, Folder folder = Folder::Any);
    /// Enters the given solver itself when there is none like it.
    QORLinkSolver* GetRaw(const QORLinkSolver_var& solver);

    void RemoveAll();
    /// Tells that names may have changed: the unbound solvers are filed anew at the next operation.
    void UpdateOnReidentify() { m_mustRefile = true; }

    int Size() const { return static_cast<int>(m_solvers.size()); }
    /// Grows whenever a solver is filed anew or leaves: an answer kept from a lookup holds while it does not change.
    std::uint64_t Changes() const { return m_changes; }
    /// The bound solver filed under an object, as the lookups by object find it; null when there is none. It files
    /// nothing anew and binds nothing.
    QORLinkSolver* FindFiled(const QORBaseUnknown* object) const { return FindByObject(object); }
    /// Whether every solver is filed exactly once.
    bool CheckCoherence() const;

    ListnerType GetListenerType() const override { return ListnerType::SolverTable; }
    void OnEvent(QORLinkSolver& solver, const QORLinkSolverEvent& event) override;

private:
    /// Solvers by key, those of one key in the order of their arrival. It remembers each one's key, since names change.
    /// Flat tables of entries rather than a node each: a key mostly has one solver, the first of each key is filed in
    /// the table of keys, and only the later ones of a shared key go to a list of their own.
    class Index {
    public:
        using Key = std::uintptr_t;

        void Insert(QORLinkSolver& solver, Key key);
        bool Remove(QORLinkSolver& solver);
        template <class Predicate>
        QORLinkSolver* Find(Key key, Predicate matches) const;
        std::size_t Size() const { return m_keys.size(); }

    private:
        /// A solver's key, found by the solver.
        struct Filed {
            const QORLinkSolver* solver;
            Key key;

            bool operator==(const Filed& other) const { return solver == other.solver; }

            struct KeyOf {
                const void* operator()(const Filed& filed) const { return filed.solver; }
            };
        };

        static const void* AsPointer(Key key) { return reinterpret_cast<const void*>(key); }

        varnholt::KeyedIndex<QORLinkSolver> m_first;
        std::unordered_map<Key, std::vector<QORLinkSolver*>> m_later;
        varnholt::PointerIndex<Filed, Filed{nullptr, 0}, Filed::KeyOf> m_keys;
    };
    class Operation;

    QORLinkSolver* Find(const QORLinkName& name, QORLinkSolver_var& made);
    /// `link` is the object's symbolic link when the caller knows it, else null; it becomes the link to file under.
    QORLinkSolver* Find(QORBaseUnknown* object, QORSymbolicLink*& link);
    QORLinkSolver* FindByName(const QORLinkName& name, Folder folder = Folder::Any) const;
    /// After a lookup, by object or by name, bound a solver that it found by name, which named the file `named` before.
    void NoteTakenAlong(const QORLinkSolver& solver, const QORUnicodeString& named) const;
    QORLinkSolver* FindByObject(const QORBaseUnknown* object) const;
    QORLinkSolver_var MakeSolver(const QORLinkName& name) const;
    QORLinkSolver* InsertNewSolver(const QORLinkSolver_var& solver);
    void File(QORLinkSolver& solver);
    void _FlushIfNecessary();

    std::vector<QORLinkSolver_var> m_solvers;
    Index m_byName;
    Index m_byObject;
    QORDocIdTable* m_docIdTable;
    QORLinkName::CompareMode m_mode;
    bool m_synchronous;
    bool m_solveEntityOnBind;
    bool m_mustRefile = false;
    std::uint64_t m_changes = 0;
};
