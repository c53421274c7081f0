#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"

#include <cstdio>
#include <optional>

class QORComponentId;
class QORDocument;
class QORHovURLConnection;
class QORHovUrl;
class QORIDocId;
class QORLinkName;
class QORLinkSolver;
class QORPLMID;
class QORPLMRelationalCheckSumComparator;
class QORPLMSemanticRelationData;
class QORSymbolProperty;
class QORSymbolicLink;
class QORTyxComplementaryData;
class QORTyxComponentRelationTable;
class QORTyxContextualLink;
class QORTyxLinkInterface;
class QORTyxLinkSource;
class QORTyxMLKTracker;
class QORTyxRelationalCheckSum;
class QORTyxRelationInterface;

/// The lines that describe the objects involved in a problem, taken when the dumper is made, with the name of whoever
/// answers for their implementation. Make one only once a check has failed.
class QORTyxLinkInfoDumper {
public:
    /// An empty dumper, which only `IsEmpty` and assignment accept.
    QORTyxLinkInfoDumper() = default;
    /// One line.
    QORTyxLinkInfoDumper(const QORUnicodeString& text);
    QORTyxLinkInfoDumper(const char* text);
    /// The lines that some object gives of itself.
    explicit QORTyxLinkInfoDumper(QORListValQORUnicodeString lines, QORUnicodeString responsible = {});

    // Every floor may describe any of these; the descriptions are in links/diagnostics, which sees them all.
    QORTyxLinkInfoDumper(const QORBaseUnknown& object);
    QORTyxLinkInfoDumper(const QORComponentId& component);
    QORTyxLinkInfoDumper(const QORDocument& document);
    QORTyxLinkInfoDumper(const QORHovURLConnection& connection);
    QORTyxLinkInfoDumper(const QORHovUrl& url);
    QORTyxLinkInfoDumper(const QORIDocId& documentId);
    QORTyxLinkInfoDumper(const QORLinkName& name);
    QORTyxLinkInfoDumper(const QORLinkSolver& solver);
    QORTyxLinkInfoDumper(const QORPLMID& id);
    QORTyxLinkInfoDumper(const QORSymbolProperty& symbol);
    QORTyxLinkInfoDumper(const QORSymbolicLink& symbolicLink);
    QORTyxLinkInfoDumper(const QORTyxComplementaryData& data);
    QORTyxLinkInfoDumper(const QORTyxComponentRelationTable& table);
    QORTyxLinkInfoDumper(const QORTyxContextualLink& link);
    QORTyxLinkInfoDumper(const QORTyxLinkInterface& link);
    QORTyxLinkInfoDumper(const QORTyxLinkSource& source);
    QORTyxLinkInfoDumper(const QORTyxRelationInterface& relation);
    QORTyxLinkInfoDumper(const QORTyxRelationalCheckSum& checkSum);
    QORTyxLinkInfoDumper(const QORPLMRelationalCheckSumComparator& comparator);
    QORTyxLinkInfoDumper(const QORPLMSemanticRelationData& data);
    /// The objects that leaked, which the tracker then forgets.
    QORTyxLinkInfoDumper(QORTyxMLKTracker& tracker);

    bool IsEmpty() const { return !m_lines; }

    /// Adds the other's lines, and its responsible when that is another one. A text converts.
    QORTyxLinkInfoDumper& Append(const QORTyxLinkInfoDumper& other);

    /// Appends the lines to the list.
    void Dump(QORListValQORUnicodeString& lines) const;
    /// Writes `DumpToChar`.
    void Dump(std::FILE* file) const;
    /// Every line followed by a line feed.
    QORUnicodeString DumpToChar() const;
    /// Writes the lines, spaced out, on the standard output.
    void Print() const;
    /// E_FAIL when nobody is known.
    [[nodiscard]] HRESULT GetResponsible(QORUnicodeString& responsible) const;

private:
    const QORListValQORUnicodeString& Lines() const;

    std::optional<QORListValQORUnicodeString> m_lines;
    QORUnicodeString m_responsible;
};

class QORTyxLinkInfoDumperServices {
public:
    /// Appends the component as a COMPONENT_ID element.
    static void DumpComponentId(const QORComponentId& component, QORListValQORUnicodeString& lines);
};
