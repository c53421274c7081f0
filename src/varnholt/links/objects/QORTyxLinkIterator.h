#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class QORTyxLinkInterface;
class QORTyxLinkSource;

struct QORTyxLinkFilters {
    enum class State { Valid = 1, Garbaged = 2, ValidAndGarbaged = 3, All = 255 };
};

/// Gathers the links that it is shown and that are in a wanted state.
class QORTyxLinkFilteringVisitor {
public:
    QORTyxLinkFilteringVisitor(std::vector<QORTyxLinkInterface*>& links, QORTyxLinkFilters::State state)
        : m_links(links)
        , m_state(state)
    {
    }

    void Visit(QORTyxLinkInterface* link);

private:
    std::vector<QORTyxLinkInterface*>& m_links;
    QORTyxLinkFilters::State m_state;
};

/// Walks the links of some owner as they were when it was first used. It keeps none of them alive.
class QORTyxLinkIterator {
public:
    /// Shows the visitor every link of the owner.
    using Fill = std::function<void(QORTyxLinkFilteringVisitor&)>;

    QORTyxLinkIterator(QORTyxLinkFilters::State state, Fill fill);

    /// Takes the links now, unless that is done.
    void Init();
    /// Null at the end.
    QORTyxLinkInterface* Next();
    int Size() { return static_cast<int>(Links().size()); }

    /// All the links, wherever `Next` stands.
    auto begin() { return Links().begin(); }
    auto end() { return Links().end(); }

private:
    const std::vector<QORTyxLinkInterface*>& Links();

    QORTyxLinkFilters::State m_state;
    Fill m_fill;  ///< Empty once used.
    std::vector<QORTyxLinkInterface*> m_links;
    std::size_t m_position = 0;
};

/// The links of every document of the session.
class QORTyxLinkIteratorOnSession : public QORTyxLinkIterator {
public:
    explicit QORTyxLinkIteratorOnSession(QORTyxLinkFilters::State state);
};

class QORTyxFilterOnInverseLink;

/// Walks the sources of some links, skipping those that the filter's link type excludes.
class QORTyxLinkSourceIterator {
public:
    /// The filter may restrict the link type and nothing else. Every link must have its source loaded.
    QORTyxLinkSourceIterator(const std::vector<QORTyxLinkInterface*>& links, const QORTyxFilterOnInverseLink& filter);

    /// Null at the end.
    QORTyxLinkSource* Next();

private:
    std::vector<QORTyxLinkInterface*> m_links;
    std::size_t m_position = 0;
};
