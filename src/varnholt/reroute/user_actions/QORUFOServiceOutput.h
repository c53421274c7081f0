#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/relations/access/QORTyxDescriptorAdaptorImpl.h"

#include <vector>

class QORUFOServiceOutputError : public QORError {
    QOR_ERROR_CLASS(QORUFOServiceOutputError, QORError);
};

/// A relation that was not rerouted, with whatever was found for it and for its context.
struct QORUFOEditLinksOutputEntry {
    QORTyxOutputRelation* relation = nullptr;
    QORComponentId solutionContext;
    QORComponentId solution;
    QORComponentId contextSolutionContext;
    QORComponentId contextSolution;
};

/// The relations that a reroute on user actions leaves to the user:
///
///     for (output.Begin(); output.GetRelation(); output.Next())
class QORUFOServiceOutput : public QORQuvSharable {
public:
    /// The caller releases it.
    static QORUFOServiceOutput* Create();

    virtual void Begin() = 0;
    virtual void Next() = 0;
    /// Lent for as long as the output lives and is not refreshed. Null after the last.
    virtual QORTyxOutputRelation* GetRelation() const = 0;
    // There must be a relation at the cursor. Any of the answers may be null.
    virtual void GetSolution(QORComponentId& solutionContext, QORComponentId& solution) const = 0;
    virtual void GetContextSolution(QORComponentId& solutionContext, QORComponentId& solution) const = 0;

    /// For when a relation is unsolved that cannot be left to the user.
    virtual void DisableEditLinks() = 0;
    virtual bool IsEditLinksAvailable() const = 0;
    virtual QORUnicodeString GetNLSMessage() const;
    /// Finds the relations again after changes, and drops those that are gone. The cursor must be on the first.
    virtual void Refresh() = 0;

    // For the reroute.
    /// The relation may come from any descriptor. It is dropped if its component no longer lists it.
    [[nodiscard]] virtual HRESULT AddEntry(QORUFOEditLinksOutputEntry entry) = 0;
    /// Stops the process unless every relation can be accessed.
    virtual void CheckDescriptors() const = 0;

protected:
    explicit QORUFOServiceOutput(std::string_view messageKey = {});

private:
    QORRef<QORUFOServiceOutputError> m_error;
};

class QORUFOServiceOutputForEditLinksImpl final : public QORUFOServiceOutput {
public:
    void Begin() override { m_cursor = 0; }
    void Next() override { ++m_cursor; }
    QORTyxOutputRelation* GetRelation() const override;
    void GetSolution(QORComponentId& solutionContext, QORComponentId& solution) const override;
    void GetContextSolution(QORComponentId& solutionContext, QORComponentId& solution) const override;

    void DisableEditLinks() override { m_editLinksAvailable = false; }
    bool IsEditLinksAvailable() const override { return m_editLinksAvailable; }
    /// Says how many relations are left.
    QORUnicodeString GetNLSMessage() const override;
    void Refresh() override;

    [[nodiscard]] HRESULT AddEntry(QORUFOEditLinksOutputEntry entry) override;
    void CheckDescriptors() const override;

private:
    const QORUFOEditLinksOutputEntry& Current() const;

    varnholt::HeldDescriptors m_descriptors;
    std::vector<QORUFOEditLinksOutputEntry> m_entries;
    std::size_t m_cursor = 0;
    bool m_editLinksAvailable = true;
};
